/*
 * Turns test actions on controls into mouse and key input that is injected into the control's
 * headless window, so the window's own hit testing, hover, capture and focus decide what receives
 * it. Pointer actions aim first: AimAt lays the window out, takes the control's centre and checks
 * that the hit test there lands on the control or a related part, and only then are move, press
 * and release sent in the order a real pointer produces them. Compound actions such as typing,
 * combo and list selection and menu clicks build on Click, then work the native editor, drop-down
 * window or open menu that the click leads to. A false result means the action stopped at a step
 * it could not do.
 */
#include "kit/headless/Simulate.h"

#include <algorithm>

#include "kit/Menu.h"
#include "kit/PaintManager.h"
#include "kit/Window.h"

namespace kit::headless {

// A control that is detached has no manager; a manager whose native window is not headless also
// yields nullptr.
HeadlessWindow* WindowOf(const Control* control) {
  if (!control || !control->GetManager()) return nullptr;
  return dynamic_cast<HeadlessWindow*>(control->GetManager()->GetNative());
}

namespace {
bool IsSelfOrAncestor(const Control* maybeAncestor, const Control* c) {
  for (; c; c = c->GetParent()) {
    if (c == maybeAncestor) return true;
  }
  return false;
}

// The point to press for a control, or false when the control cannot be hit there.
bool AimAt(Control* control, HeadlessWindow*& window, Point& pt) {
  window = WindowOf(control);
  if (!window || !control->IsReachable()) return false;
  PaintManager* pm = control->GetManager();
  // Positions are only current after layout, so this must run before GetPos is read; an empty
  // rectangle means the control has no area to hit.
  pm->LayoutIfNeeded();
  if (control->GetPos().Empty()) return false;
  pt = control->GetPos().Center();
  Control* hit = pm->FindControlAt(pt);
  // The control itself, or a part of it that passes the input on.
  return hit && (IsSelfOrAncestor(control, hit) || IsSelfOrAncestor(hit, control));
}

void Mouse(HeadlessWindow* w, MouseAction a, MouseButton b, Point pt) {
  MouseInput in;
  in.action = a;
  in.button = b;
  in.pt = pt;
  w->InjectMouse(in);
}
}  // namespace

bool Click(Control* control) {
  HeadlessWindow* w;
  Point pt;
  if (!AimAt(control, w, pt)) return false;
  // The move comes first so that the window sees the pointer arrive and updates hover before the
  // press, as with a real mouse.
  Mouse(w, MouseAction::kMove, MouseButton::kNone, pt);
  Mouse(w, MouseAction::kDown, MouseButton::kLeft, pt);
  Mouse(w, MouseAction::kUp, MouseButton::kLeft, pt);
  return true;
}

bool DoubleClick(Control* control) {
  HeadlessWindow* w;
  Point pt;
  if (!AimAt(control, w, pt)) return false;
  // The system reports a double click as press, release, double-click, release, so the second
  // press arrives as kDoubleClick and not as another kDown.
  Mouse(w, MouseAction::kMove, MouseButton::kNone, pt);
  Mouse(w, MouseAction::kDown, MouseButton::kLeft, pt);
  Mouse(w, MouseAction::kUp, MouseButton::kLeft, pt);
  Mouse(w, MouseAction::kDoubleClick, MouseButton::kLeft, pt);
  Mouse(w, MouseAction::kUp, MouseButton::kLeft, pt);
  return true;
}

bool RightClick(Control* control) {
  HeadlessWindow* w;
  Point pt;
  if (!AimAt(control, w, pt)) return false;
  Mouse(w, MouseAction::kMove, MouseButton::kNone, pt);
  Mouse(w, MouseAction::kDown, MouseButton::kRight, pt);
  Mouse(w, MouseAction::kUp, MouseButton::kRight, pt);
  return true;
}

bool Hover(Control* control) {
  HeadlessWindow* w;
  Point pt;
  if (!AimAt(control, w, pt)) return false;
  Mouse(w, MouseAction::kMove, MouseButton::kNone, pt);
  return true;
}

bool LeaveWindow(Control* control) {
  HeadlessWindow* w = WindowOf(control);
  if (!w) return false;
  // {-1, -1} lies outside every client area, so the leave is not paired with any control under the
  // pointer.
  Mouse(w, MouseAction::kLeave, MouseButton::kNone, {-1, -1});
  return true;
}

bool DragSlider(Slider* slider, int value) {
  HeadlessWindow* w;
  Point pt;
  if (!AimAt(slider, w, pt)) return false;
  // Finds a pixel whose value is `v` by scanning the horizontal midline left to right, then the
  // vertical midline bottom to top, taking the first match. This works for horizontal and vertical
  // sliders alike.
  auto pointFor = [&](int v, Point& out) {
    const Rect& p = slider->GetPos();
    for (int x = p.left; x < p.right; ++x) {
      for (int y : {p.top + p.Height() / 2}) {
        if (slider->ValueAt({x, y}) == v) {
          out = {x, y};
          return true;
        }
      }
    }
    for (int y = p.bottom - 1; y >= p.top; --y) {
      if (slider->ValueAt({p.left + p.Width() / 2, y}) == v) {
        out = {p.left + p.Width() / 2, y};
        return true;
      }
    }
    return false;
  };
  int target = std::clamp(value, slider->GetMinValue(), slider->GetMaxValue());
  Point press = slider->GetThumbRect().Center();
  // The press point is the current value's pixel, not the thumb centre, so the drag starts exactly
  // at the current value; with no such pixel, nothing is sent.
  if (!pointFor(slider->GetValue(), press)) return false;
  Mouse(w, MouseAction::kMove, MouseButton::kNone, press);
  // A weak handle taken before the press, because handlers run by the press or by a move may
  // destroy the slider.
  auto life = slider->Life();
  Mouse(w, MouseAction::kDown, MouseButton::kLeft, press);
  if (life.expired()) return true;
  int v = slider->GetValue();
  Point at = press;
  // Steps one value at a time. From 3 to 6, for example, moves go to the pixels of 4, 5 and 6. A
  // value with no pixel sends no move, but the loop still goes on past it.
  while (v != target) {
    if (life.expired()) {
      Mouse(w, MouseAction::kUp, MouseButton::kLeft, at);  // the user lets go; the slider is gone
      return true;
    }
    v += v < target ? 1 : -1;
    Point p;
    if (pointFor(v, p)) {
      at = p;
      Mouse(w, MouseAction::kMove, MouseButton::kNone, at);
    }
  }
  Mouse(w, MouseAction::kUp, MouseButton::kLeft, at);
  return true;
}

bool TypeText(Edit* edit, std::wstring_view text) {
  if (!Click(edit)) return false;
  HeadlessWindow* w = WindowOf(edit);
  // The click may land yet open no editor, or open one for another control; in either case nothing
  // is typed.
  if (!w || !w->EditorActive() || edit->GetManager()->GetEditorOwner() != edit) return false;
  return w->TypeInEditor(text);
}

bool LeaveEdit(Edit* edit) {
  HeadlessWindow* w = WindowOf(edit);
  if (!w || edit->GetManager()->GetEditorOwner() != edit) return false;
  // Closes with cancelled = false, as focus moving away does, not as an abort.
  return w->CloseEditor(false);
}

bool SelectComboItem(Combo* combo, int index) {
  if (!Click(combo)) return false;
  Window* drop = combo->GetDropWindow();
  if (!drop) return false;
  // Only a drop-down whose root control is a List can be selected from.
  auto* list = dynamic_cast<List*>(drop->GetPaintManager().GetRoot());
  if (!list) return false;
  return SelectListItem(list, index);
}

bool SelectListItem(List* list, int index) {
  if (!list) return false;
  Control* row = list->GetItemAt(index);
  if (!row) return false;
  // Rows below the visible part are scrolled into view first, as a user would scroll.
  list->GetManager()->LayoutIfNeeded();
  // Each step scrolls by the row's height and lays out again, so the next check sees the row's new
  // position; it stops once the row's bottom fits or the scroll range is used up.
  while (row->GetPos().bottom > list->GetPos().bottom && list->GetScrollPos() < list->GetScrollRange()) {
    list->SetScrollPos(list->GetScrollPos() + row->GetPos().Height());
    list->GetManager()->LayoutIfNeeded();
  }
  return Click(row);
}

bool ClickMenuItem(std::wstring_view name) {
  auto menus = MenuWindow::OpenMenus();
  if (menus.empty()) return false;
  // back() is taken as the most recently opened menu; the item is looked up by name among its
  // controls.
  Control* item = menus.back()->FindControl(name);
  return item && Click(item);
}

bool PressAt(Control* control, Point offset) {
  HeadlessWindow* w;
  Point centre;
  // AimAt is still needed for its reachability check. The offset point is hit-tested separately,
  // because a point inside the control can be covered even when its centre is not.
  if (!AimAt(control, w, centre)) return false;
  const Rect& r = control->GetPos();
  Point pt{r.left + offset.x, r.top + offset.y};
  if (!r.Contains(pt)) return false;
  Control* hit = control->GetManager()->FindControlAt(pt);
  if (!hit || !(IsSelfOrAncestor(control, hit) || IsSelfOrAncestor(hit, control))) return false;
  Mouse(w, MouseAction::kMove, MouseButton::kNone, pt);
  Mouse(w, MouseAction::kDown, MouseButton::kLeft, pt);
  // Only the press is sent; the caller continues the drag with MoveTo and ReleaseAt.
  return true;
}

bool MoveTo(Control* anyControlOfTheWindow, Point client) {
  HeadlessWindow* w = WindowOf(anyControlOfTheWindow);
  if (!w) return false;
  // No hit test here: during a drag the pointer may be anywhere in the client area, or outside any
  // control.
  Mouse(w, MouseAction::kMove, MouseButton::kNone, client);
  return true;
}

bool ReleaseAt(Control* anyControlOfTheWindow, Point client) {
  HeadlessWindow* w = WindowOf(anyControlOfTheWindow);
  if (!w) return false;
  Mouse(w, MouseAction::kUp, MouseButton::kLeft, client);
  return true;
}

bool PressKey(HeadlessWindow* w, std::uint32_t virtualKey, std::uint32_t modifiers) {
  // A destroyed or disabled window gets no keys, as a real disabled window would not.
  if (!w || w->IsDestroyed() || !w->IsEnabled()) return false;
  KeyInput in;
  in.action = KeyAction::kDown;
  in.key = virtualKey;
  in.modifiers = modifiers;
  w->InjectKey(in);
  // The release reuses the same key and modifiers, so they are held for the whole press.
  in.action = KeyAction::kUp;
  w->InjectKey(in);
  return true;
}

bool PressKey(Control* anyControlOfTheWindow, std::uint32_t virtualKey, std::uint32_t modifiers) {
  return PressKey(WindowOf(anyControlOfTheWindow), virtualKey, modifiers);
}

bool Tab(Control* anyControlOfTheWindow, bool backwards) {
  return PressKey(anyControlOfTheWindow, key::kTab, backwards ? mod::kShift : 0);
}

}  // namespace kit::headless
