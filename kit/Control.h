// The control tree: the base control, containers and the layouts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Backend.h"
#include "kit/Notify.h"
#include "kit/ScrollBar.h"
#include "kit/Types.h"

namespace kit {

class PaintManager;
class Container;

// Input as the control tree sees it (coordinates are client coordinates of the window).
struct UiEvent {
  enum Type {
    kMouseMove, kButtonDown, kButtonUp, kDoubleClick, kRightButtonDown, kRightButtonUp, kWheel,
    kMouseEnter, kMouseLeave, kSetFocus, kKillFocus, kKeyDown, kKeyUp, kChar, kTimer,
  };
  Type type = kMouseMove;
  Point pt;
  std::uintptr_t wParam = 0;  // key code (Win32 virtual-key values, see kit::key), character, timer id
  int wheelDelta = 0;
  std::uint32_t modifiers = 0;  // kit::mod flags
  Control* target = nullptr;    // the control the event was given to (parents see it when it bubbles up)
  bool unhandled = false;       // set when the event bubbled past the root: no control took it
};

// Virtual-key codes the kit's keyboard handling uses (the Win32 values).
namespace key {
constexpr std::uint32_t kTab = 0x09;
constexpr std::uint32_t kReturn = 0x0D;
constexpr std::uint32_t kEscape = 0x1B;
constexpr std::uint32_t kSpace = 0x20;
constexpr std::uint32_t kPageUp = 0x21;
constexpr std::uint32_t kPageDown = 0x22;
constexpr std::uint32_t kEnd = 0x23;
constexpr std::uint32_t kHome = 0x24;
constexpr std::uint32_t kLeft = 0x25;
constexpr std::uint32_t kUp = 0x26;
constexpr std::uint32_t kRight = 0x27;
constexpr std::uint32_t kDown = 0x28;
constexpr std::uint32_t kF4 = 0x73;
constexpr std::uint32_t kF10 = 0x79;
constexpr std::uint32_t kApps = 0x5D;
}  // namespace key

// Visual state a control is drawn in.
enum class VisualState { kNormal, kHot, kPushed, kSelected, kDisabled, kFocused };

class Control {
 public:
  Control();
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The element name this control answers to in layouts ("Button", "Option"...): default attributes
  // of the window are looked up by it.
  virtual std::wstring_view GetClass() const { return L"Control"; }
  virtual Container* AsContainer() { return nullptr; }

  // --- identity and data
  const std::wstring& GetName() const { return name_; }
  void SetName(std::wstring_view name);
  // The text as set (possibly an id such as "*088" or a text with "%{n}" parts).
  const std::wstring& GetText() const { return text_; }
  virtual void SetText(std::wstring_view text);
  // The text as it is shown now: looked up in the text table every time.
  std::wstring GetDisplayText() const;
  const std::wstring& GetToolTip() const { return tooltip_; }
  void SetToolTip(std::wstring_view tip) { tooltip_ = tip; }
  // The tooltip shown while the pointer rests on the control: its own tooltip, looked up; without
  // one, the whole text when the control ends it with an ellipsis because it does not fit.
  std::wstring ShownToolTip() const;
  // The size `shown` takes as this control draws it (without its "<x N>" indent; wrapped at the
  // available width when the control breaks lines) against the room the control gives it: the
  // text rectangle less the indent. All 0 without a window or backend.
  struct TextFit {
    Size needed;
    Size available;
    bool Fits() const { return needed.cx <= available.cx && needed.cy <= available.cy; }
  };
  TextFit MeasureTextFit(const std::wstring& shown) const;
  const std::wstring& GetUserData() const { return userData_; }
  void SetUserData(std::wstring_view data) { userData_ = data; }
  // For screen readers (kit/Accessible.h): the name of a control without text of its own ("accname" in
  // layouts; an id or a text with "%{*n}" parts) and another role than its class gives ("accrole").
  const std::wstring& GetAccessibleName() const { return accName_; }
  void SetAccessibleName(std::wstring_view name);
  const std::wstring& GetAccessibleRole() const { return accRole_; }
  void SetAccessibleRole(std::wstring_view role) { accRole_ = role; }
  std::uintptr_t GetTag() const { return tag_; }
  void SetTag(std::uintptr_t tag) { tag_ = tag; }

  // --- state
  bool IsVisible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  // Visible and enabled, and so are all its parents.
  bool IsReachable() const;
  bool IsMouseEnabled() const { return mouseEnabled_; }
  void SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
  bool IsFocused() const;
  void SetFocus();
  // Whether the control takes the keyboard focus (buttons, options, check boxes, edits, combos, sliders
  // and lists do; a custom control says so with SetFocusable(true) or focusable="true").
  bool IsFocusable() const { return focusable_; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  // Whether Tab stops on it (a focusable control with tabstop="false" is reached only by the mouse).
  bool IsTabStop() const { return focusable_ && tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

  // --- geometry
  const Rect& GetPos() const { return pos_; }
  // Places the control (layout pass). Containers place their children here.
  virtual void SetPos(const Rect& rc);
  int GetFixedWidth() const { return fixedWidth_; }
  int GetFixedHeight() const { return fixedHeight_; }
  void SetFixedWidth(int w);
  void SetFixedHeight(int h);
  void SetMinWidth(int w) { minWidth_ = w; NeedParentUpdate(); }
  void SetMaxWidth(int w) { maxWidth_ = w; NeedParentUpdate(); }
  void SetMinHeight(int h) { minHeight_ = h; NeedParentUpdate(); }
  void SetMaxHeight(int h) { maxHeight_ = h; NeedParentUpdate(); }
  int GetMinWidth() const { return minWidth_; }
  int GetMaxWidth() const { return maxWidth_; }
  int GetMinHeight() const { return minHeight_; }
  int GetMaxHeight() const { return maxHeight_; }
  const Rect& GetPadding() const { return padding_; }
  void SetPadding(const Rect& padding) { padding_ = padding; NeedParentUpdate(); }
  bool IsFloat() const { return float_; }
  void SetFloat(bool f) { float_ = f; NeedParentUpdate(); }
  // Floating position relative to the parent's top-left corner (unscaled layout units).
  const Rect& GetFloatPos() const { return floatPos_; }
  void SetFloatPos(const Rect& rc);
  // Relative floating: fractions of the parent's growth applied to (left, top, right, bottom) edges.
  void SetFloatPercent(double l, double t, double r, double b);
  // Desired size given the space offered (scaled pixels). Fixed sizes win; 0 means "take what is given".
  virtual Size EstimateSize(Size available);

  // --- looks
  Color GetBkColor() const { return bkColor_; }
  void SetBkColor(Color c) { bkColor_ = c; Invalidate(); }
  Color GetBkColor2() const { return bkColor2_; }
  void SetBkColor2(Color c) { bkColor2_ = c; Invalidate(); }
  Color GetBorderColor() const { return borderColor_; }
  void SetBorderColor(Color c) { borderColor_ = c; Invalidate(); }
  int GetBorderSize() const { return borderSize_; }
  void SetBorderSize(int s) { borderSize_ = s; Invalidate(); }
  const std::wstring& GetBkImage() const { return bkImage_; }
  void SetBkImage(std::wstring_view image) { bkImage_ = image; Invalidate(); }
  int GetFont() const { return font_; }
  void SetFont(int index) { font_ = index; Invalidate(); }
  Color GetTextColor() const { return textColor_; }
  void SetTextColor(Color c) { textColor_ = c; Invalidate(); }
  Color GetHotTextColor() const { return hotTextColor_; }
  void SetHotTextColor(Color c) { hotTextColor_ = c; Invalidate(); }
  Color GetDisabledTextColor() const { return disabledTextColor_; }
  void SetDisabledTextColor(Color c) { disabledTextColor_ = c; Invalidate(); }
  // Background picture while disabled (without one the background picture is drawn faded).
  const std::wstring& GetDisabledBkImage() const { return disabledBkImage_; }
  void SetDisabledBkImage(std::wstring_view image) { disabledBkImage_ = image; Invalidate(); }
  std::uint32_t GetTextStyle() const { return textStyle_; }
  void SetTextStyle(std::uint32_t style) { textStyle_ = style; Invalidate(); }
  const Rect& GetTextPadding() const { return textPadding_; }
  void SetTextPadding(const Rect& rc) { textPadding_ = rc; Invalidate(); }

  // --- attributes (layout files and attribute lists)
  // Unknown names are ignored (skins carry attributes for other kits); returns false for them.
  virtual bool SetAttribute(std::wstring_view name, std::wstring_view value);
  // name="value" pairs, quoted with " or ', separated by blanks (as in a layout's Default and folderattr).
  void ApplyAttributeList(std::wstring_view list);

  // --- tree
  PaintManager* GetManager() const { return manager_; }
  Control* GetParent() const { return parent_; }
  // Attaches the control (and its children) to a window; `init` runs DoInit once on first attachment.
  virtual void SetManager(PaintManager* manager, Control* parent, bool init);
  // Called once when the control first joins a window (pages build their own layout here).
  virtual void DoInit() {}
  // Visits this control and its descendants in tree order; stop by returning false.
  virtual bool Visit(const std::function<bool(Control*)>& fn);
  // The deepest visible control under `pt` that takes mouse input (nullptr when none).
  virtual Control* FindControlAt(Point pt);
  // This control or a descendant named `name` (without case), tree order.
  Control* FindSubControl(std::wstring_view name);

  // --- painting and input
  void Invalidate();
  void NeedUpdate();        // its own layout changed
  void NeedParentUpdate();  // its size changed: the parent must lay out again
  virtual void DoPaint(Canvas& canvas, const Rect& dirty);
  // The control's own input handling; a custom control overrides it. Input it does not use goes on to
  // the parent (Control::DoEvent does that), so a page sees what its children leave.
  virtual void DoEvent(UiEvent& event);
  // Gives an event to the control: its event handler first (when set), then DoEvent unless the handler
  // returned true. Everything the kit delivers goes through here.
  void Event(UiEvent& event);
  // A handler in front of DoEvent, for a page that adds behaviour to a control built from a layout without
  // a class of its own. Returning true keeps the event from the control's own handling (and its parents).
  using EventHandler = std::function<bool(UiEvent&)>;
  void SetEventHandler(EventHandler handler) { eventHandler_ = std::move(handler); }
  VisualState GetVisualState() const;
  bool IsHot() const { return hot_; }
  virtual Cursor GetCursor() const { return Cursor::kArrow; }
  // Expires when the control is deleted: code that sends a notification and then goes on touching the
  // control checks it, because a handler may delete the control.
  std::weak_ptr<void> Life() const { return life_; }

 protected:
  virtual void PaintBkColor(Canvas& canvas);
  virtual void PaintBkImage(Canvas& canvas);
  virtual void PaintStatusImage(Canvas& canvas) { (void)canvas; }
  virtual void PaintText(Canvas& canvas) { (void)canvas; }
  virtual void PaintBorder(Canvas& canvas);
  // Draws an image description ("a.png" or "file='a.png' source='...'...") into the control rect;
  // false when the description is empty or broken.
  // `fade` (of 255) is applied on top of the description's own.
  bool DrawImage(Canvas& canvas, std::wstring_view description, const Rect* dest = nullptr, int frame = 0,
                 std::uint8_t fade = 255);
  // The look of a disabled control without a disabled picture of its own: the picture `description`
  // drawn faded. Draws nothing and returns false when the control is enabled.
  bool DrawDimmed(Canvas& canvas, std::wstring_view description, const Rect* dest = nullptr);
  // The text colour for the control's state: its disabled text colour, or `enabledColor` dimmed, while
  // it is disabled; `enabledColor` otherwise.
  Color StateTextColor(Color enabledColor) const;
  // Draws the display text into `rc` with the control's font, alignment and the given colour.
  void DrawTextIn(Canvas& canvas, const Rect& rc, const std::wstring& text, Color color);
  // Sends a notification with this control as sender through its window.
  void Notify(std::wstring_view type, std::uintptr_t wParam = 0, std::intptr_t lParam = 0, bool async = false);
  void SetHot(bool hot);
  int Scale(int v) const;

  PaintManager* manager_ = nullptr;
  Control* parent_ = nullptr;
  bool hot_ = false;
  bool pushed_ = false;

 private:
  friend class PaintManager;
  friend class Container;
  std::wstring name_;
  std::wstring text_;
  std::wstring tooltip_;
  std::wstring userData_;
  std::wstring accName_;
  std::wstring accRole_;
  std::uintptr_t tag_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool mouseEnabled_ = true;
  bool initialised_ = false;
  bool focusable_ = false;
  bool tabStop_ = true;
  EventHandler eventHandler_;
  std::shared_ptr<void> life_ = std::make_shared<char>(0);
  bool float_ = false;
  bool floatPercentSet_ = false;
  double floatPercent_[4] = {0, 0, 0, 0};
  Rect pos_;
  Rect floatPos_;
  Rect padding_;
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  int minWidth_ = 0;
  int maxWidth_ = 9999;
  int minHeight_ = 0;
  int maxHeight_ = 9999;
  Color bkColor_ = 0;
  Color bkColor2_ = 0;
  Color borderColor_ = 0;
  int borderSize_ = 0;
  Size borderRound_;
  std::wstring bkImage_;
  std::wstring disabledBkImage_;
  int font_ = -1;
  Color textColor_ = 0;
  Color hotTextColor_ = 0;
  Color disabledTextColor_ = 0;
  std::uint32_t textStyle_ = text::kLeft | text::kVCenter | text::kSingleLine | text::kNoPrefix;
  Rect textPadding_;
};

// A control with children. Children are owned; layout: each child fills the inset area (or its fixed size).
class Container : public Control {
 public:
  Container();
  ~Container() override;
  std::wstring_view GetClass() const override { return L"Container"; }
  Container* AsContainer() override { return this; }

  // Takes ownership. False (and the control deleted) when `control` is null.
  bool Add(Control* control);
  virtual bool AddAt(Control* control, int index);
  // Removes `control`; deletes it unless `keep`, in which case the caller owns it again.
  bool Remove(Control* control, bool keep = false);
  virtual bool RemoveAt(int index, bool keep = false);
  void RemoveAll();
  int GetCount() const { return static_cast<int>(items_.size()); }
  Control* GetItemAt(int index) const;
  int GetItemIndex(const Control* control) const;

  const Rect& GetInset() const { return inset_; }
  void SetInset(const Rect& rc) { inset_ = rc; NeedUpdate(); }
  int GetChildPadding() const { return childPadding_; }
  void SetChildPadding(int p) { childPadding_ = p; NeedUpdate(); }
  // Vertical scroll offset of the content (lists scroll with the wheel).
  int GetScrollPos() const { return scrollY_; }
  void SetScrollPos(int y);
  int GetScrollRange() const { return scrollRange_; }
  void EnableScroll(bool enable) { scrollable_ = enable; }
  // The scroll bar: its look, where it is, and smooth wheel scrolling (a timer moves the content on).
  ScrollBar& GetScrollBar() { return bar_; }
  const ScrollBar& GetScrollBar() const { return bar_; }
  // The thumb's rectangle (empty while the content fits).
  Rect GetScrollThumbRect() const;
  void SetSmoothScroll(bool smooth, std::uint32_t timerId = 10, std::uint32_t intervalMs = 50);
  // Stops a smooth scroll that is still moving.
  void StopScrolling();

  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void SetManager(PaintManager* manager, Control* parent, bool init) override;
  bool Visit(const std::function<bool(Control*)>& fn) override;
  Control* FindControlAt(Point pt) override;
  void SetPos(const Rect& rc) override;
  void DoPaint(Canvas& canvas, const Rect& dirty) override;
  void DoEvent(UiEvent& event) override;
  void SetVisible(bool visible) override;

 protected:
  // Places the floating children; returns the area left for the flowing ones.
  Rect ContentRect() const;
  void PlaceFloat(Control* child, const Rect& content);
  // Scroll bar (kit/ScrollBar.cpp): takes its column from `content` when the content is `total` high and
  // does not fit; handles the bar's own input (true when used); draws it.
  void PlaceScrollBar(Rect& content, int total);
  bool ScrollBarEvent(UiEvent& event);
  void PaintScrollBar(Canvas& canvas);
  std::vector<std::unique_ptr<Control>> items_;
  Rect inset_;
  int childPadding_ = 0;
  int scrollY_ = 0;
  int scrollRange_ = 0;
  bool scrollable_ = false;
  ScrollBar bar_;
};

class VerticalLayout : public Container {
 public:
  std::wstring_view GetClass() const override { return L"VerticalLayout"; }
  void SetPos(const Rect& rc) override;
};

class HorizontalLayout : public Container {
 public:
  std::wstring_view GetClass() const override { return L"HorizontalLayout"; }
  void SetPos(const Rect& rc) override;
};

// Shows one child at a time.
class TabLayout : public Container {
 public:
  std::wstring_view GetClass() const override { return L"TabLayout"; }
  int GetCurSel() const { return curSel_; }
  // Shows child `index` and hides the others; false for an index out of range.
  bool SelectItem(int index);
  bool SelectItem(Control* child) { return SelectItem(GetItemAt(GetItemIndex(child)) ? GetItemIndex(child) : -1); }
  bool SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void SetPos(const Rect& rc) override;
  void SetManager(PaintManager* manager, Control* parent, bool init) override;

 private:
  int curSel_ = 0;
};

// Lengths from layouts are kept within this bound, so that scaled layout arithmetic cannot overflow.
constexpr long long kMaxLength = 100000;

// Parses "l,t,r,b" (fewer numbers leave the rest 0, each kept within kMaxLength); false when malformed.
bool ParseRect(std::wstring_view s, Rect& out);
bool ParseBool(std::wstring_view s);
// A whole-number attribute kept within ±bound (nullopt when not a number).
std::optional<int> ParseBoundedInt(std::wstring_view s, long long bound = kMaxLength);
// Length of the leading "<x N>" markers of a text (0 when none) and their total N.
std::size_t LeadingIndent(std::wstring_view text, int& indent);

}  // namespace kit
