// Kit windows built from a fixture layout, on the Win32 backend: what the user sees and what a
// page hears when the user clicks, types, picks from a combo, drags a slider or answers a dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/Kit.h"
#include "tests/kit_win32/Recorder.h"

namespace {

using namespace kitw32test;
namespace probe = kit::win32::probe;

// One heard notification, with its wParam kept. wParam is 0 unless a notification sets it.
struct Heard {
  std::wstring type;
  std::wstring sender;
  std::uintptr_t wParam = 0;
};

// Heard as btn_yes closes with 6 and btn_no with 7. It deletes itself in OnFinalMessage, so it
// must be created with new.
class QuestionDialog : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"KitTestQuestion"; }
  std::wstring GetSkinFile() override { return L"XML\\question.xml"; }
  void Notify(kit::Notification& msg) override {
    // onShown runs on WindowInit so a test can act on the dialog once it is built.
    if (msg.Is(kit::notify::kWindowInit) && onShown) onShown(*this);
    if (msg.Is(kit::notify::kClick) && msg.From(L"btn_yes")) Close(6);
    if (msg.Is(kit::notify::kClick) && msg.From(L"btn_no")) Close(7);
  }
  void OnFinalMessage() override { delete this; }
  std::function<void(QuestionDialog&)> onShown;
};

class SampleWindow : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"KitTestSample"; }
  std::wstring GetSkinFile() override { return L"XML\\sample.xml"; }
  // Records every notification first. A click on btn_more then runs QuestionDialog modally inside
  // Notify, so dialogResult is set only after that dialog closes.
  void Notify(kit::Notification& msg) override {
    heard.push_back({msg.type, msg.SenderName(), msg.wParam});
    if (msg.Is(kit::notify::kClick) && msg.From(L"btn_more")) {
      auto* dialog = new QuestionDialog();
      dialog->onShown = onDialogShown;
      // If Create fails, dialogResult stays at -100.
      if (dialog->Create(GetHWND(), L"Question", kit::WindowKind::kPopup, true)) {
        dialog->CenterWindow();
        dialogResult = dialog->ShowModal();
      }
    }
  }
  // Compares type and sender without case. Count(type, L"") counts notifications with an empty
  // sender, as the menu items send.
  int Count(const std::wstring& type, const std::wstring& sender) const {
    int n = 0;
    for (const auto& h : heard) n += (kit::EqualsNoCase(h.type, type) && kit::EqualsNoCase(h.sender, sender)) ? 1 : 0;
    return n;
  }
  // The named control's centre in client coordinates. The name must exist, because FindControl's
  // result is used directly.
  kit::Point Centre(const wchar_t* name) const { return FindControl(name)->GetPos().Center(); }

  std::vector<Heard> heard;
  // -100 means no answer yet. Each dialog test resets it to this value before opening the dialog.
  int dialogResult = -100;
  std::function<void(QuestionDialog&)> onDialogShown;
};

class KitOnWin32 : public ::testing::Test {
 protected:
  // window_ is a member, so a new SampleWindow is built for each test. SetUp returns only after
  // exactly one WindowInit from root.
  void SetUp() override {
    previous_ = kit::CurrentBackend();
    previousResources_ = kit::PaintManager::GetResourcePath();
    kit::InstallBackend(&kit::win32::Win32());
    kit::PaintManager::SetResourcePath(SourcePath("tests/kit_win32/fixtures/skin/"));
    // On failure, the window's last error is printed with the assertion.
    ASSERT_TRUE(window_.Create(nullptr, L"Sample", kit::WindowKind::kOverlapped)) << kit::ToUtf8(window_.GetLastError());
    window_.CenterWindow();
    window_.ShowWindow(true, true);
    h_ = window_.GetHWND();
    ASSERT_TRUE(probe::WaitShown(h_));
    probe::Activate(h_);
    ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kWindowInit, L"root") == 1; }));
  }
  void TearDown() override {
    // Waiting until the window is no longer alive, for up to 5000 ms, keeps its messages from
    // running after the backend has been put back.
    window_.DestroyNow();
    probe::PumpUntil([&] { return !window_.IsAlive(); }, 5000);
    kit::PaintManager::SetResourcePath(previousResources_);
    kit::InstallBackend(previous_);
  }
  bool Click(const wchar_t* name) {
    const kit::Point p = window_.Centre(name);
    return probe::ClickClient(h_, p.x, p.y);
  }
  // Filters probe::VisibleThreadWindows by exact class name. It is used to find combo drop lists,
  // menus and dialogs.
  std::vector<kit::NativeHandle> WindowsOfClass(const std::wstring& cls) {
    std::vector<kit::NativeHandle> found;
    for (auto* w : probe::VisibleThreadWindows())
      if (probe::ClassName(w) == cls) found.push_back(w);
    return found;
  }

  SampleWindow window_;
  kit::NativeHandle h_ = nullptr;
  kit::Backend* previous_ = nullptr;
  std::wstring previousResources_;
};

TEST_F(KitOnWin32, LayoutRendersWithItsColoursBordersAndText) {
  const auto shot = probe::CaptureScreen(h_);
  ASSERT_GT(shot.width, 0);
  const kit::Rect red = window_.FindControl(L"swatch_red")->GetPos();
  const kit::Rect blue = window_.FindControl(L"swatch_blue")->GetPos();
  // The red swatch sits at the client origin and is 100 by 40 pixels.
  EXPECT_EQ(red, (kit::Rect{0, 0, 100, 40}));
  EXPECT_EQ(shot.At(red.Center().x, red.Center().y), 0xFFFF0000u);
  EXPECT_EQ(shot.At(blue.Center().x, blue.Center().y), 0xFF0000FFu);
  // The green border of the blue swatch covers its top-left pixel and the pixel at (left + 1,
  // bottom - 2). At (left + 2, top + 2) the blue fill shows, so the border is 2 pixels thick.
  EXPECT_EQ(shot.At(blue.left, blue.top), 0xFF00FF00u);       // border
  EXPECT_EQ(shot.At(blue.left + 1, blue.bottom - 2), 0xFF00FF00u);
  EXPECT_EQ(shot.At(blue.left + 2, blue.top + 2), 0xFF0000FFu);  // just inside a 2-pixel border
  // Text is drawn: dark pixels inside the title label and the button, none in an empty white area.
  auto dark = [&](const kit::Rect& r) {
    // Counts pixels in r whose red, green and blue values add up to under 300.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const std::uint32_t px = shot.At(x, y);
        // For example, black (sum 0) counts as dark, but a grey of 0x80 in each channel (sum 384)
        // does not.
        n += (((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF)) < 300 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(dark(window_.FindControl(L"title_label")->GetPos()), 40);
  EXPECT_GT(dark(window_.FindControl(L"btn_apply")->GetPos()), 20);
  const kit::Rect speed = window_.FindControl(L"speed_slider")->GetPos();
  // A strip 90 pixels wide to the right of the slider should have no dark pixels. This shows the
  // count does not pick up background.
  EXPECT_EQ(dark({speed.right + 10, speed.top, speed.right + 100, speed.bottom}), 0);
}

TEST_F(KitOnWin32, AnimatedImagePlaysItsFramesOnScreen) {
  // Three frames: red 100 ms, green 200 ms, blue 300 ms, repeating.
  const kit::Point p = window_.Centre(L"busy_anim");
  // Records each new colour seen at the control's centre until four have been seen.
  std::vector<std::uint32_t> seen;
  ASSERT_TRUE(probe::PumpUntil([&] {
    const std::uint32_t px = probe::CaptureScreen(h_).At(p.x, p.y);
    // Only changes are recorded, so a frame caught by several captures counts once.
    if (seen.empty() || seen.back() != px) seen.push_back(px);
    return seen.size() >= 4;
  }));
  for (std::uint32_t px : seen) EXPECT_TRUE(px == 0xFFFF0000u || px == 0xFF00FF00u || px == 0xFF0000FFu) << std::hex << px;
  // In the file's order.
  for (size_t i = 1; i < seen.size(); ++i) {
    // Each colour must be followed by the next in the cycle: red to green, green to blue, blue to
    // red.
    const std::uint32_t want = seen[i - 1] == 0xFFFF0000u ? 0xFF00FF00u : seen[i - 1] == 0xFF00FF00u ? 0xFF0000FFu : 0xFFFF0000u;
    EXPECT_EQ(seen[i], want) << i;
  }
}

TEST_F(KitOnWin32, EveryClickOnAButtonIsHeardOnceEvenInQuickSuccession) {
  ASSERT_TRUE(Click(L"btn_apply"));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kClick, L"btn_apply") >= 1; }));
  // 100 ms more pumping would reveal a late duplicate click before the count is checked.
  probe::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(window_.Count(kit::notify::kClick, L"btn_apply"), 1);
  // Two more at once: the system makes the second press a double click; it is still a click.
  ASSERT_TRUE(Click(L"btn_apply"));
  // Clicking twice in a row, the count must reach exactly 3, not 4 and not 2.
  ASSERT_TRUE(Click(L"btn_apply"));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kClick, L"btn_apply") >= 3; }));
  probe::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(window_.Count(kit::notify::kClick, L"btn_apply"), 3);
  // A press on the button released elsewhere is no click.
  const kit::Point p = window_.Centre(L"btn_apply");
  // The press is at the button's centre, but the release is 120 pixels lower, so the count must
  // stay at 3.
  ASSERT_TRUE(probe::PressClient(h_, p.x, p.y));
  ASSERT_TRUE(probe::ReleaseClient(h_, p.x, p.y + 120));
  probe::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(window_.Count(kit::notify::kClick, L"btn_apply"), 3);
}

TEST_F(KitOnWin32, HoverIsHeardAndShownAndEndsWhenThePointerLeaves) {
  const kit::Rect more = window_.FindControl(L"btn_more")->GetPos();
  auto corner = [&] { return probe::CaptureScreen(h_).At(more.left + 3, more.top + 3); };
  // The pointer is parked 200 pixels above the client area. The pixel at (3, 3) inside btn_more
  // then shows its normal colour.
  ASSERT_TRUE(probe::MoveToClient(h_, more.Center().x, -200));  // the pointer may rest anywhere
  ASSERT_TRUE(probe::PumpUntil([&] { return corner() == 0xFFCCCCCCu; }));
  // A leave may already have been heard while the pointer was parked, so only one leave more than
  // this baseline is expected.
  const int leavesBefore = window_.Count(kit::notify::kMouseLeave, L"btn_more");
  ASSERT_TRUE(probe::MoveToClient(h_, more.Center().x, more.Center().y));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kMouseEnter, L"btn_more") >= 1; }));
  EXPECT_TRUE(probe::PumpUntil([&] { return corner() == 0xFF00FFFFu; }));  // repainted in its hot colour
  // Out of the window altogether: the system reports the leave, the button cools down.
  ASSERT_TRUE(probe::MoveToClient(h_, more.Center().x, -200));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kMouseLeave, L"btn_more") == leavesBefore + 1; }));
  EXPECT_TRUE(probe::PumpUntil([&] { return corner() == 0xFFCCCCCCu; }));
}

TEST_F(KitOnWin32, TypingIntoAnEditIsHeardAsTextChangedThenKillFocus) {
  ASSERT_TRUE(Click(L"dpi_edit"));
  ASSERT_TRUE(probe::PumpUntil([&] { return probe::ChildrenOfClass(h_, L"Edit").size() == 1; }));
  // The edit is expected to reject 'a', so the five digits give five textchanged notifications,
  // and focus has not yet been lost.
  ASSERT_TRUE(probe::TypeText(L"12a345"));  // number only, at most five characters
  auto* edit = window_.FindControl(L"dpi_edit");
  ASSERT_TRUE(probe::PumpUntil([&] { return edit->GetText() == L"12345"; })) << kit::ToUtf8(edit->GetText());
  EXPECT_EQ(window_.Count(kit::notify::kTextChanged, L"dpi_edit"), 5);
  EXPECT_EQ(window_.Count(kit::notify::kKillFocus, L"dpi_edit"), 0);
  // Return ends editing. The page hears one killfocus, and the text stays 12345.
  ASSERT_TRUE(probe::PressKey(kVkReturn));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kKillFocus, L"dpi_edit") == 1; }));
  EXPECT_EQ(edit->GetText(), L"12345");

  // The second edit starts with its text selected; typing replaces it, a click elsewhere ends it.
  ASSERT_TRUE(Click(L"name_edit"));
  // The typed text replaces the selected text, so the result is exactly "Fast".
  ASSERT_TRUE(probe::TypeText(L"Fast"));
  auto* name = window_.FindControl(L"name_edit");
  ASSERT_TRUE(probe::PumpUntil([&] { return name->GetText() == L"Fast"; })) << kit::ToUtf8(name->GetText());
  ASSERT_TRUE(Click(L"swatch_red"));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kKillFocus, L"name_edit") == 1; }));
  EXPECT_EQ(name->GetText(), L"Fast");
  // The text shows in the control itself once the editor is gone.
  const auto shot = probe::CaptureScreen(h_);
  const kit::Rect r = name->GetPos();
  int darkPixels = 0;
  for (int y = r.top + 2; y < r.bottom - 2; ++y)
    for (int x = r.left + 2; x < r.right - 2; ++x) darkPixels += (shot.At(x, y) & 0xFF) < 0x80 ? 1 : 0;
  EXPECT_GT(darkPixels, 20);
}

// Three ways out of an open drop list are tried: choosing a row, clicking elsewhere, and pressing
// Escape. Only the first may select.
TEST_F(KitOnWin32, ChoosingAComboItemIsHeardAsItemSelectAndLeavingIsNot) {
  auto* combo = static_cast<kit::Combo*>(window_.FindControl(L"rate_combo"));
  ASSERT_TRUE(Click(L"rate_combo"));
  std::vector<kit::NativeHandle> drops;
  ASSERT_TRUE(probe::PumpUntil([&] { return (drops = WindowsOfClass(L"KitComboDrop")).size() == 1; }));
  ASSERT_TRUE(probe::WaitShown(drops[0]));
  // Second row of the list (rows of 24 pixels below a 1-pixel border).
  ASSERT_TRUE(probe::ClickClient(drops[0], 40, 1 + 24 + 12));
  // y = 1 + 24 + 12 = 37 is the middle of the second row, which is index 1.
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kItemSelect, L"rate_combo") == 1; }));
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitComboDrop").empty(); }));

  // Opened again and left by a click elsewhere: closed, nothing selected.
  ASSERT_TRUE(Click(L"rate_combo"));
  // A click on swatch_blue closes the list. The itemselect count stays at 1 and the selection
  // stays at index 1.
  ASSERT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitComboDrop").size() == 1; }));
  ASSERT_TRUE(Click(L"swatch_blue"));
  EXPECT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitComboDrop").empty(); }));
  EXPECT_EQ(window_.Count(kit::notify::kItemSelect, L"rate_combo"), 1);
  EXPECT_EQ(combo->GetCurSel(), 1);

  // Opened again and left with Escape: closed, nothing selected.
  ASSERT_TRUE(Click(L"rate_combo"));
  ASSERT_TRUE(probe::PumpUntil([&] { return (drops = WindowsOfClass(L"KitComboDrop")).size() == 1; }));
  ASSERT_TRUE(probe::WaitShown(drops[0]));
  // The drop list must be shown before Escape, so the key goes to it.
  ASSERT_TRUE(probe::PressKey(kVkEscape));
  EXPECT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitComboDrop").empty(); }));
  EXPECT_EQ(window_.Count(kit::notify::kItemSelect, L"rate_combo"), 1);
  EXPECT_EQ(combo->GetCurSel(), 1);
}

// Menus are placed in screen coordinates, here 200 and 100 pixels from the client origin. Their
// items notify with type "menu_Name_<item>" and an empty sender.
TEST_F(KitOnWin32, MenuItemIsHeardByTheOwnerAndAClickOutsideOrEscapeClosesTheMenu) {
  int x = 0, y = 0;
  probe::ClientOrigin(h_, x, y);
  ASSERT_NE(kit::MenuWindow::Show(window_.GetPaintManager(), {x + 200, y + 100}, L"XML\\menu.xml"), nullptr);
  std::vector<kit::NativeHandle> menus;
  ASSERT_TRUE(probe::PumpUntil([&] { return (menus = WindowsOfClass(L"KitMenu")).size() == 1; }));
  ASSERT_TRUE(probe::WaitShown(menus[0]));
  // y = 37 falls in the second 24-pixel row, which is Delete.
  ASSERT_TRUE(probe::ClickClient(menus[0], 30, 1 + 24 + 12));  // second item
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(L"menu_Name_Delete", L"") == 1; }));
  EXPECT_EQ(window_.Count(L"menu_Name_New", L""), 0);
  EXPECT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitMenu").empty(); }));

  ASSERT_NE(kit::MenuWindow::Show(window_.GetPaintManager(), {x + 200, y + 100}, L"XML\\menu.xml"), nullptr);
  ASSERT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitMenu").size() == 1; }));
  ASSERT_TRUE(Click(L"swatch_red"));
  EXPECT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitMenu").empty(); }));

  // And Escape closes it too.
  ASSERT_NE(kit::MenuWindow::Show(window_.GetPaintManager(), {x + 200, y + 100}, L"XML\\menu.xml"), nullptr);
  ASSERT_TRUE(probe::PumpUntil([&] { return (menus = WindowsOfClass(L"KitMenu")).size() == 1; }));
  ASSERT_TRUE(probe::WaitShown(menus[0]));
  ASSERT_TRUE(probe::PressKey(kVkEscape));
  EXPECT_TRUE(probe::PumpUntil([&] { return WindowsOfClass(L"KitMenu").empty(); }));
  probe::PumpUntil([] { return false; }, 100);
  // After the click outside and Escape, the counts are the same as after the first menu.
  EXPECT_EQ(window_.Count(L"menu_Name_Delete", L""), 1);
  EXPECT_EQ(window_.Count(L"menu_Name_New", L""), 0);
}

TEST_F(KitOnWin32, DraggingTheSliderIsHeardWhileMovingAndOnRelease) {
  auto* slider = static_cast<kit::Slider*>(window_.FindControl(L"speed_slider"));
  const kit::Rect r = slider->GetPos();
  const int y = r.Center().y;
  // Press near the left end, move every 30 pixels from left + 20, then go 40 pixels past the right
  // end and release there. The slider keeps capture the whole time.
  ASSERT_TRUE(probe::PressClient(h_, r.left + 2, y));
  for (int x = r.left + 20; x < r.right; x += 30) ASSERT_TRUE(probe::MoveToClient(h_, x, y));
  ASSERT_TRUE(probe::MoveToClient(h_, r.right + 40, y));  // beyond the end, still captured
  ASSERT_TRUE(probe::ReleaseClient(h_, r.right + 40, y));
  ASSERT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kValueChanged, L"speed_slider") == 1; }));
  // After a release past the right end the slider is expected to hold 10.
  EXPECT_EQ(slider->GetValue(), 10);
  EXPECT_GE(window_.Count(kit::notify::kValueChanging, L"speed_slider"), 3);
  // Every "valuechanging" comes before the one "valuechanged".
  bool changedSeen = false;
  // Only speed_slider's notifications are checked. Once valuechanged appears, no valuechanging may
  // follow.
  for (const auto& h : window_.heard) {
    if (h.sender != L"speed_slider") continue;
    if (h.type == kit::notify::kValueChanged) changedSeen = true;
    if (h.type == kit::notify::kValueChanging) {
      EXPECT_FALSE(changedSeen);
    }
  }
}

TEST_F(KitOnWin32, ModalDialogReturnsTheAnswerAndGivesTheOwnerBack) {
  // btn_yes must give 6 and btn_no 7, as QuestionDialog closes with those values.
  struct Case {
    const wchar_t* button;
    int result;
  } cases[] = {{L"btn_yes", 6}, {L"btn_no", 7}};
  for (const auto& k : cases) {
    bool ownerDisabled = false;
    bool dialogOwned = false;
    // dialogResult is reset so that the wait below can see this round's answer.
    window_.dialogResult = -100;
    window_.onDialogShown = [&](QuestionDialog& d) {
      kit::NativeHandle dh = d.GetHWND();
      kit::Point p = d.FindControl(k.button)->GetPos().Center();
      // From the message loop, not from inside the dialog's own notification.
      kit::win32::Win32().PostTask([&, dh, p] {
        // The task is posted from the dialog's WindowInit and runs inside its modal loop. It
        // checks that the owner is disabled and owns the dialog, then clicks. Capturing by
        // reference is possible because the wait below cannot end until this click has closed the
        // dialog.
        ASSERT_TRUE(probe::WaitShown(dh));
        ownerDisabled = !probe::IsEnabled(h_);
        dialogOwned = probe::Owner(dh) == h_;
        probe::ClickClient(dh, p.x, p.y);
      });
    };
    ASSERT_TRUE(Click(L"btn_more"));
    ASSERT_TRUE(probe::PumpUntil([&] { return window_.dialogResult != -100; }));
    EXPECT_EQ(window_.dialogResult, k.result);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(dialogOwned);
    // Once ShowModal has returned, the owner must be enabled and active again, and no
    // KitTestQuestion window may be left.
    EXPECT_TRUE(probe::IsEnabled(h_));
    EXPECT_TRUE(WindowsOfClass(L"KitTestQuestion").empty());
    EXPECT_EQ(probe::ActiveWindow(), h_);  // activation comes back to the owner
  }
  // The owner works again after the dialog.
  const int before = window_.Count(kit::notify::kClick, L"btn_apply");
  // A click on btn_apply still being heard shows that the owner takes input again.
  ASSERT_TRUE(Click(L"btn_apply"));
  EXPECT_TRUE(probe::PumpUntil([&] { return window_.Count(kit::notify::kClick, L"btn_apply") == before + 1; }));
}

}  // namespace
