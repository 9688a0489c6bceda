/*
 * Connects a page's pointer settings controls to a PointerSettings record and applies every change
 * to the pointer system at once. Show copies a view of the record into the sliders and check
 * boxes. Handle maps events from those controls back into the record's fields and then calls
 * Apply. The defaults button resets the record and shows it again. With no record or system given,
 * Settings and System fall back to the process's own, so several sections can share one record.
 */
#include "mouse/pages/PointerSection.h"

namespace mousepage {

namespace pm = halvren::mouse;

namespace {
constexpr wchar_t kAcceleration[] = L"result_mouse_system_iscontrol";
constexpr wchar_t kScreen[] = L"result_mouse_system_isscreen";
constexpr wchar_t kSpeed[] = L"mouse_system_speed";
constexpr wchar_t kDoubleClick[] = L"mouse_system_double_speed";
constexpr wchar_t kWheel[] = L"mouse_system_screen_speed";
constexpr wchar_t kDefaults[] = L"result_default_mouse_system";

// Answers the fallback when the control is missing or is not a slider, so the field being updated
// keeps its stored value.
int SliderValue(kit::Control* control, int fallback) {
  auto* slider = dynamic_cast<kit::Slider*>(control);
  return slider != nullptr ? slider->GetValue() : fallback;
}
}  // namespace

PointerSection::PointerSection(const PageNames& names, kit::Control* root, pm::PointerSettings* settings,
                               platform::PointerSystem* system)
    : names_(names), root_(root), settings_(settings), system_(system) {}

pm::PointerSettings& PointerSection::Settings() const {
  return settings_ != nullptr ? *settings_ : pm::ProcessPointerSettings();
}

platform::PointerSystem& PointerSection::System() const {
  return system_ != nullptr ? *system_ : platform::SystemPointer();
}

// Controls are looked up by base name plus the page's suffix. With no root every lookup is null:
// Show changes nothing, and the slider fields in Handle keep their stored values.
kit::Control* PointerSection::Find(std::wstring_view base) const {
  return root_ != nullptr ? root_->FindSubControl(names_(base)) : nullptr;
}

void PointerSection::Apply() { pm::ApplyPointerSettings(Settings(), System()); }

void PointerSection::Show() {
  const pm::PointerControlsView view = pm::PointerView(Settings());
  // Sliders first: the check boxes' events read them.
  if (auto* slider = dynamic_cast<kit::Slider*>(Find(kSpeed))) slider->SetValue(view.speedSlider);
  if (auto* slider = dynamic_cast<kit::Slider*>(Find(kDoubleClick))) slider->SetValue(view.doubleClickSlider);
  // The wheel slider is enabled or disabled even when the view does not ask for its value, so its
  // position stays as it was.
  auto* wheel = dynamic_cast<kit::Slider*>(Find(kWheel));
  if (wheel != nullptr) {
    wheel->SetEnabled(view.wheelSliderEnabled);
    if (view.setWheelSlider) wheel->SetValue(view.wheelSlider);
  }
  if (auto* box = dynamic_cast<kit::CheckBox*>(Find(kAcceleration))) box->SetCheck(view.accelerationChecked, true);
  if (auto* box = dynamic_cast<kit::CheckBox*>(Find(kScreen))) box->SetCheck(view.screenChecked, true);
}

// Returns false for notifications without a sender or from other controls, so the page can route
// them elsewhere.
bool PointerSection::Handle(kit::Notification& msg) {
  if (msg.sender == nullptr) return false;
  pm::PointerSettings& s = Settings();
  const std::wstring& name = msg.sender->GetName();
  auto is = [&](const wchar_t* base) { return kit::EqualsNoCase(name, names_(base)); };
  // The speed slider's current position is stored along with the precision flag and applied in the
  // same call.
  if (msg.Is(L"selectchanged") && is(kAcceleration)) {
    auto* box = dynamic_cast<kit::CheckBox*>(msg.sender);
    s.enhancePrecision = box != nullptr && box->GetCheck() ? 1 : 0;
    s.speedLevel = SliderValue(Find(kSpeed), s.speedLevel);
    Apply();
    return true;
  }
  // While scrolling by screen is checked the wheel slider is disabled, but its value is still
  // copied into the record.
  if (msg.Is(L"selectchanged") && is(kScreen)) {
    auto* box = dynamic_cast<kit::CheckBox*>(msg.sender);
    const bool checked = box != nullptr && box->GetCheck();
    s.scrollScreen = checked ? 1 : 0;
    kit::Control* wheel = Find(kWheel);
    if (wheel != nullptr) wheel->SetEnabled(!checked);
    s.wheelLines = SliderValue(wheel, s.wheelLines);
    Apply();
    return true;
  }
  // A value change from any other control returns false without applying anything.
  if (msg.Is(L"valuechanged")) {
    if (is(kSpeed)) {
      s.speedLevel = SliderValue(msg.sender, s.speedLevel);
    } else if (is(kDoubleClick)) {
      s.doubleClickLevel = SliderValue(msg.sender, s.doubleClickLevel);
    } else if (is(kWheel)) {
      s.wheelLines = SliderValue(msg.sender, s.wheelLines);
    } else {
      return false;
    }
    Apply();
    return true;
  }
  // After the reset, Show sets the check boxes with events, so the reset values are applied once
  // more through Handle.
  if (msg.Is(L"click") && is(kDefaults)) {
    pm::ResetPointerSettings(s, System());
    Show();
    return true;
  }
  return false;
}

}  // namespace mousepage
