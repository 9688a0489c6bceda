/*
 * Implements the concrete widgets: text labels, push buttons, options that act as radio buttons or
 * toggles, single-line edits backed by a native editor the paint manager shows, list rows and the
 * lists that hold them, sliders, and timer-driven frame animations. Each control reads markup in
 * SetAttribute and passes names it does not know to its base. Input arrives in DoEvent, which
 * changes state flags such as hot_, pushed_ and selected_ and sends notifications; the paint hooks
 * then pick images, colours and text from those flags. A List keeps the selected index in curSel_
 * and pushes the selected state into its rows, and rows send clicks back through
 * List::ItemSelectedByUser. Where a notification handler may destroy the sender, a Life() handle
 * is checked before members are touched again.
 */
#include "kit/Controls.h"

#include <algorithm>

#include "kit/Accessible.h"
#include "kit/ImageDesc.h"
#include "kit/Looks.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"

namespace kit {

namespace {
// The parsed colour is used when the text parses, otherwise the fallback, so a malformed colour in
// markup quietly becomes the fallback (0 for most callers, which later code treats as "no
// colour").
Color ColorOr(std::wstring_view v, Color fallback) {
  auto c = ParseColor(v);
  return c ? *c : fallback;
}
// Attribute names match without regard to case, so "NormalImage" and "normalimage" set the same
// thing.
bool Is(std::wstring_view a, const wchar_t* b) { return EqualsNoCase(a, b); }
using DrawImageFn = std::function<bool(const std::wstring&)>;
}  // namespace

// ---------------------------------------------------------------- Label

bool Label::SetAttribute(std::wstring_view name, std::wstring_view value) {
  // Only autocalcwidth is handled here; every other name goes to Control, and the return value
  // reports whether some level knew the name.
  if (Is(name, L"autocalcwidth")) {
    autoCalcWidth_ = ParseBool(value);
    return true;
  }
  return Control::SetAttribute(name, value);
}

// The width is replaced only when auto-width is on, no fixed width is set and a manager and
// backend exist; the height from Control is kept. Example: text measuring 60 wide with 4-pixel
// left and right padding at a scale that leaves 4 as 4 gives cx = 68.
Size Label::EstimateSize(Size available) {
  Size sz = Control::EstimateSize(available);
  if (autoCalcWidth_ && GetFixedWidth() == 0 && GetManager()) {
    if (Backend* b = CurrentBackend()) {
      Size t = b->MeasureText(GetDisplayText(), GetManager()->ResolveFont(GetFont()), 0, GetTextStyle());
      sz.cx = t.cx + Scale(GetTextPadding().left) + Scale(GetTextPadding().right);
    }
  }
  return sz;
}

// Each padding side is scaled on its own before the position is shrunk, and the colour goes
// through StateTextColor rather than being used raw.
void Label::PaintText(Canvas& canvas) {
  Color color = StateTextColor(GetTextColor());
  const Rect& tp = GetTextPadding();
  Rect rc = GetPos().Deflate({Scale(tp.left), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)});
  DrawTextIn(canvas, rc, GetDisplayText(), color);
}

// Text differs from Label only in this style: wrapped at word breaks from the top-left corner
// instead of a single line.
Text::Text() { SetTextStyle(text::kLeft | text::kTop | text::kWordBreak | text::kNoPrefix); }

// ---------------------------------------------------------------- Button

Button::Button() {
  // Mouse input and focus are switched on so the button gets both clicks and the space/enter keys
  // handled in DoEvent.
  SetMouseEnabled(true);
  SetFocusable(true);
  SetTextStyle(text::kCenter | text::kVCenter | text::kSingleLine | text::kNoPrefix);
}

// Colours that fail to parse are stored as 0, which the paint and text-colour code treat as unset;
// unknown names fall through to Label.
bool Button::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"normalimage")) SetNormalImage(value);
  else if (Is(name, L"hotimage")) SetHotImage(value);
  else if (Is(name, L"pushedimage")) SetPushedImage(value);
  else if (Is(name, L"disabledimage")) SetDisabledImage(value);
  else if (Is(name, L"focusedimage")) SetFocusedImage(value);
  else if (Is(name, L"hotbkcolor")) SetHotBkColor(ColorOr(value, 0));
  else if (Is(name, L"pushedbkcolor")) pushedBkColor_ = ColorOr(value, 0);
  else if (Is(name, L"pushedtextcolor")) SetPushedTextColor(ColorOr(value, 0));
  else return Label::SetAttribute(name, value);
  return true;
}

// Sends the click only when the button is reachable; the false result lets overrides such as
// Option::Activate stop before changing their own state.
bool Button::Activate() {
  if (!IsReachable()) return false;
  Notify(notify::kClick);
  return true;
}

// A small press state machine: hover sets hot_, a press sets pushed_, and only a release over the
// button turns into a click.
void Button::DoEvent(UiEvent& event) {
  switch (event.type) {
    case UiEvent::kMouseEnter:
      if (IsEnabled()) {
        SetHot(true);
        Notify(notify::kMouseEnter);
      }
      return;
    case UiEvent::kMouseLeave:
      // Leaving clears the hot look even when the button was disabled after it became hot, so it
      // never stays lit.
      if (hot_) {
        SetHot(false);
        Notify(notify::kMouseLeave);
      }
      return;
    // A double click is taken as a second press, so a quick double click gives two clicks once
    // each release follows.
    case UiEvent::kButtonDown:
    case UiEvent::kDoubleClick:
      if (IsEnabled()) {
        pushed_ = true;
        Invalidate();
      }
      return;
    // Moves are dropped; a press is cancelled only by where the release lands, not by leaving
    // while held.
    case UiEvent::kMouseMove:
      return;
    case UiEvent::kButtonUp:
      // Example: press inside, drag out and release at a point GetPos() does not contain: pushed_
      // is cleared and repainted, but no click is sent.
      if (pushed_) {
        pushed_ = false;
        Invalidate();
        if (GetPos().Contains(event.pt)) Activate();
      }
      return;
    case UiEvent::kKeyDown:
      // These keys click at once without showing the pushed look; any other key goes on to Label.
      if (event.wParam == 0x20 || event.wParam == 0x0D) {  // space, enter
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  Label::DoEvent(event);
}

// The pushed colour wins over the hot one. A colour whose top byte is 0 counts as unset and falls
// through to the next choice, ending at Control's own background.
void Button::PaintBkColor(Canvas& canvas) {
  if (pushed_ && (pushedBkColor_ >> 24)) canvas.FillRect(GetPos(), pushedBkColor_);
  else if (hot_ && (hotBkColor_ >> 24)) canvas.FillRect(GetPos(), hotBkColor_);
  else Control::PaintBkColor(canvas);
}

// Each state falls back to the normal picture when its own picture is not drawn, so only the
// normal image is needed for a working button.
void Button::PaintStatusImage(Canvas& canvas) {
  if (!IsEnabled()) {
    // Without a disabled picture the normal one, faded.
    if (!DrawImage(canvas, disabledImage_)) DrawDimmed(canvas, normalImage_);
    return;
  }
  if (pushed_) {
    if (DrawImage(canvas, pushedImage_)) return;
  } else if (hot_) {
    if (DrawImage(canvas, hotImage_)) return;
  } else if (IsFocused()) {
    if (DrawImage(canvas, focusedImage_)) return;
  }
  DrawImage(canvas, normalImage_);
}

// A text colour of 0 means unset; a disabled button ignores pushed and hot colours and uses the
// state-mapped base colour.
Color Button::CurrentTextColor() const {
  if (!IsEnabled()) return StateTextColor(GetTextColor());
  if (pushed_ && pushedTextColor_) return pushedTextColor_;
  if (hot_ && GetHotTextColor()) return GetHotTextColor();
  return GetTextColor();
}

// Same layout as Label::PaintText but with the colour chosen by the virtual CurrentTextColor,
// which Option and list rows override.
void Button::PaintText(Canvas& canvas) {
  const Rect& tp = GetTextPadding();
  Rect rc = GetPos().Deflate({Scale(tp.left), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)});
  DrawTextIn(canvas, rc, GetDisplayText(), CurrentTextColor());
}

// ---------------------------------------------------------------- Option

Option::~Option() = default;

// A "selected" attribute selects without sending kSelectChanged, so loading markup raises no
// notifications.
bool Option::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"group")) SetGroup(value);
  else if (Is(name, L"selected")) Selected(ParseBool(value), false);
  else if (Is(name, L"selectedimage")) SetSelectedImage(value);
  else if (Is(name, L"selectedhotimage")) SetSelectedHotImage(value);
  else if (Is(name, L"selectedtextcolor")) SetSelectedTextColor(ColorOr(value, 0));
  else if (Is(name, L"selectedbkcolor")) selectedBkColor_ = ColorOr(value, 0);
  else return Button::SetAttribute(name, value);
  return true;
}

void Option::SetGroup(std::wstring_view group) { group_ = group; }

void Option::SetManager(PaintManager* manager, Control* parent, bool init) {
  Button::SetManager(manager, parent, init);
  // An option that joins a window selected keeps its group's single selection: the newcomer wins.
  if (manager && selected_ && !group_.empty()) {
    // selected_ is cleared first so that Selected's "no change" check does not return early; the
    // call then reruns the group sweep that deselects other members.
    bool was = selected_;
    selected_ = false;
    Selected(was, false);
  }
}

bool Option::Activate() {
  // Taken before the click notification, which can run handlers that destroy this option.
  auto life = Life();
  if (!Button::Activate()) return false;
  if (life.expired()) return true;  // the click handler removed it
  // A grouped option behaves as a radio button and only ever selects itself; an ungrouped one
  // toggles like a check box.
  if (!group_.empty()) Selected(true, true);
  else Selected(!selected_, true);
  return true;
}

// Repeating the current state does nothing, no repaint and no event.
void Option::Selected(bool selected, bool triggerEvent) {
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
  access::Announce(this, access::Event::kStateChange);
  // Without a manager there is no tree to sweep and nothing to notify, so only the flag and
  // repaint happen.
  if (!GetManager()) return;
  if (!group_.empty()) {
    // Deselecting a grouped option leaves the others untouched and sends no event.
    if (!selected_) return;
    if (Control* root = GetManager()->GetRoot()) {
      // Every control under the root is visited, so options of the same group name anywhere in the
      // window exclude each other; each one cleared is repainted and announced but gets no
      // notification.
      root->Visit([this](Control* c) {
        if (c == this) return true;
        if (auto* o = dynamic_cast<Option*>(c); o && o->selected_ && o->group_ == group_) {
          o->selected_ = false;
          o->Invalidate();
          access::Announce(o, access::Event::kStateChange);
        }
        return true;
      });
    }
    if (triggerEvent) Notify(notify::kSelectChanged);
  } else if (triggerEvent) {
    Notify(notify::kSelectChanged);
  }
}

// The selected colour is used only when its top byte is nonzero; when disabled it is drawn through
// DimColor instead of being dropped.
void Option::PaintBkColor(Canvas& canvas) {
  if (selected_ && (selectedBkColor_ >> 24)) canvas.FillRect(GetPos(), IsEnabled() ? selectedBkColor_ : DimColor(selectedBkColor_));
  else Button::PaintBkColor(canvas);
}

// While enabled and selected, the selected-hot picture is tried first when hovered, then the plain
// selected picture, and only then the Button chain.
void Option::PaintStatusImage(Canvas& canvas) {
  if (selected_ && IsEnabled()) {
    if (hot_ && DrawImage(canvas, selectedHotImage_)) return;
    if (DrawImage(canvas, selectedImage_)) return;
  }
  // Selected but disabled, without a disabled picture: the selected picture, faded.
  if (selected_ && !IsEnabled() && disabledImage_.empty() && DrawDimmed(canvas, selectedImage_)) return;
  Button::PaintStatusImage(canvas);
}

// The selected text colour applies only when enabled and nonzero; otherwise Button's
// pushed/hot/normal choice decides.
Color Option::CurrentTextColor() const {
  if (selected_ && IsEnabled() && selectedTextColor_) return selectedTextColor_;
  return Button::CurrentTextColor();
}

// ---------------------------------------------------------------- Edit

Edit::Edit() {
  // Focus matters here: gaining it opens the native editor in DoEvent.
  SetMouseEnabled(true);
  SetFocusable(true);
  SetTextStyle(text::kLeft | text::kVCenter | text::kSingleLine | text::kNoPrefix);
}

// "nativebkcolor" falls back to 0xFFFFFFFF when it does not parse, not 0 as the other colours do.
bool Edit::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"readonly")) SetReadOnly(ParseBool(value));
  else if (Is(name, L"numberonly")) SetNumberOnly(ParseBool(value));
  else if (Is(name, L"password")) password_ = ParseBool(value);
  else if (Is(name, L"maxchar")) {
    // A value that does not parse leaves the current limit unchanged, though the attribute still
    // counts as handled.
    if (auto n = ParseBoundedInt(value)) SetMaxChar(*n);
  } else if (Is(name, L"nativebkcolor")) nativeBkColor_ = ColorOr(value, 0xFFFFFFFF);
  else return Label::SetAttribute(name, value);
  return true;
}

// A maxChar_ of 0 or less means no length limit. Number-only accepts ASCII digits and nothing
// else, so "12a", "-5" and "1.5" are rejected while the empty string passes.
bool Edit::Accepts(std::wstring_view text) const {
  if (maxChar_ > 0 && static_cast<int>(text.size()) > maxChar_) return false;
  if (numberOnly_) {
    for (wchar_t c : text) {
      if (c < L'0' || c > L'9') return false;
    }
  }
  return true;
}

void Edit::SetText(std::wstring_view text, TextChange change) {
  // Compared before the text is replaced, so the notification fires only for a real change and
  // only when the caller asks for it.
  const bool changed = GetText() != text;
  SetText(text);
  if (changed && change == TextChange::kNotify) Notify(notify::kTextChanged);
}

void Edit::SetText(std::wstring_view text) {
  // Label::SetText stores the text; this overload never notifies on its own.
  Label::SetText(text);
  // A page that corrects the text while the user types sees the correction in the editor at once.
  if (GetManager() && GetManager()->GetEditorOwner() == this) {
    // These fields must stay in step with the kSetFocus request below, or the editor would change
    // its look when the text is corrected.
    EditorRequest r;
    r.rect = GetPos();
    r.text = GetText();
    r.font = GetManager()->ResolveFont(GetFont());
    r.textColor = GetTextColor() ? GetTextColor() : 0xFF000000;
    r.backColor = nativeBkColor_;
    r.align = GetTextStyle() & (text::kCenter | text::kRight);
    r.numberOnly = numberOnly_;
    r.readOnly = readOnly_;
    r.password = password_;
    r.maxLength = maxChar_;
    GetManager()->ShowEditor(this, r);
  }
}

void Edit::DoEvent(UiEvent& event) {
  switch (event.type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDoubleClick:
      // A press only takes focus; the editor opens from the resulting kSetFocus event, not from
      // the click itself.
      if (IsEnabled()) SetFocus();
      return;
    case UiEvent::kButtonUp:
    // Releases and moves are swallowed because the native editor handles selection and the caret
    // once open.
    case UiEvent::kMouseMove:
      return;
    case UiEvent::kMouseEnter:
    case UiEvent::kMouseLeave:
      Control::DoEvent(event);
      return;
    case UiEvent::kSetFocus: {
      // Without a manager there is no editor to show, and no kSetFocus notification is sent
      // either.
      if (!GetManager()) return;
      EditorRequest r;
      r.rect = GetPos();
      r.text = GetText();
      r.font = GetManager()->ResolveFont(GetFont());
      r.textColor = GetTextColor() ? GetTextColor() : 0xFF000000;
      r.backColor = nativeBkColor_;
      r.align = GetTextStyle() & (text::kCenter | text::kRight);
      r.numberOnly = numberOnly_;
      r.readOnly = readOnly_;
      r.password = password_;
      r.maxLength = maxChar_;
      GetManager()->ShowEditor(this, r);
      Notify(notify::kSetFocus);
      return;
    }
    case UiEvent::kKillFocus:
      // The editor is hidden only if this edit still owns it, so another edit's editor is not
      // closed by mistake.
      if (GetManager() && GetManager()->GetEditorOwner() == this) GetManager()->HideEditor(this);
      Notify(notify::kKillFocus);
      return;
    case UiEvent::kKeyDown:
      // Enter and Escape end the editing as the native editor does (it keeps them itself while it is open).
      if ((event.wParam == key::kReturn || event.wParam == key::kEscape) && GetManager() &&
          GetManager()->GetEditorOwner() == this) {
        GetManager()->HideEditor(this);
        // Escape reports the close as cancelled, so the editor's text is dropped and the last
        // stored text stays.
        OnEditorClosed(GetText(), event.wParam == key::kEscape);
        return;
      }
      Label::DoEvent(event);
      return;
    default:
      Label::DoEvent(event);
  }
}

void Edit::OnEditorText(const std::wstring& text) {
  // A read-only edit or an unchanged text ends here with no event.
  if (readOnly_ || text == GetText()) return;
  if (!Accepts(text)) {
    // Keep the last good text; the editor shows it again.
    SetText(std::wstring(GetText()));
    return;
  }
  // Label::SetText is used so the editor, which already shows this text, is not shown again, and
  // the one kTextChanged follows.
  Label::SetText(text);
  Notify(notify::kTextChanged);
}

void Edit::OnEditorClosed(const std::wstring& text, bool cancelled) {
  // Taken before OnEditorText, whose notification can destroy this edit.
  auto life = Life();
  if (!cancelled) OnEditorText(text);
  if (life.expired()) return;  // the textchanged handler removed the edit
  // Closing the editor also drops focus, but only when the focus is still on this edit.
  if (GetManager() && GetManager()->GetFocus() == this) GetManager()->SetFocus(nullptr);
}

void Edit::PaintText(Canvas& canvas) {
  // Password mode shows one '*' per stored character, so "abc" paints as "***"; the stored text is
  // unchanged.
  std::wstring shown = password_ ? std::wstring(GetText().size(), L'*') : GetText();
  Color color = StateTextColor(GetTextColor());
  const Rect& tp = GetTextPadding();
  DrawTextIn(canvas, GetPos().Deflate({Scale(tp.left), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)}), shown,
             color);
}

// ---------------------------------------------------------------- List elements

ListLabelElement::ListLabelElement() {
  SetTextStyle(text::kLeft | text::kVCenter | text::kSingleLine | text::kNoPrefix);
  SetFocusable(false);  // the list (or combo) holding the row takes the focus
}

// Returns -1 when the row has no parent or the parent is not a container.
int ListLabelElement::GetIndex() const {
  Container* c = GetParent() ? GetParent()->AsContainer() : nullptr;
  return c ? c->GetItemIndex(this) : -1;
}

// Only a List parent can take the selection; under any other parent the row reports that nothing
// happened.
bool ListLabelElement::Activate() {
  if (!IsReachable()) return false;
  if (auto* list = dynamic_cast<List*>(GetParent())) {
    list->ItemSelectedByUser(this);
    return true;
  }
  return false;
}

void ListLabelElement::DoEvent(UiEvent& event) {
  // Selection happens on press, not release, and the event does not reach Option, so rows never
  // toggle themselves.
  if (event.type == UiEvent::kButtonDown && IsEnabled()) {
    Activate();
    return;
  }
  if (event.type == UiEvent::kButtonUp) {
    // The release only clears pushed_; the click was already handled on the press.
    pushed_ = false;
    return;
  }
  // A double click becomes an "itemactivate" notification from the row; right release and wheel go
  // up to the parent, so the list scrolls when the wheel turns over a row.
  if (event.type == UiEvent::kRightButtonUp || event.type == UiEvent::kWheel || event.type == UiEvent::kDoubleClick) {
    if (event.type == UiEvent::kDoubleClick) {
      Notify(L"itemactivate");
      return;
    }
    if (GetParent()) GetParent()->Event(event);
    return;
  }
  if (event.type == UiEvent::kRightButtonDown) {
    if (auto* list = dynamic_cast<List*>(GetParent())) {
      // The list's handle is taken because selecting can run handlers that destroy the list; the
      // right press is then passed to it so List::DoEvent sends the menu notification for the
      // newly selected row.
      auto life = list->Life();
      if (GetIndex() != list->GetCurSel()) list->ItemSelectedByUser(this);
      if (!life.expired()) list->Event(event);
    }
    return;
  }
  Option::DoEvent(event);
}

Size ListLabelElement::EstimateSize(Size available) {
  Size sz = Option::EstimateSize(available);
  // A row with no height of its own takes the list's itemHeight, or 22 outside a list, scaled.
  if (sz.cy == 0) {
    int h = 22;
    if (auto* list = dynamic_cast<List*>(GetParent())) h = list->itemHeight;
    sz.cy = Scale(h);
  }
  return sz;
}

bool ListLabelElement::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"indent")) {
    // Values are bounded to 10000; a value that does not parse leaves the indent as it is.
    if (auto n = ParseBoundedInt(value, 10000)) SetIndent(*n);
    return true;
  }
  return Option::SetAttribute(name, value);
}

void ListLabelElement::SetIndent(int indent) {
  // Clamped to 0..10000 so negative indents are impossible whatever the caller passes.
  indent_ = std::clamp(indent, 0, 10000);
  Invalidate();
}

namespace {
// The hot or selected look a list gives its rows: a picture when it has one, else a colour.
bool PaintRowState(Control& row, Canvas& canvas, const List& list, bool selected, bool hot, DrawImageFn draw) {
  // The selected look is tried before the hot one, and within each a picture before a colour. The
  // function returns whether it painted, so callers can decide whether to paint their own
  // background.
  if (selected) {
    if (!list.itemSelectedImage.empty() && draw(list.itemSelectedImage)) return true;
    if (list.itemSelectedBkColor >> 24) {
      canvas.FillRect(row.GetPos(), list.itemSelectedBkColor);
      return true;
    }
  }
  // The hot look is skipped on disabled rows; a colour with top byte 0 counts as unset.
  if (hot && row.IsEnabled()) {
    if (!list.itemHotImage.empty() && draw(list.itemHotImage)) return true;
    if (list.itemHotBkColor >> 24) {
      canvas.FillRect(row.GetPos(), list.itemHotBkColor);
      return true;
    }
  }
  return false;
}
}  // namespace

void ListLabelElement::PaintBkColor(Canvas& canvas) {
  if (auto* list = dynamic_cast<List*>(GetParent())) {
    // The row's own background is painted first and the list's row state is laid over it, whatever
    // PaintRowState returns.
    Option::PaintBkColor(canvas);
    PaintRowState(*this, canvas, *list, IsSelected(), hot_, [&](const std::wstring& img) { return DrawImage(canvas, img); });
    return;
  }
  Option::PaintBkColor(canvas);
}

void ListLabelElement::PaintStatusImage(Canvas& canvas) { Option::PaintStatusImage(canvas); }

void ListLabelElement::PaintText(Canvas& canvas) {
  const Rect& tp = GetTextPadding();
  // The indent is added to the left padding before scaling, so it grows with the display scale.
  Rect rc = GetPos().Deflate({Scale(tp.left + indent_), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)});
  // A deep indent in a narrow row would make right smaller than left; pinning right to left gives
  // an empty rectangle instead. Example: a 40-wide row with indent 50 ends at zero width.
  if (rc.right < rc.left) rc.right = rc.left;
  DrawTextIn(canvas, rc, GetDisplayText(), CurrentTextColor());
}

Color ListLabelElement::CurrentTextColor() const {
  if (auto* list = dynamic_cast<List*>(GetParent())) {
    // The row's own colour wins over the list's item colour as the base that disabled rows map
    // through StateTextColor.
    Color normal = GetTextColor() ? GetTextColor() : list->itemTextColor;
    if (!IsEnabled()) return StateTextColor(normal);
    if (IsSelected() && list->itemSelectedTextColor) return list->itemSelectedTextColor;
    if (hot_ && list->itemHotTextColor) return list->itemHotTextColor;
    if (!GetTextColor() && list->itemTextColor) return list->itemTextColor;
  }
  // Reached outside a list, or when the list sets no colour for the current state, so Option's
  // selected and Button's pushed/hot colours still apply.
  return Option::CurrentTextColor();
}

void ListContainerElement::DoEvent(UiEvent& event) {
  // Like a label row, a container row selects on press and the event ends here.
  if (event.type == UiEvent::kButtonDown && IsEnabled()) {
    if (auto* list = dynamic_cast<List*>(GetParent())) list->ItemSelectedByUser(this);
    return;
  }
  if (event.type == UiEvent::kMouseEnter || event.type == UiEvent::kMouseLeave) {
    // Hover events go to Control only, skipping HorizontalLayout's handling.
    Control::DoEvent(event);
    return;
  }
  if (event.type == UiEvent::kRightButtonDown) {
    if (auto* list = dynamic_cast<List*>(GetParent())) {
      auto life = list->Life();
      if (list->GetItemIndex(this) != list->GetCurSel()) list->ItemSelectedByUser(this);
      if (!life.expired()) list->Event(event);
    }
    return;
  }
  HorizontalLayout::DoEvent(event);
}

// Only the flag and a repaint: no group sweep, no announcement and no notification, whatever
// triggerEvent says.
void ListContainerElement::Selected(bool selected, bool triggerEvent) {
  (void)triggerEvent;
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
}

Size ListContainerElement::EstimateSize(Size available) {
  Size sz = HorizontalLayout::EstimateSize(available);
  // Same height fallback as ListLabelElement: the list's itemHeight, or 22 elsewhere, scaled.
  if (sz.cy == 0) {
    int h = 22;
    if (auto* list = dynamic_cast<List*>(GetParent())) h = list->itemHeight;
    sz.cy = Scale(h);
  }
  return sz;
}

void ListContainerElement::PaintBkColor(Canvas& canvas) {
  if (auto* list = dynamic_cast<List*>(GetParent())) {
    // The layout background is painted only when no selected or hot look was drawn, so the state
    // look replaces it rather than sitting on top.
    if (PaintRowState(*this, canvas, *list, selected_, hot_, [&](const std::wstring& img) { return DrawImage(canvas, img); }))
      return;
  }
  HorizontalLayout::PaintBkColor(canvas);
}

// ---------------------------------------------------------------- List

List::List() {
  // Scrolling is enabled so EnsureVisible can move rows into view; focus lets the list take the
  // navigation keys in DoEvent.
  EnableScroll(true);
  SetFocusable(true);
}

bool List::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"itemfont")) {
    // Numeric attributes that fail to parse keep their previous value; colours that fail become 0,
    // which disables that look.
    if (auto n = ParseBoundedInt(value)) itemFont = *n;
  } else if (Is(name, L"itemtextcolor")) itemTextColor = ColorOr(value, 0);
  else if (Is(name, L"itemselectedtextcolor")) itemSelectedTextColor = ColorOr(value, 0);
  else if (Is(name, L"itemhottextcolor")) itemHotTextColor = ColorOr(value, 0);
  else if (Is(name, L"itemselectedbkcolor")) itemSelectedBkColor = ColorOr(value, 0);
  else if (Is(name, L"itemhotbkcolor")) itemHotBkColor = ColorOr(value, 0);
  else if (Is(name, L"itemhotimage")) itemHotImage = value;
  else if (Is(name, L"itemselectedimage")) itemSelectedImage = value;
  else if (Is(name, L"itemheight")) {
    if (auto n = ParseBoundedInt(value)) itemHeight = *n;
  } else return VerticalLayout::SetAttribute(name, value);
  return true;
}

namespace {
void SetRowSelected(Control* row, bool selected) {
  // The qualified call runs Option's own Selected whatever ListLabelElement overrides, and with
  // triggerEvent false no row sends kSelectChanged; other control types are left untouched.
  if (auto* e = dynamic_cast<ListLabelElement*>(row)) e->Option::Selected(selected, false);
  else if (auto* c = dynamic_cast<ListContainerElement*>(row)) c->Selected(selected, false);
}
}  // namespace

bool List::SelectItem(int index, bool triggerEvent) {
  // -1 is allowed and clears the selection; any other out-of-range index is refused with false.
  if (index < -1 || index >= GetCount()) return false;
  // Reselecting the current index succeeds without repainting, scrolling or notifying.
  if (index == curSel_) return true;
  // The old row is unmarked before curSel_ moves so exactly one row shows as selected.
  if (Control* old = GetItemAt(curSel_)) SetRowSelected(old, false);
  curSel_ = index;
  if (Control* row = GetItemAt(curSel_)) {
    SetRowSelected(row, true);
    access::Announce(row, access::Event::kSelection);
  }
  EnsureVisible(curSel_);
  // The index travels in wParam; a cleared selection of -1 converts to the largest uintptr_t
  // value.
  if (triggerEvent) Notify(notify::kItemSelect, static_cast<std::uintptr_t>(curSel_), 0);
  return true;
}

void List::EnsureVisible(int index) {
  Control* row = GetItemAt(index);
  // Hidden rows and lists without a manager are not scrolled.
  if (!row || !GetManager() || !row->IsVisible()) return;
  StopScrolling();
  // Layout is brought up to date first so row and content positions are current before the scroll
  // is worked out.
  GetManager()->LayoutIfNeeded();
  Rect content = ContentRect();
  const Rect& r = row->GetPos();
  if (r.top < content.top) SetScrollPos(GetScrollPos() - (content.top - r.top));
  else if (r.bottom > content.bottom) SetScrollPos(GetScrollPos() + std::min(r.bottom - content.bottom, r.top - content.top));
  GetManager()->LayoutIfNeeded();
}

ListLabelElement* List::AddItem(std::wstring_view text, std::wstring_view userData, int indent) {
  return InsertItem(GetCount(), text, userData, indent);
}

// The new row's indent goes through SetIndent, so it is clamped to 0..10000; any index AddAt does
// not accept appends.
ListLabelElement* List::InsertItem(int index, std::wstring_view text, std::wstring_view userData, int indent) {
  auto* e = new ListLabelElement();
  e->SetText(text);
  e->SetUserData(userData);
  e->SetIndent(indent);
  AddAt(e, index);
  return e;
}

ListLabelElement* List::GetRow(int index) const { return dynamic_cast<ListLabelElement*>(GetItemAt(index)); }

// A linear search returning the first row whose user data matches exactly, or -1.
int List::FindItem(std::wstring_view userData) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i)->GetUserData() == userData) return i;
  }
  return -1;
}

bool List::AddAt(Control* control, int index) {
  // Any index outside 0..count appends at the end instead of failing.
  if (index < 0 || index > GetCount()) index = GetCount();
  if (!VerticalLayout::AddAt(control, index)) return false;
  // Inserting at or before the selected row shifts it down, so curSel_ keeps naming the same row.
  // Example: curSel_ 3, insert at 3 gives curSel_ 4.
  if (curSel_ >= 0 && index <= curSel_) ++curSel_;
  return true;
}

bool List::RemoveAt(int index, bool keep) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == curSel_) {
    // Only a kept row is told it is no longer selected; the index is cleared either way, and rows
    // after the selection shift curSel_ up by one.
    if (Control* row = GetItemAt(index); row && keep) SetRowSelected(row, false);
    curSel_ = -1;
  } else if (index < curSel_) {
    --curSel_;
  }
  return VerticalLayout::RemoveAt(index, keep);
}

void List::ItemSelectedByUser(Control* row) {
  int index = GetItemIndex(row);
  auto life = Life();
  // A row not in this list gives -1 and selects nothing, yet kItemClick still goes out with that
  // -1.
  if (index >= 0) SelectItem(index, true);
  if (life.expired()) return;  // the selection handler removed the list
  // Sent even when the row was already selected, so a click on the current row gives kItemClick
  // without kItemSelect.
  Notify(notify::kItemClick, static_cast<std::uintptr_t>(index), 0);
}

int List::RowAfter(int from, int step) const {
  // Walks |step| visible, enabled rows away from from and returns the last one found. It returns
  // fewer steps at the ends and -1 only when no such row exists in that direction. Example: from
  // -1, step 1 gives the first usable row.
  int found = -1;
  const int dir = step > 0 ? 1 : -1;
  int left = step > 0 ? step : -step;
  for (int i = from + dir; i >= 0 && i < GetCount() && left > 0; i += dir) {
    Control* row = GetItemAt(i);
    if (!row->IsVisible() || !row->IsEnabled()) continue;
    found = i;
    --left;
  }
  return found;
}

void List::DoEvent(UiEvent& event) {
  // Navigation keys are handled only without Control or Alt, leaving those combinations to the
  // base.
  if (event.type == UiEvent::kKeyDown && IsEnabled() && !(event.modifiers & (mod::kControl | mod::kAlt))) {
    // The page is the number of whole rows that fit, minus one, at least 1. Example: a content
    // height of 220 with rows scaling to 22 gives 9.
    const int page = std::max(1, ContentRect().Height() / std::max(1, Scale(itemHeight)) - 1);
    // -2 means "not a navigation key" and lets the event reach VerticalLayout; -1 means navigation
    // found no row.
    int next = -2;
    switch (event.wParam) {
      // With nothing selected, Up and Page Up count back from past the last row, so Up selects the
      // last usable row.
      case key::kUp: next = RowAfter(curSel_ < 0 ? GetCount() : curSel_, -1); break;
      case key::kDown: next = RowAfter(curSel_, 1); break;
      case key::kPageUp: next = RowAfter(curSel_ < 0 ? GetCount() : curSel_, -page); break;
      case key::kPageDown: next = RowAfter(curSel_, page); break;
      case key::kHome: next = RowAfter(-1, 1); break;
      case key::kEnd: next = RowAfter(GetCount(), -1); break;
      case key::kReturn:
      case key::kSpace:
        // The row is taken as a click on it would take it.
        if (Control* row = GetItemAt(curSel_)) {
          ItemSelectedByUser(row);
          return;
        }
        break;
      case key::kApps:
      case key::kF10: {
        // F10 opens the menu only with Shift; plain F10 falls through to the base handler.
        if (event.wParam == key::kF10 && !(event.modifiers & mod::kShift)) break;
        // The context menu of the selected row, as a right click on it would ask for it.
        if (!GetManager()) return;
        Control* row = GetItemAt(curSel_);
        // The menu point is under the selected row, 8 scaled pixels in, or the list's top-left
        // corner when nothing is selected.
        Point at = row ? Point{row->GetPos().left + Scale(8), row->GetPos().bottom} : Point{GetPos().left, GetPos().top};
        Notification n;
        n.type = notify::kMenu;
        n.sender = this;
        // y goes in the high part and x in the low 16 bits. Example: point (30, 5) packs to 5 <<
        // 16 | 30 = 327710.
        n.lParam = (static_cast<std::intptr_t>(at.y) << 16) | (at.x & 0xFFFF);
        GetManager()->SendNotify(std::move(n), false);
        return;
      }
      default:
        break;
    }
    if (next >= 0) {
      // Landing on the current row uses up the key without a new selection event.
      if (next != curSel_) SelectItem(next, true);
      return;
    }
    if (next == -1) return;  // at the end already: the key is used up
  }
  if (event.type == UiEvent::kRightButtonDown) {
    if (GetManager()) {
      Notification n;
      n.type = notify::kMenu;
      n.sender = this;
      n.ptMouse = event.pt;
      // Same packing as the keyboard menu path, and the raw point is also passed in ptMouse.
      n.lParam = (static_cast<std::intptr_t>(event.pt.y) << 16) | (event.pt.x & 0xFFFF);
      GetManager()->SendNotify(std::move(n), false);
    }
    return;
  }
  VerticalLayout::DoEvent(event);
}

// ---------------------------------------------------------------- Slider

Slider::Slider() {
  SetMouseEnabled(true);
  SetFocusable(true);
}

bool Slider::SetAttribute(std::wstring_view name, std::wstring_view value) {
  Rect rc;
  if (Is(name, L"min")) {
    if (auto n = ParseBoundedInt(value, 1000000)) SetMinValue(*n);
  } else if (Is(name, L"max")) {
    if (auto n = ParseBoundedInt(value, 1000000)) SetMaxValue(*n);
  } else if (Is(name, L"value")) {
    if (auto n = ParseBoundedInt(value, 1000000)) SetValue(*n);
  } else if (Is(name, L"step")) {
    // The step must be positive, since key and snapping arithmetic divide by it.
    if (auto n = ParseBoundedInt(value, 1000000); n && *n > 0) step_ = *n;
  } else if (Is(name, L"hor")) horizontal_ = ParseBool(value);
  else if (Is(name, L"thumbsize")) {
    // Only the first two numbers of the rectangle are used, as the thumb's width and height.
    if (ParseRect(value, rc)) thumbSize_ = {rc.left, rc.top};
  } else if (Is(name, L"thumbimage")) thumbImage_ = value;
  else if (Is(name, L"thumbhotimage")) thumbHotImage_ = value;
  else if (Is(name, L"thumbpushedimage")) thumbPushedImage_ = value;
  else if (Is(name, L"foreimage")) foreImage_ = value;
  else if (Is(name, L"thumbdisabledimage")) thumbDisabledImage_ = value;
  else if (Is(name, L"foredisabledimage")) foreDisabledImage_ = value;
  else return Control::SetAttribute(name, value);
  return true;
}

void Slider::SetMinValue(int v) {
  // Raising the minimum above the maximum pulls the maximum up, then the value is clamped again.
  // Example: min 0, max 10, value 5, then SetMinValue(20) gives max 20 and value 20.
  min_ = v;
  if (max_ < min_) max_ = min_;
  SetValue(value_);
}

void Slider::SetMaxValue(int v) {
  max_ = v;
  // Because each setter clamps at once, a "value" attribute read before "max" is clamped against
  // the maximum in force at that time.
  if (min_ > max_) min_ = max_;
  SetValue(value_);
}

void Slider::SetValue(int v) {
  v = std::clamp(v, min_, max_);
  // Announcements go out only for a real change after clamping.
  if (v == value_) return;
  value_ = v;
  Invalidate();
  access::Announce(this, access::Event::kValueChange);
}

Rect Slider::GetThumbRect() const {
  const Rect& p = GetPos();
  int tw = Scale(thumbSize_.cx), th = Scale(thumbSize_.cy);
  int range = max_ - min_;
  if (horizontal_) {
    int track = std::max(0, p.Width() - tw);
    // The product is worked in 64 bits because track times the value offset can pass the int
    // range. Example: width 200, thumb 10, range 0..100 and value 50 give x = left + 190 * 50 /
    // 100 = left + 95.
    int x = p.left + (range > 0 ? static_cast<int>(static_cast<long long>(track) * (value_ - min_) / range) : 0);
    int y = p.top + (p.Height() - th) / 2;
    return {x, y, x + tw, y + th};
  }
  int track = std::max(0, p.Height() - th);
  // Vertical sliders grow upward: the minimum puts the thumb at the bottom.
  int y = p.bottom - th - (range > 0 ? static_cast<int>(static_cast<long long>(track) * (value_ - min_) / range) : 0);
  int x = p.left + (p.Width() - tw) / 2;
  return {x, y, x + tw, y + th};
}

int Slider::ValueAt(Point pt) const {
  const Rect& p = GetPos();
  int range = max_ - min_;
  // An empty range always maps to min_.
  if (range <= 0) return min_;
  int tw = Scale(thumbSize_.cx), th = Scale(thumbSize_.cy);
  long long v;
  if (horizontal_) {
    // The track is at least 1 so the division below cannot be by zero.
    int track = std::max(1, p.Width() - tw);
    // The offset is measured from the thumb's centre and clamped to the track, so points past
    // either end give the end values.
    int off = std::clamp(pt.x - p.left - tw / 2, 0, track);
    // Adding half the track rounds to the nearest value. Example: track 190, range 100, offset 95
    // gives (9500 + 95) / 190 = 50.
    v = min_ + (static_cast<long long>(off) * range + track / 2) / track;
  } else {
    int track = std::max(1, p.Height() - th);
    int off = std::clamp(p.bottom - th / 2 - pt.y, 0, track);
    v = min_ + (static_cast<long long>(off) * range + track / 2) / track;
  }
  int value = static_cast<int>(v);
  // Snapping counts from min_ in whole steps, rounding half up. Example: min 0, step 10, raw value
  // 54 becomes (54 + 5) / 10 * 10 = 50.
  if (step_ > 1) value = min_ + (value - min_ + step_ / 2) / step_ * step_;
  return std::clamp(value, min_, max_);
}

void Slider::DoEvent(UiEvent& event) {
  switch (event.type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDoubleClick:
      if (!IsEnabled()) return;
      dragging_ = true;
      pushed_ = true;
      // The value at press is kept so the release can tell whether the whole drag changed
      // anything.
      valueAtPress_ = value_;
      // Capture keeps moves and the release coming here when the pointer leaves the slider
      // mid-drag.
      if (GetManager()) GetManager()->SetCapture(this);
      if (int v = ValueAt(event.pt); v != value_) {
        SetValue(v);
        Notify(notify::kValueChanging);
      }
      return;
    case UiEvent::kMouseMove:
      if (dragging_) {
        if (int v = ValueAt(event.pt); v != value_) {
          SetValue(v);
          Notify(notify::kValueChanging);
        }
      }
      return;
    case UiEvent::kButtonUp:
      if (dragging_) {
        dragging_ = false;
        pushed_ = false;
        if (GetManager()) GetManager()->SetCapture(nullptr);
        // Taken before the kValueChanging notification, whose handler can destroy the slider.
        auto life = Life();
        if (int v = ValueAt(event.pt); v != value_) {
          SetValue(v);
          Notify(notify::kValueChanging);
          if (life.expired()) return;
        }
        // kValueChanged fires once per drag, only if the final value differs from the one at
        // press.
        if (value_ != valueAtPress_) Notify(notify::kValueChanged);
      }
      return;
    case UiEvent::kKillFocus:
      // Losing focus is swallowed here, so a drag in progress is not ended by it.
      return;
    case UiEvent::kKeyDown: {
      // Keys are ignored while dragging or with Control or Alt, passing on to Control instead.
      if (!IsEnabled() || dragging_ || (event.modifiers & (mod::kControl | mod::kAlt))) break;
      // A big step is a tenth of the range rounded down to whole steps, never less than one step.
      // Example: range 100, step 3 gives 100 / 10 / 3 * 3 = 9.
      const int bigStep = std::max(step_, (max_ - min_) / 10 / step_ * step_);
      int v = value_;
      switch (event.wParam) {
        case key::kLeft: case key::kDown: v = value_ - step_; break;
        case key::kRight: case key::kUp: v = value_ + step_; break;
        case key::kPageDown: v = value_ - bigStep; break;
        case key::kPageUp: v = value_ + bigStep; break;
        case key::kHome: v = min_; break;
        case key::kEnd: v = max_; break;
        // Any other key goes to Control and the value is left alone.
        default: Control::DoEvent(event); return;
      }
      // A key press is a whole move: the value while it changes, then the value it settled on.
      const int old = value_;
      SetValue(v);
      if (value_ != old) {
        auto life = Life();
        Notify(notify::kValueChanging);
        if (!life.expired()) Notify(notify::kValueChanged);
      }
      return;
    }
    case UiEvent::kWheel:
      if (IsEnabled()) {
        int old = value_;
        // The wheel moves one step per event whatever the delta size, and sends only
        // kValueChanged, not kValueChanging.
        SetValue(value_ + (event.wheelDelta > 0 ? step_ : -step_));
        if (value_ != old) Notify(notify::kValueChanged);
      }
      return;
    default:
      Control::DoEvent(event);
  }
}

void Slider::PaintStatusImage(Canvas& canvas) {
  Rect thumb = GetThumbRect();
  if (!foreImage_.empty()) {
    Rect fore = GetPos();
    // The fore image covers from the start of the track to the thumb's centre: from the left when
    // horizontal, from the thumb up to the bottom when vertical.
    if (horizontal_) fore.right = thumb.left + thumb.Width() / 2;
    else fore.top = thumb.top + thumb.Height() / 2;
    if (IsEnabled()) DrawImage(canvas, foreImage_, &fore);
    else if (!DrawImage(canvas, foreDisabledImage_, &fore)) DrawDimmed(canvas, foreImage_, &fore);
  }
  if (!IsEnabled()) {
    // Disabled thumbs try the disabled picture, then the normal one dimmed, then a plain grey
    // fill.
    if (DrawImage(canvas, thumbDisabledImage_, &thumb) || DrawDimmed(canvas, thumbImage_, &thumb)) return;
    canvas.FillRect(thumb, 0xFFB0B0B0);
    return;
  }
  const std::wstring* img = &thumbImage_;
  if (pushed_ && !thumbPushedImage_.empty()) img = &thumbPushedImage_;
  else if (hot_ && !thumbHotImage_.empty()) img = &thumbHotImage_;
  // Pushed wins over hot when both pictures exist; with no picture drawn at all a solid fill still
  // shows the thumb.
  if (!DrawImage(canvas, *img, &thumb)) canvas.FillRect(thumb, 0xFF3C78D8);
}

// ---------------------------------------------------------------- GIF

GifAnim::GifAnim() { SetMouseEnabled(false); }

GifAnim::~GifAnim() = default;

bool GifAnim::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"autoplay")) autoPlay_ = ParseBool(value);
  else if (Is(name, L"bkimage")) {
    Control::SetAttribute(name, value);
    // A new background image clears loaded_ so the next LoadFrames reads its frame delays.
    loaded_ = false;
  } else return Control::SetAttribute(name, value);
  return true;
}

void GifAnim::LoadFrames() {
  // Frames load once per image; the flag is set before any early return, so a failed load is not
  // retried until the image changes.
  if (loaded_) return;
  loaded_ = true;
  delays_.clear();
  frame_ = 0;
  if (GetBkImage().empty()) return;
  ImageDraw draw;
  Rect dest;
  bool hasDest = false;
  if (!ParseImageDescription(GetBkImage(), PaintManager::GetResourcePath(), draw, dest, hasDest)) return;
  Backend* b = CurrentBackend();
  ImageInfo info = b ? b->QueryImage(draw.path) : ImageInfo{};
  // Only the delay list is kept; its size is the frame count used for timing, and it stays empty
  // when the backend or query fails.
  if (info.ok) delays_ = info.frameDelaysMs;
}

void GifAnim::DoInit() {
  LoadFrames();
  if (autoPlay_ && IsVisible()) PlayGif();
}

void GifAnim::ScheduleNext() {
  // Fewer than two frames means a still image, so no timer is set.
  if (!GetManager() || delays_.size() < 2) return;
  int d = delays_[static_cast<std::size_t>(frame_) % delays_.size()];
  // A delay of zero or less is played as 100 ms.
  GetManager()->SetTimer(this, 1, static_cast<std::uint32_t>(d > 0 ? d : 100));
}

void GifAnim::PlayGif() {
  LoadFrames();
  // Starting again while playing does not add a second timer.
  if (playing_) return;
  playing_ = true;
  ScheduleNext();
}

void GifAnim::PauseGif() {
  playing_ = false;
  if (GetManager()) GetManager()->KillTimer(this, 1);
}

void GifAnim::StopGif() {
  // Stopping pauses and rewinds to the first frame; pausing keeps the current frame.
  PauseGif();
  frame_ = 0;
  Invalidate();
}

void GifAnim::SetVisible(bool visible) {
  Control::SetVisible(visible);
  // Hiding stops playback, but showing again does not restart it.
  if (!visible) StopGif();
}

void GifAnim::DoEvent(UiEvent& event) {
  if (event.type == UiEvent::kTimer && event.wParam == 1) {
    // A stray tick after pausing or with no frames is dropped.
    if (!playing_ || delays_.empty()) return;
    frame_ = (frame_ + 1) % static_cast<int>(delays_.size());
    Invalidate();
    // The timer is killed and set again on each tick because every frame can have its own delay.
    if (GetManager()) GetManager()->KillTimer(this, 1);
    ScheduleNext();
    return;
  }
  Control::DoEvent(event);
}

// The current frame index is passed with the background image so the backend draws that frame.
void GifAnim::PaintBkImage(Canvas& canvas) { DrawImage(canvas, GetBkImage(), nullptr, frame_); }

// ---------------------------------------------------------------- Animation

bool Animation::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (Is(name, L"frames")) {
    // Frame counts outside 1..999 are ignored, which keeps frames_ usable as a divisor.
    if (auto n = ParseInt(value); n && *n > 0 && *n < 1000) frames_ = static_cast<int>(*n);
  } else if (Is(name, L"interval")) {
    // A zero or negative interval is ignored, so the timer never gets an interval of zero or less
    // from markup.
    if (auto n = ParseBoundedInt(value); n && *n > 0) interval_ = *n;
  } else if (Is(name, L"autostart") || Is(name, L"autoplay")) autoStart_ = ParseBool(value);
  else if (Is(name, L"image")) image_ = value;
  else return Control::SetAttribute(name, value);
  return true;
}

void Animation::DoInit() {
  if (autoStart_ && IsVisible()) Start();
}

void Animation::Start() {
  // Without a manager there is no timer, and running_ stays false so a later Start can still work.
  if (running_ || !GetManager()) return;
  running_ = true;
  GetManager()->SetTimer(this, 1, static_cast<std::uint32_t>(interval_));
}

void Animation::Stop() {
  running_ = false;
  if (GetManager()) GetManager()->KillTimer(this, 1);
}

void Animation::DoEvent(UiEvent& event) {
  if (event.type == UiEvent::kTimer && event.wParam == 1) {
    // Frames wrap modulo frames_ at a fixed interval, unlike GifAnim's per-frame delays.
    frame_ = (frame_ + 1) % frames_;
    Invalidate();
    return;
  }
  Control::DoEvent(event);
}

void Animation::PaintStatusImage(Canvas& canvas) {
  const Rect& p = GetPos();
  if (!image_.empty()) {
    // A horizontal strip of equal frames.
    ImageDraw draw;
    Rect dest;
    bool hasDest = false;
    if (ParseImageDescription(image_, PaintManager::GetResourcePath(), draw, dest, hasDest)) {
      Backend* b = CurrentBackend();
      ImageInfo info = b ? b->QueryImage(draw.path) : ImageInfo{};
      // The strip must be at least one pixel wide per frame; otherwise the dot spinner is drawn
      // instead.
      if (info.ok && info.size.cx >= frames_) {
        // Any remainder pixels at the right are never shown. Example: a strip 480 wide with 12
        // frames gives w 40, and frame 3 uses source columns 120..160.
        int w = info.size.cx / frames_;
        draw.hasSource = true;
        draw.source = {w * frame_, 0, w * frame_ + w, info.size.cy};
        canvas.DrawImage(p, draw);
        return;
      }
    }
  }
  // Dots chasing round the centre.
  int n = frames_;
  // The radius leaves 3 scaled pixels for the dots; a control too small for that draws nothing.
  int r = std::min(p.Width(), p.Height()) / 2 - Scale(3);
  if (r <= 0) return;
  Point c = p.Center();
  static const int kCos[8] = {100, 71, 0, -71, -100, -71, 0, 71};
  static const int kSin[8] = {0, 71, 100, 71, 0, -71, -100, -71};
  // At most 8 dots are drawn, and fewer when frames_ is below 8.
  for (int i = 0; i < 8 && i < n; ++i) {
    // Table entries are scaled by 100, so each is multiplied by r and divided by 100. Example: r
    // 20 and an entry of 71 place a dot 14 pixels off the centre.
    int x = c.x + r * kCos[i] / 100, y = c.y + r * kSin[i] / 100;
    // The dot for frame_ modulo 8 is drawn larger and in its own colour; with more than 8 frames
    // the highlight wraps round.
    int s = Scale(i == frame_ % 8 ? 3 : 2);
    canvas.FillRect({x - s, y - s, x + s, y + s}, i == frame_ % 8 ? 0xFF3C78D8 : 0xFFB0C4DE);
  }
}

}  // namespace kit
