// Hooks that hear only injected events (tests, and systems without low-level hooks).
#include "platform/InputHook.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct FakeHooks {
  std::recursive_mutex mutex;  // a listener may start or stop hooks while hearing an event
  std::vector<FakeInputHook*> running;
  bool failNextStart = false;
};

FakeHooks& Hooks() {
  static FakeHooks hooks;
  return hooks;
}

}  // namespace

FakeInputHook::~FakeInputHook() { Stop(); }

bool FakeInputHook::Start(InputListener& listener, unsigned kinds) {
  Stop();
  FakeHooks& hooks = Hooks();
  std::lock_guard lock(hooks.mutex);
  if (hooks.failNextStart || (kinds & kAllInput) == 0) {
    hooks.failNextStart = false;
    return false;
  }
  listener_ = &listener;
  kinds_ = kinds;
  hooks.running.push_back(this);
  return true;
}

void FakeInputHook::Stop() {
  FakeHooks& hooks = Hooks();
  std::lock_guard lock(hooks.mutex);
  hooks.running.erase(std::remove(hooks.running.begin(), hooks.running.end(), this),
                      hooks.running.end());
  listener_ = nullptr;
  kinds_ = 0;
}

bool FakeInputHook::Running() const { return listener_ != nullptr; }

void FakeInputHook::FailNextStart() {
  std::lock_guard lock(Hooks().mutex);
  Hooks().failNextStart = true;
}

namespace {

template <class Event, class Deliver>
int InjectInto(unsigned kind, const Event& event, Deliver deliver) {
  FakeHooks& hooks = Hooks();
  std::lock_guard lock(hooks.mutex);
  // A listener may stop its own or another hook: walk a copy and skip the ones that went.
  const std::vector<FakeInputHook*> snapshot = hooks.running;
  int heard = 0;
  for (FakeInputHook* hook : snapshot) {
    if (std::find(hooks.running.begin(), hooks.running.end(), hook) == hooks.running.end()) continue;
    if (deliver(*hook, kind, event)) ++heard;
  }
  return heard;
}

}  // namespace

int FakeInputHook::Inject(const KeyEvent& event) {
  return InjectInto(kKeyboardInput, event, [](FakeInputHook& hook, unsigned kind, const KeyEvent& e) {
    if (!(hook.kinds_ & kind) || !hook.listener_) return false;
    hook.listener_->OnKey(e);
    return true;
  });
}

int FakeInputHook::Inject(const MouseButtonEvent& event) {
  return InjectInto(kMouseButtonInput, event,
                    [](FakeInputHook& hook, unsigned kind, const MouseButtonEvent& e) {
                      if (!(hook.kinds_ & kind) || !hook.listener_) return false;
                      hook.listener_->OnMouseButton(e);
                      return true;
                    });
}

int FakeInputHook::RunningCount() {
  std::lock_guard lock(Hooks().mutex);
  return static_cast<int>(Hooks().running.size());
}

}  // namespace platform
