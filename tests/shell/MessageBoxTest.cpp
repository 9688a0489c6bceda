// The shared message box: true only for OK, centred on its owner, the text in label_display.
#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
}  // namespace shelltest
