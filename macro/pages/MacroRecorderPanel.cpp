/*
 * Wires the record button, the three delay options and the delay edit to a MacroRecorder, and
 * carries the input hook's events from the hooks' thread to the UI thread. Notify routes clicks,
 * hover changes and text edits to Start or Stop, SetDelayMode and DelayEditChanged. Start installs
 * the hook before the recorder starts, and Stop and Abandon stop the hook before they touch the
 * recorder. Each hooked event is posted through a shared Relay. The posted task finds the panel
 * through a pointer that the destructor clears, and it drops the event once the hook no longer
 * runs. Captured rows and a full macro come back through Heard, which reports to the host.
 */
#include "macro/pages/MacroRecorderPanel.h"

#include "app/Localisation.h"
#include "macro/MacroPageModel.h"

namespace halvren::macro::pages {

// The panel and every task posted from the hooks' thread share this. Each task holds its own
// reference, so the Relay can outlive the panel, and a null panel tells a late task to do nothing.
struct MacroRecorderPanel::Relay {
  MacroRecorderPanel* panel = nullptr;  // UI thread only; null once the panel is gone
  kit::UiPoster poster;                 // set before the hooks start
};

MacroRecorderPanel::MacroRecorderPanel(MacroEditor& editor, RecorderHost host)
    : editor_(editor), host_(std::move(host)), recorder_(editor), relay_(std::make_shared<Relay>()) {
  // The back pointer is set only once the panel exists; the destructor clears it again.
  relay_->panel = this;
}

MacroRecorderPanel::~MacroRecorderPanel() {
  // The hook is stopped first so no new events are posted. Tasks already queued then see the null
  // panel and drop their event.
  RemoveHook();
  relay_->panel = nullptr;
}

void MacroRecorderPanel::Attach(kit::PaintManager& manager) {
  // The poster must be set before any Start can install the hooks, since OnKey and OnMouseButton
  // post through it.
  relay_->poster = manager.Poster();
  // The controls are made to match the recorder's delay mode and the edit's value before the user
  // touches them.
  SetDelayMode(recorder_.Mode());
  DelayEditChanged();
}

bool MacroRecorderPanel::Notify(kit::Notification& msg) {
  kit::Control* sender = msg.sender;
  // Without a finder no control can be matched, so no notification is claimed.
  if (sender == nullptr || !host_.find) return false;
  // Only clicks, hover changes and text changes can belong to the recorder; anything else goes
  // back to the page unclaimed.
  if (!msg.Is(kit::notify::kClick) && !msg.Is(kit::notify::kMouseEnter) && !msg.Is(kit::notify::kMouseLeave) &&
      !msg.Is(kit::notify::kTextChanged)) {
    return false;
  }
  // The button is looked up on each notification, so the match follows whatever control the host's
  // finder returns at that moment.
  kit::Control* button = host_.find(L"recordButton");
  if (sender == button) {
    if (msg.Is(kit::notify::kClick)) {
      if (recorder_.Active()) {
        Stop();
      } else {
        Start();
      }
      return true;
    }
    if (msg.Is(kit::notify::kMouseEnter)) {
      // The recorder is told when the pointer is over the button, so the clicks that start and
      // stop a recording are not taken as rows.
      recorder_.SetPointerOverRecordButton(true);
      return true;
    }
    if (msg.Is(kit::notify::kMouseLeave)) {
      recorder_.SetPointerOverRecordButton(false);
      return true;
    }
    // A text change from the button is not the recorder's, so it is left for the page.
    return false;
  }
  if (msg.Is(kit::notify::kClick)) {
    // A click on any control other than the three delay options is returned unclaimed.
    if (sender == host_.find(L"delay_record")) SetDelayMode(DelayMode::Measured);
    else if (sender == host_.find(L"delay_setting")) SetDelayMode(DelayMode::Fixed);
    else if (sender == host_.find(L"delay_no")) SetDelayMode(DelayMode::None);
    else return false;
    return true;
  }
  if (msg.Is(kit::notify::kTextChanged) && sender == host_.find(L"delay_edit")) {
    DelayEditChanged();
    return true;
  }
  return false;
}

void MacroRecorderPanel::SetDelayMode(DelayMode mode) {
  recorder_.SetDelayMode(mode);
  if (!host_.find) return;
  const wchar_t* names[] = {L"delay_record", L"delay_setting", L"delay_no"};
  // Option i is selected exactly when i equals the mode's numeric value, so this array's order
  // must follow DelayMode's numbering. Only options whose state differs are changed.
  for (int i = 0; i < 3; ++i) {
    if (auto* option = dynamic_cast<kit::Option*>(host_.find(names[i]))) {
      if (option->IsSelected() != (i == static_cast<int>(mode))) option->Selected(i == static_cast<int>(mode), false);
    }
  }
  // The edit is usable only in Fixed mode, but the recorder keeps its fixed delay in every mode.
  if (kit::Control* edit = host_.find(L"delay_edit")) edit->SetEnabled(mode == DelayMode::Fixed);
}

void MacroRecorderPanel::DelayEditChanged() {
  kit::Control* edit = host_.find ? host_.find(L"delay_edit") : nullptr;
  if (edit == nullptr) return;
  // The text is read fresh on each call, so Start, which calls this, records with what the edit
  // shows at that moment.
  const std::wstring text = edit->GetText();
  const int value = DelayEditValue(editor_.Family(), text);
  recorder_.SetFixedDelay(value);
  // A number out of the family's range is replaced by the nearest one it accepts; an empty edit
  // is being typed into.
  if (!text.empty() && std::to_wstring(value) != text) edit->SetText(std::to_wstring(value));
}

void MacroRecorderPanel::ShowRecordButton(bool recording) {
  auto* button = dynamic_cast<kit::Button*>(host_.find ? host_.find(L"recordButton") : nullptr);
  if (button == nullptr) return;
  // The same image is set for the normal, hot and pushed states, so hovering does not change the
  // button's look. The text switches between two language text ids.
  const std::wstring image = host_.imageFolder + (recording ? L"recbtn_dn.png" : L"recbtn_nr.png");
  button->SetNormalImage(image);
  button->SetHotImage(image);
  button->SetPushedImage(image);
  button->SetText(recording ? L"*043" : L"*042");
}

void MacroRecorderPanel::Start() {
  // Nothing happens while a recording runs, or when the host has no way to report a selected macro
  // or has none selected.
  if (recorder_.Active() || !host_.hasMacro || !host_.hasMacro()) return;
  // The fixed delay is taken from the edit before the first event can arrive.
  DelayEditChanged();
  // The hook object is created once and reused by later recordings; RemoveHook only stops it.
  if (!hook_) hook_ = platform::CreateInputHook();
  if (!hook_->Start(*this, platform::kAllInput)) {
    // Without the hooks nothing could be heard: the recording does not begin.
    RemoveHook();
    if (host_.tell) host_.tell(kTextHooksRefused);
    return;
  }
  // The key layout is read at each start, so a layout change between recordings is picked up.
  recorder_.SetKeyLayout(keys::CurrentKeyLayout(app::ProgramTexts()));
  // The recorder starts only after the hooks run. Editing is then locked and the rows are redrawn,
  // so the host shows the recording state.
  recorder_.Start();
  ShowRecordButton(true);
  if (host_.lockEditing) host_.lockEditing(true);
  if (host_.rowsChanged) host_.rowsChanged();
}

void MacroRecorderPanel::Stop() {
  // The hook stops before the recorder does. Events still queued then find HookRunning false and
  // are dropped, so no row arrives after the stop.
  RemoveHook();
  if (!recorder_.Active()) return;
  const bool balanced = recorder_.Stop();
  ShowRecordButton(false);
  // The recorder's answer on whether the rows are balanced goes to the host, which stores the
  // rows.
  if (host_.keepRows) host_.keepRows(balanced);
  if (host_.lockEditing) host_.lockEditing(false);
}

void MacroRecorderPanel::Abandon() {
  // Abandon works like Stop, but keepRows is never called, so the host stores nothing of this
  // recording.
  RemoveHook();
  if (!recorder_.Active()) return;
  recorder_.Abandon();
  ShowRecordButton(false);
  if (host_.lockEditing) host_.lockEditing(false);
}

void MacroRecorderPanel::RemoveHook() {
  // The hook object stays, so Start can run it again.
  if (hook_) hook_->Stop();
}

// The hooks' thread: each event goes to the UI thread, with the time the hook heard it.
void MacroRecorderPanel::OnKey(const platform::KeyEvent& event) {
  // A copy of the shared pointer is taken on the hooks' thread. It keeps the Relay alive inside
  // the task even if the panel is destroyed before the task runs.
  std::shared_ptr<Relay> relay = relay_;
  const KeyInput key{event.virtualKey, event.down, event.system, event.timeMs};
  relay->poster.Post([relay, key] {
    MacroRecorderPanel* panel = relay->panel;
    // The task runs on the UI thread. A task queued before Stop or Abandon sees the hook stopped
    // and discards its event.
    if (panel == nullptr || !panel->HookRunning()) return;
    panel->Heard(panel->recorder_.OnKey(key));
  });
}

void MacroRecorderPanel::OnMouseButton(const platform::MouseButtonEvent& event) {
  std::shared_ptr<Relay> relay = relay_;
  // Left stays as the default if the platform reports a button that the switch does not list.
  RecordedButton button = RecordedButton::Left;
  switch (event.button) {
    case platform::MouseButton::Left: button = RecordedButton::Left; break;
    case platform::MouseButton::Right: button = RecordedButton::Right; break;
    case platform::MouseButton::Middle: button = RecordedButton::Middle; break;
    case platform::MouseButton::Back: button = RecordedButton::Back; break;
    case platform::MouseButton::Forward: button = RecordedButton::Forward; break;
  }
  const ButtonInput input{button, event.down, event.timeMs};
  relay->poster.Post([relay, input] {
    MacroRecorderPanel* panel = relay->panel;
    if (panel == nullptr || !panel->HookRunning()) return;
    panel->Heard(panel->recorder_.OnButton(input));
  });
}

void MacroRecorderPanel::Heard(CaptureResult result) {
  // A Captured result only redraws the rows, and any result other than Captured or Full is
  // ignored.
  if (result == CaptureResult::Captured) {
    if (host_.rowsChanged) host_.rowsChanged();
    return;
  }
  if (result == CaptureResult::Full) {
    // The macro holds no more: the recording ends with what it has, and the user is told why.
    Stop();
    if (host_.tell) host_.tell(MessageTextId(MacroOpStatus::Full));
  }
}

}  // namespace halvren::macro::pages
