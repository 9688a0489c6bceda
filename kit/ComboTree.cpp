// Combo with its drop-down window, tree nodes and view, pop-up menus.
#include <algorithm>

#include "kit/Accessible.h"
#include "kit/Controls.h"
#include "kit/Menu.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"
#include "kit/Window.h"

namespace kit {

namespace {
bool Is(std::wstring_view a, const wchar_t* b) { return EqualsNoCase(a, b); }
// Parses a colour; a value that does not parse gives `fallback`, and every caller in this file
// passes 0, which the state-colour code treats as unset.
Color ColorOr(std::wstring_view v, Color fallback) {
  auto c = ParseColor(v);
  return c ? *c : fallback;
}
}  // namespace

// ---------------------------------------------------------------- Combo drop-down

class ComboDropWindow : public Window {
 public:
  // Keeps a pointer to its combo, which the combo's destructor clears before closing this window;
  // the window deletes itself in OnFinalMessage.
  explicit ComboDropWindow(Combo* combo) : combo_(combo) {}
  std::wstring GetWindowClassName() const override { return L"KitComboDrop"; }
  // Builds a List that copies the combo's item colours, images and height, adds one row per combo
  // item, and selects the combo's current index without notifying, so the open list shows the
  // current choice.
  Control* CreateRoot() override {
    auto* list = new List();
    list->SetBkColor(0xFFFFFFFF);
    list->SetBorderColor(0xFF808080);
    list->SetBorderSize(1);
    list->SetInset({1, 1, 1, 1});
    list->itemHeight = combo_->itemHeight;
    list->itemHotBkColor = combo_->itemHotBkColor;
    list->itemSelectedBkColor = combo_->itemSelectedBkColor;
    list->itemTextColor = combo_->itemTextColor;
    list->itemSelectedTextColor = combo_->itemSelectedTextColor;
    list->itemHotTextColor = combo_->itemHotTextColor;
    list->itemHotImage = combo_->itemHotImage;
    list->itemSelectedImage = combo_->itemSelectedImage;
    // The skin's look of the list (its own background, border, inset and scroll bar).
    list->ApplyAttributeList(combo_->dropAttr);
    // An item that is not a ListLabelElement still gets an empty, visible, enabled row, so row
    // indices always equal the combo's item indices.
    for (int i = 0; i < combo_->GetCount(); ++i) {
      ListLabelElement* src = combo_->GetItem(i);
      auto* row = list->AddItem(src ? src->GetText() : std::wstring(), src ? src->GetUserData() : std::wstring(),
                                src ? src->GetIndent() : 0);
      // An itemFont below 0 means unset, and the row uses the combo's own font.
      row->SetFont(combo_->itemFont >= 0 ? combo_->itemFont : combo_->GetFont());
      row->SetTextPadding(combo_->itemTextPadding);
      row->SetVisible(!src || src->IsVisible());
      row->SetEnabled(!src || src->IsEnabled());
    }
    list->SelectItem(combo_->GetCurSel(), false);
    list_ = list;
    return list;
  }
  void Notify(Notification& msg) override {
    if (msg.Is(notify::kItemClick) && msg.sender == list_) {
      // wParam is the clicked row's index, which is also the combo's item index because rows were
      // added one per item, in order.
      int index = static_cast<int>(msg.wParam);
      // The combo is taken into a local before Close, since OnFinalMessage deletes this window;
      // the selection then notifies listeners with triggerEvent true.
      Combo* combo = combo_;
      Close(msg::kIdOk);
      if (combo) combo->SelectItem(index, true);
    }
  }
  void OnFocus(bool gained) override {
    Window::OnFocus(gained);
    // Losing focus closes the list as a cancel, leaving the combo's selection as it was.
    if (!gained) Close(msg::kIdCancel);
  }
  // Escape closes the list without choosing.
  void OnKey(const KeyInput& input) override {
    if (input.action == KeyAction::kDown && input.key == key::kEscape) {
      Close(msg::kIdCancel);
      return;
    }
    Window::OnKey(input);
  }
  void OnFinalMessage() override {
    // combo_ is null only when the combo itself is being destroyed; otherwise DropClosed clears
    // the combo's drop_ so a new list can open.
    if (combo_) combo_->DropClosed();
    delete this;
  }
  // Not owned; set to null by ~Combo so a list that outlives its combo never calls back into it.
  Combo* combo_;
  List* list_ = nullptr;
};

Combo::Combo() {
  SetMouseEnabled(true);
  SetFocusable(true);
  SetTextStyle(text::kLeft | text::kVCenter | text::kSingleLine | text::kNoPrefix);
  SetTextPadding({4, 0, 4, 0});
}

Combo::~Combo() {
  // A list still open when the combo dies is cut off from it first, so its OnFinalMessage does not
  // call DropClosed on a destroyed combo.
  if (drop_) {
    drop_->combo_ = nullptr;
    drop_->Close(msg::kIdCancel);
    drop_ = nullptr;
  }
}

Window* Combo::GetDropWindow() const { return drop_; }

void Combo::DropClosed() {
  drop_ = nullptr;
  access::Announce(this, access::Event::kStateChange);  // collapsed again
}

bool Combo::SetAttribute(std::wstring_view name, std::wstring_view value) {
  Rect rc;
  // Only the first two numbers of the rectangle are used, as width and height; a 0 in either keeps
  // the computed size on that axis (see ShowDropDown).
  if (Is(name, L"dropboxsize")) {
    if (ParseRect(value, rc)) dropBoxSize_ = {rc.left, rc.top};
  } else if (Is(name, L"itemfont")) {
    // Numbers and rectangles that do not parse leave the field unchanged, while colours that do
    // not parse become 0.
    if (auto n = ParseBoundedInt(value)) itemFont = *n;
  } else if (Is(name, L"itemtextcolor")) itemTextColor = ColorOr(value, 0);
  else if (Is(name, L"itemselectedbkcolor")) itemSelectedBkColor = ColorOr(value, 0);
  else if (Is(name, L"itemhotbkcolor")) itemHotBkColor = ColorOr(value, 0);
  else if (Is(name, L"itemselectedtextcolor")) itemSelectedTextColor = ColorOr(value, 0);
  else if (Is(name, L"itemhottextcolor")) itemHotTextColor = ColorOr(value, 0);
  else if (Is(name, L"itemhotimage")) itemHotImage = value;
  else if (Is(name, L"itemselectedimage")) itemSelectedImage = value;
  else if (Is(name, L"itemtextpadding")) {
    if (ParseRect(value, rc)) itemTextPadding = rc;
  } else if (Is(name, L"dropattr")) dropAttr = value;
  else if (Is(name, L"itemheight")) {
    if (auto n = ParseBoundedInt(value)) itemHeight = *n;
  } else if (Is(name, L"normalimage")) normalImage_ = value;
  else if (Is(name, L"hotimage")) hotImage_ = value;
  else if (Is(name, L"pushedimage")) pushedImage_ = value;
  else if (Is(name, L"disabledimage")) disabledImage_ = value;
  else if (Is(name, L"textpadding")) {
    if (ParseRect(value, rc)) SetTextPadding(rc);
  } else return Container::SetAttribute(name, value);
  return true;
}

// Indices out of range, and items that are not ListLabelElement, give nullptr.
ListLabelElement* Combo::GetItem(int index) const { return dynamic_cast<ListLabelElement*>(GetItemAt(index)); }

ListLabelElement* Combo::AddItem(std::wstring_view text, std::wstring_view userData) {
  auto* e = new ListLabelElement();
  e->SetText(text);
  e->SetUserData(userData);
  Add(e);
  return e;
}

bool Combo::SelectItem(int index, bool triggerEvent) {
  // Accepts -1 (no selection) up to GetCount()-1. Choosing the current index again returns true
  // with no repaint or notification.
  if (index < -1 || index >= GetCount()) return false;
  if (index == curSel_) return true;
  // Items change their selected flag through Option::Selected with no event of their own; only the
  // combo's kItemSelect, carrying the new index, is sent, and only when triggerEvent is set.
  if (ListLabelElement* old = GetItem(curSel_)) old->Option::Selected(false, false);
  curSel_ = index;
  if (ListLabelElement* e = GetItem(curSel_)) e->Option::Selected(true, false);
  Invalidate();
  access::Announce(this, access::Event::kValueChange);
  if (triggerEvent) Notify(notify::kItemSelect, static_cast<std::uintptr_t>(curSel_), 0);
  return true;
}

std::wstring Combo::GetShownText() const {
  // Shows the selected item's text, or the combo's own text when nothing, or a non-label item, is
  // selected.
  if (ListLabelElement* e = GetItem(curSel_)) return e->GetDisplayText();
  return GetDisplayText();
}

bool Combo::ShowDropDown() {
  // Refuses while a list is already open, or when there is no native window to place the list
  // against.
  if (drop_ || !IsReachable() || !GetManager() || !GetManager()->GetNative()) return false;
  NativeWindow* native = GetManager()->GetNative();
  const Rect& p = GetPos();
  // The list opens in screen coordinates just below the combo's bottom-left corner.
  Point tl = native->ClientToScreen({p.left, p.bottom});
  int rows = 0;
  for (int i = 0; i < GetCount(); ++i) rows += GetItemAt(i)->IsVisible() ? 1 : 0;
  // The list's inset (1 on each side unless the skin's list attributes say otherwise) adds to the rows.
  List probe;
  probe.SetInset({1, 1, 1, 1});
  probe.ApplyAttributeList(dropAttr);
  // For example, 3 visible items, itemHeight 20, scale 1 and the default inset give 3*20 + 1 + 1 =
  // 62; with no visible items, one row's height is still kept. A dropboxsize height of 50 then
  // caps it at 50.
  int h = std::max(1, rows) * Scale(itemHeight) + Scale(probe.GetInset().top) + Scale(probe.GetInset().bottom);
  if (dropBoxSize_.cy > 0) h = std::min(h, Scale(dropBoxSize_.cy));
  // The width is the dropboxsize width when set, otherwise the combo's width.
  int w = dropBoxSize_.cx > 0 ? Scale(dropBoxSize_.cx) : p.Width();
  auto* drop = new ComboDropWindow(this);
  // drop_ is set before Create, so the combo already counts as open during creation; on failure
  // both drop_ and the window are undone here.
  drop_ = drop;
  if (!drop->Create(GetManager()->GetHandle(), L"", WindowKind::kPopup, true, {tl.x, tl.y, tl.x + w, tl.y + h}, true)) {
    drop_ = nullptr;
    delete drop;
    return false;
  }
  drop->ShowWindow(true, true);
  // list_ is set by CreateRoot and stays null if no root was built.
  if (drop->list_) {
    drop->list_->EnsureVisible(curSel_);
    drop->list_->SetFocus();  // arrows move in the list, Enter takes the row, Escape closes it
  }
  Notify(notify::kDropDown);
  access::Announce(this, access::Event::kStateChange);  // expanded
  return true;
}

void Combo::CloseDropDown() {
  if (drop_) drop_->Close(msg::kIdCancel);
}

void Combo::DoEvent(UiEvent& event) {
  switch (event.type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDoubleClick:
      // A press only marks the combo as pushed; the list opens on release.
      if (!IsEnabled()) return;
      pushed_ = true;
      Invalidate();
      return;
    case UiEvent::kButtonUp:
      if (pushed_) {
        pushed_ = false;
        Invalidate();
        // A release outside the combo cancels the push without opening the list.
        if (GetPos().Contains(event.pt)) ShowDropDown();
      }
      return;
    case UiEvent::kMouseEnter:
    case UiEvent::kMouseLeave:
      Control::DoEvent(event);
      return;
    case UiEvent::kWheel:
      if (IsEnabled() && GetCount() > 0) {
        // Wheel up selects the previous item and wheel down the next, clamped to the ends, without
        // skipping hidden items. From -1, either direction selects item 0.
        int next = std::clamp(curSel_ + (event.wheelDelta > 0 ? -1 : 1), 0, GetCount() - 1);
        if (next != curSel_) SelectItem(next, true);
      }
      return;
    case UiEvent::kKeyDown: {
      if (!IsEnabled()) break;
      // F4 or Alt+Down opens the list; the arrows, Home and End choose without opening it.
      if (event.wParam == key::kF4 || (event.wParam == key::kDown && (event.modifiers & mod::kAlt))) {
        ShowDropDown();
        return;
      }
      // Key combinations with Ctrl or Alt fall through to the container.
      if (event.modifiers & (mod::kControl | mod::kAlt)) break;
      // -2 marks a key this switch does not handle; -1 from walk means there is no usable item in
      // that direction.
      int next = -2;
      auto usable = [this](int i) { return GetItemAt(i)->IsVisible() && GetItemAt(i)->IsEnabled(); };
      // walk steps from `from` in direction `dir`, not counting `from` itself, to the first
      // visible, enabled item. Starting outside the range lets Home (from -1, going down the list)
      // and End (from GetCount(), going up) reach the first and last usable items.
      auto walk = [&](int from, int dir) {
        for (int i = from + dir; i >= 0 && i < GetCount(); i += dir) {
          if (usable(i)) return i;
        }
        return -1;
      };
      switch (event.wParam) {
        // With nothing selected, Up starts past the end and so lands on the last usable item,
        // while Down starts at -1 and lands on the first.
        case key::kUp: case key::kLeft: next = walk(curSel_ < 0 ? GetCount() : curSel_, -1); break;
        case key::kDown: case key::kRight: next = walk(curSel_, 1); break;
        case key::kHome: next = walk(-1, 1); break;
        case key::kEnd: next = walk(GetCount(), -1); break;
        default: break;
      }
      if (next == -2) break;
      // Handled keys are consumed even when no usable item lies that way.
      if (next >= 0 && next != curSel_) SelectItem(next, true);
      return;
    }
    default:
      break;
  }
  Container::DoEvent(event);
}

Control* Combo::FindControlAt(Point pt) {
  // Answers with the combo itself for any point inside it, so its item children never take mouse
  // input.
  if (!IsVisible() || !GetPos().Contains(pt) || !IsMouseEnabled()) return nullptr;
  return this;
}

// Sets only the combo's own rectangle; unlike Container::SetPos, the item children get no position
// here.
void Combo::SetPos(const Rect& rc) { Control::SetPos(rc); }

void Combo::DoPaint(Canvas& canvas, const Rect& dirty) {
  if (GetPos().Intersect(dirty).Empty()) return;
  PaintBkColor(canvas);
  PaintBkImage(canvas);
  const std::wstring* img = &normalImage_;
  if (!IsEnabled()) {
    // When disabled, the disabled image is drawn, or, if that does not draw, the normal image
    // dimmed; no other state image follows.
    if (!DrawImage(canvas, disabledImage_)) DrawDimmed(canvas, normalImage_);
    img = nullptr;
  } else if (pushed_ && !pushedImage_.empty()) img = &pushedImage_;
  else if (hot_ && !hotImage_.empty()) img = &hotImage_;
  // Pushed wins over hot, and either falls back to the normal image when its own image is empty.
  if (img) DrawImage(canvas, *img);
  const Rect& tp = GetTextPadding();
  Rect rc = GetPos().Deflate({Scale(tp.left), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)});
  Color color = StateTextColor(GetTextColor());
  DrawTextIn(canvas, rc, GetShownText(), color);
  PaintBorder(canvas);
}

// ---------------------------------------------------------------- Tree

namespace {
// The expand box of a node: Activate flips the node's expanded state, and only while the button is
// reachable.
class FolderButton : public CheckBox {
 public:
  explicit FolderButton(TreeNode* node) : node_(node) { SetTabStop(false); }  // the tree is the tab stop
  bool Activate() override {
    if (!IsReachable()) return false;
    node_->SetExpanded(!node_->IsExpanded());
    return true;
  }
  TreeNode* node_;
};

// A node's text: drawn in the colour of the node's state, asked when drawn (a colour set on the
// label while it is drawn would ask for another paint, and the window would never be idle).
class NodeLabel : public Label {
 public:
  explicit NodeLabel(const TreeNode* node) : node_(node) {}

 protected:
  void PaintText(Canvas& canvas) override {
    const Color state = node_->CurrentItemTextColor();
    // 0 means no colour is set for the node's current state, so the label paints with its own text
    // colour.
    if (state == 0) {
      Label::PaintText(canvas);
      return;
    }
    const Rect& tp = GetTextPadding();
    DrawTextIn(canvas, GetPos().Deflate({Scale(tp.left), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)}),
               GetDisplayText(), StateTextColor(state));
  }

 private:
  const TreeNode* node_;
};
}  // namespace

TreeNode::TreeNode() {
  // Each node is a row of three children: an indent whose width the tree sets from the node's
  // level, the folder button, hidden until the node is a folder or gains a child and starting
  // selected, and the label.
  indent_ = new Control();
  indent_->SetMouseEnabled(false);
  indent_->SetFixedWidth(0);
  folderButton_ = new FolderButton(this);
  folderButton_->SetFixedWidth(16);
  folderButton_->SetVisible(false);
  folderButton_->Option::Selected(true, false);
  itemLabel_ = new NodeLabel(this);
  Add(indent_);
  Add(folderButton_);
  Add(itemLabel_);
}

bool TreeNode::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"folderattr")) {
    folderAttr_ = value;
    // folderattr and itemattr are stored and also applied to their sub-controls at once;
    // checkboxattr is only stored.
    folderButton_->ApplyAttributeList(value);
  } else if (Is(name, L"itemattr")) {
    itemAttr_ = value;
    itemLabel_->ApplyAttributeList(value);
  } else if (Is(name, L"checkboxattr")) {
    checkBoxAttr_ = value;
  } else if (Is(name, L"itemtextcolor")) {
    SetItemTextColor(ColorOr(value, 0));
  } else if (Is(name, L"itemhottextcolor")) {
    SetItemHotTextColor(ColorOr(value, 0));
  } else if (Is(name, L"selitemtextcolor")) {
    SetSelItemTextColor(ColorOr(value, 0));
  } else if (Is(name, L"selitemhottextcolor")) {
    SetSelItemHotTextColor(ColorOr(value, 0));
  } else if (Is(name, L"text")) {
    SetText(value);
  } else if (Is(name, L"expanded") || Is(name, L"expand")) {
    SetExpanded(ParseBool(value));
  } else if (Is(name, L"isfolder")) {
    folder_ = ParseBool(value);
    folderButton_->SetVisible(IsFolder());
  } else if (Is(name, L"font") || Is(name, L"textcolor") || Is(name, L"align") || Is(name, L"textpadding")) {
    // These go both to the node and to its label, because the label draws the text.
    ListContainerElement::SetAttribute(name, value);
    itemLabel_->SetAttribute(name, value);
  } else {
    return ListContainerElement::SetAttribute(name, value);
  }
  return true;
}

void TreeNode::SetText(std::wstring_view text) {
  Control::SetText(text);
  itemLabel_->SetText(text);
}

void TreeNode::Selected(bool selected, bool triggerEvent) { ListContainerElement::Selected(selected, triggerEvent); }

Color TreeNode::CurrentItemTextColor() const {
  // A hot colour of 0 means unset and falls back to the non-hot colour of the same selection
  // state: selected and hot with selItemHotTextColor 0 gives selItemTextColor.
  if (IsSelected()) return IsHot() && selItemHotTextColor_ ? selItemHotTextColor_ : selItemTextColor_;
  return IsHot() && itemHotTextColor_ ? itemHotTextColor_ : itemTextColor_;
}

TreeNode* TreeNode::GetChildNode(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return childNodes_[static_cast<std::size_t>(index)];
}

// Gives the position among the parent's child nodes or, for a root node, among the tree's roots as
// GetRootNode counts them; -1 outside a tree or when not found.
int TreeNode::IndexInParent() const {
  if (parentNode_) {
    for (int i = 0; i < parentNode_->GetChildCount(); ++i) {
      if (parentNode_->GetChildNode(i) == this) return i;
    }
    return -1;
  }
  if (!tree_) return -1;
  for (int i = 0; i < tree_->GetRootCount(); ++i) {
    if (tree_->GetRootNode(i) == this) return i;
  }
  return -1;
}

int TreeNode::GetTreeLevel() const {
  // A root gives 0, and a grandchild of a root gives 2.
  int level = 0;
  for (TreeNode* p = parentNode_; p; p = p->parentNode_) ++level;
  return level;
}

void TreeNode::SetExpanded(bool expanded) {
  expanded_ = expanded;
  folderButton_->Option::Selected(expanded, false);
  // Rows below show only while every ancestor is expanded.
  std::function<void(TreeNode*, bool)> apply = [&](TreeNode* n, bool show) {
    for (TreeNode* c : n->childNodes_) {
      c->SetVisible(show);
      apply(c, show && c->expanded_);
    }
  };
  apply(this, expanded_ && IsVisible());
  // Rows changed visibility, so the parent list is asked to lay them out again.
  NeedParentUpdate();
  access::Announce(this, access::Event::kStateChange);
}

bool TreeNode::AddChildNode(TreeNode* child) {
  if (!child) return false;
  // In a tree, the tree inserts the child as a row after this node's last descendant.
  if (tree_) return tree_->AddNode(child, this);
  // Not in a tree yet: keep it; the tree adds it with this node.
  child->parentNode_ = this;
  childNodes_.push_back(child);
  folderButton_->SetVisible(true);
  return true;
}

bool TreeNode::RemoveChildNode(TreeNode* child) {
  if (tree_) return tree_->RemoveNode(child);
  // Outside a tree, this node holds its pending children, so a removed child is deleted here.
  auto it = std::find(childNodes_.begin(), childNodes_.end(), child);
  if (it == childNodes_.end()) return false;
  childNodes_.erase(it);
  delete child;
  return true;
}

void TreeNode::Detach() {
  if (parentNode_) {
    auto& v = parentNode_->childNodes_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The folder button hides when the last child leaves, unless isfolder keeps the node a folder.
    if (v.empty() && !parentNode_->folder_) parentNode_->folderButton_->SetVisible(false);
  }
  parentNode_ = nullptr;
}

int TreeView::LastDescendantIndex(TreeNode* node) const {
  TreeNode* last = node;
  while (last->GetChildCount() > 0) last = last->GetChildNode(last->GetChildCount() - 1);
  return GetItemIndex(last);
}

bool TreeView::AddNode(TreeNode* node, TreeNode* parent) {
  if (!node) return false;
  // A parent that belongs to another tree, or to none, rejects the node and the node is deleted,
  // so AddNode takes the node in either outcome.
  if (parent && parent->tree_ != this) {
    delete node;
    return false;
  }
  // Children given before the node joined a tree come along.
  std::vector<TreeNode*> pending = std::move(node->childNodes_);
  node->childNodes_.clear();
  int index = parent ? LastDescendantIndex(parent) + 1 : GetCount();
  node->tree_ = this;
  node->parentNode_ = parent;
  if (parent) {
    parent->childNodes_.push_back(node);
    parent->folderButton_->SetVisible(true);
    // A new child is visible only while its parent is visible and expanded.
    node->SetVisible(parent->IsVisible() && parent->IsExpanded());
  }
  // 16 units per level: a node at level 2 is indented 32 before scaling.
  node->indent_->SetFixedWidth(16 * node->GetTreeLevel());
  List::AddAt(node, index);
  for (TreeNode* c : pending) AddNode(c, node);
  return true;
}

bool TreeView::Add(Control* control) {
  // A TreeNode added as a plain control becomes a root node and brings its pending children with
  // it.
  if (auto* node = dynamic_cast<TreeNode*>(control)) return AddNode(node, nullptr);
  return List::Add(control);
}

bool TreeView::RemoveNode(TreeNode* node) {
  if (!node || node->tree_ != this) return false;
  while (node->GetChildCount() > 0) RemoveNode(node->GetChildNode(node->GetChildCount() - 1));
  int index = GetItemIndex(node);
  if (index < 0) return false;
  // The node is unlinked from its parent and from the tree before its row is removed.
  node->Detach();
  node->tree_ = nullptr;
  return RemoveAt(index);
}

void TreeView::RemoveAllNodes() {
  RemoveAll();
  curSel_ = -1;
}

TreeNode* TreeView::GetSelectedNode() const { return dynamic_cast<TreeNode*>(GetItemAt(curSel_)); }

int TreeView::GetRootCount() const {
  int n = 0;
  for (int i = 0; i < GetCount(); ++i) {
    if (auto* t = dynamic_cast<TreeNode*>(GetItemAt(i)); t && !t->GetParentNode()) ++n;
  }
  return n;
}

TreeNode* TreeView::GetRootNode(int index) const {
  for (int i = 0; i < GetCount(); ++i) {
    // index counts down through the parentless nodes in row order, and the node at which it
    // reaches 0 is returned.
    if (auto* t = dynamic_cast<TreeNode*>(GetItemAt(i)); t && !t->GetParentNode() && index-- == 0) return t;
  }
  return nullptr;
}

bool TreeView::SelectItem(int index, bool triggerEvent) { return List::SelectItem(index, triggerEvent); }

void TreeView::SetManager(PaintManager* manager, Control* parent, bool init) { List::SetManager(manager, parent, init); }

// ---------------------------------------------------------------- Menu

MenuElement::MenuElement() {
  SetTextStyle(text::kLeft | text::kVCenter | text::kSingleLine | text::kNoPrefix);
  SetTextPadding({24, 0, 8, 0});
  SetHotBkColor(0xFFE5EEF8);
}

Size MenuElement::EstimateSize(Size available) {
  Size sz = Button::EstimateSize(available);
  // A row with no height of its own estimates 24, scaled, which MenuWindow::Show's height sum
  // relies on.
  if (sz.cy == 0) sz.cy = Scale(24);
  return sz;
}

namespace {
// All MenuWindows alive in the process: each constructor adds itself, and each destructor removes
// itself.
std::vector<MenuWindow*>& Menus() {
  static std::vector<MenuWindow*> menus;
  return menus;
}
}  // namespace

MenuWindow::MenuWindow(PaintManager& owner, std::wstring file, Control* sender)
    : ownerPoster_(owner.Poster()), owner_(&owner), file_(std::move(file)) {
  if (sender) senderName_ = sender->GetName();
  Menus().push_back(this);
}

MenuWindow::~MenuWindow() {
  auto& v = Menus();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Returns a copy, so a caller can close menus while walking the result.
std::vector<MenuWindow*> MenuWindow::OpenMenus() { return Menus(); }

MenuWindow* MenuWindow::Show(PaintManager& owner, Point screenPt, const std::wstring& xmlFile, Control* sender) {
  auto* menu = new MenuWindow(owner, xmlFile, sender);
  // Created 1x1 at the point, then moved to its real size once the window's paint manager has a
  // root to measure.
  if (!menu->Create(owner.GetHandle(), L"", WindowKind::kPopup, true, {screenPt.x, screenPt.y, screenPt.x + 1, screenPt.y + 1}, true)) {
    delete menu;
    return nullptr;
  }
  // Size from the layout, or from the items.
  Size init = menu->pm_.GetInitSize();
  // The width comes from the layout's size, or else is 160, scaled.
  int w = init.cx > 0 ? menu->pm_.Scale(init.cx) : menu->pm_.Scale(160);
  int h = init.cy;
  // For example, 3 visible elements of 24 each with no padding, childpadding 2 and the default
  // inset give 72 + 2*2 + 1 + 1 = 78 at scale 1.
  if (h <= 0) {
    // The rows' own heights, the spaces between them and the menu's inset (1 each side without one).
    int rows = 0;
    int height = 0;
    Rect inset{0, 1, 0, 1};
    int gap = 0;
    if (Control* root = menu->pm_.GetRoot()) {
      // A root whose inset is all zero keeps the default of 1 at the top and bottom.
      if (Container* box = root->AsContainer(); box && !(box->GetInset() == Rect{})) inset = box->GetInset();
      if (Container* box = root->AsContainer()) gap = box->GetChildPadding();
      root->Visit([&](Control* c) {
        if (dynamic_cast<MenuElement*>(c) && c->IsVisible()) {
          ++rows;
          height += c->EstimateSize({w, 0}).cy + menu->pm_.Scale(c->GetPadding().top + c->GetPadding().bottom);
        }
        return true;
      });
    }
    // An empty menu is still one row high.
    if (rows == 0) height = menu->pm_.Scale(24);
    h = height + menu->pm_.Scale(gap * std::max(0, rows - 1) + inset.top + inset.bottom);
  } else {
    h = menu->pm_.Scale(h);
  }
  menu->MoveWindow({screenPt.x, screenPt.y, screenPt.x + w, screenPt.y + h});
  menu->ShowWindow(true, true);
  return menu;
}

void MenuWindow::Notify(Notification& msg) {
  if (!msg.Is(notify::kClick) || !dynamic_cast<MenuElement*>(msg.sender)) return;
  std::wstring type = msg.sender->GetName();
  std::wstring senderName = senderName_;
  PaintManager* owner = owner_;
  // The click is posted to the owner's queue instead of being sent now, with the element's name as
  // the notification type; the sender is looked up again by name when the post runs, since the
  // menu closes right after.
  ownerPoster_.Post([owner, type, senderName] {
    Control* sender = senderName.empty() ? nullptr : owner->FindControl(senderName);
    owner->SendNotify(sender, type, 0, 0, false);
  });
  Close(msg::kIdOk);
}

void MenuWindow::OnFocus(bool gained) {
  Window::OnFocus(gained);
  if (!gained) Close(msg::kIdCancel);
}

void MenuWindow::OnKey(const KeyInput& input) {
  if (input.action == KeyAction::kDown && input.key == key::kEscape) {
    Close(msg::kIdCancel);
    return;
  }
  // Up and Down walk the elements (with the focus ring); Enter or Space on one chooses it.
  if (input.action == KeyAction::kDown && (input.key == key::kUp || input.key == key::kDown)) {
    // Down moves the focus forward and Up moves it back.
    pm_.MoveFocus(input.key == key::kDown);
    return;
  }
  Window::OnKey(input);
}

void MenuWindow::OnFinalMessage() { delete this; }

}  // namespace kit
