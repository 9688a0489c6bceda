#include "keys/dialogs/DesktopKeyPresses.h"

#include <utility>

namespace halvren::keys {

// Shared with the posted presses: `onPress` is cleared (on the UI thread) when the owner goes.
struct DesktopKeyPresses::Relay {
  std::function<void(const platform::KeyEvent&)> onPress;  // UI thread only
  kit::UiPoster poster;                                     // set before the hook starts
};

DesktopKeyPresses::DesktopKeyPresses(std::function<void(const platform::KeyEvent&)> onPress)
    : relay_(std::make_shared<Relay>()) {
  relay_->onPress = std::move(onPress);
}

DesktopKeyPresses::~DesktopKeyPresses() {
  Stop();
  relay_->onPress = nullptr;
}

void DesktopKeyPresses::Start(kit::UiPoster poster) {
  Stop();
  relay_->poster = std::move(poster);
  if (!hook_) hook_ = platform::CreateInputHook();
  hook_->Start(*this, platform::kKeyboardInput);
}

void DesktopKeyPresses::Stop() {
  if (hook_) hook_->Stop();
}

void DesktopKeyPresses::OnKey(const platform::KeyEvent& event) {
  if (!event.down) return;
  std::shared_ptr<Relay> relay = relay_;
  relay->poster.Post([relay, event] {
    if (relay->onPress) relay->onPress(event);
  });
}

}  // namespace halvren::keys
