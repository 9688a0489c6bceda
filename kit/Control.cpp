/*
 * Implements the base control of the kit: it parses layout attribute strings, keeps per-control
 * state, paints itself and passes on input. Attribute text enters through ApplyAttributeList, then
 * SetAttribute, then the setters. Those setters call Invalidate (repaint) or NeedParentUpdate
 * (re-layout) on the PaintManager. Painting runs in a fixed order, so each later layer covers the
 * earlier ones: background colour, background image, status image, text, border. Events pass
 * through the optional handler and then DoEvent, and input a control does not use bubbles up
 * parent_. Nearly every effect goes through manager_ and is skipped while the control has none.
 */
#include "kit/Control.h"

#include <algorithm>

#include "kit/Accessible.h"
#include "kit/ImageDesc.h"
#include "kit/Looks.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"
#include "kit/TextTable.h"

namespace kit {

// Splits on commas, trims spaces around each part and requires every part to be a number. Only the
// first four numbers count, and missing ones stay 0: "1, 2" gives {1,2,0,0}. `out` is written only
// after all parts parsed.
bool ParseRect(std::wstring_view s, Rect& out) {
  int v[4] = {0, 0, 0, 0};
  int n = 0;
  std::size_t i = 0;
  // Using <= rather than < lets the loop still visit a final empty part after a trailing comma.
  while (i <= s.size() && n < 4) {
    std::size_t comma = s.find(L',', i);
    std::wstring_view part = s.substr(i, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - i);
    while (!part.empty() && part.front() == L' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == L' ') part.remove_suffix(1);
    auto num = ParseInt(part);
    if (!num) return false;
    // Clamping to ±kMaxLength keeps later scaling from overflowing: 200000 becomes 100000.
    v[n++] = static_cast<int>(std::clamp<long long>(*num, -kMaxLength, kMaxLength));
    if (comma == std::wstring_view::npos) break;
    i = comma + 1;
  }
  out = Rect{v[0], v[1], v[2], v[3]};
  return n > 0;
}

// Clamps rather than rejects: with bound 100, "-250" gives -100, while "abc" gives nullopt.
std::optional<int> ParseBoundedInt(std::wstring_view s, long long bound) {
  auto n = ParseInt(s);
  if (!n) return std::nullopt;
  return static_cast<int>(std::clamp<long long>(*n, -bound, bound));
}

// Only "true" (in any case) or "1" count as true; "yes", "on" and the empty string are false.
bool ParseBool(std::wstring_view s) { return EqualsNoCase(s, L"true") || s == L"1"; }

namespace {
// Used by colour attributes: an unparsable colour falls back instead of leaving the old value.
Color ColorOr(std::wstring_view v, Color fallback) {
  auto c = ParseColor(v);
  return c ? *c : fallback;
}
// Clamps with the same bound as ParseRect and returns the fallback for a non-number.
int IntOr(std::wstring_view v, int fallback) {
  auto n = ParseInt(v);
  return n ? static_cast<int>(std::clamp<long long>(*n, -kMaxLength, kMaxLength)) : fallback;
}
}  // namespace

Control::Control() = default;

// An attached control is handed to the manager's ReapControl before its members are destroyed.
Control::~Control() {
  if (manager_) manager_->ReapControl(this);
}

// The old name is kept so the manager can find its entry under the previous name. There is no
// equality check, so the manager hears of every call.
void Control::SetName(std::wstring_view name) {
  std::wstring old = name_;
  name_ = name;
  if (manager_) manager_->OnControlRenamed(this, old);
}

// The early return skips both the repaint and a repeated screen-reader announcement when the text
// is unchanged.
void Control::SetText(std::wstring_view text) {
  if (text_ == text) return;
  text_ = text;
  Invalidate();
  access::AnnounceText(this);
}

void Control::SetAccessibleName(std::wstring_view name) {
  if (accName_ == name) return;
  accName_ = name;
  access::Announce(this, access::Event::kNameChange);
}

// Translating on every call makes a change of the text table show on the next paint.
std::wstring Control::GetDisplayText() const { return TextTable::Global().Translate(text_); }

// The room is the position deflated by the scaled text padding, less the scaled indent, floored at
// 0. For example, width 200, padding 10 left and right, indent 20, scale 1 gives available.cx 160.
// Measuring wraps at that width only for word-break without single-line; otherwise it passes 0 as
// the width.
Control::TextFit Control::MeasureTextFit(const std::wstring& shown) const {
  TextFit fit;
  Backend* backend = CurrentBackend();
  if (!manager_ || !backend) return fit;
  int indent = 0;
  const std::size_t skip = LeadingIndent(shown, indent);
  const Rect& tp = textPadding_;
  const Rect rc = pos_.Deflate({Scale(tp.left), Scale(tp.top), Scale(tp.right), Scale(tp.bottom)});
  fit.available = {std::max(0, rc.Width() - Scale(indent)), std::max(0, rc.Height())};
  // The text is nothing but "<x N>" markers, so `needed` stays 0.
  if (skip >= shown.size()) return fit;
  const bool wraps = (textStyle_ & text::kWordBreak) && !(textStyle_ & text::kSingleLine);
  fit.needed = backend->MeasureText(shown.substr(skip), manager_->ResolveFont(font_), wraps ? fit.available.cx : 0,
                                    textStyle_);
  return fit;
}

// Order of choice: the translated own tooltip; otherwise nothing unless the control ellipsizes;
// otherwise the full text, but only when it is wider than its room.
std::wstring Control::ShownToolTip() const {
  if (!tooltip_.empty()) return TextTable::Global().Translate(tooltip_);
  if (!(textStyle_ & text::kEndEllipsis)) return {};
  std::wstring shown = GetDisplayText();
  if (shown.empty()) return {};
  const TextFit fit = MeasureTextFit(shown);
  // Only the width is compared, so a text that is too tall but narrow enough gets no tooltip.
  if (fit.needed.cx <= fit.available.cx) return {};
  int indent = 0;
  // The tooltip shows the text without its indent markers.
  return shown.substr(LeadingIndent(shown, indent));
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // Visit reaches descendants too, so focus or capture held by any child of a hidden container is
  // dropped as well.
  if (!visible && manager_) {
    // A hidden control keeps no focus, hover or capture.
    Visit([this](Control* c) {
      if (manager_->GetFocus() == c) manager_->SetFocus(nullptr);
      if (manager_->GetCapture() == c) manager_->SetCapture(nullptr);
      c->hot_ = false;
      c->pushed_ = false;
      return true;
    });
  }
  // A change of visibility changes the space the parent hands out, so the parent must lay out
  // again.
  NeedParentUpdate();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    hot_ = false;
    pushed_ = false;
    // A disabled control forgets hover and press so it does not draw as hot, and it gives up the
    // focus.
    if (manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  }
  Invalidate();
  access::Announce(this, access::Event::kStateChange);
}

bool Control::IsReachable() const {
  // One hidden or disabled ancestor makes the control unreachable.
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return true;
}

bool Control::IsFocused() const { return manager_ && manager_->GetFocus() == this; }

void Control::SetFocus() {
  if (manager_) manager_->SetFocus(this);
}

// An inverted rect is collapsed to zero width or height. The first Invalidate marks the old area
// and the second the new one, so both get repainted.
void Control::SetPos(const Rect& rc) {
  Rect r = rc;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  if (r == pos_) return;
  Invalidate();
  pos_ = r;
  Invalidate();
}

// Negative widths become 0, which layouts read as "take what is given".
void Control::SetFixedWidth(int w) {
  if (w < 0) w = 0;
  fixedWidth_ = w;
  NeedParentUpdate();
}

void Control::SetFixedHeight(int h) {
  if (h < 0) h = 0;
  fixedHeight_ = h;
  NeedParentUpdate();
}

// Width and height come from the rect only when positive, so "10,10,0,0" moves the control but
// keeps its fixed size. Calling this does not make the control float.
void Control::SetFloatPos(const Rect& rc) {
  floatPos_ = rc;
  fixedWidth_ = rc.Width() > 0 ? rc.Width() : fixedWidth_;
  fixedHeight_ = rc.Height() > 0 ? rc.Height() : fixedHeight_;
  NeedParentUpdate();
}

// Unlike SetFloatPos, this also turns floating on.
void Control::SetFloatPercent(double l, double t, double r, double b) {
  floatPercentSet_ = true;
  floatPercent_[0] = l;
  floatPercent_[1] = t;
  floatPercent_[2] = r;
  floatPercent_[3] = b;
  float_ = true;
  NeedParentUpdate();
}

// Without a window, values pass through unscaled.
int Control::Scale(int v) const { return manager_ ? manager_->Scale(v) : v; }

// The base control ignores the offered space and asks only for its fixed size.
Size Control::EstimateSize(Size available) {
  (void)available;
  return {Scale(fixedWidth_), Scale(fixedHeight_)};
}

// Names are matched without case; an unmatched name returns false and changes nothing.
bool Control::SetAttribute(std::wstring_view name, std::wstring_view value) {
  auto is = [&](const wchar_t* n) { return EqualsNoCase(name, n); };
  Rect rc;
  if (is(L"name")) SetName(value);
  else if (is(L"text")) SetText(value);
  else if (is(L"tooltip")) SetToolTip(value);
  else if (is(L"accname")) SetAccessibleName(value);
  else if (is(L"accrole")) SetAccessibleRole(value);
  else if (is(L"userdata")) SetUserData(value);
  else if (is(L"visible")) SetVisible(ParseBool(value));
  else if (is(L"enabled")) SetEnabled(ParseBool(value));
  else if (is(L"mouse")) SetMouseEnabled(ParseBool(value));
  else if (is(L"focusable")) SetFocusable(ParseBool(value));
  else if (is(L"tabstop")) SetTabStop(ParseBool(value));
  else if (is(L"pos")) {
    if (ParseRect(value, rc)) SetFloatPos(rc);
  } else if (is(L"float")) {
    // A comma means four fractions; anything else is read as a plain boolean.
    if (value.find(L',') != std::wstring_view::npos) {
      double p[4] = {0, 0, 0, 0};
      int n = 0;
      std::wstring s(value);
      std::size_t i = 0;
      while (n < 4 && i <= s.size()) {
        std::size_t comma = s.find(L',', i);
        std::wstring part = s.substr(i, comma == std::wstring::npos ? std::wstring::npos : comma - i);
        wchar_t* end = nullptr;
        double d = std::wcstod(part.c_str(), &end);
        // The first part that is not a number stops parsing; the parts before it are kept and the
        // rest stay 0. Each value is clamped to 0..1, so "0.5,x" gives (0.5,0,0,0).
        if (end == part.c_str()) break;
        p[n++] = std::clamp(d, 0.0, 1.0);
        if (comma == std::wstring::npos) break;
        i = comma + 1;
      }
      SetFloatPercent(p[0], p[1], p[2], p[3]);
    } else {
      SetFloat(ParseBool(value));
    }
  } else if (is(L"padding")) {
    if (ParseRect(value, rc)) SetPadding(rc);
  } else if (is(L"width")) SetFixedWidth(IntOr(value, 0));
  else if (is(L"height")) SetFixedHeight(IntOr(value, 0));
  else if (is(L"minwidth")) SetMinWidth(IntOr(value, 0));
  else if (is(L"maxwidth")) SetMaxWidth(IntOr(value, 9999));
  else if (is(L"minheight")) SetMinHeight(IntOr(value, 0));
  else if (is(L"maxheight")) SetMaxHeight(IntOr(value, 9999));
  else if (is(L"bkcolor") || is(L"bkcolor1")) SetBkColor(ColorOr(value, 0));
  else if (is(L"bkcolor2")) SetBkColor2(ColorOr(value, 0));
  else if (is(L"bordercolor")) SetBorderColor(ColorOr(value, 0));
  else if (is(L"bordersize")) SetBorderSize(IntOr(value, 0));
  else if (is(L"borderround")) {
    // Only the first two numbers are used, as the corner width and height.
    if (ParseRect(value, rc)) borderRound_ = {rc.left, rc.top};
  } else if (is(L"bkimage")) SetBkImage(value);
  else if (is(L"disabledbkimage")) SetDisabledBkImage(value);
  else if (is(L"font")) SetFont(IntOr(value, -1));
  else if (is(L"textcolor")) SetTextColor(ColorOr(value, 0));
  else if (is(L"hottextcolor")) SetHotTextColor(ColorOr(value, 0));
  else if (is(L"disabledtextcolor")) SetDisabledTextColor(ColorOr(value, 0));
  else if (is(L"textpadding")) {
    if (ParseRect(value, rc)) SetTextPadding(rc);
  } else if (is(L"align")) {
    // Horizontal bits are cleared first. Matching is by substring, and "center" is checked before
    // "right". "top" or "bottom" found here also replaces the vertical bits.
    std::uint32_t s = textStyle_ & ~(text::kCenter | text::kRight);
    if (value.find(L"center") != std::wstring_view::npos) s |= text::kCenter;
    else if (value.find(L"right") != std::wstring_view::npos) s |= text::kRight;
    if (value.find(L"top") != std::wstring_view::npos) s = (s & ~(text::kVCenter | text::kBottom)) | text::kTop;
    if (value.find(L"bottom") != std::wstring_view::npos) s = (s & ~(text::kVCenter | text::kTop)) | text::kBottom;
    SetTextStyle(s);
  } else if (is(L"valign")) {
    // A value naming neither center nor bottom leaves both vertical bits cleared.
    std::uint32_t s = textStyle_ & ~(text::kVCenter | text::kBottom);
    if (value.find(L"center") != std::wstring_view::npos || value.find(L"vcenter") != std::wstring_view::npos)
      s |= text::kVCenter;
    else if (value.find(L"bottom") != std::wstring_view::npos) s |= text::kBottom;
    SetTextStyle(s);
  } else if (is(L"wordbreak")) {
    // Word-break and single-line are kept opposite to each other.
    if (ParseBool(value)) SetTextStyle((textStyle_ | text::kWordBreak) & ~text::kSingleLine);
    else SetTextStyle((textStyle_ & ~text::kWordBreak) | text::kSingleLine);
  } else if (is(L"endellipsis")) {
    SetTextStyle(ParseBool(value) ? textStyle_ | text::kEndEllipsis : textStyle_ & ~text::kEndEllipsis);
  } else {
    return false;
  }
  return true;
}

// Parsing stops quietly at the first malformed pair, but the pairs before it are already applied:
// `a="1" b=2` sets a and then stops at the unquoted 2. There are no escapes, so a value cannot
// contain its own quote character.
void Control::ApplyAttributeList(std::wstring_view list) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < list.size() && (list[i] == L' ' || list[i] == L'\t' || list[i] == L'\r' || list[i] == L'\n')) ++i;
  };
  while (true) {
    skipBlanks();
    if (i >= list.size()) return;
    std::size_t nameStart = i;
    while (i < list.size() && list[i] != L'=' && list[i] != L' ') ++i;
    std::wstring_view name = list.substr(nameStart, i - nameStart);
    skipBlanks();
    if (i >= list.size() || list[i] != L'=') return;  // malformed: stop quietly
    ++i;
    skipBlanks();
    if (i >= list.size() || (list[i] != L'"' && list[i] != L'\'')) return;
    wchar_t quote = list[i++];
    std::size_t valueStart = i;
    while (i < list.size() && list[i] != quote) ++i;
    if (i >= list.size()) return;
    std::wstring_view value = list.substr(valueStart, i - valueStart);
    ++i;
    // A pair with an empty name, such as `="x"`, is skipped.
    if (!name.empty()) SetAttribute(name, value);
  }
}

// Moving to another manager first reaps the control from the old one. `initialised_` makes DoInit
// run at most once, even across later re-attachments.
void Control::SetManager(PaintManager* manager, Control* parent, bool init) {
  if (manager_ && manager_ != manager) manager_->ReapControl(this);
  manager_ = manager;
  parent_ = parent;
  if (manager_) {
    manager_->OnControlAttached(this);
    if (init && !initialised_) {
      initialised_ = true;
      DoInit();
    }
  }
}

// The base control visits only itself; containers override this to include their children.
bool Control::Visit(const std::function<bool(Control*)>& fn) { return fn(this); }

Control* Control::FindControlAt(Point pt) {
  // The enabled state is not checked, so a disabled control still stops the search here.
  if (!visible_ || !pos_.Contains(pt) || !mouseEnabled_) return nullptr;
  return this;
}

Control* Control::FindSubControl(std::wstring_view name) {
  Control* found = nullptr;
  // Returning false ends the walk at the first match in tree order.
  Visit([&](Control* c) {
    if (EqualsNoCase(c->GetName(), name)) {
      found = c;
      return false;
    }
    return true;
  });
  return found;
}

void Control::Invalidate() {
  // Hidden controls queue no repaint.
  if (manager_ && visible_) manager_->Invalidate(pos_);
}

void Control::NeedUpdate() {
  if (manager_) manager_->NeedUpdate();
}

// Here this does the same as NeedUpdate: both ask the manager for a layout pass.
void Control::NeedParentUpdate() {
  if (manager_) manager_->NeedUpdate();
}

// Priority is disabled, then pushed, then hot; a control that is both hot and pushed draws as
// pushed.
VisualState Control::GetVisualState() const {
  if (!IsEnabled()) return VisualState::kDisabled;
  if (pushed_) return VisualState::kPushed;
  if (hot_) return VisualState::kHot;
  return VisualState::kNormal;
}

void Control::SetHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  Invalidate();
}

void Control::DoPaint(Canvas& canvas, const Rect& dirty) {
  // Nothing is drawn unless the control overlaps the dirty area.
  if (pos_.Intersect(dirty).Empty()) return;
  PaintBkColor(canvas);
  PaintBkImage(canvas);
  PaintStatusImage(canvas);
  PaintText(canvas);
  PaintBorder(canvas);
}

void Control::PaintBkColor(Canvas& canvas) {
  // A colour whose top (alpha) byte is 0 draws nothing. The same test decides below whether a
  // gradient toward the second colour is used.
  if ((bkColor_ >> 24) == 0) return;
  // A disabled control (not a container: its children keep their own looks) shows its colour dimmed.
  bool dim = !enabled_ && !AsContainer();
  Color c1 = dim ? DimColor(bkColor_) : bkColor_;
  if ((bkColor2_ >> 24) != 0) canvas.FillGradient(pos_, c1, dim ? DimColor(bkColor2_) : bkColor2_, true);
  else canvas.FillRect(pos_, c1);
}

void Control::PaintBkImage(Canvas& canvas) {
  // A disabled control draws its disabled image when it has one; otherwise it draws the normal
  // image faded.
  if (!enabled_ && !AsContainer()) {
    if (DrawImage(canvas, disabledBkImage_)) return;
    DrawDimmed(canvas, bkImage_);
    return;
  }
  if (!bkImage_.empty()) DrawImage(canvas, bkImage_);
}

// Returns false without drawing while enabled, so callers can fall through to their normal image.
bool Control::DrawDimmed(Canvas& canvas, std::wstring_view description, const Rect* dest) {
  if (enabled_) return false;
  return DrawImage(canvas, description, dest, 0, kDisabledFade);
}

Color Control::StateTextColor(Color enabledColor) const {
  if (enabled_) return enabledColor;
  // A nonzero disabled colour wins; otherwise the enabled colour is dimmed, with black used when
  // that colour is 0.
  if (disabledTextColor_) return disabledTextColor_;
  return DimColor(enabledColor ? enabledColor : 0xFF000000);
}

void Control::PaintBorder(Canvas& canvas) {
  // A border needs both a positive size and a colour with nonzero alpha; size and roundness are
  // scaled.
  if (borderSize_ > 0 && (borderColor_ >> 24) != 0) {
    canvas.DrawBorder(pos_, borderColor_, Scale(borderSize_), {Scale(borderRound_.cx), Scale(borderRound_.cy)});
  }
}

bool Control::DrawImage(Canvas& canvas, std::wstring_view description, const Rect* dest, int frame,
                        std::uint8_t fade) {
  // Returns false only for an empty or unparsable description. It returns true even when clipping
  // leaves nothing to draw, so callers treat that case as drawn.
  if (description.empty()) return false;
  ImageDraw draw;
  Rect destRel;
  bool hasDest = false;
  if (!ParseImageDescription(description, PaintManager::GetResourcePath(), draw, destRel, hasDest)) return false;
  draw.frame = frame;
  // The fades multiply: a description fade of 200 with `fade` 128 gives 200*128/255, which is 100.
  if (fade < 255) draw.fade = static_cast<std::uint8_t>(draw.fade * fade / 255);
  // The description's "dest" is a part of the area the picture is drawn in (the control, or the
  // part a control asks for, such as a slider's filled part), and never reaches outside it: a
  // track written as "dest='0,8,10000,14'" spans the control's width, whatever that is.
  const Rect area = dest ? *dest : pos_;
  Rect target = area;
  if (hasDest) {
    // For example, area left 50 and width 300 with dest '0,8,10000,14' at scale 1 gives right
    // 10050, clipped to 350.
    target = Rect{area.left + Scale(destRel.left), area.top + Scale(destRel.top), area.left + Scale(destRel.right),
                  area.top + Scale(destRel.bottom)}
                 .Intersect(area);
    if (target.Empty()) return true;
  }
  canvas.DrawImage(target, draw);
  return true;
}

// Consecutive markers add up: "<x 10><x 5>Row" gives indent 15 and returns 11, the index of "R".
std::size_t LeadingIndent(std::wstring_view text, int& indent) {
  indent = 0;
  std::size_t i = 0;
  // "<x N>" at the start of a text moves it N layout units to the right (rows of lists indent this way).
  while (text.size() - i >= 5 && text[i] == L'<' && (text[i + 1] == L'x' || text[i + 1] == L'X') && text[i + 2] == L' ') {
    std::size_t close = text.find(L'>', i + 3);
    if (close == std::wstring_view::npos) break;
    auto n = ParseInt(text.substr(i + 3, close - i - 3));
    if (!n || *n < 0 || *n > 10000) break;
    indent += static_cast<int>(*n);
    i = close + 1;
  }
  return i;
}

void Control::DrawTextIn(Canvas& canvas, const Rect& rc, const std::wstring& text, Color color) {
  if (text.empty()) return;
  FontSpec font = manager_ ? manager_->ResolveFont(font_) : FontSpec{};
  int indent = 0;
  std::size_t skip = LeadingIndent(text, indent);
  if (skip == 0) {
    canvas.DrawText(rc, text, font, color ? color : 0xFF000000, textStyle_);
    return;
  }
  Rect moved = rc;
  // Capping at right keeps a large indent from inverting the rect.
  moved.left = std::min(moved.right, moved.left + Scale(indent));
  canvas.DrawText(moved, text.substr(skip), font, color ? color : 0xFF000000, textStyle_);
}

void Control::Notify(std::wstring_view type, std::uintptr_t wParam, std::intptr_t lParam, bool async) {
  if (manager_) manager_->SendNotify(this, type, wParam, lParam, async);
}

void Control::Event(UiEvent& event) {
  // The target is set only on first delivery, so parents receiving the bubbled event still see the
  // original control.
  if (!event.target) event.target = this;
  if (eventHandler_) {
    // The handler may remove the control: keep the handler alive and look before going on.
    EventHandler handler = eventHandler_;
    auto life = Life();
    // The handler is copied so it survives being replaced while it runs. `life` is checked so
    // DoEvent never runs on a control the handler deleted.
    if (handler(event) || life.expired()) return;
  }
  DoEvent(event);
}

void Control::DoEvent(UiEvent& event) {
  // Unhandled input goes to the parent (a label inside a list row lets the row see the click).
  switch (event.type) {
    // Enter and leave only toggle hover, and focus changes are taken without effect; everything
    // not listed bubbles up, and past the root it is marked unhandled.
    case UiEvent::kMouseEnter:
      SetHot(true);
      return;
    case UiEvent::kMouseLeave:
      SetHot(false);
      return;
    case UiEvent::kSetFocus:
    case UiEvent::kKillFocus:
      return;
    case UiEvent::kTimer:
      // A timer the control does not use itself is the page's: it hears it as a "timer" notification
      // (sender: this control, wParam: the timer id).
      Notify(notify::kTimer, event.wParam);
      return;
    default:
      if (parent_) parent_->Event(event);
      else event.unhandled = true;
  }
}

}  // namespace kit
