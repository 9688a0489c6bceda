// Looks on the Win32 backend, seen in the window's pixels and driven by real input: disabled controls
// drawn dimmed, a list's scroll bar dragged with the mouse, smooth wheel scrolling, a drop-down list in
// the layout's colours.
#include <gtest/gtest.h>

#include <string>

#include "kit/Kit.h"
#include "tests/kit_win32/Recorder.h"

namespace {

using namespace kitw32test;
namespace probe = kit::win32::probe;

// A skinned window loaded from looks.xml; shown turns true on the init notification, which SetUp
// pumps for before it looks up any control.
class LooksWindow : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"KitTestLooks"; }
  std::wstring GetSkinFile() override { return L"XML\\looks.xml"; }
  void Notify(kit::Notification& msg) override {
    if (msg.Is(kit::notify::kWindowInit)) shown = true;
  }
  bool shown = false;
};

// Reads bits 16 to 23 of a captured pixel, the channel the red swatch fills.
int Red(std::uint32_t px) { return (px >> 16) & 0xFF; }
// Adds the three low bytes of a pixel and ignores the top byte, giving a rough measure of
// brightness.
int Sum(std::uint32_t px) { return ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF); }

class LooksOnWin32 : public ::testing::Test {
 protected:
  // The current backend and resource path are saved first so TearDown can put them back; Win32 is
  // installed and the skin pointed at the test fixtures before the window is created.
  void SetUp() override {
    previous_ = kit::CurrentBackend();
    previousResources_ = kit::PaintManager::GetResourcePath();
    kit::InstallBackend(&kit::win32::Win32());
    kit::PaintManager::SetAllScale(100);
    kit::PaintManager::SetResourcePath(SourcePath("tests/kit_win32/fixtures/skin/"));
    ASSERT_TRUE(window_.Create(nullptr, L"Looks", kit::WindowKind::kOverlapped)) << kit::ToUtf8(window_.GetLastError());
    window_.CenterWindow();
    window_.ShowWindow(true, true);
    h_ = window_.GetHWND();
    ASSERT_TRUE(probe::WaitShown(h_));
    probe::Activate(h_);
    // Controls are looked up only after the init notification, so the skin has been loaded when
    // FindControl runs.
    ASSERT_TRUE(probe::PumpUntil([&] { return window_.shown; }));
    longList_ = dynamic_cast<kit::List*>(window_.FindControl(L"long_list"));
    smooth_ = dynamic_cast<kit::List*>(window_.FindControl(L"smooth_list"));
    ASSERT_TRUE(longList_ && smooth_);
    // Thirty rows per list are meant to overflow both lists so that each has a scroll range.
    for (int i = 0; i < 30; ++i) {
      longList_->AddItem(L"row " + std::to_wstring(i));
      smooth_->AddItem(L"row " + std::to_wstring(i));
    }
    // Lays out now so the positions and thumb rects the tests read are current before any input.
    window_.GetPaintManager().LayoutIfNeeded();
  }
  void TearDown() override {
    window_.DestroyNow();
    // The wait is capped at 5000 ms; the previous resource path and backend are restored whether
    // or not the window went away in time.
    probe::PumpUntil([&] { return !window_.IsAlive(); }, 5000);
    kit::PaintManager::SetResourcePath(previousResources_);
    kit::InstallBackend(previous_);
  }
  std::uint32_t PixelAt(kit::Point p) {
    // The predicate never succeeds, so this only pumps messages for 100 ms so that pending paints
    // reach the screen before the capture.
    probe::PumpUntil([] { return false; }, 100);
    return probe::CaptureScreen(h_).At(p.x, p.y);
  }
  // The centre of a named control's rect, used as a sample point in captures.
  kit::Point Centre(const wchar_t* name) { return window_.FindControl(name)->GetPos().Center(); }

  LooksWindow window_;
  kit::NativeHandle h_ = nullptr;
  kit::Backend* previous_ = nullptr;
  std::wstring previousResources_;
  kit::List* longList_ = nullptr;
  kit::List* smooth_ = nullptr;
};

TEST_F(LooksOnWin32, DisabledControlsAreDrawnDimmed) {
  const auto shot = probe::CaptureScreen(h_);
  const kit::Point on = Centre(L"swatch_on"), off = Centre(L"swatch_off");
  EXPECT_EQ(shot.At(on.x, on.y), 0xFFFF0000u);
  // 40 % of the red over the black window.
  EXPECT_NEAR(Red(shot.At(off.x, off.y)), 0x66, 3);
  // A picture without a disabled one: faded over black, so darker than the same picture enabled.
  const kit::Rect pon = window_.FindControl(L"picture_on")->GetPos(), poff = window_.FindControl(L"picture_off")->GetPos();
  // Sums brightness over the enabled picture and the same offsets in the disabled one; poff is
  // read at pon's rows y, so both pictures are expected to share their top and size.
  int litOn = 0, litOff = 0;
  for (int y = pon.top; y < pon.bottom; ++y)
    for (int x = 0; x < pon.Width(); ++x) {
      litOn += Sum(shot.At(pon.left + x, y));
      litOff += Sum(shot.At(poff.left + x, y));
    }
  ASSERT_GT(litOn, 0);
  // Less than half as bright, yet not zero: dimmed, not hidden.
  EXPECT_LT(litOff, litOn / 2);
  EXPECT_GT(litOff, 0);
  // Enabled again, it looks like its twin.
  window_.FindControl(L"picture_off")->SetEnabled(true);
  window_.FindControl(L"swatch_off")->SetEnabled(true);
  // The comma operator first pumps for 150 ms so the repaint after SetEnabled lands, then
  // captures.
  const auto again = (probe::PumpUntil([] { return false; }, 150), probe::CaptureScreen(h_));
  EXPECT_EQ(again.At(off.x, off.y), 0xFFFF0000u);
  // With both enabled, the centre pixels of the twin pictures must match exactly.
  EXPECT_EQ(again.At(poff.Center().x, poff.Center().y), again.At(pon.Center().x, pon.Center().y));
}

TEST_F(LooksOnWin32, ScrollBarIsDrawnAndDraggedWithTheMouse) {
  // Thumb and track are read before any input, while the list is still at scroll position 0.
  const kit::Rect thumb = longList_->GetScrollThumbRect();
  const kit::Rect col = longList_->GetScrollBar().column;
  ASSERT_FALSE(thumb.Empty());
  EXPECT_EQ(col.Width(), 12);
  EXPECT_EQ(PixelAt({thumb.Center().x, thumb.Center().y}), 0xFF00FF00u);
  // Three pixels above the column's bottom is track, because the thumb starts at the top.
  EXPECT_EQ(PixelAt({col.Center().x, col.bottom - 3}), 0xFF303030u);
  // Press on the thumb, move down past the list's bottom, release: the end of the list.
  ASSERT_TRUE(probe::PressClient(h_, thumb.Center().x, thumb.Center().y));
  // A short pump lets the press be handled before the mouse moves.
  probe::PumpUntil([] { return false; }, 50);
  ASSERT_TRUE(probe::MoveToClient(h_, thumb.Center().x, thumb.Center().y + 40));
  // The first 40-pixel move only has to start the scroll; the next goes far below the column and
  // 30 pixels to the side, and the drag must still follow it to the end of the range.
  ASSERT_TRUE(probe::PumpUntil([&] { return longList_->GetScrollPos() > 0; }));
  ASSERT_TRUE(probe::MoveToClient(h_, thumb.Center().x + 30, col.bottom + 60));
  ASSERT_TRUE(probe::PumpUntil([&] { return longList_->GetScrollPos() == longList_->GetScrollRange(); }));
  // Released at the same point outside the column where the drag ended.
  ASSERT_TRUE(probe::ReleaseClient(h_, thumb.Center().x + 30, col.bottom + 60));
  probe::PumpUntil([] { return false; }, 50);
  const kit::Rect moved = longList_->GetScrollThumbRect();
  // At the end of the range the thumb's bottom sits on the column's bottom.
  EXPECT_EQ(moved.bottom, col.bottom);
  EXPECT_EQ(PixelAt({moved.Center().x, moved.Center().y}), 0xFF00FF00u);
  // The rows moved with it: the last row ends at the list's bottom.
  EXPECT_EQ(longList_->GetItemAt(longList_->GetCount() - 1)->GetPos().bottom, col.bottom);
  // A click on the track above the thumb pages up.
  const int end = longList_->GetScrollPos();
  // Two pixels below the column's top lies track above the moved thumb.
  ASSERT_TRUE(probe::ClickClient(h_, col.Center().x, col.top + 2));
  ASSERT_TRUE(probe::PumpUntil([&] { return longList_->GetScrollPos() < end; }));
  // The click on the track must not select a row.
  EXPECT_EQ(longList_->GetCurSel(), -1);
}

TEST_F(LooksOnWin32, SmoothWheelScrollsOnByTimerAndComesToRest) {
  const kit::Point c = smooth_->GetPos().Center();
  probe::MoveToClient(h_, c.x, c.y);
  // One wheel notch of -120, turned downward.
  ASSERT_TRUE(probe::WheelClient(h_, c.x, c.y, -120));
  ASSERT_TRUE(probe::PumpUntil([&] { return smooth_->GetScrollPos() > 0; }));
  // speed is expected to fall to 0 once the timer-driven scroll stops.
  ASSERT_TRUE(probe::PumpUntil([&] { return smooth_->GetScrollBar().speed == 0; }));
  const int rest = smooth_->GetScrollPos();
  // Bounds for how far a single notch carries the list.
  EXPECT_GT(rest, 20);
  EXPECT_LT(rest, 60);
  probe::PumpUntil([] { return false; }, 200);
  // After 200 more ms of pumping the position is unchanged, so no scrolling timer is still moving
  // it.
  EXPECT_EQ(smooth_->GetScrollPos(), rest);
}

TEST_F(LooksOnWin32, DropListIsDrawnInTheLayoutsColours) {
  auto* combo = dynamic_cast<kit::Combo*>(window_.FindControl(L"dark_combo"));
  ASSERT_TRUE(combo);
  // Row 1 is selected before opening, so the second row of the drop list shows the selected
  // colour.
  ASSERT_TRUE(combo->SelectItem(1, false));
  const kit::Point p = combo->GetPos().Center();
  ASSERT_TRUE(probe::ClickClient(h_, p.x, p.y));
  ASSERT_TRUE(probe::PumpUntil([&] { return combo->GetDropWindow() != nullptr; }));
  kit::Window* drop = combo->GetDropWindow();
  // The drop window can exist before it is shown, so its visibility is waited for separately.
  ASSERT_TRUE(probe::WaitShown(drop->GetHWND()));
  probe::PumpUntil([] { return false; }, 150);
  const auto shot = probe::CaptureScreen(drop->GetHWND());
  // Three rows of 20 pixels plus 8; the samples below take 4 of those pixels as lying above the
  // first row.
  ASSERT_EQ(shot.height, 3 * 20 + 8);
  EXPECT_EQ(shot.At(2, shot.height / 2), 0xFF202830u);          // the list's inset
  EXPECT_EQ(shot.At(0, shot.height / 2), 0xFF4A5466u);          // its border
  // y = 4 + 20 + 10 is the middle of the second row, the selected one; x = width - 8 stays to the
  // right of its text.
  EXPECT_EQ(shot.At(shot.width - 8, 4 + 20 + 10), 0xFF19D3C5u);  // the selected row, away from its text
  // y = 4 + 10 is the middle of the first, unselected row.
  EXPECT_NE(shot.At(shot.width - 8, 4 + 10), 0xFFFFFFFFu);      // no light box behind the rows
  probe::PressKey(kVkEscape);
  // Escape closes the list, and the combo then has no drop window.
  EXPECT_TRUE(probe::PumpUntil([&] { return combo->GetDropWindow() == nullptr; }));
}

}  // namespace
