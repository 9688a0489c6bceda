/*
 * Implements a list that draws its rows from a vector of records instead of child controls.
 * ScrollTo and SetPos keep the pixel offset scroll_ within [0, MaxScroll]. RowAt, RowRect,
 * EnsureRowVisible and DoPaint all map between pixels and rows through RowHeight and scroll_.
 * Inserting and removing rows shift curSel_ so it stays on the same record. Wheel turns notches
 * into speed_ and starts the manager timer; each timer event runs Tick, which moves by the speed,
 * decays it and stops the timer once the motion ends.
 */
#include "macro/pages/MacroListUI.h"

#include <algorithm>
#include <cmath>

namespace halvren::macro::pages {

namespace {
constexpr double kSpeedPerNotch = 12.0;  // pixels per tick added by one wheel notch
constexpr double kMaxSpeed = 90.0;
constexpr double kDecay = 0.7;           // share of the speed kept from one tick to the next
constexpr int kScrollBarWidth = 6;
}  // namespace

// The kit list's own scrolling is turned off; this control keeps scroll_ itself and paints its own
// thumb in DoPaint.
MacroListUI::MacroListUI() { EnableScroll(false); }

bool MacroListUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (kit::EqualsNoCase(name, L"iconimage")) {
    iconImage_ = value;
    return true;
  }
  return kit::List::SetAttribute(name, value);
}

// At least 1, because RowAt and DoPaint divide by it.
int MacroListUI::RowHeight() const { return std::max(1, Scale(itemHeight)); }

// For example, 30 rows of 20 px in a 200 px view give 400. A list shorter than its view gives 0.
int MacroListUI::MaxScroll() const {
  const int content = RowCount() * RowHeight();
  const int view = GetPos().Height();
  return std::max(0, content - view);
}

void MacroListUI::AddRow(MacroListRow row) {
  rows_.push_back(std::move(row));
  Invalidate();
}

void MacroListUI::InsertRow(int index, MacroListRow row) {
  index = std::clamp(index, 0, RowCount());
  rows_.insert(rows_.begin() + index, std::move(row));
  // An insert at or before the selected row moves the selection down one, so it stays on the same
  // record.
  if (curSel_ >= index) ++curSel_;
  Invalidate();
}

void MacroListUI::RemoveRow(int index) {
  if (index < 0 || index >= RowCount()) return;
  rows_.erase(rows_.begin() + index);
  // Removing the selected row clears the selection. Rows below it move up, so a later selection
  // moves up one as well.
  if (curSel_ == index) curSel_ = -1;
  else if (curSel_ > index) --curSel_;
  hotRow_ = -1;
  // MaxScroll has shrunk, so the current offset is clamped again.
  ScrollTo(scroll_);
  Invalidate();
}

void MacroListUI::SetRows(std::vector<MacroListRow> rows) {
  rows_ = std::move(rows);
  curSel_ = -1;
  hotRow_ = -1;
  scroll_ = 0;
  speed_ = 0;
  Invalidate();
}

void MacroListUI::ClearRows() { SetRows({}); }

std::wstring MacroListUI::RowText(int index) const {
  if (index < 0 || index >= RowCount()) return L"";
  const MacroListRow& r = Row(index);
  // A row's own text wins. The source is asked only for empty text, and without a source the row
  // stays empty.
  if (!r.text.empty() || !textSource_) return r.text;
  return textSource_(index);
}

bool MacroListUI::SelectItem(int index, bool triggerEvent) {
  // -1 is accepted and clears the selection. Selecting the current row again sends no event.
  if (index < -1 || index >= RowCount()) return false;
  if (index == curSel_) return true;
  curSel_ = index;
  EnsureRowVisible(index);
  Invalidate();
  if (triggerEvent) Notify(kit::notify::kItemSelect, static_cast<std::uintptr_t>(curSel_), 0);
  return true;
}

void MacroListUI::EnsureRowVisible(int index) {
  if (index < 0 || index >= RowCount()) return;
  const int h = RowHeight();
  const int top = index * h;
  const int view = GetPos().Height();
  // Scrolls as little as needed: a row above the view moves to the top edge, and a row below it
  // moves to the bottom edge. With a zero-height view only the upward case applies.
  if (top < scroll_) ScrollTo(top);
  else if (view > 0 && top + h > scroll_ + view) ScrollTo(top + h - view);
}

void MacroListUI::ScrollTo(int offset) {
  const int next = std::clamp(offset, 0, MaxScroll());
  if (next != scroll_) {
    scroll_ = next;
    Invalidate();
  }
}

kit::Rect MacroListUI::RowRect(int index) const {
  const kit::Rect& pos = GetPos();
  const int h = RowHeight();
  // The unclipped rectangle is built first. It becomes empty for an invalid index or a row wholly
  // outside the control; otherwise it is clipped, so a partly shown row yields only its visible
  // part.
  kit::Rect r{pos.left, pos.top + index * h - scroll_, pos.right, pos.top + (index + 1) * h - scroll_};
  if (index < 0 || index >= RowCount() || r.bottom <= pos.top || r.top >= pos.bottom) return {};
  r.top = std::max(r.top, pos.top);
  r.bottom = std::min(r.bottom, pos.bottom);
  return r;
}

int MacroListUI::RowAt(kit::Point pt) const {
  const kit::Rect& pos = GetPos();
  if (pt.y < pos.top || pt.y >= pos.bottom || pt.x < pos.left || pt.x >= pos.right) return -1;
  // For example, with rows 20 px high, a scroll of 35 and a point 10 px below the top: (10 + 35) /
  // 20 = row 2.
  const int index = (pt.y - pos.top + scroll_) / RowHeight();
  return index < RowCount() ? index : -1;
}

void MacroListUI::SetPos(const kit::Rect& rc) {
  kit::List::SetPos(rc);
  // A resize can shrink MaxScroll, so the offset is clamped again here without an Invalidate.
  scroll_ = std::clamp(scroll_, 0, MaxScroll());
}

void MacroListUI::Wheel(int delta) {
  // Each notch adds speed in its direction; the timer moves the rows.
  const double notches = static_cast<double>(delta) / 120.0;
  // One notch is 120 units. An upward (positive) delta gives a negative speed, which scrolls up.
  // At 100% scale one notch up adds -12 px per tick, and the total is capped at ±90.
  speed_ = std::clamp(speed_ - notches * kSpeedPerNotch * Scale(100) / 100.0, -kMaxSpeed, kMaxSpeed);
  // If no timer can be set, Tick runs once at once. Because ticking_ stays false, the wheel then
  // moves a single step per notch.
  if (!ticking_ && GetManager() != nullptr && GetManager()->SetTimer(this, kScrollTimer, kScrollTick)) ticking_ = true;
  if (!ticking_) Tick();  // no timer: move at once
}

void MacroListUI::Tick() {
  const int before = scroll_;
  // For example, speed 12 moves 12 px, then 8, 6, 4, 3, 2 and 1, rounding each decayed speed. It
  // stops when the speed falls below 1 or when the clamp stops the offset from moving.
  ScrollTo(scroll_ + static_cast<int>(std::lround(speed_)));
  speed_ *= kDecay;
  if (std::abs(speed_) < 1.0 || scroll_ == before) {
    speed_ = 0;
    if (ticking_ && GetManager() != nullptr) GetManager()->KillTimer(this, kScrollTimer);
    ticking_ = false;
  }
}

void MacroListUI::DoEvent(kit::UiEvent& event) {
  switch (event.type) {
    case kit::UiEvent::kButtonDown:
    case kit::UiEvent::kDoubleClick: {
      if (!IsEnabled()) return;
      const int row = RowAt(event.pt);
      if (row < 0) return;
      // The click notification goes out only if the list still exists once the itemselect handler
      // has run.
      auto life = Life();
      SelectItem(row, true);
      if (!life.expired()) Notify(kit::notify::kItemClick, static_cast<std::uintptr_t>(row), 0);
      return;
    }
    case kit::UiEvent::kRightButtonDown: {
      if (!IsEnabled()) return;
      auto life = Life();
      const int row = RowAt(event.pt);
      if (row >= 0) SelectItem(row, true);
      if (life.expired()) return;
      kit::List::DoEvent(event);  // "menu" with the pointer position
      return;
    }
    case kit::UiEvent::kWheel:
      Wheel(event.wheelDelta);
      return;
    case kit::UiEvent::kTimer:
      if (event.wParam == kScrollTimer) Tick();
      return;
    case kit::UiEvent::kMouseMove: {
      const int row = RowAt(event.pt);
      if (row != hotRow_) {
        hotRow_ = row;
        Invalidate();
      }
      return;
    }
    case kit::UiEvent::kMouseLeave:
      hotRow_ = -1;
      Invalidate();
      return;
    default: kit::List::DoEvent(event);
  }
}

void MacroListUI::DoPaint(kit::Canvas& canvas, const kit::Rect& dirty) {
  (void)dirty;
  const kit::Rect& pos = GetPos();
  PaintBkColor(canvas);
  PaintBkImage(canvas);
  lastPainted_ = 0;
  if (pos.Empty()) return;
  canvas.PushClip(pos);
  const int h = RowHeight();
  // Only rows first..last are drawn. last reaches one row further for a partly shown row and is
  // capped at RowCount-1, so an empty list draws no rows.
  const int first = scroll_ / h;
  const int last = std::min(RowCount() - 1, (scroll_ + pos.Height()) / h);
  const bool scrollBar = MaxScroll() > 0;
  for (int i = first; i <= last; ++i) {
    const int top = pos.top + i * h - scroll_;
    // When the content overflows, rows stop short of the scroll bar strip.
    kit::Rect row{pos.left, top, pos.right - (scrollBar ? Scale(kScrollBarWidth) : 0), top + h};
    // A color counts as set only when its top byte is non-zero. Otherwise the row keeps the
    // background painted above.
    if (i == curSel_ && (itemSelectedBkColor >> 24)) canvas.FillRect(row, itemSelectedBkColor);
    else if (i == hotRow_ && (itemHotBkColor >> 24)) canvas.FillRect(row, itemHotBkColor);
    const MacroListRow& r = Row(i);
    // The indent is 6 units plus 24 per level, all scaled.
    int x = row.left + Scale(6 + 24 * r.indent);
    if (r.icon >= 0) {
      const int s = Scale(iconSize_);
      kit::Rect icon{x, top + (h - s) / 2, x + s, top + (h - s) / 2 + s};
      // Frames are cut from the strip at unscaled source coordinates, frame n starting at
      // n*iconSize_. The destination is scaled and centred vertically in the row.
      const int from = r.icon * iconSize_;
      DrawImage(canvas,
                L"file='" + iconImage_ + L"' source='" + std::to_wstring(from) + L",0," +
                    std::to_wstring(from + iconSize_) + L"," + std::to_wstring(iconSize_) + L"'",
                &icon);
      x = icon.right + Scale(4);
    }
    kit::Rect text{x, row.top, row.right - Scale(4), row.bottom};
    const kit::Color color = i == curSel_ && itemSelectedTextColor ? itemSelectedTextColor
                             : itemTextColor                         ? itemTextColor
                                                                     : GetTextColor();
    DrawTextIn(canvas, text, RowText(i), color);
    ++lastPainted_;
  }
  if (scrollBar) {
    // The thumb: the share of the rows in view, at the share scrolled.
    const int track = pos.Height();
    const int content = RowCount() * h;
    // The thumb is at least 16 scaled px. For example, a 200 px view over 800 px of rows gives a
    // 50 px thumb, and at scroll 300 of 600 its top sits (200-50)*300/600 = 75 px down.
    const int thumb = std::max(Scale(16), track * track / std::max(1, content));
    const int y = pos.top + (track - thumb) * scroll_ / std::max(1, MaxScroll());
    canvas.FillRect({pos.right - Scale(kScrollBarWidth), y, pos.right, y + thumb}, 0x80A0A8B4);
  }
  canvas.PopClip();
  PaintBorder(canvas);
}

}  // namespace halvren::macro::pages
