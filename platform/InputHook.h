// System-wide low-level keyboard and mouse hooks.
//
// An owner (the key capture of the button dialogs, the macro recorder) starts a hook with a
// listener and stops it when it no longer wants input. The hooks only watch: every event is passed
// on to the next hook and reaches the application it was meant for, whatever the listener does.
//
// Each event carries a millisecond time stamp taken from the high-resolution counter when the
// system handed the event to the hook (the same clock as SystemClock() in Clock.h).
//
// On Windows the hooks are installed by a thread of their own that runs a message loop
// (platform/win32/InputHook.cpp); the listener is called on that thread, so it must be short and
// hand its work to the UI thread by posting. Natively CreateInputHook gives a FakeInputHook, into
// which tests inject events; those are delivered on the fake hooks' own thread as well, so a
// listener that touches the UI thread's state shows up under ThreadSanitizer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct KeyEvent {
  bool down = true;        // key press (false: release)
  bool system = false;     // a system key message (Alt held, or F10)
  unsigned virtualKey = 0; // Windows virtual-key code
  unsigned scanCode = 0;
  bool extended = false;   // an extended key (right Ctrl, the arrows of the arrow block, ...)
  bool injected = false;   // sent by a program rather than typed
  std::uint64_t timeMs = 0;
};

// The five mouse buttons. Back and Forward are the side buttons (the first and the second extra
// button of the system).
enum class MouseButton { Left, Right, Middle, Back, Forward };

struct MouseButtonEvent {
  MouseButton button = MouseButton::Left;
  bool down = true;  // press (false: release)
  bool injected = false;
  std::uint64_t timeMs = 0;
};

class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void OnKey(const KeyEvent&) {}
  virtual void OnMouseButton(const MouseButtonEvent&) {}
};

// What a hook listens to.
enum InputKinds : unsigned {
  kKeyboardInput = 1u,
  kMouseButtonInput = 2u,
  kAllInput = kKeyboardInput | kMouseButtonInput,
};

class InputHook {
 public:
  virtual ~InputHook() = default;  // implementations stop first

  // Installs the hooks for `kinds` and delivers their events to `listener` until Stop. A hook
  // already running is stopped first. False (nothing installed, nothing delivered) when a hook
  // could not be installed. The listener must outlive the running hook.
  virtual bool Start(InputListener& listener, unsigned kinds) = 0;
  // Removes the hooks. When it returns, the listener is not called again. Must not be called from
  // the listener itself. Harmless when not running.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// A new, stopped hook of this system: the low-level hooks on Windows, a FakeInputHook elsewhere.
std::unique_ptr<InputHook> CreateInputHook();

// A hook that receives only what is injected. Every running FakeInputHook of the process hears
// every injected event, as every low-level hook of a desktop does.
class FakeInputHook final : public InputHook {
 public:
  FakeInputHook() = default;
  ~FakeInputHook() override;
  FakeInputHook(const FakeInputHook&) = delete;
  FakeInputHook& operator=(const FakeInputHook&) = delete;

  bool Start(InputListener& listener, unsigned kinds) override;
  void Stop() override;
  bool Running() const override;

  // Makes the next Start of any fake hook fail (a system that refuses hooks), once.
  static void FailNextStart();

  // Delivers an event to every running fake hook that listens to its kind, on the hooks' own
  // thread, and waits until it has been delivered. Returns how many hooks heard it.
  static int Inject(const KeyEvent& event);
  static int Inject(const MouseButtonEvent& event);
  // The number of fake hooks running now (a test can see that an owner started or stopped).
  static int RunningCount();

 private:
  InputListener* listener_ = nullptr;
  unsigned kinds_ = 0;
};

}  // namespace platform
