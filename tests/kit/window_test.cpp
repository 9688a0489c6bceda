// The window base: start-up order, modal runs and their results, self-deletion, centring, scale, messages.
#include <gtest/gtest.h>

#include "KitTestSupport.h"

namespace {

using kittest::KitTest;
using kittest::TestWindow;
namespace hl = kit::headless;

// A dialog like the program's message box: OK closes with 1, cancel and the close button with 2.
TestWindow* NewDialog(bool* deleted = nullptr) {
  // Created with new because its onFinal handler deletes it, so a caller must neither delete the
  // returned pointer nor touch it after the dialog's final message.
  auto* d = new TestWindow(L"MessageBox", L"XML\\dialog.xml");
  // Only click notifications count; any other click leaves the dialog open, so a script that
  // clicks nothing closes nothing.
  d->onNotify = [d](kit::Notification& n) {
    if (!n.Is(L"click")) return;
    if (n.From(L"btn_ok")) d->Close(kit::msg::kIdOk);
    else if (n.From(L"btn_cancel") || n.From(L"btn_colse")) d->Close(kit::msg::kIdCancel);
  };
  // The flag is set before the delete because d is gone afterwards; it is how tests see the
  // self-deletion, and it may be null when a caller does not care.
  d->onFinal = [d, deleted] {
    if (deleted) *deleted = true;
    delete d;
  };
  return d;
}

// One modal run: what names the case in failure output, script runs inside the modal loop to close
// the dialog, and result is what ShowModal must return.
struct ModalCase {
  const char* what;
  std::function<void(kit::Window&)> script;
  int result;
};

class KitModal : public KitTest, public ::testing::WithParamInterface<ModalCase> {};

// The script first records whether the owner is disabled while the dialog runs, then closes the
// dialog; afterwards the owner must be enabled again, exactly one run recorded and no MessageBox
// window left.
TEST_P(KitModal, RoundTrip) {
  auto owner = Open(L"XML\\controls.xml");
  ASSERT_TRUE(owner);
  bool ownerDisabledDuringRun = false;
  // Capturing by reference is sound here because the script runs inside ShowModal, while the
  // test's locals still live.
  backend->SetModalScript(L"messagebox", [&](kit::Window& w) {
    ownerDisabledDuringRun = !backend->Find(owner->GetHWND())->IsEnabled();
    GetParam().script(w);
  });
  bool deleted = false;
  TestWindow* d = NewDialog(&deleted);
  ASSERT_TRUE(d->Create(owner->GetHWND(), L"", kit::WindowKind::kPopup, true));
  int result = d->ShowModal();  // the dialog deletes itself on its final message
  // After ShowModal the pointer d dangles, so only the result and the deleted flag are checked.
  EXPECT_EQ(result, GetParam().result) << GetParam().what;
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(ownerDisabledDuringRun);
  EXPECT_TRUE(backend->Find(owner->GetHWND())->IsEnabled());
  EXPECT_EQ(backend->ModalRuns(L"MessageBox"), 1);
  EXPECT_EQ(backend->FindByClass(L"MessageBox"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitModal,
    ::testing::Values(
        ModalCase{"OK", [](kit::Window& w) { EXPECT_TRUE(hl::Click(w.FindControl(L"btn_ok"))); }, kit::msg::kIdOk},
        ModalCase{"cancel", [](kit::Window& w) { EXPECT_TRUE(hl::Click(w.FindControl(L"btn_cancel"))); },
                  kit::msg::kIdCancel},
        ModalCase{"close button of the layout", [](kit::Window& w) { EXPECT_TRUE(hl::Click(w.FindControl(L"BTN_COLSE"))); },
                  kit::msg::kIdCancel},
        ModalCase{"the window's own close command", [](kit::Window& w) { w.SendMessage(kit::msg::kClose); },
                  kit::msg::kIdCancel},
        ModalCase{"system menu close", [](kit::Window& w) { w.SendMessage(kit::msg::kSysCommand, kit::msg::kScClose); },
                  kit::msg::kIdCancel},
        ModalCase{"first close wins", [](kit::Window& w) {
                    // The first close fixes the result at 7; the later Close(1) must not overwrite
                    // it, so ShowModal returns 7.
                    w.Close(7);
                    w.Close(1);
                  }, 7}));

// With no script for the class, the backend ends the run as cancelled and records the class name;
// the dialog still gets its final message and deletes itself.
TEST_F(KitTest, ModalWithoutScriptEndsAsCancelledAndIsRecorded) {
  bool deleted = false;
  TestWindow* d = NewDialog(&deleted);
  ASSERT_TRUE(d->Create(nullptr, L"", kit::WindowKind::kPopup, true));
  EXPECT_EQ(d->ShowModal(), kit::msg::kIdCancel);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(backend->UnscriptedModals(), (std::vector<std::wstring>{L"MessageBox"}));
}

// The outer script opens an inner MessageBox owned by the outer window; its own script clicks OK,
// and only after the inner run returns kIdOk does the outer close with 5.
TEST_F(KitTest, ModalInsideModal) {
  backend->SetModalScript(L"Outer", [&](kit::Window& outer) {
    TestWindow* inner = NewDialog();
    ASSERT_TRUE(inner->Create(outer.GetHWND(), L"", kit::WindowKind::kPopup, true));
    EXPECT_EQ(inner->ShowModal(), kit::msg::kIdOk);
    outer.Close(5);
  });
  backend->SetModalScript(L"MessageBox", [](kit::Window& w) { hl::Click(w.FindControl(L"btn_ok")); });
  // Kept on the stack with no onFinal, so finalCount counts its final messages and the destructor
  // cleans up at scope end.
  TestWindow outer(L"Outer", L"XML\\dialog.xml");
  ASSERT_TRUE(outer.Create(nullptr, L"", kit::WindowKind::kPopup));
  EXPECT_EQ(outer.ShowModal(), 5);
  EXPECT_EQ(outer.finalCount, 1);
  EXPECT_FALSE(outer.IsAlive());
}

// onInit runs during Create with the layout already built; the windowinit notification comes only
// once the window is shown and laid out, which the button's nonzero width shows.
TEST_F(KitTest, InitWindowThenWindowInitAfterShow) {
  std::vector<std::wstring> order;
  TestWindow w(L"Main", L"XML\\controls.xml");
  w.onInit = [&] {
    // The layout exists when the window initialises.
    order.push_back(w.FindControl(L"btn_ok") ? L"init with layout" : L"init without layout");
  };
  w.onNotify = [&](kit::Notification& n) {
    if (n.Is(L"windowinit")) order.push_back(L"windowinit " + std::to_wstring(w.FindControl(L"btn_ok")->GetPos().Width()));
  };
  ASSERT_TRUE(w.Create(nullptr, L"Halvren", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749}));
  backend->Pump();
  EXPECT_EQ(order, (std::vector<std::wstring>{L"init with layout"}));  // not shown yet
  w.ShowWindow();
  // A second show must not send windowinit again: order must hold exactly two entries.
  w.ShowWindow();
  backend->Pump();
  EXPECT_EQ(order, (std::vector<std::wstring>{L"init with layout", L"windowinit 60"}));
}

TEST_F(KitTest, ClosingTheMainWindowRunsTheFinalMessageOnce) {
  TestWindow w(L"Main", L"XML\\controls.xml");
  ASSERT_TRUE(w.Create(nullptr, L"Halvren", kit::WindowKind::kOverlapped));
  w.onFinal = [&] { backend->PostQuit(0); };
  // Two closes in a row: each only queues the close, and the final handler must run once.
  w.Close();
  w.Close();
  EXPECT_TRUE(w.IsAlive());  // closes from the loop, not inside the call
  backend->Pump();
  EXPECT_FALSE(w.IsAlive());
  EXPECT_EQ(w.finalCount, 1);
  EXPECT_TRUE(backend->QuitPosted());
  EXPECT_EQ(w.GetPaintManager().GetRoot(), nullptr);
}

TEST_F(KitTest, DialogIsCentredOnItsOwner) {
  TestWindow owner(L"Owner", L"XML\\controls.xml");
  ASSERT_TRUE(owner.Create(nullptr, L"", kit::WindowKind::kOverlapped));
  owner.MoveWindow({100, 100, 500, 400});
  TestWindow d(L"MessageBox", L"XML\\dialog.xml");
  ASSERT_TRUE(d.Create(owner.GetHWND(), L"", kit::WindowKind::kPopup, true));
  // The layout's size (200 x 100) is the dialog's; left = 100 + (400 - 200) / 2, top = 100 + (300 - 100) / 2.
  d.CenterWindow();
  EXPECT_EQ(d.GetWindowRect(), (kit::Rect{200, 200, 400, 300}));
  // Over a smaller owner it still centres on the owner, reaching beyond it.
  owner.MoveWindow({0, 0, 101, 51});
  d.CenterWindow();
  EXPECT_EQ(d.GetWindowRect(), (kit::Rect{-49, -24, 151, 76}));  // (101 - 200) / 2 truncates to -49
  // Without an owner: the work area.
  TestWindow lone(L"Lone", L"XML\\dialog.xml");
  ASSERT_TRUE(lone.Create(nullptr, L"", kit::WindowKind::kPopup));
  // Without an owner the dialog centres on the work area; only the horizontal position is checked.
  lone.CenterWindow();
  kit::Rect wa = backend->WorkArea();
  EXPECT_EQ(lone.GetWindowRect().left, (wa.Width() - 200) / 2);
}

TEST_F(KitTest, ScaleOf150AppliesToEveryWindow) {
  backend->SetScreenSize(3840, 2160);
  // A screen wider than 2560 is the precondition for this scale.
  ASSERT_GT(kit::Window::GetScreenWidth(), 2560);
  auto before = Open(L"XML\\dialog.xml");
  ASSERT_TRUE(before);
  // Existing windows rescale: 200 x 100 times 150 percent gives 300 x 150.
  kit::PaintManager::SetAllScale(150);
  EXPECT_EQ(before->GetPaintManager().GetClientSize(), (kit::Size{300, 150}));
  before->GetPaintManager().LayoutIfNeeded();
  EXPECT_EQ(before->FindControl(L"label_display")->GetPos().Height(), 60);
  // A window opened after SetAllScale starts at 150 too, so its default font is 12 scaled to 18.
  auto after = Open(L"XML\\dialog.xml");
  EXPECT_EQ(after->GetPaintManager().GetScale(), 150);
  EXPECT_EQ(after->GetPaintManager().GetClientSize(), (kit::Size{300, 150}));
  EXPECT_EQ(after->GetPaintManager().ResolveFont(-1).size, 18);
}

TEST_F(KitTest, MessageHookSeesMessagesFirst) {
  auto w = Open(L"XML\\dialog.xml");
  std::vector<std::uint32_t> seen;
  // The hook sees every message before the window; setting handled stops the window's own
  // handling, so the minimize is swallowed while the hook is set.
  w->onMessage = [&](std::uint32_t m, std::uintptr_t wp, std::intptr_t, bool& handled) -> std::intptr_t {
    seen.push_back(m);
    handled = m == kit::msg::kNcLButtonDblClk || (m == kit::msg::kSysCommand && wp == kit::msg::kScMinimize);
    return handled ? 0 : 1;
  };
  EXPECT_TRUE(w->PostMessage(1002));
  backend->Pump();
  w->SendMessage(kit::msg::kSysCommand, kit::msg::kScMinimize);
  EXPECT_FALSE(backend->Find(w->GetHWND())->IsMinimized());  // swallowed
  w->onMessage = nullptr;
  w->SendMessage(kit::msg::kSysCommand, kit::msg::kScMinimize);
  EXPECT_TRUE(backend->Find(w->GetHWND())->IsMinimized());
  // 1002 and one system command only: the second minimize ran after the hook was removed.
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1002, kit::msg::kSysCommand}));
}

TEST_F(KitTest, WindowDeletedWhileOpenTakesItsNativeWindowAlong) {
  auto w = Open(L"XML\\controls.xml");
  kit::NativeHandle h = w->GetHWND();
  ASSERT_NE(backend->Find(h), nullptr);
  // Destroying the owner object must destroy its native window at once; the pump afterwards must
  // cope with it gone.
  w.reset();
  EXPECT_EQ(backend->Find(h), nullptr);
  backend->Pump();
}

}  // namespace

namespace {

TEST_F(KitTest, CaptionBandDragsExceptOverControlsThatTakeInput) {
  auto w = Open(L"XML\\controls.xml");  // caption="0,0,0,30"
  ASSERT_TRUE(w);
  kit::Point onTitle = w->FindControl(L"title_label")->GetPos().Center();
  kit::Point onButton = w->FindControl(L"btn_ok")->GetPos().Center();
  kit::Point below = w->FindControl(L"slider")->GetPos().Center();
  // The title label lies in the 30-pixel caption band and takes no input, so it drags; the button
  // takes input, and the slider lies below the band.
  EXPECT_EQ(w->OnHitTest(onTitle), kit::HitArea::kCaption);
  EXPECT_EQ(w->OnHitTest(onButton), kit::HitArea::kClient);
  EXPECT_EQ(w->OnHitTest(below), kit::HitArea::kClient);
}

}  // namespace
