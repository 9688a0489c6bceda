/*
 * Runs the modal colour dialog. Pick creates a ColorPicker that deletes itself on its final
 * message, and its OK handler writes the chosen colour into Pick's local optional. The picker
 * keeps hsl_ and rgb_ in step. Dragging the field sets hue and saturation and the slider sets
 * lightness; both convert to RGB and refresh the edits and the preview. Typing in an edit sets one
 * RGB channel and converts back to HSL, which moves the marker and the slider. HueSaturationField
 * reports clamped drag positions through the two callbacks that InitWindow wires up.
 */
#include "mouse/picker/ColorPicker.h"

#include <algorithm>
#include <cwctype>

namespace halvren::mouse {

namespace {

constexpr const wchar_t* kEditNames[3] = {L"r_edit", L"g_edit", L"b_edit"};

}  // namespace

// Parses digits with a running cap, so no input length can overflow int. For example, "300" gives
// 255 with clamped set, and "12a" gives 0.
int ChannelValue(std::wstring_view text, bool* clamped) {
  if (clamped != nullptr) *clamped = false;
  if (text.empty()) return 0;
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    // Capping at 1000 keeps value * 10 + 9 far below the int limit, and 1000 is still above 255,
    // so "99999" reports clamped.
    value = std::min(value * 10 + (c - L'0'), 1000);
  }
  if (value > 255) {
    if (clamped != nullptr) *clamped = true;
    return 255;
  }
  return value;
}

// ---- the field ------------------------------------------------------------------------------------

kit::Point HueSaturationField::Clamp(kit::Point pt) const {
  const kit::Rect& rc = GetPos();
  return {std::clamp(pt.x, rc.left, rc.right), std::clamp(pt.y, rc.top, rc.bottom)};
}

void HueSaturationField::Track(kit::Point pt, Phase phase) {
  const kit::Point on = Clamp(pt);
  // The pointer is moved back only when it was past an edge; onPointer always receives the clamped
  // point.
  if ((on.x != pt.x || on.y != pt.y) && keepPointerAt) keepPointerAt(on);
  if (onPointer) onPointer(on, phase);
}

void HueSaturationField::DoEvent(kit::UiEvent& event) {
  switch (event.type) {
    case kit::UiEvent::kButtonDown:
    case kit::UiEvent::kDoubleClick:
      if (!IsEnabled()) return;
      dragging_ = true;
      // Capturing the pointer keeps move and release events coming to this control while dragging_
      // is set, even past its edges.
      if (GetManager() != nullptr) GetManager()->SetCapture(this);
      Track(event.pt, Phase::kPress);
      return;
    case kit::UiEvent::kMouseMove:
      if (dragging_) Track(event.pt, Phase::kMove);
      return;
    case kit::UiEvent::kButtonUp:
      // A release with no press on the field before it is ignored.
      if (!dragging_) return;
      dragging_ = false;
      if (GetManager() != nullptr) GetManager()->SetCapture(nullptr);
      Track(event.pt, Phase::kRelease);
      return;
    default:
      kit::Control::DoEvent(event);
  }
}

// ---- the dialog -----------------------------------------------------------------------------------

ColorPicker::ColorPicker(std::uint32_t colour, std::optional<std::uint32_t>* result, platform::CursorPosition& cursor)
    : callerColour_(colour), result_(result), cursor_(cursor), hsl_(RgbToHsl(RgbOf(colour))), rgb_(RgbOf(colour)) {}

std::optional<std::uint32_t> ColorPicker::Pick(kit::Window* owner, std::uint32_t colour, platform::CursorPosition* cursor) {
  std::optional<std::uint32_t> result;
  auto* picker = new ColorPicker(colour, &result, cursor != nullptr ? *cursor : platform::SystemCursorPosition());
  kit::NativeHandle ownerHandle = owner != nullptr ? owner->GetHWND() : nullptr;
  // On failure the picker was never shown, so nothing else will delete it.
  if (picker->Create(ownerHandle, L"colorpicker", kit::WindowKind::kPopup, /*toolWindow=*/true) == nullptr) {
    delete picker;  // the kit has reported why
    return std::nullopt;
  }
  // The window deletes the picker on its final message; only `result` is read afterwards.
  if (picker->kit::Window::ShowModal() != kOk) return std::nullopt;
  // Holds a value only if okbtn wrote it before Close(kOk).
  return result;
}

bool ColorPicker::ShowModal(kit::Window* owner, std::uint32_t& colour, platform::CursorPosition* cursor) {
  const std::optional<std::uint32_t> chosen = Pick(owner, colour, cursor);
  if (!chosen) return false;
  colour = *chosen;
  return true;
}

kit::Control* ColorPicker::CreateControl(std::wstring_view className) {
  // Any other class name gets nullptr.
  if (kit::EqualsNoCase(className, L"HueSaturationField")) return new HueSaturationField();
  return nullptr;
}

void ColorPicker::InitWindow() {
  field_ = dynamic_cast<HueSaturationField*>(FindControl(L"color_rainbow_control"));
  marker_ = FindControl(L"color_location_control");
  lightnessSlider_ = dynamic_cast<kit::Slider*>(FindControl(L"color_lightness_slider"));
  lightnessBar_ = FindControl(L"color_lightness_control");
  preview_ = FindControl(L"current_color_control");
  for (int i = 0; i < 3; ++i) edits_[i] = FindControl(kEditNames[i]);

  // The edits are filled from the caller's colour before any drag or edit can change it.
  ShowChannels();
  if (field_ != nullptr) {
    field_->onPointer = [this](kit::Point pt, HueSaturationField::Phase phase) { OnField(pt, phase); };
    field_->keepPointerAt = [this](kit::Point client) {
      const kit::Point screen = ClientToScreen(client);
      cursor_.Place(screen.x, screen.y);
    };
  }
  CenterWindow();
  // Layout must run before FieldPoint reads the field's position; otherwise the marker would be
  // placed from an unlaid rectangle.
  pm_.LayoutIfNeeded();
  PlaceMarker(FieldPoint());
  if (lightnessSlider_ != nullptr) lightnessSlider_->SetValue(LightnessSliderValue(hsl_.lightness));
  ShowLightnessBar();
  // The preview starts on the caller's colour, made opaque.
  if (preview_ != nullptr) preview_->SetBkColor(OpaqueArgb(RgbOf(callerColour_)));
}

// Hue 0 to 360 runs left to right, and saturation 1 is at the top. For a 200 by 100 field at (10,
// 20), hue 180 and saturation 0.25 give (110, 95).
kit::Point ColorPicker::FieldPoint() const {
  if (field_ == nullptr) return {};
  const kit::Rect& rc = field_->GetPos();
  const int x = rc.left + static_cast<int>(hsl_.hue / 360.0 * rc.Width());
  const int y = rc.top + static_cast<int>((1.0 - hsl_.saturation) * rc.Height());
  return {x, y};
}

void ColorPicker::PlaceMarker(kit::Point client) {
  if (marker_ == nullptr || marker_->GetParent() == nullptr) return;
  // Floating positions are layout units relative to the parent; the marker is centred on the point.
  const kit::Rect& parent = marker_->GetParent()->GetPos();
  const int scale = std::max(pm_.GetScale(), 1);
  const int w = marker_->GetFixedWidth();
  const int h = marker_->GetFixedHeight();
  // With scale 150, a point 60 pixels right of the parent and a marker 10 wide gives 60 * 100 /
  // 150 - 5 = 35.
  const int left = (client.x - parent.left) * 100 / scale - w / 2;
  const int top = (client.y - parent.top) * 100 / scale - h / 2;
  marker_->SetFloatPos({left, top, left + w, top + h});
  pm_.LayoutIfNeeded();
}

void ColorPicker::OnField(kit::Point pt, HueSaturationField::Phase phase) {
  const kit::Rect& rc = field_->GetPos();
  // The marker stays hidden through the drag and is placed again on release.
  if (phase == HueSaturationField::Phase::kPress && marker_ != nullptr) marker_->SetVisible(false);
  // This inverts FieldPoint, and the right edge gives hue 360. A field of zero size gives 0.
  hsl_.hue = rc.Width() > 0 ? static_cast<double>(pt.x - rc.left) / rc.Width() * 360.0 : 0.0;
  hsl_.saturation = rc.Height() > 0 ? static_cast<double>(rc.Height() - (pt.y - rc.top)) / rc.Height() : 0.0;
  SetColourFromHsl();
  ShowLightnessBar();
  if (phase == HueSaturationField::Phase::kRelease && marker_ != nullptr) {
    marker_->SetVisible(true);
    PlaceMarker(pt);
  }
}

void ColorPicker::SetColourFromHsl() {
  rgb_ = HslToRgb(hsl_);
  ShowPreview();
  ShowChannels();
}

void ColorPicker::ShowChannels() {
  const std::uint8_t values[3] = {rgb_.red, rgb_.green, rgb_.blue};
  for (int i = 0; i < 3; ++i) {
    if (edits_[i] != nullptr) edits_[i]->SetText(std::to_wstring(values[i]));
  }
}

void ColorPicker::ShowPreview() {
  if (preview_ != nullptr) preview_->SetBkColor(OpaqueArgb(rgb_));
}

void ColorPicker::ShowLightnessBar() {
  // The bar's second colour is the current hue and saturation at mid lightness.
  if (lightnessBar_ != nullptr) lightnessBar_->SetBkColor2(OpaqueArgb(HslToRgb({hsl_.hue, hsl_.saturation, 0.5})));
}

// Text changes from controls that are not channel edits find no index and are ignored.
void ColorPicker::OnChannelEdit(kit::Control* edit, bool leaving) {
  int index = -1;
  for (int i = 0; i < 3; ++i) {
    if (edits_[i] == edit) index = i;
  }
  if (index < 0) return;
  bool clamped = false;
  const int value = ChannelValue(edit->GetText(), &clamped);
  // Above 255 shows 255 at once; anything that is no number counts as 0 and shows so once the
  // user leaves the edit, so that what is shown is what OK gives.
  if (clamped || (leaving && edit->GetText() != std::to_wstring(value))) edit->SetText(std::to_wstring(value));
  // Leaving only corrects the shown text, because the value was already applied by the text
  // changes before it.
  if (leaving) return;
  std::uint8_t* channels[3] = {&rgb_.red, &rgb_.green, &rgb_.blue};
  *channels[index] = static_cast<std::uint8_t>(value);
  // Converting back moves the marker and the slider to match the typed channel.
  hsl_ = RgbToHsl(rgb_);
  PlaceMarker(FieldPoint());
  if (lightnessSlider_ != nullptr) lightnessSlider_->SetValue(LightnessSliderValue(hsl_.lightness));
  ShowLightnessBar();
  ShowPreview();
}

void ColorPicker::Notify(kit::Notification& msg) {
  if (msg.Is(kit::notify::kClick)) {
    if (msg.From(L"okbtn")) {
      // WithRgb keeps the caller's alpha byte. The result is written before Close, so Pick sees
      // it.
      if (result_ != nullptr) *result_ = WithRgb(callerColour_, rgb_);
      Close(kOk);
    } else if (msg.From(L"cancelbtn") || msg.From(L"closebtn")) {
      Close(kCancel);
    }
    return;
  }
  if ((msg.Is(kit::notify::kValueChanged) || msg.Is(kit::notify::kValueChanging)) &&
      msg.From(L"color_lightness_slider") && lightnessSlider_ != nullptr) {
    // The slider's range of 0 to 255 maps onto a lightness of 0 to 1.
    hsl_.lightness = lightnessSlider_->GetValue() / 255.0;
    SetColourFromHsl();
    return;
  }
  if (msg.Is(kit::notify::kTextChanged) || msg.Is(kit::notify::kKillFocus)) {
    OnChannelEdit(msg.sender, msg.Is(kit::notify::kKillFocus));
  }
}

}  // namespace halvren::mouse
