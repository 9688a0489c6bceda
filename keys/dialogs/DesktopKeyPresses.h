// Key presses heard anywhere on the desktop, handed to a dialog on its UI thread.
//
// The assignment dialogs capture the keys of a keyboard-key assignment through a system-wide
// keyboard hook that only watches. The hook calls on a thread of its own; this class posts each
// press to the dialog's UI thread and drops presses still on their way once it is gone, so a
// dialog never hears a key after it closed.
#pragma once

#include <functional>
#include <memory>

#include "kit/Kit.h"
#include "platform/InputHook.h"

namespace halvren::keys {

class DesktopKeyPresses : private platform::InputListener {
 public:
  // `onPress` runs on the UI thread of the poster given to Start, for key presses only.
  explicit DesktopKeyPresses(std::function<void(const platform::KeyEvent&)> onPress);
  ~DesktopKeyPresses() override;
  DesktopKeyPresses(const DesktopKeyPresses&) = delete;
  DesktopKeyPresses& operator=(const DesktopKeyPresses&) = delete;

  // Starts listening (again). A hook that cannot start is not reported: keys are then not heard.
  void Start(kit::UiPoster poster);
  void Stop();
  bool Running() const { return hook_ && hook_->Running(); }

 private:
  struct Relay;

  void OnKey(const platform::KeyEvent& event) override;  // hook thread

  std::unique_ptr<platform::InputHook> hook_;
  std::shared_ptr<Relay> relay_;
};

}  // namespace halvren::keys
