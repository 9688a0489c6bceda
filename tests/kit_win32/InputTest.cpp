// Input on the Win32 backend with keys and the pointer from the system queue: the shared keyboard
// table, the focus ring on screen, a custom control's confined drag, the placed cursor, text set with a
// text change while the native editor is open, timers a page hears, queued notifications during a real
// modal loop, and Escape/Enter in a dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/Kit.h"
#include "tests/kit/KeyNavCases.h"
#include "tests/kit_win32/Recorder.h"

namespace {

using namespace kitw32test;
namespace probe = kit::win32::probe;

// These are the virtual-key codes that Press holds down while it sends a stroke that carries Shift
// or Alt.
constexpr unsigned kVkShift = 0x10;
constexpr unsigned kVkMenu = 0x12;

// A window from a layout of the kit's fixture skin that records what it hears.
class LayoutWindow : public kit::Window {
 public:
  LayoutWindow(std::wstring cls, std::wstring skin) : cls_(std::move(cls)), skin_(std::move(skin)) {}
  std::wstring GetWindowClassName() const override { return cls_; }
  std::wstring GetSkinFile() override { return skin_; }
  // Gives a plain kit::Control for a Swatch element, with the name compared without case, and null
  // for every other name.
  kit::Control* CreateControl(std::wstring_view name) override {
    return kit::EqualsNoCase(name, L"Swatch") ? new kit::Control() : nullptr;
  }
  // Each notification is logged as "type:sender" before the hook runs. So a hook that starts a
  // modal loop already finds its own entry in heard.
  void Notify(kit::Notification& msg) override {
    heard.push_back(msg.type + L":" + msg.SenderName());
    if (onNotify) onNotify(msg);
  }
  void OnFinalMessage() override {
    if (onFinal) onFinal();
  }
  // Matches whole "type:sender" entries without case. So "windowinit:root" finds the root's
  // WindowInit however its type is spelled.
  bool Heard(const std::wstring& what) const {
    for (const auto& h : heard)
      if (kit::EqualsNoCase(h, what)) return true;
    return false;
  }
  // Every notification in the order it arrived. It is emptied only where a test clears it.
  std::vector<std::wstring> heard;
  std::function<void(kit::Notification&)> onNotify;
  // The dialog tests set this to delete a window they created with new, once its final message has
  // come.
  std::function<void()> onFinal;

 private:
  std::wstring cls_, skin_;
};

// The page's own control: records the positions of a drag, confined to itself.
class HueField : public kit::Control {
 public:
  HueField() { SetFocusable(true); }
  // A press takes capture and records its point. Moves and the release are recorded only while
  // this control holds capture, and the release gives capture back. Every other event, and any
  // move without capture, goes to the base control. The drag test below expects the system cursor
  // to be clipped to this control's rectangle while it holds capture.
  void DoEvent(kit::UiEvent& e) override {
    if (e.type == kit::UiEvent::kButtonDown) {
      GetManager()->SetCapture(this, true);
      seen.push_back(Rel(e.pt));
      return;
    }
    if (e.type == kit::UiEvent::kMouseMove && GetManager()->GetCapture() == this) {
      seen.push_back(Rel(e.pt));
      return;
    }
    if (e.type == kit::UiEvent::kButtonUp && GetManager()->GetCapture() == this) {
      seen.push_back(Rel(e.pt));
      GetManager()->SetCapture(nullptr);
      return;
    }
    kit::Control::DoEvent(e);
  }
  // Turns a client point into an offset from the control's top-left corner. For example, a press
  // at (left + 10, top + 20) is recorded as {10, 20}.
  kit::Point Rel(kit::Point p) const { return {p.x - GetPos().left, p.y - GetPos().top}; }
  std::vector<kit::Point> seen;
};

class KitInputOnWin32 : public ::testing::Test {
 protected:
  // SetUp saves the current backend and resource path so that TearDown can put both back. That way
  // each test leaves these globals as it found them.
  void SetUp() override {
    previous_ = kit::CurrentBackend();
    previousResources_ = kit::PaintManager::GetResourcePath();
    kit::InstallBackend(&kit::win32::Win32());
    kit::PaintManager::SetResourcePath(SourcePath("tests/kit/fixtures/skin/"));
    // Registering this class lets custom.xml build a HueField. TearDown unregisters it.
    kit::DialogBuilder::RegisterControlClass(L"HueField", [] { return new HueField(); });
  }
  void TearDown() override {
    // window_ is null when a test never called Open. After DestroyNow the test pumps for up to
    // 5000 ms until the native window is really gone.
    if (window_) {
      window_->DestroyNow();
      probe::PumpUntil([&] { return !window_->IsAlive(); }, 5000);
    }
    kit::DialogBuilder::UnregisterControlClass(L"HueField");
    kit::PaintManager::SetResourcePath(previousResources_);
    kit::InstallBackend(previous_);
  }
  // Returns false at the first step that fails. It succeeds only once the root's WindowInit has
  // been heard, so controls are laid out before a test reads their positions.
  bool Open(const std::wstring& skin) {
    window_ = std::make_unique<LayoutWindow>(L"KitInputSample", skin);
    if (!window_->Create(nullptr, L"Input", kit::WindowKind::kOverlapped)) return false;
    window_->CenterWindow();
    window_->ShowWindow(true, true);
    h_ = window_->GetHWND();
    if (!probe::WaitShown(h_)) return false;
    probe::Activate(h_);
    return probe::PumpUntil([&] { return window_->Heard(L"windowinit:root"); });
  }
  void Press(const keynav::Stroke& k) {
    // If a stroke has both Shift and Alt, only Shift is held. A stroke with neither holds nothing
    // (0).
    unsigned held = (k.modifiers & kit::mod::kShift) ? kVkShift : (k.modifiers & kit::mod::kAlt) ? kVkMenu : 0;
    ASSERT_TRUE(probe::PressKeyWith(held, k.key));
  }
  kit::Control* Find(const wchar_t* name) { return window_->FindControl(name); }

  std::unique_ptr<LayoutWindow> window_;
  kit::NativeHandle h_ = nullptr;
  kit::Backend* previous_ = nullptr;
  std::wstring previousResources_;
};

class KeyNavOnWin32 : public KitInputOnWin32, public ::testing::WithParamInterface<keynav::Case> {};

// Replays the case's strokes, then compares three things: the focused control's name (empty when
// nothing has focus), the filtered notifications, and keynav::State.
TEST_P(KeyNavOnWin32, Keys) {
  const keynav::Case& c = GetParam();
  ASSERT_TRUE(Open(L"XML\\keynav.xml"));
  // Dropping the startup notifications such as WindowInit leaves only those caused by the keys.
  window_->heard.clear();
  for (const auto& k : c.keys) Press(k);
  // The condition never holds, so this simply runs the message loop for 50 ms. That lets the last
  // key's messages be handled before the checks.
  probe::PumpUntil([] { return false; }, 50);
  kit::Control* focus = window_->GetPaintManager().GetFocus();
  EXPECT_EQ(focus ? focus->GetName() : std::wstring(), c.focus) << c.what;
  std::vector<std::wstring> heard;
  for (const auto& h : window_->heard) {
    // Only types that keynav::Kept accepts are compared. The type is the text before the first ':'
    // of each entry.
    if (keynav::Kept(h.substr(0, h.find(L':')))) heard.push_back(h);
  }
  EXPECT_EQ(heard, c.heard) << c.what;
  EXPECT_EQ(keynav::State(*window_), c.state) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, KeyNavOnWin32, ::testing::ValuesIn(keynav::Cases()));

TEST_F(KitInputOnWin32, FocusRingIsOnScreenAfterTabAndGoesWithAClick) {
  ASSERT_TRUE(Open(L"XML\\keynav.xml"));
  const kit::Rect check = Find(L"check")->GetPos();
  const int y = check.Center().y;
  // Before any Tab, the pixel just left of check shows the plain background value.
  ASSERT_EQ(probe::CaptureScreen(h_).At(check.left - 1, y), 0xFFFFFFFFu);
  Press({kit::key::kTab});
  Press({kit::key::kTab});
  ASSERT_EQ(window_->GetPaintManager().GetFocus(), Find(L"check"));
  // 100 ms of pumping lets the repaint reach the screen before it is captured.
  probe::PumpUntil([] { return false; }, 100);
  auto shot = probe::CaptureScreen(h_);
  // Two Tabs put focus on check. The ring then covers 1 and 2 pixels to its left and 1 pixel to
  // its right, but not 4 pixels to its left, where the background shows again.
  EXPECT_EQ(shot.At(check.left - 1, y), 0xFF00C8FFu);
  EXPECT_EQ(shot.At(check.left - 2, y), 0xFF00C8FFu);
  EXPECT_EQ(shot.At(check.right + 1, y), 0xFF00C8FFu);
  EXPECT_EQ(shot.At(check.left - 4, y), 0xFFFFFFFFu);
  // A click on another control moves the focus there and takes the ring away.
  const kit::Point a = Find(L"opt_a")->GetPos().Center();
  ASSERT_TRUE(probe::ClickClient(h_, a.x, a.y));
  probe::PumpUntil([&] { return window_->GetPaintManager().GetFocus() == Find(L"opt_a"); }, 3000);
  probe::PumpUntil([] { return false; }, 100);
  shot = probe::CaptureScreen(h_);
  EXPECT_EQ(shot.At(check.left - 1, y), 0xFFFFFFFFu);
  const kit::Rect o = Find(L"opt_a")->GetPos();
  // Checking opt_a as well shows that focus given by a mouse click draws no ring.
  EXPECT_NE(shot.At(o.left - 1, o.Center().y), 0xFF00C8FFu);
}

TEST_F(KitInputOnWin32, DragLeavingACustomControlKeepsReportingItsEdgeAndTheCursorStaysInside) {
  ASSERT_TRUE(Open(L"XML\\custom.xml"));
  auto* hue = dynamic_cast<HueField*>(Find(L"hue"));
  ASSERT_TRUE(hue);
  const kit::Rect r = hue->GetPos();
  // Moving first means the press lands where the pointer already rests. The press at (10, 20)
  // inside hue is what front() is compared with below.
  ASSERT_TRUE(probe::MoveToClient(h_, r.left + 10, r.top + 20));
  ASSERT_TRUE(probe::PressClient(h_, r.left + 10, r.top + 20));
  ASSERT_TRUE(probe::PumpUntil([&] { return !hue->seen.empty(); }, 3000));
  int l = 0, t = 0, rr = 0, b = 0;
  ASSERT_TRUE(probe::CursorClipInClient(h_, l, t, rr, b));
  EXPECT_EQ((kit::Rect{l, t, rr, b}), r);
  ASSERT_TRUE(probe::MoveToClient(h_, r.right + 60, r.top + 30));
  // The result is not asserted; the wait only ends early once the last column, Width - 1, has been
  // reported. The checks that follow decide the test.
  probe::PumpUntil([&] { return hue->seen.size() >= 2 && hue->seen.back().x == r.Width() - 1; }, 3000);
  int cx = 0, cy = 0;
  ASSERT_TRUE(probe::CursorInClient(h_, cx, cy));
  EXPECT_LT(cx, r.right);  // the system cursor was held inside
  ASSERT_TRUE(probe::ReleaseClient(h_, r.right + 60, r.bottom + 60));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_->GetPaintManager().GetCapture() == nullptr; }, 3000));
  // At least three points are needed: the press, one move and the release.
  ASSERT_GE(hue->seen.size(), 3u);
  EXPECT_EQ(hue->seen.front(), (kit::Point{10, 20}));
  for (const auto& p : hue->seen) {
    EXPECT_TRUE(p.x >= 0 && p.x < r.Width() && p.y >= 0 && p.y < r.Height()) << p.x << "," << p.y;
  }
  // The release is 60 pixels beyond both the right and bottom edges, so it is reported at the far
  // corner, {Width - 1, Height - 1}.
  EXPECT_EQ(hue->seen.back(), (kit::Point{r.Width() - 1, r.Height() - 1}));
  EXPECT_FALSE(probe::CursorClipInClient(h_, l, t, rr, b));  // free again
  EXPECT_FALSE(window_->Heard(L"click:btn_near"));
}

// SetCursorPos takes client coordinates: the cursor read back relative to the client area is {37,
// 41}.
TEST_F(KitInputOnWin32, PagePlacesTheCursor) {
  ASSERT_TRUE(Open(L"XML\\custom.xml"));
  window_->GetPaintManager().SetCursorPos({37, 41});
  int x = 0, y = 0;
  ASSERT_TRUE(probe::CursorInClient(h_, x, y));
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, 41);
}

TEST_F(KitInputOnWin32, TextSetWithATextChangeReachesTheOpenEditor) {
  ASSERT_TRUE(Open(L"XML\\keynav.xml"));
  auto* edit = dynamic_cast<kit::Edit*>(Find(L"edit"));
  std::vector<std::wstring> texts;
  window_->onNotify = [&](kit::Notification& n) {
    if (n.Is(L"textchanged")) texts.push_back(edit->GetText());
  };
  for (int i = 0; i < 7; ++i) Press({kit::key::kTab});
  // Seven Tabs reach edit. Exactly one native Edit child must then be visible and hold keyboard
  // focus.
  ASSERT_EQ(window_->GetPaintManager().GetFocus(), edit);
  auto editors = probe::ChildrenOfClass(h_, L"Edit");
  ASSERT_EQ(editors.size(), 1u);
  ASSERT_TRUE(probe::IsVisible(editors[0]));
  EXPECT_EQ(probe::Focused(), editors[0]);
  // kNotify raises textchanged, so the hook records "55". kQuiet raises nothing, so texts keeps
  // only "55" while the native editor already shows "56".
  edit->SetText(L"55", kit::TextChange::kNotify);
  edit->SetText(L"56", kit::TextChange::kQuiet);
  EXPECT_EQ(texts, std::vector<std::wstring>{L"55"});
  EXPECT_EQ(probe::WindowText(editors[0]), L"56");
  // Typing goes on in the editor, and Tab leaves it for the next control.
  ASSERT_TRUE(probe::TypeText(L"7"));
  // The expected "567" shows that the typed character comes after the text that was set quietly.
  probe::PumpUntil([&] { return edit->GetText() == L"567"; }, 3000);
  EXPECT_EQ(edit->GetText(), L"567");
  Press({kit::key::kTab});
  // Tab moves focus on to list, and the native editor, the same handle as before, is no longer
  // visible.
  EXPECT_EQ(window_->GetPaintManager().GetFocus(), Find(L"list"));
  EXPECT_FALSE(probe::IsVisible(editors[0]));
}

TEST_F(KitInputOnWin32, PageHearsAChildsTimer) {
  ASSERT_TRUE(Open(L"XML\\custom.xml"));
  auto& pm = window_->GetPaintManager();
  // Timer id 7, firing every 20 ms, is set on timer_host. The page hears it as "timer:timer_host",
  // and two ticks show that it repeats.
  ASSERT_TRUE(pm.SetTimer(Find(L"timer_host"), 7, 20));
  auto count = [&] {
    int n = 0;
    for (const auto& h : window_->heard) n += kit::EqualsNoCase(h, L"timer:timer_host") ? 1 : 0;
    return n;
  };
  EXPECT_TRUE(probe::PumpUntil([&] { return count() >= 2; }, 5000));
  // KillTimer must report success for the timer set above.
  EXPECT_TRUE(pm.KillTimer(Find(L"timer_host"), 7));
}

// Every SendNotify here passes true as its last argument, so the notification is queued rather
// than handled at once.
TEST_F(KitInputOnWin32, QueuedNotificationsKeepFlowingWhileAModalRuns) {
  ASSERT_TRUE(Open(L"XML\\controls.xml"));
  auto& pm = window_->GetPaintManager();
  std::vector<std::wstring> log;
  window_->onNotify = [&](kit::Notification& n) {
    // N1's handler runs a modal dialog. N2 and N3, queued behind N1, are expected to be handled
    // inside that modal loop before the dialog's WindowInit.
    if (n.Is(L"N1")) {
      log.push_back(L"N1 opens a dialog");
      // Created with new because onFinal deletes it. The lambdas capture d by value.
      auto* d = new LayoutWindow(L"KitInputDialog", L"XML\\dialog.xml");
      d->onNotify = [&, d](kit::Notification& m) {
        if (!m.Is(kit::notify::kWindowInit)) return;
        log.push_back(L"dialog shown");
        // N4 is queued from the dialog's WindowInit. It must be handled before ShowModal returns,
        // and ShowModal must return kIdOk, which the log expects as 1.
        pm.SendNotify(nullptr, L"N4", 0, 0, true);
        d->Close(kit::msg::kIdOk);
      };
      d->onFinal = [d] { delete d; };
      ASSERT_TRUE(d->Create(h_, L"", kit::WindowKind::kPopup, true));
      const int result = d->ShowModal();
      log.push_back(L"N1 dialog closed " + std::to_wstring(result));
    } else if (n.Is(L"N2") || n.Is(L"N3") || n.Is(L"N4") || n.Is(L"N5")) {
      log.push_back(n.type);
    }
  };
  pm.SendNotify(nullptr, L"N1", 0, 0, true);
  pm.SendNotify(nullptr, L"N2", 0, 0, true);
  pm.SendNotify(nullptr, L"N3", 0, 0, true);
  // Six entries cover everything up to "N1 dialog closed 1". N5 is sent only after that, so it
  // must come last.
  ASSERT_TRUE(probe::PumpUntil([&] { return log.size() >= 6; }, 10000));
  pm.SendNotify(nullptr, L"N5", 0, 0, true);
  ASSERT_TRUE(probe::PumpUntil([&] { return log.size() >= 7; }, 5000));
  EXPECT_EQ(log, (std::vector<std::wstring>{L"N1 opens a dialog", L"N2", L"N3", L"dialog shown", L"N4",
                                            L"N1 dialog closed 1", L"N5"}));
}

// key is the key sent to the dialog, result is what ShowModal should return, and clicked is the
// one button that should report a click.
struct DialogKey {
  unsigned key;
  int result;
  const wchar_t* clicked;
};

class DialogKeysOnWin32 : public KitInputOnWin32, public ::testing::WithParamInterface<DialogKey> {};

TEST_P(DialogKeysOnWin32, EscapeCancelsEnterConfirms) {
  ASSERT_TRUE(Open(L"XML\\controls.xml"));
  auto* d = new LayoutWindow(L"KitInputKeyDialog", L"XML\\keynav.xml");
  std::vector<std::wstring> clicks;
  const unsigned key = GetParam().key;
  d->onNotify = [&, d](kit::Notification& n) {
    // The 15-second timer on the root is a guard. If it fires before the key arrives, ShowModal
    // returns 99 and the result comparison fails.
    if (n.Is(kit::notify::kTimer)) d->Close(99);  // the key never arrived: fail rather than wait for ever
    if (n.Is(kit::notify::kWindowInit)) {
      d->GetPaintManager().SetTimer(d->GetPaintManager().GetRoot(), 1, 15000);
      kit::NativeHandle dh = d->GetHWND();
      // From the message loop, not from inside the dialog's own notification.
      kit::win32::Win32().PostTask([dh, key] {
        // Run as a posted task so the dialog is shown and active before the key is pressed.
        probe::WaitShown(dh);
        probe::Activate(dh);
        probe::PressKey(key);
      });
    }
    // Return and Escape are expected to arrive as a click on btn_ok or btn_cancel, which then
    // closes the dialog with the matching id.
    if (!n.Is(L"click")) return;
    clicks.push_back(n.SenderName());
    if (n.From(L"btn_ok")) d->Close(kit::msg::kIdOk);
    if (n.From(L"btn_cancel")) d->Close(kit::msg::kIdCancel);
  };
  d->onFinal = [d] { delete d; };
  ASSERT_TRUE(d->Create(h_, L"", kit::WindowKind::kPopup, true));
  d->CenterWindow();
  EXPECT_EQ(d->ShowModal(), GetParam().result);
  // Exactly one click, from the expected button.
  EXPECT_EQ(clicks, std::vector<std::wstring>{GetParam().clicked});
}

// Return must confirm through btn_ok with kIdOk, and Escape must cancel through btn_cancel with
// kIdCancel.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeysOnWin32,
                         ::testing::Values(DialogKey{kit::key::kReturn, kit::msg::kIdOk, L"btn_ok"},
                                           DialogKey{kit::key::kEscape, kit::msg::kIdCancel, L"btn_cancel"}));

}  // namespace
