// Hooks that hear only injected events (tests, and systems without low-level hooks).
#include "platform/InputHook.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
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

// The hooks' own thread, as the system's hooks have one: every injected event is delivered
// there, one at a time, and the injecting thread waits until it has been.
class HookThread {
 public:
  HookThread() : thread_([this] { Run(); }) {}
  ~HookThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  HookThread(const HookThread&) = delete;
  HookThread& operator=(const HookThread&) = delete;

  // Runs `delivery` on the hook thread and answers its result.
  int Deliver(const std::function<int()>& delivery) {
    // An event injected by a listener, on the hook thread itself.
    if (std::this_thread::get_id() == thread_.get_id()) return delivery();
    int heard = 0;
    bool done = false;
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back([&] {
      const int result = delivery();
      std::lock_guard<std::mutex> finished(mutex_);
      heard = result;
      done = true;
    });
    wake_.notify_all();
    done_.wait(lock, [&done] { return done; });
    return heard;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::function<void()> work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      lock.lock();
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

HookThread& Thread() {
  static HookThread thread;
  return thread;
}

template <class Event, class Deliver>
int DeliverNow(unsigned kind, const Event& event, Deliver deliver) {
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

template <class Event, class Deliver>
int InjectInto(unsigned kind, const Event& event, Deliver deliver) {
  return Thread().Deliver([&] { return DeliverNow(kind, event, deliver); });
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
