/*
 * Describes the Quill page for the shared mouse page and adds its eight press-mode boxes and its
 * random delay time. One table of box names and field pointers drives reading the boxes, setting
 * them quietly and matching their events. Before a command the shown boxes are kept in the page
 * state, and after a command that succeeds they are set again. The random time is edited through a
 * check box and an edit that holds it to 1 to 255 when focus leaves.
 */
#include "mouse/pages/CDialogMouseQuillSetting.h"

#include <algorithm>
#include <array>
#include <string>

namespace pm = halvren::mouse;

namespace {

// Command codes posted for the press modes and for the random time.
constexpr int kPressModes = 12;
constexpr int kRandomTime = 13;
constexpr int kRandomTimeOn = 10;  // what checking the box sets
// The largest random time the edit accepts.
constexpr int kRandomTimeMax = 255;

mousepage::MousePageDescription QuillDescription() {
  mousepage::MousePageDescription description;
  description.family = halvren::device::Family::Quill;
  description.rootName = L"device_Mouse_Quill_page";
  description.commands.restoreProfile = {9, 14, 15};
  description.tabs = {-1, 3, 4};
  description.lightingOptions.clear();
  // Option names result_LED_mode_0 to result_LED_mode_6.
  for (int i = 0; i < 7; ++i) description.lightingOptions.push_back(L"result_LED_mode_" + std::to_wstring(i));
  description.lightingCodesFromLayout = true;
  description.buttonCountControl = L"profile1_page";
  description.sevenPresetsFromLayout = false;
  description.traceMark = L"********";
  return description;
}

// The eight boxes by their base names, with the field each shows.
struct Box {
  const wchar_t* base;
  bool pm::PressModeBoxes::*field;
};
constexpr std::array<Box, 8> kBoxes = {{
    {L"result_back_key_switch_led", &pm::PressModeBoxes::backLighting},
    {L"result_middle_key_switch_mode", &pm::PressModeBoxes::middle},
    {L"result_cpi_key_switch_mode", &pm::PressModeBoxes::cpiCycle},
    {L"result_cpi+_key_switch_mode", &pm::PressModeBoxes::cpiUp},
    {L"result_cpi-_key_switch_mode", &pm::PressModeBoxes::cpiDown},
    {L"result_back_key_switch_mode", &pm::PressModeBoxes::back},
    {L"result_forward_key_switch_mode", &pm::PressModeBoxes::forward},
    {L"result_gun_key_switch_mode", &pm::PressModeBoxes::recoil},
}};

kit::Option* OptionOf(kit::Control* control) { return dynamic_cast<kit::Option*>(control); }

}  // namespace

CDialogMouseQuillSetting::CDialogMouseQuillSetting(app::MainFrame* frame)
    : mousepage::MouseSettingPage(frame, QuillDescription()) {}

pm::PressModeBoxes CDialogMouseQuillSetting::ShownPressModes() const {
  pm::PressModeBoxes boxes;
  for (const Box& box : kBoxes) {
    kit::Option* option = OptionOf(Ctl(box.base));
    // A missing control or one that is no Option reads as unchecked.
    boxes.*box.field = option != nullptr && option->IsSelected();
  }
  return boxes;
}

void CDialogMouseQuillSetting::SetBoxes(const pm::PressModeBoxes& boxes) {
  // Shown without their change events: showing is no request to apply.
  for (const Box& box : kBoxes) {
    if (kit::Option* option = OptionOf(Ctl(box.base))) option->Selected(boxes.*box.field, false);
  }
}

void CDialogMouseQuillSetting::ShowModel() {
  mousepage::MouseSettingPage::ShowModel();
  ShowPressModes();
  ShowRandomTime();
}

void CDialogMouseQuillSetting::ShowPressModes() {
  const pm::PressModeBoxes wanted = pm::PressModesOf(Model());
  pm::PressModeBoxes shown = ShownPressModes();
  // Boxes are only added, never cleared: if middle is shown checked and the model wants cpiUp,
  // both end up checked.
  for (const Box& box : kBoxes) shown.*box.field = shown.*box.field || wanted.*box.field;
  SetBoxes(shown);
}

void CDialogMouseQuillSetting::ShowRandomTime() {
  const std::int32_t time = Model().increasedRandomTime;
  // The device's value is shown as it is; while it is off, the greyed edit shows the time that
  // checking the box sets (10), never an empty field.
  if (kit::Option* check = OptionOf(Ctl(L"random_time_check"))) check->Selected(time != 0, false);
  if (kit::Control* edit = Ctl(L"random_time_edit")) {
    edit->SetEnabled(time != 0);
    edit->SetText(std::to_wstring(time != 0 ? time : kRandomTimeOn));
  }
}

void CDialogMouseQuillSetting::PrepareCommand(int code) {
  mousepage::MouseSettingPage::PrepareCommand(code);
  // The boxes as shown are kept so that AdoptCommand can show them again after the apply.
  state_.pressModes = ShownPressModes();
}

void CDialogMouseQuillSetting::AdoptCommand(const app::CommandResult& result) {
  mousepage::MouseSettingPage::AdoptCommand(result);
  // The apply may have cleared boxes that exclude each other.
  if (result.succeeded) SetBoxes(state_.pressModes);
}

void CDialogMouseQuillSetting::OnPageNotify(kit::Notification& msg) {
  // Events from controls outside this page's root are ignored.
  if (msg.sender == nullptr || !mousepage::IsWithin(msg.sender, GetRoot())) return;
  const std::wstring& name = msg.sender->GetName();
  // Names are compared with the page's suffix added, ignoring case.
  auto is = [&](std::wstring_view base) { return kit::EqualsNoCase(name, Names()(base)); };
  if (msg.Is(L"selectchanged")) {
    // Checking a back or forward mode clears the back lighting box quietly, so the page never
    // shows both uses of the back button.
    if (is(L"result_back_key_switch_mode") || is(L"result_forward_key_switch_mode")) {
      // The back button is either a lighting switch or a mode switch.
      if (kit::Option* lighting = OptionOf(Ctl(L"result_back_key_switch_led"))) lighting->Selected(false, false);
      PostCommand(kPressModes);
      return;
    }
    // Any of the eight boxes posts the press modes; back and forward were handled above.
    for (const Box& box : kBoxes) {
      if (!is(box.base)) continue;
      PostCommand(kPressModes);
      return;
    }
    if (is(L"random_time_check")) {
      const bool on = OptionOf(msg.sender) != nullptr && OptionOf(msg.sender)->IsSelected();
      // Checking sets 10 and unchecking sets 0, which the page shows as off.
      Model().increasedRandomTime = on ? kRandomTimeOn : 0;
      ShowRandomTime();
      PostCommand(kRandomTime);
      return;
    }
  }
  if (is(L"random_time_edit") && (msg.Is(L"textchanged") || msg.Is(L"killfocus"))) {
    int value = 0;
    const bool number = mousepage::ParseDecimal(msg.sender->GetText(), value);
    if (msg.Is(L"textchanged")) {
      // While typing, a number above 255 is replaced at once, 300 becoming 255; the model is left
      // alone until focus leaves.
      if (number && value > kRandomTimeMax) msg.sender->SetText(std::to_wstring(kRandomTimeMax));
      return;
    }
    // Leaving the edit: held to 1 to 255; no number shows the time the page has.
    if (!number) {
      // Text that is no number gives way to the time the model has.
      ShowRandomTime();
      return;
    }
    // 0 becomes 1 and 999 becomes 255, so the edit never turns the time off; only a changed value
    // posts a command.
    value = std::clamp(value, 1, kRandomTimeMax);
    msg.sender->SetText(std::to_wstring(value));
    if (value == Model().increasedRandomTime) return;
    Model().increasedRandomTime = value;
    PostCommand(kRandomTime);
    return;
  }
  // Every other event goes to the shared page.
  mousepage::MouseSettingPage::OnPageNotify(msg);
}
