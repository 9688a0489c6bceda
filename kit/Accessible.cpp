/*
 * Builds an accessibility tree over kit windows and controls: each node is a window, a control, or
 * a combo's drop-list part, and only controls that pass IsElement appear, with other containers
 * looked through so their elements become children of the nearest element ancestor. Navigation,
 * hit testing, focus and selection all work over that tree, which is rebuilt from the live
 * controls on each query. Role, name, description, state, value and default action come from the
 * control's class and its skin attributes. Controls get numeric child ids kept in two process-wide
 * maps, and events go out through one replaceable announcer callback.
 */
#include "kit/Accessible.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "kit/Controls.h"
#include "kit/Menu.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"
#include "kit/TextTable.h"
#include "kit/Window.h"

namespace kit::access {
namespace {

// A function-local static, so it exists on first use; SetAnnouncer swaps it and Announce reads it.
Announcer& TheAnnouncer() {
  static Announcer announcer;
  return announcer;
}

// Texts of the default actions.
constexpr wchar_t kPress[] = L"*897";
// Each of these action texts is a text-table key and is reported only after passing through Tr.
constexpr wchar_t kCheck[] = L"*898";
constexpr wchar_t kUncheck[] = L"*899";
constexpr wchar_t kSelect[] = L"*900";
constexpr wchar_t kOpen[] = L"*901";
constexpr wchar_t kClose[] = L"*902";
constexpr wchar_t kExpand[] = L"*903";
constexpr wchar_t kCollapse[] = L"*904";

// Words of the layout's accrole attribute.
struct RoleWord {
  const wchar_t* word;
  Role role;
};
// Matched without regard to case by RoleWordOf; a word not listed gives no role, and RoleOf then
// falls back to the control's class.
constexpr RoleWord kRoleWords[] = {
    {L"pagetab", Role::kPageTab},       {L"pushbutton", Role::kPushButton}, {L"checkbutton", Role::kCheckButton},
    {L"radiobutton", Role::kRadioButton}, {L"graphic", Role::kGraphic},    {L"statictext", Role::kStaticText},
    {L"grouping", Role::kGrouping},     {L"text", Role::kText},             {L"list", Role::kList},
    {L"listitem", Role::kListItem},     {L"menuitem", Role::kMenuItem},     {L"slider", Role::kSlider},
};

std::optional<Role> RoleWordOf(const std::wstring& word) {
  for (const auto& w : kRoleWords) {
    if (EqualsNoCase(word, w.word)) return w.role;
  }
  return std::nullopt;
}

// Every name, tooltip and action text goes through the global text table before it is reported.
std::wstring Tr(std::wstring_view text) { return TextTable::Global().Translate(text); }

Combo* ComboOf(const Control* item) {
  // Only a ListLabelElement whose parent is a Combo counts as a combo item; any other control, or
  // null, answers nullptr.
  return item && dynamic_cast<const ListLabelElement*>(item) ? dynamic_cast<Combo*>(item->GetParent()) : nullptr;
}

// Every control of the tree is inside a window's root; the window of a control.
Window* WindowOf(const Control* c) {
  // A control without a paint manager, or a manager without a window, gives nullptr, and such a
  // control never becomes a node.
  PaintManager* pm = c ? c->GetManager() : nullptr;
  return pm ? pm->GetWindow() : nullptr;
}

bool ShownInTree(const Control* c) {
  // A control counts as shown only when it and every ancestor are visible.
  for (; c; c = c->GetParent()) {
    if (!c->IsVisible()) return false;
  }
  return true;
}

bool EnabledInTree(const Control* c) {
  // Likewise, one disabled ancestor makes the whole subtree unavailable.
  for (; c; c = c->GetParent()) {
    if (!c->IsEnabled()) return false;
  }
  return true;
}

bool Interactive(Control* c) {
  // Operable classes qualify by class alone; a control of any other class qualifies when it is
  // focusable.
  return dynamic_cast<Button*>(c) || dynamic_cast<Edit*>(c) || dynamic_cast<Combo*>(c) || dynamic_cast<Slider*>(c) ||
         dynamic_cast<List*>(c) || dynamic_cast<ListContainerElement*>(c) || c->IsFocusable();
}

// The name a control has without looking at its class's own text rules.
std::wstring GivenName(const Control* c) {
  // Only the skin's accessible name, translated; the per-class text rules are applied in NameOf.
  if (!c->GetAccessibleName().empty()) return Tr(c->GetAccessibleName());
  return {};
}

std::wstring TipOf(const Control* c) { return c->GetToolTip().empty() ? std::wstring() : Tr(c->GetToolTip()); }

std::wstring ShownText(const Control* c) {
  // LeadingIndent answers the position where the indent ends, and the name starts there; the
  // indent count it fills is not used.
  std::wstring shown = c->GetDisplayText();
  int indent = 0;
  return shown.substr(LeadingIndent(shown, indent));
}

void Collect(Window* w, Control* c, std::vector<Node>& out) {
  // A control that is not a container has no children. A visible child that is an element becomes
  // a node; a visible non-element is looked through so its elements join the same list; hidden
  // children and their subtrees are skipped.
  Container* k = c ? c->AsContainer() : nullptr;
  if (!k) return;
  for (int i = 0; i < k->GetCount(); ++i) {
    Control* child = k->GetItemAt(i);
    if (!child || !child->IsVisible()) continue;
    if (IsElement(child))
      out.push_back({w, child, Part::kControl});
    else
      Collect(w, child, out);
  }
}

// Control-to-id map, kept in step with the id-to-control map below by ChildIdOf, which only adds
// entries.
std::unordered_map<const Control*, long>& Ids() {
  static std::unordered_map<const Control*, long> ids;
  return ids;
}
// The reverse map, used by NodeOfChildId to turn a number back into a control.
std::unordered_map<long, const Control*>& Controls() {
  static std::unordered_map<long, const Control*> controls;
  return controls;
}

Rect ToScreen(Window* w, const Rect& client) {
  // An empty rectangle stays empty instead of being moved to the window's origin, so callers can
  // treat it as having no place.
  if (!w || client.Empty()) return {};
  const Point origin = w->ClientToScreen({0, 0});
  return client.Offset(origin.x, origin.y);
}

// The row of a combo's open drop-down list that shows item `index`, or nullptr.
Control* DropRow(Combo* combo, int index) {
  Window* drop = combo ? combo->GetDropWindow() : nullptr;
  // The drop window's root must be the List of rows; a closed drop-down or another root gives
  // nullptr.
  auto* list = drop ? dynamic_cast<List*>(drop->GetPaintManager().GetRoot()) : nullptr;
  return list ? list->GetItemAt(index) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------------------------- the tree

Node WindowNode(Window& window) { return {&window, nullptr, Part::kWindow}; }

bool IsElement(Control* c) {
  // Decides which controls appear in the tree: hidden controls never do; an explicit accrole or an
  // interactive class always qualifies; a label needs a name, shown text or tooltip; anything else
  // needs a name or tooltip. An unnamed layout container with no tooltip is therefore not an
  // element, and its children are lifted to its parent's level.
  if (!c || !c->IsVisible()) return false;
  // The parts a tree node draws itself with belong to the node.
  if (dynamic_cast<TreeNode*>(c->GetParent())) return false;
  if (!c->GetAccessibleRole().empty()) return true;
  if (Interactive(c)) return true;
  if (dynamic_cast<Label*>(c)) return !GivenName(c).empty() || !ShownText(c).empty() || !c->GetToolTip().empty();
  return !c->GetAccessibleName().empty() || !c->GetToolTip().empty();
}

Node NodeOf(Control* control) {
  Window* w = WindowOf(control);
  // A control outside any window, or one that is not an element, gives an invalid node.
  if (!w || !IsElement(control)) return {};
  return {w, control, Part::kControl};
}

std::vector<Node> Children(const Node& node) {
  std::vector<Node> out;
  if (!node.Valid()) return out;
  // A window's children are its root when the root is an element, else the elements found through
  // it; a hidden root gives none.
  if (node.part == Part::kWindow) {
    Control* root = node.window->GetPaintManager().GetRoot();
    if (!root || !root->IsVisible()) return out;
    if (IsElement(root))
      out.push_back({node.window, root, Part::kControl});
    else
      Collect(node.window, root, out);
    return out;
  }
  // A combo has two levels: as a control its only child is its drop-list part, and the drop-list
  // part lists the combo's visible items.
  if (auto* combo = dynamic_cast<Combo*>(node.control)) {
    if (node.part == Part::kControl) {
      out.push_back({node.window, combo, Part::kDropList});
      return out;
    }
    for (int i = 0; i < combo->GetCount(); ++i) {
      Control* item = combo->GetItemAt(i);
      if (item && item->IsVisible()) out.push_back({node.window, item, Part::kControl});
    }
    return out;
  }
  // A tree node's inner parts are kept out of the tree (IsElement rejects them too), so the node
  // is a leaf.
  if (dynamic_cast<TreeNode*>(node.control)) return out;
  Collect(node.window, node.control, out);
  return out;
}

Node Parent(const Node& node) {
  if (!node.Valid() || node.part == Part::kWindow) return {};
  // Mirrors Children: a drop-list part's parent is its combo, a combo item's parent is the
  // drop-list part, and other controls climb to the first element ancestor, or the window when
  // there is none.
  if (node.part == Part::kDropList) return {node.window, node.control, Part::kControl};
  if (Combo* combo = ComboOf(node.control)) return {node.window, combo, Part::kDropList};
  for (Control* p = node.control->GetParent(); p; p = p->GetParent()) {
    if (IsElement(p)) return {node.window, p, Part::kControl};
  }
  return WindowNode(*node.window);
}

Node Navigate(const Node& node, Direction direction) {
  if (!node.Valid()) return {};
  if (direction == Direction::kFirstChild || direction == Direction::kLastChild) {
    // Children is rebuilt on each call, so the first and last child follow the current visibility.
    auto kids = Children(node);
    if (kids.empty()) return {};
    return direction == Direction::kFirstChild ? kids.front() : kids.back();
  }
  Node parent = Parent(node);
  if (!parent.Valid()) return {};
  auto siblings = Children(parent);
  // The node is found by equality in a fresh list of its parent's children; a node no longer in it
  // gets no sibling.
  std::size_t at = 0;
  while (at < siblings.size() && !(siblings[at] == node)) ++at;
  if (at == siblings.size()) return {};
  if (direction == Direction::kNext) return at + 1 < siblings.size() ? siblings[at + 1] : Node{};
  if (direction == Direction::kPrevious) return at > 0 ? siblings[at - 1] : Node{};
  // Up, down, left, right: the nearest sibling on that side, by the centres of their rectangles.
  const Rect me = ScreenRect(node);
  if (me.Empty()) return {};
  const Point mc = me.Center();
  Node best;
  long bestScore = 0;
  for (const Node& s : siblings) {
    if (s == node) continue;
    const Rect r = ScreenRect(s);
    if (r.Empty()) continue;
    const Point c = r.Center();
    const long dx = c.x - mc.x, dy = c.y - mc.y;
    long along = 0, across = 0;
    switch (direction) {
      case Direction::kLeft: along = -dx; across = dy; break;
      case Direction::kRight: along = dx; across = dy; break;
      case Direction::kUp: along = -dy; across = dx; break;
      case Direction::kDown: along = dy; across = dx; break;
      default: break;
    }
    // Only siblings strictly on the requested side count, and the sideways offset weighs double.
    // Moving right, a sibling 30 right and 10 down scores 30 + 20 = 50 and one 10 right and 40
    // down scores 10 + 80 = 90, so the first wins; on a tie the earlier sibling stays.
    if (along <= 0) continue;
    const long score = along + 2 * std::labs(across);
    if (!best.Valid() || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  return best;
}

Node HitTest(Window& window, Point screen) {
  Node at = WindowNode(window);
  // A point outside the window's client area is no hit.
  if (!ScreenRect(at).Contains(screen)) return {};
  // Descends one level per pass into the child that contains the point, and stops at the deepest
  // node with no such child.
  for (;;) {
    auto kids = Children(at);
    Node inner;
    // Later children are drawn over earlier ones (floating spots over their picture).
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if (ScreenRect(*it).Contains(screen)) {
        inner = *it;
        break;
      }
    }
    if (!inner.Valid()) return at;
    at = inner;
  }
}

Node Focused(Window& window) {
  // A focused control that is hidden gives nothing; otherwise the control itself, or its nearest
  // element ancestor when it is not an element, is reported.
  Control* focus = window.GetPaintManager().GetFocus();
  if (!focus || !ShownInTree(focus)) return {};
  for (Control* c = focus; c; c = c->GetParent()) {
    if (IsElement(c)) return {&window, c, Part::kControl};
  }
  return {};
}

std::vector<Node> Selection(const Node& node) {
  std::vector<Node> out;
  if (!node.Valid() || !node.control) return out;
  if (auto* combo = dynamic_cast<Combo*>(node.control)) {
    // A combo's selection is its current item when visible, a list's is its current row when that
    // row is an element; other controls have no selection.
    if (Control* item = combo->GetItem(combo->GetCurSel()); item && item->IsVisible())
      out.push_back({node.window, item, Part::kControl});
  } else if (auto* list = dynamic_cast<List*>(node.control)) {
    if (Control* row = list->GetItemAt(list->GetCurSel()); row && IsElement(row))
      out.push_back({node.window, row, Part::kControl});
  }
  return out;
}

// ------------------------------------------------------------------------- what an element says

Role RoleOf(const Node& node) {
  if (!node.Valid()) return Role::kNone;
  if (node.part == Part::kWindow) {
    // A menu popup window, then a modal window as a dialog, and any other window as a client.
    if (dynamic_cast<MenuWindow*>(node.window)) return Role::kMenuPopup;
    return node.window->IsModal() ? Role::kDialog : Role::kClient;
  }
  if (node.part == Part::kDropList) return Role::kList;
  Control* c = node.control;
  // The skin's accrole wins over the class; after that the class tests run in this fixed order and
  // the first match decides the role.
  if (auto role = RoleWordOf(c->GetAccessibleRole())) return *role;
  if (dynamic_cast<MenuElement*>(c)) return Role::kMenuItem;
  if (dynamic_cast<ListLabelElement*>(c)) return Role::kListItem;
  if (dynamic_cast<TreeNode*>(c)) return Role::kOutlineItem;
  if (dynamic_cast<ListContainerElement*>(c)) return Role::kListItem;
  if (dynamic_cast<CheckBox*>(c)) return Role::kCheckButton;
  // An option with a group is a radio button; one without a group reports as a check button.
  if (auto* o = dynamic_cast<Option*>(c)) return o->GetGroup().empty() ? Role::kCheckButton : Role::kRadioButton;
  if (dynamic_cast<Button*>(c)) return Role::kPushButton;
  if (dynamic_cast<Edit*>(c)) return Role::kText;
  if (dynamic_cast<Combo*>(c)) return Role::kComboBox;
  if (dynamic_cast<TreeView*>(c)) return Role::kOutline;
  if (dynamic_cast<List*>(c)) return Role::kList;
  if (dynamic_cast<Slider*>(c)) return Role::kSlider;
  if (dynamic_cast<Animation*>(c)) return Role::kAnimation;
  if (dynamic_cast<Label*>(c)) return Role::kStaticText;
  // Any remaining container is a grouping and any other control a graphic.
  if (c->AsContainer()) return Role::kGrouping;
  return Role::kGraphic;
}

std::wstring NameOf(const Node& node) {
  if (!node.Valid()) return {};
  if (node.part == Part::kWindow) return node.window->GetWindowText();
  Control* c = node.control;
  // The drop-list part has no text of its own: it takes the combo's given name, or else the
  // combo's tooltip.
  if (node.part == Part::kDropList) {
    std::wstring name = GivenName(c);
    return name.empty() ? TipOf(c) : name;
  }
  std::wstring name = GivenName(c);
  if (!name.empty()) return name;
  // A tree node is named by its item label's text with the indent cut, or nothing when it has no
  // label.
  if (auto* t = dynamic_cast<TreeNode*>(c)) return t->GetItemLabel() ? ShownText(t->GetItemLabel()) : std::wstring();
  // An edit's and a combo's text is their value; their name comes from the skin or the tooltip.
  if (!dynamic_cast<Edit*>(c) && !dynamic_cast<Combo*>(c)) name = ShownText(c);
  // The tooltip is the last fallback, so a control with no name and no text can still be named by
  // its tip.
  return name.empty() ? TipOf(c) : name;
}

std::wstring DescriptionOf(const Node& node) {
  if (!node.Valid() || !node.control || node.part != Part::kControl) return {};
  std::wstring tip = TipOf(node.control);
  // The tooltip is a description only when it adds something: a tooltip already used as the name
  // gives an empty description.
  return tip == NameOf(node) ? std::wstring() : tip;
}

std::uint32_t StateOf(const Node& node) {
  if (!node.Valid()) return 0;
  std::uint32_t s = 0;
  if (node.part == Part::kWindow) {
    NativeWindow* native = node.window->GetNative();
    // A window node is always focusable and is invisible only when its native window is missing or
    // hidden.
    if (!native || !native->IsVisible()) s |= state::kInvisible;
    return s | state::kFocusable;
  }
  Control* c = node.control;
  // Unavailability applies to every control node, the drop-list part included.
  if (!EnabledInTree(c)) s |= state::kUnavailable;
  if (node.part == Part::kDropList) {
    // The drop-list part is invisible while the drop-down is closed.
    if (!static_cast<Combo*>(c)->IsDropDownOpen()) s |= state::kInvisible;
    return s;
  }
  if (c->IsFocusable()) s |= state::kFocusable;
  if (c->IsFocused()) s |= state::kFocused;
  // A combo item's selection follows the combo's current index, and it is invisible and off-screen
  // while the list is closed; its state ends here, so the list check below is not reached.
  if (Combo* combo = ComboOf(c)) {
    s |= state::kSelectable;
    if (combo->GetItemIndex(c) == combo->GetCurSel()) s |= state::kSelected;
    if (!combo->IsDropDownOpen()) s |= state::kInvisible | state::kOffscreen;
    if (!c->IsEnabled() || !combo->IsEnabled()) s |= state::kUnavailable;
    return s;
  }
  if (auto* row = dynamic_cast<ListLabelElement*>(c)) {
    s |= state::kSelectable;
    if (row->IsSelected()) s |= state::kSelected;
  } else if (auto* item = dynamic_cast<ListContainerElement*>(c)) {
    s |= state::kSelectable;
    if (item->IsSelected()) s |= state::kSelected;
    // Folder tree nodes report expanded or collapsed; other tree nodes report neither.
    if (auto* t = dynamic_cast<TreeNode*>(c); t && t->IsFolder()) s |= t->IsExpanded() ? state::kExpanded : state::kCollapsed;
  } else if (auto* o = dynamic_cast<Option*>(c)) {
    if (o->IsSelected()) s |= state::kChecked;
  } else if (auto* e = dynamic_cast<Edit*>(c)) {
    if (e->IsReadOnly()) s |= state::kReadOnly;
  } else if (auto* combo2 = dynamic_cast<Combo*>(c)) {
    s |= state::kHasPopup | (combo2->IsDropDownOpen() ? state::kExpanded : state::kCollapsed);
  } else if (dynamic_cast<Label*>(c) && !dynamic_cast<Button*>(c)) {
    // A label that is also a button is not marked read-only.
    s |= state::kReadOnly;
  }
  // Scrolled out of a list, or outside the window.
  const Rect pos = c->GetPos();
  // Only List ancestors are checked; the first whose rectangle does not meet the control's marks
  // it off-screen.
  for (Control* p = c->GetParent(); p; p = p->GetParent()) {
    if (dynamic_cast<List*>(p) && pos.Intersect(p->GetPos()).Empty()) {
      s |= state::kOffscreen;
      break;
    }
  }
  return s;
}

std::optional<std::wstring> ValueOf(const Node& node) {
  if (!node.Valid() || !node.control || node.part != Part::kControl) return std::nullopt;
  Control* c = node.control;
  // Only sliders, edits, combos and tree nodes have a value; a tree node's value is its level as
  // text.
  if (auto* slider = dynamic_cast<Slider*>(c)) return std::to_wstring(slider->GetValue());
  if (auto* edit = dynamic_cast<Edit*>(c)) {
    // A password edit reports no value, so its text is never exposed.
    if (edit->IsPassword()) return std::nullopt;
    return edit->GetText();
  }
  if (auto* combo = dynamic_cast<Combo*>(c)) return combo->GetShownText();
  if (auto* t = dynamic_cast<TreeNode*>(c)) return std::to_wstring(t->GetTreeLevel());
  return std::nullopt;
}

Rect ScreenRect(const Node& node) {
  if (!node.Valid()) return {};
  // The window node covers its client area, and the drop-list part covers the drop window's client
  // area, or nothing while no drop window exists.
  if (node.part == Part::kWindow) {
    const Size client = node.window->GetPaintManager().GetClientSize();
    return ToScreen(node.window, {0, 0, client.cx, client.cy});
  }
  if (node.part == Part::kDropList) {
    Window* drop = static_cast<Combo*>(node.control)->GetDropWindow();
    if (!drop) return {};
    const Size client = drop->GetPaintManager().GetClientSize();
    return ToScreen(drop, {0, 0, client.cx, client.cy});
  }
  // A combo item is placed where its row is drawn in the open drop window; with the list closed it
  // has no rectangle.
  if (Combo* combo = ComboOf(node.control)) {
    Control* row = DropRow(combo, combo->GetItemIndex(node.control));
    return row ? ToScreen(combo->GetDropWindow(), row->GetPos()) : Rect{};
  }
  return ToScreen(node.window, node.control->GetPos());
}

std::wstring DefaultActionOf(const Node& node) {
  if (!node.Valid() || !node.control || node.part != Part::kControl) return {};
  Control* c = node.control;
  // The first matching test decides: combo items before combos, tree nodes before the list
  // classes, and a grouped option that is not a check box selects while the others toggle.
  if (ComboOf(c)) return Tr(kSelect);
  if (auto* combo = dynamic_cast<Combo*>(c)) return Tr(combo->IsDropDownOpen() ? kClose : kOpen);
  if (auto* t = dynamic_cast<TreeNode*>(c)) {
    if (t->IsFolder()) return Tr(t->IsExpanded() ? kCollapse : kExpand);
    return Tr(kSelect);
  }
  if (dynamic_cast<ListContainerElement*>(c) || dynamic_cast<ListLabelElement*>(c)) return Tr(kSelect);
  if (dynamic_cast<MenuElement*>(c)) return Tr(kPress);
  if (auto* o = dynamic_cast<Option*>(c)) {
    if (!dynamic_cast<CheckBox*>(c) && !o->GetGroup().empty()) return Tr(kSelect);
    return Tr(o->IsSelected() ? kUncheck : kCheck);
  }
  if (dynamic_cast<Button*>(c)) return Tr(kPress);
  return {};
}

// A window disabled by its modal dialog takes no input, and no action either.
bool WindowTakesInput(const Node& node) {
  // Judged by the native window's enabled state; a window with no native window takes nothing.
  NativeWindow* native = node.window != nullptr ? node.window->GetNative() : nullptr;
  return native != nullptr && native->IsEnabled();
}

bool DoDefaultAction(const Node& node) {
  // An action needs an action text, a window taking input, and the control shown and enabled up
  // through its ancestors.
  if (DefaultActionOf(node).empty() || !WindowTakesInput(node)) return false;
  Control* c = node.control;
  if (!ShownInTree(c) || !EnabledInTree(c)) return false;
  if (Combo* combo = ComboOf(c)) {
    // What a click on the row of the open list does: the list closes, the combo takes the item.
    const int index = combo->GetItemIndex(c);
    combo->CloseDropDown();
    return combo->SelectItem(index, true);
  }
  if (auto* combo = dynamic_cast<Combo*>(c)) {
    if (combo->IsDropDownOpen()) {
      combo->CloseDropDown();
      return true;
    }
    return combo->ShowDropDown();
  }
  if (auto* t = dynamic_cast<TreeNode*>(c)) {
    if (t->IsFolder()) {
      // A folder toggles through its visible folder button when it has one, so the button's own
      // handling runs; otherwise the expansion flips directly.
      auto* toggle = dynamic_cast<Button*>(t->GetFolderButton());
      if (toggle && toggle->IsVisible()) return toggle->Activate();
      t->SetExpanded(!t->IsExpanded());
      return true;
    }
  }
  if (auto* row = dynamic_cast<ListContainerElement*>(c)) {
    auto* list = dynamic_cast<List*>(row->GetParent());
    if (!list) return false;
    // The parent List handles the row as picked by the user; a row outside a List does nothing.
    list->ItemSelectedByUser(row);
    return true;
  }
  if (auto* button = dynamic_cast<Button*>(c)) return button->Activate();
  return false;
}

bool RequestDefaultAction(const Node& node) {
  if (DefaultActionOf(node).empty() || !WindowTakesInput(node)) return false;
  // Runs the action later on the paint manager's queue rather than inside the caller; the weak
  // pointer lets the posted task skip it when the control is gone by then. The answer says whether
  // posting succeeded, not whether the action did.
  std::weak_ptr<void> life = node.control->Life();
  return node.window->GetPaintManager().Post([life, node] {
    if (!life.expired()) DoDefaultAction(node);
  });
}

bool TakeFocus(const Node& node) {
  if (!node.Valid() || !node.control || node.part != Part::kControl) return false;
  Control* c = node.control;
  if (!c->IsFocusable()) {
    // A row takes the focus through its list.
    if (auto* list = dynamic_cast<List*>(c->GetParent())) c = list;
  }
  // The answer reports whether the focus actually landed on the control or its list.
  c->SetFocus();
  return c->IsFocused();
}

// ----------------------------------------------------------------------------------- child numbers

long ChildIdOf(const Node& node) {
  // Nodes without a control, such as window nodes, have child id 0.
  if (!node.Valid() || !node.control) return 0;
  auto& ids = Ids();
  auto it = ids.find(node.control);
  long id = 0;
  if (it != ids.end()) {
    id = it->second;
  } else {
    // The next number is a static that advances by two, so no number is handed out twice in the
    // process and id + 1 is free for the control's drop-list part: the first control gets
    // kFirstChildId, the second kFirstChildId + 2, and that second control's drop list
    // kFirstChildId + 3.
    static long next = kFirstChildId;
    id = next;
    next += 2;
    ids[node.control] = id;
    Controls()[id] = node.control;
  }
  return node.part == Part::kDropList ? id + 1 : id;
}

Node NodeOfChildId(Window& window, long childId) {
  // 0 names the window itself; numbers below kFirstChildId name nothing.
  if (childId == 0) return WindowNode(window);
  if (childId < kFirstChildId) return {};
  // Clearing the low bit gives the control's id; the low bit then picks the control or its
  // drop-list part.
  auto it = Controls().find(childId & ~1L);
  if (it == Controls().end()) return {};
  const Control* wanted = it->second;
  // The number may outlive its control: only a control still in this window's tree is taken.
  Control* root = window.GetPaintManager().GetRoot();
  Control* found = nullptr;
  if (root) {
    // Walks the root's tree and stops as soon as the control is found, since the callback then
    // answers false.
    root->Visit([&](Control* c) {
      if (c != wanted) return true;
      found = c;
      return false;
    });
  }
  // The control must still carry this id, and a drop-list part is answered only for a combo.
  if (!found || Ids()[found] != (childId & ~1L)) return {};
  const Part part = (childId & 1) ? Part::kDropList : Part::kControl;
  if (part == Part::kDropList && !dynamic_cast<Combo*>(found)) return {};
  return {&window, found, part};
}

// ----------------------------------------------------------------------------------- announcements

Announcer SetAnnouncer(Announcer announcer) {
  // The replaced announcer is returned so the caller can put it back later.
  Announcer previous = std::move(TheAnnouncer());
  TheAnnouncer() = std::move(announcer);
  return previous;
}

void Announce(Control* control, Event event) {
  const Announcer& announcer = TheAnnouncer();
  if (!announcer || !control) return;
  Window* w = WindowOf(control);
  // Nothing is announced without an announcer, for a control outside a window with a native
  // window, or for one that is hidden or not an element.
  if (!w || !w->GetNative() || !ShownInTree(control) || !IsElement(control)) return;
  // Its id is known from now on, so that a client asking for the number finds the control.
  Node node{w, control, Part::kControl};
  ChildIdOf(node);
  announcer(node, event);
}

void AnnounceText(Control* control) {
  if (!TheAnnouncer()) return;
  // An edit announces a value change because its text is its value; any other control announces a
  // name change.
  Announce(control, dynamic_cast<Edit*>(control) ? Event::kValueChange : Event::kNameChange);
}

}  // namespace kit::access
