// The recorder's controls of a macro page (or of the keyboard's macro window): the record button,
// the three delay options and the delay edit, driving a MacroRecorder over the page's editor.
//
//   "recordButton"   click: start when idle, stop otherwise; its mouseenter / mouseleave tell
//                    whether the pointer is over it (its own clicks are never recorded)
//   "delay_record", "delay_setting", "delay_no"   delays measured, fixed, none
//   "delay_edit"     the fixed delay, enabled only with "delay_setting"
//
// The system-wide hooks run only while a recording runs: they are installed at the start and
// removed on every way a recording ends (Stop, Abandon, the panel's destruction, a recording the
// macro's space ends). They only watch: every event still reaches the window it was meant for.
// Events come from the hooks' thread and are handed to the UI thread, where they become rows.
//
// The host (the page) finds the controls, says whether a macro is selected, locks and unlocks its
// editing controls, redraws the rows, keeps the rows at the end of a recording and tells the user.
// UI thread only (the hook listener excepted).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/Kit.h"
#include "macro/MacroRecorder.h"
#include "platform/InputHook.h"

namespace halvren::macro::pages {

// Language text of the message when the system refuses the hooks.
inline constexpr wchar_t kTextHooksRefused[] = L"*930";

struct RecorderHost {
  std::function<kit::Control*(std::wstring_view base)> find;  // a control by its name without suffix
  std::function<bool()> hasMacro;                             // a macro is selected
  std::function<void(bool recording)> lockEditing;            // editing controls off while recording
  std::function<void()> rowsChanged;                          // the editor's rows changed
  std::function<void(bool balanced)> keepRows;                // store the recorded rows
  std::function<void(const std::wstring& textId)> tell;       // a message for the user
  std::wstring imageFolder = L"Image\\";                      // where the record button's images are
};

class MacroRecorderPanel final : private platform::InputListener {
 public:
  MacroRecorderPanel(MacroEditor& editor, RecorderHost host);
  ~MacroRecorderPanel() override;
  MacroRecorderPanel(const MacroRecorderPanel&) = delete;
  MacroRecorderPanel& operator=(const MacroRecorderPanel&) = delete;

  // Once the controls exist: events are handed to `manager`'s UI thread; the controls show the
  // delay mode.
  void Attach(kit::PaintManager& manager);
  // The recorder's notifications; true when `msg` was one of them.
  bool Notify(kit::Notification& msg);

  void Start();
  // Ends the recording and keeps its rows (balanced).
  void Stop();
  // Ends the recording without keeping anything (the page is going).
  void Abandon();

  bool Recording() const { return recorder_.Active(); }
  bool HookRunning() const { return hook_ != nullptr && hook_->Running(); }
  MacroRecorder& Recorder() { return recorder_; }

 private:
  struct Relay;
  void OnKey(const platform::KeyEvent& event) override;                  // hooks' thread
  void OnMouseButton(const platform::MouseButtonEvent& event) override;  // hooks' thread
  void Heard(CaptureResult result);
  void SetDelayMode(DelayMode mode);
  void DelayEditChanged();
  void ShowRecordButton(bool recording);
  void RemoveHook();

  MacroEditor& editor_;
  RecorderHost host_;
  MacroRecorder recorder_;
  std::shared_ptr<Relay> relay_;
  std::unique_ptr<platform::InputHook> hook_;
};

}  // namespace halvren::macro::pages
