// The scroll bar of scrolling containers (lists): a column at the right of the content with a thumb that
// shows which part is in view. Dragging the thumb scrolls, a press on the track pages, the wheel scrolls
// at once or, when smooth, by a timer that moves the content on while the speed dies down.
#include "kit/ScrollBar.h"

#include <algorithm>
#include <cstdlib>

#include "kit/Control.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"

namespace kit {

// Names match without case. A colour or number that fails to parse leaves the field as it was, and
// a number that parses is clamped, so scrollbarwidth 250 stores 100. False leaves an unknown name
// to the caller.
bool ScrollBar::SetAttribute(std::wstring_view name, std::wstring_view value) {
  auto is = [&](const wchar_t* n) { return EqualsNoCase(name, n); };
  auto color = [&](Color& out) {
    if (auto c = ParseColor(value)) out = *c;
  };
  auto number = [&](int& out, int lo, int hi) {
    if (auto n = ParseBoundedInt(value)) out = std::clamp(*n, lo, hi);
  };
  if (is(L"scrollbarwidth")) number(width, 0, 100);
  else if (is(L"scrolltrackimage")) trackImage = value;
  else if (is(L"scrollthumbimage")) thumbImage = value;
  else if (is(L"scrollthumbhotimage")) thumbHotImage = value;
  else if (is(L"scrollthumbpushedimage")) thumbPushedImage = value;
  else if (is(L"scrolltrackcolor")) color(trackColor);
  else if (is(L"scrollthumbcolor")) color(thumbColor);
  else if (is(L"scrollthumbhotcolor")) color(thumbHotColor);
  else if (is(L"scrollthumbmin")) number(minThumb, 4, 1000);
  else if (is(L"smoothscroll")) smooth = ParseBool(value);
  else return false;
  return true;
}

// The column is cleared first, so an unscrollable container or fitting content shows no bar;
// otherwise the scaled width, at most the content's width, is cut off the right of `content`.
void Container::PlaceScrollBar(Rect& content, int total) {
  bar_.column = {};
  if (!scrollable_ || total <= content.Height()) return;
  int w = std::min(Scale(bar_.width), content.Width());
  content.right -= w;
  bar_.column = {content.right, content.top, content.right + w, content.bottom};
}

// The thumb's share of the column is the view's share of the whole: a 200-pixel column with range
// 600 gives 200*200/800 = 50, kept between the scaled minimum and the column. Its top moves over
// the other 150 pixels in proportion, so scrollY 300 puts it 75 down.
Rect Container::GetScrollThumbRect() const {
  const Rect& col = bar_.column;
  if (!scrollable_ || scrollRange_ <= 0 || col.Empty()) return {};
  int h = col.Height();
  int thumb = std::clamp(static_cast<int>(static_cast<long long>(h) * h / (h + scrollRange_)), std::min(h, Scale(bar_.minThumb)), h);
  int top = col.top + static_cast<int>(static_cast<long long>(h - thumb) * scrollY_ / scrollRange_);
  return {col.left, top, col.right, top + thumb};
}

// Stopping first kills a timer still running under the old id; an interval of 0 becomes 50 ms.
void Container::SetSmoothScroll(bool smooth, std::uint32_t timerId, std::uint32_t intervalMs) {
  StopScrolling();
  bar_.smooth = smooth;
  bar_.timerId = timerId;
  bar_.intervalMs = intervalMs > 0 ? intervalMs : 50;
}

// The wheel and tick code start the timer as speed leaves zero and kill it as speed reaches zero,
// so a zero speed means no timer to kill.
void Container::StopScrolling() {
  if (bar_.speed != 0 && GetManager()) GetManager()->KillTimer(this, bar_.timerId);
  bar_.speed = 0;
}

bool Container::ScrollBarEvent(UiEvent& event) {
  ScrollBar& b = bar_;
  switch (event.type) {
    case UiEvent::kWheel: {
      if (scrollRange_ <= 0) return false;
      int notches = event.wheelDelta / 120;
      // A delta under one notch still counts as one in its direction; 240 gives two.
      if (notches == 0) notches = event.wheelDelta > 0 ? 1 : -1;
      if (!b.smooth || !GetManager()) {
        SetScrollPos(scrollY_ - notches * Scale(30));
        return true;
      }
      bool moving = b.speed != 0;
      // A notch against the motion stops it first.
      if ((b.speed > 0 && notches > 0) || (b.speed < 0 && notches < 0)) b.speed = 0;
      int cap = Scale(b.maxSpeed);
      // Each notch adds a scaled notchSpeed, capped both ways at the scaled maxSpeed; the timer
      // starts only when motion begins and stops when a notch brings it to rest.
      b.speed = std::clamp(b.speed - notches * Scale(b.notchSpeed), -cap, cap);
      if (b.speed == 0) {
        if (moving) GetManager()->KillTimer(this, b.timerId);
      } else if (!moving) {
        GetManager()->SetTimer(this, b.timerId, b.intervalMs);
      }
      return true;
    }
    case UiEvent::kTimer:
      if (!b.smooth || event.wParam != b.timerId || b.speed == 0) return false;
      SetScrollPos(scrollY_ + b.speed);
      // Two thirds of the speed is left for the next tick; at an end the motion stops.
      b.speed = b.speed * 2 / 3;
      if (scrollY_ <= 0 || scrollY_ >= scrollRange_) b.speed = 0;
      // Integer division runs the speed down in a few ticks (12, 8, 5, 3, 2, 1, 0), and the timer
      // is killed then.
      if (b.speed == 0 && GetManager()) GetManager()->KillTimer(this, b.timerId);
      return true;
    case UiEvent::kButtonDown:
    case UiEvent::kDoubleClick: {
      if (scrollRange_ <= 0 || !b.column.Contains(event.pt)) return false;
      StopScrolling();
      Rect thumb = GetScrollThumbRect();
      if (thumb.Contains(event.pt)) {
        b.dragging = true;
        b.dragOffset = event.pt.y - thumb.top;
        // Capture keeps the moves and the release coming here after the pointer leaves the column.
        if (GetManager()) GetManager()->SetCapture(this);
      } else {
        // A press on the track moves one page towards it.
        int page = std::max(1, ContentRect().Height() - Scale(20));
        // A 300-pixel view at 100% pages by 280.
        SetScrollPos(scrollY_ + (event.pt.y < thumb.top ? -page : page));
      }
      Invalidate();
      return true;
    }
    case UiEvent::kMouseMove: {
      if (b.dragging) {
        Rect thumb = GetScrollThumbRect();
        int track = b.column.Height() - thumb.Height();
        int top = std::clamp(event.pt.y - b.dragOffset - b.column.top, 0, std::max(0, track));
        // The thumb top maps back to a position rounded to nearest: top 75 on a 150-pixel track
        // with range 600 gives (45000 + 75) / 150 = 300.
        if (track > 0) SetScrollPos(static_cast<int>((static_cast<long long>(top) * scrollRange_ + track / 2) / track));
        return true;
      }
      bool hot = GetScrollThumbRect().Contains(event.pt);
      if (hot != b.thumbHot) {
        b.thumbHot = hot;
        Invalidate();
      }
      return b.column.Contains(event.pt);
    }
    case UiEvent::kButtonUp:
      if (!b.dragging) return b.column.Contains(event.pt) && scrollRange_ > 0;
      b.dragging = false;
      b.thumbHot = GetScrollThumbRect().Contains(event.pt);
      if (GetManager() && GetManager()->GetCapture() == this) GetManager()->SetCapture(nullptr);
      Invalidate();
      return true;
    case UiEvent::kMouseLeave:
      if (b.thumbHot && !b.dragging) {
        b.thumbHot = false;
        Invalidate();
      }
      // Returns false even after clearing the hot thumb, leaving the event unclaimed.
      return false;
    default:
      return false;
  }
}

void Container::PaintScrollBar(Canvas& canvas) {
  const ScrollBar& b = bar_;
  if (b.column.Empty()) return;
  // The track colour fills only without a track image, and only when its alpha byte is nonzero.
  if (!DrawImage(canvas, b.trackImage, &b.column) && (b.trackColor >> 24)) canvas.FillRect(b.column, b.trackColor);
  Rect thumb = GetScrollThumbRect();
  if (thumb.Empty()) return;
  bool hot = b.thumbHot || b.dragging;
  // Images go from most to least specific: pushed while dragging, hot while hot or dragging, then
  // the plain one, and colour last.
  if (b.dragging && DrawImage(canvas, b.thumbPushedImage, &thumb)) return;
  if (hot && DrawImage(canvas, b.thumbHotImage, &thumb)) return;
  if (DrawImage(canvas, b.thumbImage, &thumb)) return;
  Color c = hot && (b.thumbHotColor >> 24) ? b.thumbHotColor : b.thumbColor;
  // Without images: a rounded-off bar a little narrower than its column.
  int inset = b.column.Width() > Scale(4) ? Scale(1) : 0;
  canvas.FillRect({thumb.left + inset, thumb.top, thumb.right - inset, thumb.bottom}, c);
}

}  // namespace kit
