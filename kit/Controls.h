// The kit's controls: label, text, button, option, check box, edit, combo, slider, list, tree, GIF
// animation and busy animation.
#pragma once

#include <string>
#include <vector>

#include "kit/Control.h"

namespace kit {

class Label : public Control {
 public:
  std::wstring_view GetClass() const override { return L"Label"; }
  Label() { SetMouseEnabled(false); }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  Size EstimateSize(Size available) override;

 protected:
  void PaintText(Canvas& canvas) override;
  bool autoCalcWidth_ = false;
};

// Multi-line text.
class Text : public Label {
 public:
  Text();
  std::wstring_view GetClass() const override { return L"Text"; }
};

// Sends "click" on a left-button release over it.
class Button : public Label {
 public:
  Button();
  std::wstring_view GetClass() const override { return L"Button"; }
  Cursor GetCursor() const override { return Cursor::kHand; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;
  // Programmatic click: the same "click" a user's click sends (nothing when disabled).
  virtual bool Activate();

  const std::wstring& GetNormalImage() const { return normalImage_; }
  void SetNormalImage(std::wstring_view image) { normalImage_ = image; Invalidate(); }
  const std::wstring& GetHotImage() const { return hotImage_; }
  void SetHotImage(std::wstring_view image) { hotImage_ = image; Invalidate(); }
  const std::wstring& GetPushedImage() const { return pushedImage_; }
  void SetPushedImage(std::wstring_view image) { pushedImage_ = image; Invalidate(); }
  const std::wstring& GetDisabledImage() const { return disabledImage_; }
  void SetDisabledImage(std::wstring_view image) { disabledImage_ = image; Invalidate(); }
  const std::wstring& GetFocusedImage() const { return focusedImage_; }
  void SetFocusedImage(std::wstring_view image) { focusedImage_ = image; Invalidate(); }
  Color GetHotBkColor() const { return hotBkColor_; }
  void SetHotBkColor(Color c) { hotBkColor_ = c; Invalidate(); }
  Color GetPushedTextColor() const { return pushedTextColor_; }
  void SetPushedTextColor(Color c) { pushedTextColor_ = c; Invalidate(); }

 protected:
  void PaintBkColor(Canvas& canvas) override;
  void PaintStatusImage(Canvas& canvas) override;
  void PaintText(Canvas& canvas) override;
  virtual Color CurrentTextColor() const;
  std::wstring normalImage_, hotImage_, pushedImage_, disabledImage_, focusedImage_;
  Color hotBkColor_ = 0;
  Color pushedBkColor_ = 0;
  Color pushedTextColor_ = 0;
};

// A button that stays selected. Options that share a group name (within one window) select one at a time;
// an option without a group toggles like a check box.
class Option : public Button {
 public:
  std::wstring_view GetClass() const override { return L"Option"; }
  ~Option() override;
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void SetManager(PaintManager* manager, Control* parent, bool init) override;
  bool Activate() override;

  bool IsSelected() const { return selected_; }
  // Selects or clears; the others of the group are cleared. "selectchanged" is sent (for this option only)
  // when `triggerEvent` is true and the state changed.
  virtual void Selected(bool selected, bool triggerEvent = true);
  const std::wstring& GetGroup() const { return group_; }
  void SetGroup(std::wstring_view group);

  const std::wstring& GetSelectedImage() const { return selectedImage_; }
  void SetSelectedImage(std::wstring_view image) { selectedImage_ = image; Invalidate(); }
  const std::wstring& GetSelectedHotImage() const { return selectedHotImage_; }
  void SetSelectedHotImage(std::wstring_view image) { selectedHotImage_ = image; Invalidate(); }
  Color GetSelectedTextColor() const { return selectedTextColor_; }
  void SetSelectedTextColor(Color c) { selectedTextColor_ = c; Invalidate(); }

 protected:
  void PaintBkColor(Canvas& canvas) override;
  void PaintStatusImage(Canvas& canvas) override;
  Color CurrentTextColor() const override;
  bool selected_ = false;
  std::wstring group_;
  std::wstring selectedImage_, selectedHotImage_;
  Color selectedTextColor_ = 0;
  Color selectedBkColor_ = 0;
};

class CheckBox : public Option {
 public:
  std::wstring_view GetClass() const override { return L"CheckBox"; }
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check, bool triggerEvent = true) { Selected(check, triggerEvent); }
};

// Whether a program's text change is announced like a user's.
enum class TextChange {
  kQuiet,   // no notification
  kNotify,  // "textchanged", as if the user had typed it (only when the text really changes)
};

// Single-line edit. While focused, a native editor covers it (the backend's); text changes come back as
// "textchanged", leaving it sends "killfocus".
class Edit : public Label {
 public:
  Edit();
  std::wstring_view GetClass() const override { return L"Edit"; }
  Cursor GetCursor() const override { return Cursor::kIBeam; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;
  // Quiet: no "textchanged" (the same as SetText(text, TextChange::kQuiet)).
  void SetText(std::wstring_view text) override;
  // Replaces the text and, with kNotify, sends "textchanged" at once (the handler runs before this returns)
  // when the text differs from the one before: a page replacing a typed value by its limit this way hears
  // the new value as a text change. An open editor shows the new text with the caret kept.
  void SetText(std::wstring_view text, TextChange change);

  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsNumberOnly() const { return numberOnly_; }
  void SetNumberOnly(bool numberOnly) { numberOnly_ = numberOnly; }
  int GetMaxChar() const { return maxChar_; }
  void SetMaxChar(int maxChar) { maxChar_ = maxChar < 0 ? 0 : maxChar; }
  bool IsPassword() const { return password_; }
  // Whether `text` may stand in this edit (digits only for a number edit, at most the maximum length).
  bool Accepts(std::wstring_view text) const;

  // From the native editor.
  void OnEditorText(const std::wstring& text);
  void OnEditorClosed(const std::wstring& text, bool cancelled);

 protected:
  void PaintText(Canvas& canvas) override;

 private:
  bool readOnly_ = false;
  bool numberOnly_ = false;
  bool password_ = false;
  int maxChar_ = 255;
  Color nativeBkColor_ = 0xFFFFFFFF;
};

// One row of a list or combo: text and user data, selectable.
class ListLabelElement : public Option {
 public:
  ListLabelElement();
  std::wstring_view GetClass() const override { return L"ListLabelElement"; }
  bool Activate() override;
  void DoEvent(UiEvent& event) override;
  Size EstimateSize(Size available) override;
  // Position among the rows of its list (-1 when not in one).
  int GetIndex() const;
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  // How far the text stands in from the row's left edge, in layout units ("indent" in layouts), on top of
  // any "<x N>" at the start of the text.
  int GetIndent() const { return indent_; }
  void SetIndent(int indent);

 protected:
  void PaintBkColor(Canvas& canvas) override;
  void PaintStatusImage(Canvas& canvas) override;
  void PaintText(Canvas& canvas) override;
  Color CurrentTextColor() const override;

 private:
  int indent_ = 0;
};

// A list element holding other controls (tree nodes are built on it).
class ListContainerElement : public HorizontalLayout {
 public:
  std::wstring_view GetClass() const override { return L"ListContainerElement"; }
  void DoEvent(UiEvent& event) override;
  bool IsSelected() const { return selected_; }
  virtual void Selected(bool selected, bool triggerEvent = true);
  Size EstimateSize(Size available) override;

 protected:
  void PaintBkColor(Canvas& canvas) override;
  bool selected_ = false;
};

// Rows (list label elements) with one selected row. "itemselect" when the selection changes by the user
// or by SelectItem with triggerEvent; right-click sends "menu" with the pointer position.
class List : public VerticalLayout {
 public:
  List();
  std::wstring_view GetClass() const override { return L"List"; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;

  int GetCurSel() const { return curSel_; }
  virtual bool SelectItem(int index, bool triggerEvent = true);
  // The row a key moves the selection to from the current one: the next (step > 0) or previous visible,
  // enabled row, `step` rows on at most; -1 when there is none.
  int RowAfter(int from, int step) const;
  // Scrolls so that row `index` is fully in view (selections do this by themselves).
  void EnsureVisible(int index);
  // Adds a row with text, user data and indent (layout units) at the end; returns it.
  ListLabelElement* AddItem(std::wstring_view text, std::wstring_view userData = {}, int indent = 0);
  // The same at `index` (out of range: at the end); the selection stays on its row.
  ListLabelElement* InsertItem(int index, std::wstring_view text, std::wstring_view userData = {}, int indent = 0);
  // Row `index` as a text row (nullptr when out of range or another kind of row).
  ListLabelElement* GetRow(int index) const;
  // Index of the first row whose user data is `userData`, or -1.
  int FindItem(std::wstring_view userData) const;
  // Rows added or removed keep the selection on the row it was on (-1 when that row goes).
  bool AddAt(Control* control, int index) override;
  bool RemoveAt(int index, bool keep = false) override;
  void ItemSelectedByUser(Control* row);
  // Row looks shared by the rows.
  int itemFont = -1;
  Color itemTextColor = 0;
  Color itemSelectedTextColor = 0;
  Color itemHotTextColor = 0;
  Color itemSelectedBkColor = 0xFFC8DCF0;
  Color itemHotBkColor = 0xFFE5EEF8;
  std::wstring itemHotImage, itemSelectedImage;
  int itemHeight = 22;

 protected:
  int curSel_ = -1;
};

class Combo;

// Combo box: items (list label elements with text and user data) shown in a drop-down list window.
class Combo : public Container {
 public:
  Combo();
  ~Combo() override;
  std::wstring_view GetClass() const override { return L"Combo"; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;
  Control* FindControlAt(Point pt) override;
  void SetPos(const Rect& rc) override;
  void DoPaint(Canvas& canvas, const Rect& dirty) override;

  int GetCurSel() const { return curSel_; }
  // Selects item `index` (-1 clears); "itemselect" when `triggerEvent` and the selection changed.
  bool SelectItem(int index, bool triggerEvent = true);
  ListLabelElement* AddItem(std::wstring_view text, std::wstring_view userData = {});
  ListLabelElement* GetItem(int index) const;
  // The text shown: the selected item's, else the combo's own text.
  std::wstring GetShownText() const;
  // Opens the drop-down window below the combo; false when it cannot open (disabled, no window).
  bool ShowDropDown();
  void CloseDropDown();
  bool IsDropDownOpen() const { return drop_ != nullptr; }
  // The open drop-down window's list (headless tests click its rows), or nullptr.
  class Window* GetDropWindow() const;
  Size GetDropBoxSize() const { return dropBoxSize_; }
  int itemFont = -1;
  Color itemTextColor = 0;
  Color itemSelectedBkColor = 0xFFC8DCF0;
  Color itemHotBkColor = 0xFFE5EEF8;
  int itemHeight = 22;
  // The drop-down list's look: row pictures and text colours, the rows' text padding, and an attribute
  // list applied to the list itself (bkimage, bkcolor, bordercolor, inset, scroll bar...). Without them
  // the list is a plain light box.
  Color itemSelectedTextColor = 0;
  Color itemHotTextColor = 0;
  std::wstring itemHotImage, itemSelectedImage;
  Rect itemTextPadding{4, 0, 4, 0};
  std::wstring dropAttr;

 private:
  friend class ComboDropWindow;
  void DropClosed();
  int curSel_ = -1;
  Size dropBoxSize_{0, 150};
  std::wstring normalImage_, hotImage_, pushedImage_, disabledImage_;
  class ComboDropWindow* drop_ = nullptr;
};

// Horizontal (or vertical with hor="false") slider. "valuechanging" while the thumb is dragged, once per
// value change; "valuechanged" on release when the value differs from the one at the press.
class Slider : public Control {
 public:
  Slider();
  std::wstring_view GetClass() const override { return L"Slider"; }
  Cursor GetCursor() const override { return Cursor::kHand; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;

  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  int GetValue() const { return value_; }
  // Sets the value (clamped to the range) without any notification.
  void SetValue(int v);
  int GetChangeStep() const { return step_; }
  // Thumb rectangle for the current value, and the value under a point.
  Rect GetThumbRect() const;
  int ValueAt(Point pt) const;

 protected:
  void PaintStatusImage(Canvas& canvas) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  int step_ = 1;
  bool horizontal_ = true;
  Size thumbSize_{10, 10};
  std::wstring thumbImage_, thumbHotImage_, thumbPushedImage_, foreImage_;
  std::wstring thumbDisabledImage_, foreDisabledImage_;
  bool dragging_ = false;
  int valueAtPress_ = 0;
};

class TreeView;

// Tree node: a list row with an indent, a folder toggle and the node's text. "folderattr" (and "itemattr")
// are attribute lists applied to the toggle (and text) parts; the node keeps them as given.
class TreeNode : public ListContainerElement {
 public:
  TreeNode();
  std::wstring_view GetClass() const override { return L"TreeNode"; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void SetText(std::wstring_view text) override;
  void Selected(bool selected, bool triggerEvent = true) override;

  TreeNode* GetParentNode() const { return parentNode_; }
  int GetChildCount() const { return static_cast<int>(childNodes_.size()); }
  TreeNode* GetChildNode(int index) const;
  int GetTreeLevel() const;
  // Position among its parent node's children (among the top-level nodes without a parent); -1 outside a tree.
  int IndexInParent() const;
  bool IsFolder() const { return !childNodes_.empty() || folder_; }
  void SetFolder(bool folder) { folder_ = folder; }
  bool IsExpanded() const { return expanded_; }
  void SetExpanded(bool expanded);
  // Adds `child` under this node (the tree inserts its row after this node's last descendant).
  bool AddChildNode(TreeNode* child);
  bool RemoveChildNode(TreeNode* child);
  const std::wstring& GetFolderAttr() const { return folderAttr_; }
  const std::wstring& GetItemAttr() const { return itemAttr_; }
  const std::wstring& GetCheckBoxAttr() const { return checkBoxAttr_; }
  // Text colours of the node's text: normal, hot, selected, selected and hot (0: not set).
  Color GetItemTextColor() const { return itemTextColor_; }
  Color GetItemHotTextColor() const { return itemHotTextColor_; }
  Color GetSelItemTextColor() const { return selItemTextColor_; }
  Color GetSelItemHotTextColor() const { return selItemHotTextColor_; }
  void SetItemTextColor(Color c) { itemTextColor_ = c; Invalidate(); }
  void SetItemHotTextColor(Color c) { itemHotTextColor_ = c; Invalidate(); }
  void SetSelItemTextColor(Color c) { selItemTextColor_ = c; Invalidate(); }
  void SetSelItemHotTextColor(Color c) { selItemHotTextColor_ = c; Invalidate(); }
  // The text colour of the node's state now (selected, hot), 0 when the node sets none for it: the
  // node's text is drawn in it.
  Color CurrentItemTextColor() const;
  Control* GetFolderButton() const { return folderButton_; }
  Label* GetItemLabel() const { return itemLabel_; }
  TreeView* GetTreeView() const { return tree_; }

 private:
  friend class TreeView;
  void Detach();
  TreeNode* parentNode_ = nullptr;
  TreeView* tree_ = nullptr;
  std::vector<TreeNode*> childNodes_;
  bool folder_ = false;
  bool expanded_ = true;
  std::wstring folderAttr_, itemAttr_, checkBoxAttr_;
  Color itemTextColor_ = 0, itemHotTextColor_ = 0, selItemTextColor_ = 0, selItemHotTextColor_ = 0;
  Control* indent_ = nullptr;
  class CheckBox* folderButton_ = nullptr;
  Label* itemLabel_ = nullptr;
};

// A list whose rows are tree nodes. "itemselect" as in a list (wParam: the row index).
class TreeView : public List {
 public:
  std::wstring_view GetClass() const override { return L"TreeView"; }
  // Adds a node at the top level (parent null) or under `parent`; the tree owns it.
  bool AddNode(TreeNode* node, TreeNode* parent = nullptr);
  // Removes a node and its descendants.
  bool RemoveNode(TreeNode* node);
  void RemoveAllNodes();
  TreeNode* GetSelectedNode() const;
  int GetRootCount() const;
  TreeNode* GetRootNode(int index) const;
  bool Add(Control* control);  // layout children: TreeNodes join as top-level nodes
  bool SelectItem(int index, bool triggerEvent = true) override;
  void SetManager(PaintManager* manager, Control* parent, bool init) override;

 private:
  int LastDescendantIndex(TreeNode* node) const;
};

// Animated GIF: plays its frames with the file's delays while playing.
class GifAnim : public Control {
 public:
  GifAnim();
  ~GifAnim() override;
  std::wstring_view GetClass() const override { return L"GifAnim"; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;
  void DoInit() override;
  void PlayGif();
  void PauseGif();
  void StopGif();
  bool IsPlaying() const { return playing_; }
  int GetFrame() const { return frame_; }
  int GetFrameCount() const { return static_cast<int>(delays_.size()); }
  void SetVisible(bool visible) override;

 protected:
  void PaintBkImage(Canvas& canvas) override;

 private:
  void LoadFrames();
  void ScheduleNext();
  bool autoPlay_ = true;
  bool playing_ = false;
  bool loaded_ = false;
  int frame_ = 0;
  std::vector<int> delays_;
};

// A busy indicator without progress: steps through the frames of an image strip (or draws moving dots).
class Animation : public Control {
 public:
  std::wstring_view GetClass() const override { return L"Animation"; }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoEvent(UiEvent& event) override;
  void DoInit() override;
  void Start();
  void Stop();
  bool IsRunning() const { return running_; }
  int GetFrame() const { return frame_; }

 protected:
  void PaintStatusImage(Canvas& canvas) override;

 private:
  int frames_ = 8;
  int interval_ = 100;
  int frame_ = 0;
  bool running_ = false;
  bool autoStart_ = true;
  std::wstring image_;
};

}  // namespace kit
