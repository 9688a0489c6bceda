/*
 * Owns child controls and places, paints and hit-tests them. Children sit in items_ as unique_ptrs
 * in order. AddAt sets each child's parent and passes on the manager when there is one, and adding
 * or removing asks for a new layout through NeedUpdate. SetPos does the layout: the base container
 * fits each visible child into the content rect, VerticalLayout and HorizontalLayout share one
 * axis among flowing children through Distribute, and TabLayout shows one child at a time. Float
 * children are placed by PlaceFloat relative to the container in all of them, and only a vertical
 * layout can scroll.
 */
#include <algorithm>

#include "kit/Control.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"

namespace kit {

Container::Container() = default;

Container::~Container() {
  // Children go first, while this container is still whole.
  while (!items_.empty()) {
    // Children are destroyed from the back, one at a time, each after it has left items_.
    std::unique_ptr<Control> child = std::move(items_.back());
    items_.pop_back();
    child.reset();
  }
}

bool Container::Add(Control* control) { return AddAt(control, GetCount()); }

bool Container::AddAt(Control* control, int index) {
  if (!control) return false;
  // An index out of range appends, so Add and AddAt(-1) are the same.
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, std::unique_ptr<Control>(control));
  control->parent_ = this;
  // Without a manager yet, the child gets one later, when this container's SetManager passes it
  // on.
  if (manager_) control->SetManager(manager_, this, true);
  NeedUpdate();
  return true;
}

bool Container::Remove(Control* control, bool keep) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, keep);
}

bool Container::RemoveAt(int index, bool keep) {
  if (index < 0 || index >= GetCount()) return false;
  std::unique_ptr<Control> child = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + index);
  // With keep, the child loses its manager and the caller owns it from then on; otherwise it is
  // destroyed here.
  if (keep) {
    child->SetManager(nullptr, nullptr, false);
    child.release();
  } else {
    child.reset();
  }
  NeedUpdate();
  return true;
}

void Container::RemoveAll() {
  while (!items_.empty()) RemoveAt(GetCount() - 1);
  // Scroll goes back to the top once the container is empty.
  scrollY_ = 0;
}

Control* Container::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

int Container::GetItemIndex(const Control* control) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == control) return static_cast<int>(i);
  }
  return -1;
}

void Container::SetScrollPos(int y) {
  // Clamped to 0 through scrollRange_: with a range of 50, a request for 80 gives 50, and a
  // negative range allows only 0.
  y = std::clamp(y, 0, std::max(0, scrollRange_));
  if (y == scrollY_) return;
  scrollY_ = y;
  NeedUpdate();
  Invalidate();
}

bool Container::SetAttribute(std::wstring_view name, std::wstring_view value) {
  Rect rc;
  if (EqualsNoCase(name, L"inset")) {
    if (ParseRect(value, rc)) SetInset(rc);
  } else if (EqualsNoCase(name, L"childpadding")) {
    if (auto n = ParseBoundedInt(value)) SetChildPadding(*n);
  } else if (EqualsNoCase(name, L"vscrollbar")) {
    EnableScroll(ParseBool(value));
  } else if (bar_.SetAttribute(name, value)) {
    Invalidate();
  } else {
    return Control::SetAttribute(name, value);
  }
  return true;
}

void Container::SetManager(PaintManager* manager, Control* parent, bool init) {
  Control::SetManager(manager, parent, init);
  // By index: a child's DoInit may add controls to this container.
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->SetManager(manager, this, init);
}

bool Container::Visit(const std::function<bool(Control*)>& fn) {
  if (!fn(this)) return false;
  for (auto& child : items_) {
    if (!child->Visit(fn)) return false;
  }
  return true;
}

Control* Container::FindControlAt(Point pt) {
  if (!IsVisible() || !GetPos().Contains(pt)) return nullptr;
  // Points on a visible scroll bar go to the container itself.
  if (scrollable_ && scrollRange_ > 0 && bar_.column.Contains(pt)) return this;
  // Children are searched last to first, so the one painted last, which is on top, wins.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (Control* hit = (*it)->FindControlAt(pt)) return hit;
  }
  return IsMouseEnabled() ? this : nullptr;
}

Rect Container::ContentRect() const {
  Rect in{Scale(inset_.left), Scale(inset_.top), Scale(inset_.right), Scale(inset_.bottom)};
  return GetPos().Deflate(in);
}

void Container::PlaceFloat(Control* child, const Rect& content) {
  (void)content;
  const Rect& p = GetPos();
  const Rect& f = child->GetFloatPos();
  Rect rc;
  if (child->floatPercentSet_) {
    const double* pc = child->floatPercent_;
    // With percentages, each edge is a fraction of the container's size plus the scaled offset:
    // pc[0] of 0.5 on a 200-wide container with offset 10 gives left = p.left + 110 at scale 1.
    rc.left = p.left + static_cast<int>(pc[0] * p.Width()) + Scale(f.left);
    rc.top = p.top + static_cast<int>(pc[1] * p.Height()) + Scale(f.top);
    rc.right = p.left + static_cast<int>(pc[2] * p.Width()) + Scale(f.right);
    rc.bottom = p.top + static_cast<int>(pc[3] * p.Height()) + Scale(f.bottom);
  } else {
    rc = Rect{p.left + Scale(f.left), p.top + Scale(f.top), p.left + Scale(f.right), p.top + Scale(f.bottom)};
  }
  // A float rect whose right edge does not exceed its left takes its width from the fixed width:
  // offsets 10,10,0,0 with fixed width 50 give right = left + 50.
  if (f.right <= f.left && child->GetFixedWidth() > 0) rc.right = rc.left + Scale(child->GetFixedWidth());
  if (f.bottom <= f.top && child->GetFixedHeight() > 0) rc.bottom = rc.top + Scale(child->GetFixedHeight());
  child->SetPos(rc);
}

void Container::SetPos(const Rect& rc) {
  Control::SetPos(rc);
  Rect content = ContentRect();
  for (auto& child : items_) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloat(child.get(), content);
      continue;
    }
    const Rect& pd = child->GetPadding();
    Rect area{content.left + Scale(pd.left), content.top + Scale(pd.top), content.right - Scale(pd.right),
              content.bottom - Scale(pd.bottom)};
    Size sz = child->EstimateSize({area.Width(), area.Height()});
    // A positive estimate smaller than the area shrinks the child toward the area's top-left
    // corner; 0, or an estimate as large as the area, fills it.
    if (sz.cx > 0 && sz.cx < area.Width()) area.right = area.left + sz.cx;
    if (sz.cy > 0 && sz.cy < area.Height()) area.bottom = area.top + sz.cy;
    child->SetPos(area);
  }
}

void Container::DoPaint(Canvas& canvas, const Rect& dirty) {
  Rect visible = GetPos().Intersect(dirty);
  if (visible.Empty()) return;
  Control::DoPaint(canvas, dirty);
  if (items_.empty()) return;
  canvas.PushClip(visible);
  for (auto& child : items_) {
    if (!child->IsVisible()) continue;
    if (child->GetPos().Intersect(visible).Empty()) continue;
    // Each child gets the visible part of this container as its dirty rect, within the clip pushed
    // above.
    child->DoPaint(canvas, visible);
  }
  if (scrollable_ && scrollRange_ > 0) PaintScrollBar(canvas);
  canvas.PopClip();
}

void Container::DoEvent(UiEvent& event) {
  if (scrollable_ && ScrollBarEvent(event)) return;
  Control::DoEvent(event);
}

void Container::SetVisible(bool visible) { Control::SetVisible(visible); }

namespace {
// Shares `total` among flowing children along one axis. `fixed[i]` > 0 is taken as is; the others share what
// is left, within their minimum and maximum.
std::vector<int> Distribute(int total, const std::vector<int>& fixed, const std::vector<int>& mins,
                            const std::vector<int>& maxs) {
  std::vector<int> out(fixed.size(), 0);
  int used = 0;
  int autoCount = 0;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    if (fixed[i] > 0) {
      out[i] = fixed[i];
      used += fixed[i];
    } else {
      ++autoCount;
    }
  }
  // Fixed sizes larger than total leave 0 to share, never a negative amount.
  int left = std::max(0, total - used);
  // Clamp auto children to their bounds, then share the rest among the unbounded ones.
  std::vector<bool> done(fixed.size(), false);
  bool changed = true;
  // Example: total 100, fixed {30,0,0}, mins {0,0,50}, maxs {0,200,200}. left is 70 and the share
  // 35; child 2 clamps to 50, leaving 20 for one child; the next pass changes nothing, so the
  // result is {30,20,50}.
  while (changed && autoCount > 0) {
    changed = false;
    int share = left / autoCount;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      if (fixed[i] > 0 || done[i]) continue;
      int v = std::clamp(share, mins[i], std::max(mins[i], maxs[i]));
      if (v != share) {
        out[i] = v;
        done[i] = true;
        left = std::max(0, left - v);
        --autoCount;
        changed = true;
      }
    }
  }
  // The remainder goes one unit each to the first unbounded children: 10 among 3 gives 4, 3, 3.
  if (autoCount > 0) {
    int share = left / autoCount;
    int extra = left - share * autoCount;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      if (fixed[i] > 0 || done[i]) continue;
      out[i] = share + (extra > 0 ? 1 : 0);
      if (extra > 0) --extra;
    }
  }
  return out;
}
}  // namespace

void VerticalLayout::SetPos(const Rect& rc) {
  Control::SetPos(rc);
  Rect content = ContentRect();
  std::vector<Control*> flow;
  for (auto& child : items_) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) PlaceFloat(child.get(), content);
    else flow.push_back(child.get());
  }
  if (flow.empty()) {
    scrollRange_ = 0;
    bar_.column = {};
    return;
  }
  // n flowing children have n-1 gaps of childpadding; each child's top and bottom padding is added
  // below.
  int paddingSum = Scale(childPadding_) * static_cast<int>(flow.size() - 1);
  std::vector<int> fixed, mins, maxs;
  std::vector<Size> est;
  for (Control* c : flow) {
    const Rect& pd = c->GetPadding();
    paddingSum += Scale(pd.top) + Scale(pd.bottom);
    Size sz = c->EstimateSize({content.Width() - Scale(pd.left) - Scale(pd.right), content.Height()});
    est.push_back(sz);
    // A positive estimated height becomes a fixed height within the child's min and max; a height
    // of 0 leaves the child to share what is left.
    int h = sz.cy > 0 ? std::clamp(sz.cy, Scale(c->GetMinHeight()), std::max(Scale(c->GetMinHeight()), Scale(c->GetMaxHeight()))) : 0;
    fixed.push_back(h);
    mins.push_back(Scale(c->GetMinHeight()));
    maxs.push_back(Scale(c->GetMaxHeight()));
  }
  std::vector<int> heights = Distribute(content.Height() - paddingSum, fixed, mins, maxs);
  int total = paddingSum;
  for (int h : heights) total += h;
  PlaceScrollBar(content, total);
  // Only a scrollable layout has a range: content 40 taller than the rect gives 40, and scrollY_
  // is pulled back inside it when the content shrinks.
  scrollRange_ = scrollable_ ? std::max(0, total - content.Height()) : 0;
  if (scrollY_ > scrollRange_) scrollY_ = scrollRange_;
  int y = content.top - scrollY_;
  for (std::size_t i = 0; i < flow.size(); ++i) {
    Control* c = flow[i];
    const Rect& pd = c->GetPadding();
    y += Scale(pd.top);
    int left = content.left + Scale(pd.left);
    int avail = content.right - Scale(pd.right) - left;
    // A positive estimated width is capped to the space left after padding; otherwise the child
    // takes all of that space.
    int w = est[i].cx > 0 ? std::min(est[i].cx, std::max(0, avail)) : avail;
    w = std::clamp(w, std::min(Scale(c->GetMinWidth()), std::max(avail, 0)), std::max(0, Scale(c->GetMaxWidth())));
    c->SetPos(Rect{left, y, left + w, y + heights[i]});
    y += heights[i] + Scale(pd.bottom) + Scale(childPadding_);
  }
}

void HorizontalLayout::SetPos(const Rect& rc) {
  Control::SetPos(rc);
  Rect content = ContentRect();
  std::vector<Control*> flow;
  for (auto& child : items_) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) PlaceFloat(child.get(), content);
    else flow.push_back(child.get());
  }
  // A horizontal layout never scrolls.
  scrollRange_ = 0;
  if (flow.empty()) return;
  int paddingSum = Scale(childPadding_) * static_cast<int>(flow.size() - 1);
  std::vector<int> fixed, mins, maxs;
  std::vector<Size> est;
  for (Control* c : flow) {
    const Rect& pd = c->GetPadding();
    paddingSum += Scale(pd.left) + Scale(pd.right);
    Size sz = c->EstimateSize({content.Width(), content.Height() - Scale(pd.top) - Scale(pd.bottom)});
    est.push_back(sz);
    int w = sz.cx > 0 ? std::clamp(sz.cx, Scale(c->GetMinWidth()), std::max(Scale(c->GetMinWidth()), Scale(c->GetMaxWidth()))) : 0;
    fixed.push_back(w);
    mins.push_back(Scale(c->GetMinWidth()));
    maxs.push_back(Scale(c->GetMaxWidth()));
  }
  std::vector<int> widths = Distribute(content.Width() - paddingSum, fixed, mins, maxs);
  int x = content.left;
  for (std::size_t i = 0; i < flow.size(); ++i) {
    Control* c = flow[i];
    const Rect& pd = c->GetPadding();
    x += Scale(pd.left);
    int top = content.top + Scale(pd.top);
    int avail = content.bottom - Scale(pd.bottom) - top;
    // A positive estimated height is capped to the space left after padding; otherwise the child
    // fills it.
    int h = est[i].cy > 0 ? std::min(est[i].cy, std::max(0, avail)) : avail;
    c->SetPos(Rect{x, top, x + widths[i], top + std::max(0, h)});
    x += widths[i] + Scale(pd.right) + Scale(childPadding_);
  }
}

bool TabLayout::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  const int old = curSel_;
  curSel_ = index;
  // Only the selected child is visible; the others stay in the container, hidden.
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
  NeedUpdate();
  Invalidate();
  if (old != index && GetManager() != nullptr) {
    // Sent only when the index changes, with the new index and the old one, which may be -1.
    GetManager()->SendNotify(this, notify::kTabSelect, static_cast<std::uintptr_t>(index), old, true);
  }
  return true;
}

bool TabLayout::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (EqualsNoCase(name, L"selectedid")) {
    // Stored as given, without changing visibility; SetManager later replaces an out-of-range
    // value with 0 and shows only that child.
    if (auto n = ParseBoundedInt(value)) curSel_ = *n;
    return true;
  }
  return Container::SetAttribute(name, value);
}

void TabLayout::SetManager(PaintManager* manager, Control* parent, bool init) {
  Container::SetManager(manager, parent, init);
  if (curSel_ < 0 || curSel_ >= GetCount()) curSel_ = 0;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == curSel_);
}

void TabLayout::SetPos(const Rect& rc) {
  Control::SetPos(rc);
  Rect content = ContentRect();
  for (auto& child : items_) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloat(child.get(), content);
      continue;
    }
    const Rect& pd = child->GetPadding();
    // Every visible non-float child fills the content rect minus its padding, and only the
    // selected one is normally visible.
    child->SetPos(Rect{content.left + Scale(pd.left), content.top + Scale(pd.top), content.right - Scale(pd.right),
                       content.bottom - Scale(pd.bottom)});
  }
}

}  // namespace kit
