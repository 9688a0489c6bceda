// The shared message box: true only for OK, centred on its owner, the text in label_display.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "ShellTestSupport.h"
#include "app/MessageBoxes.h"

namespace shelltest {
namespace {

namespace hl = kit::headless;

// A plain window to own the box.
class Owner : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"OwnerForTest"; }
  kit::Control* CreateRoot() override { return new kit::Container(); }
};

struct BoxCase {
  const char* what;
  std::function<void(kit::Window&)> act;
  bool result;
};

class MessageBoxTest : public ShellTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, TrueOnlyForOk) {
  Owner owner;
  ASSERT_NE(owner.Create(nullptr, L"", kit::WindowKind::kOverlapped, false, {100, 50, 300, 150}), nullptr);
  std::wstring shown;
  kit::Rect rect;
  bool ownerDisabled = false;
  backend->SetModalScript(L"MessageBox", [&](kit::Window& box) {
    shown = box.FindControl(L"label_display")->GetText();
    rect = box.GetWindowRect();
    ownerDisabled = !backend->Find(owner.GetHWND())->IsEnabled();
    GetParam().act(box);
  });
  EXPECT_EQ(app::WarrningMessage::Show(&owner, L"The device is not connected."), GetParam().result) << GetParam().what;
  EXPECT_EQ(backend->ModalRuns(L"MessageBox"), 1);
  EXPECT_EQ(backend->FindByClass(L"MessageBox"), nullptr);  // gone with its object
  EXPECT_EQ(shown, L"The device is not connected.");
  EXPECT_TRUE(ownerDisabled);
  // Centred on the small owner, not on the screen, reaching beyond it.
  EXPECT_EQ(rect.Width(), 420);
  EXPECT_EQ(rect.Height(), 220);
  EXPECT_EQ(rect.left, 100 + (200 - 420) / 2);
  EXPECT_EQ(rect.top, 50 + (100 - 220) / 2);
  owner.DestroyNow();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxTest,
    ::testing::Values(
        BoxCase{"OK", [](kit::Window& w) { EXPECT_TRUE(hl::Click(w.FindControl(L"btn_ok"))); }, true},
        BoxCase{"cancel", [](kit::Window& w) { EXPECT_TRUE(hl::Click(w.FindControl(L"btn_cancel"))); }, false},
        BoxCase{"close button of the layout", [](kit::Window& w) { EXPECT_TRUE(hl::Click(w.FindControl(L"btn_colse"))); },
                false},
        BoxCase{"the window's own close command", [](kit::Window& w) { w.SendMessage(kit::msg::kClose); }, false},
        BoxCase{"a click elsewhere, then OK", [](kit::Window& w) {
                  hl::Click(w.FindControl(L"msgbox_caption"));
                  EXPECT_TRUE(w.IsAlive());
                  EXPECT_TRUE(hl::Click(w.FindControl(L"btn_ok")));
                }, true},
        BoxCase{"Enter", [](kit::Window& w) { EXPECT_TRUE(hl::PressKey(w.GetPaintManager().GetRoot(), kit::key::kReturn)); },
                true},
        BoxCase{"Escape", [](kit::Window& w) { EXPECT_TRUE(hl::PressKey(w.GetPaintManager().GetRoot(), kit::key::kEscape)); },
                false},
        BoxCase{"Tab to cancel, then Enter", [](kit::Window& w) {
                  kit::PaintManager& pm = w.GetPaintManager();
                  for (int i = 0; i < 10 && pm.GetFocus() != w.FindControl(L"btn_cancel"); ++i) hl::Tab(pm.GetRoot());
                  EXPECT_TRUE(hl::PressKey(pm.GetRoot(), kit::key::kReturn));
                }, false}));

TEST_F(ShellTest, TheProgressBoxClosesOnTheJobEndOnce) {
  Owner owner;
  ASSERT_NE(owner.Create(nullptr, L"", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749}), nullptr);
  auto* progress = new app::ReadProgress(&owner);
  ASSERT_TRUE(progress->Open());
  hl::HeadlessWindow* window = backend->FindByClass(L"ReadProgress");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->WindowRect(), (kit::Rect{383, 177, 383 + 544, 177 + 394}));
  progress->PostMessage(1002);
  progress->PostMessage(1002);  // a second one while closing changes nothing
  backend->Pump();
  EXPECT_EQ(backend->FindByClass(L"ReadProgress"), nullptr);
  owner.DestroyNow();
}


// Messages handed over from other threads wait for the progress box and come one box at a time,
// in the order they were posted, each with its "%1" parts filled and its id translated.
TEST_F(ShellTest, HandedOverMessagesWaitForTheProgressBoxAndComeOneAtATime) {
  Owner owner;
  ASSERT_NE(owner.Create(nullptr, L"", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749}), nullptr);
  kit::TextTable::Global().Set(L"*770", L"Found %1 of %2.");
  app::MessageHandover first;
  app::MessageHandover second;
  first.Bind(&owner, owner.GetPaintManager().Poster());
  second.Bind(&owner, owner.GetPaintManager().Poster());
  std::vector<std::wstring> shown;
  int deepest = 0;
  bool progressSeen = false;
  backend->SetModalScript(L"MessageBox", [&](kit::Window& box) {
    progressSeen = progressSeen || backend->FindByClass(L"ReadProgress") != nullptr;
    shown.push_back(box.FindControl(L"label_display")->GetText());
    backend->Pump();  // whatever else is ready runs inside this box's loop
    deepest = std::max(deepest, backend->ModalRuns(L"MessageBox") - static_cast<int>(shown.size()) + 1);
    EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
  });

  auto* progress = new app::ReadProgress(&owner);
  ASSERT_TRUE(progress->Open());
  std::thread worker([&] {
    first.Post(L"*770", {L"1000", L"2048"});
    second.Post(L"plain text");
    first.Post(L"*999");
  });
  worker.join();
  backend->Pump();
  EXPECT_EQ(backend->ModalRuns(L"MessageBox"), 0) << "nothing while the progress box is up";
  EXPECT_EQ(first.Pending(), 2u);

  progress->PostMessage(1002);
  ASSERT_TRUE(backend->PumpUntil([&] { return shown.size() == 3; }, std::chrono::seconds(5)));
  backend->Pump();
  EXPECT_FALSE(progressSeen);
  EXPECT_EQ(deepest, 1) << "never a box over a box";
  EXPECT_EQ(backend->ModalRuns(L"MessageBox"), 3);
  // Each handover's messages come in their order, the first's two together (the two handovers are
  // independent: which of them goes first is not fixed); an id without text shows as itself.
  ASSERT_EQ(shown.size(), 3u);
  const auto found = std::find(shown.begin(), shown.end(), L"Found 1000 of 2048.");
  ASSERT_NE(found, shown.end());
  ASSERT_NE(found + 1, shown.end());
  EXPECT_EQ(*(found + 1), L"*999");
  EXPECT_NE(std::find(shown.begin(), shown.end(), L"plain text"), shown.end());
  EXPECT_EQ(first.Pending() + second.Pending(), 0u);
  owner.DestroyNow();
}

TEST(MessageText, FillValuesReplacesOnlyNumberedPartsThatHaveAValue) {
  EXPECT_EQ(app::FillValues(L"%1 bytes, not %2 (100%)", {L"1000", L"2048"}), L"1000 bytes, not 2048 (100%)");
  EXPECT_EQ(app::FillValues(L"%1 and %3", {L"a"}), L"a and %3");
  EXPECT_EQ(app::FillValues(L"%", {}), L"%");
}

}  // namespace
}  // namespace shelltest
