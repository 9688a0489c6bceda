// Hooks that hear injected events, and the millisecond clock.
#include "platform/Clock.h"
#include "platform/InputHook.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using platform::FakeInputHook;
using platform::KeyEvent;
using platform::MouseButton;
using platform::MouseButtonEvent;

struct Recorder : platform::InputListener {
  std::vector<KeyEvent> keys;
  std::vector<MouseButtonEvent> buttons;
  void OnKey(const KeyEvent& e) override { keys.push_back(e); }
  void OnMouseButton(const MouseButtonEvent& e) override { buttons.push_back(e); }
};

TEST(FakeInputHook, DeliversOnlyWhileRunningAndOnlyTheKindsAskedFor)
{
  Recorder keyboardOnly, both;
  FakeInputHook a, b;
  ASSERT_TRUE(a.Start(keyboardOnly, platform::kKeyboardInput));
  ASSERT_TRUE(b.Start(both, platform::kAllInput));
  EXPECT_EQ(FakeInputHook::RunningCount(), 2);

  KeyEvent key{true, false, 0x41, 0x1E, false, false, 1234};
  EXPECT_EQ(FakeInputHook::Inject(key), 2);
  EXPECT_EQ(FakeInputHook::Inject(MouseButtonEvent{MouseButton::Forward, false, false, 1240}), 1);
  ASSERT_EQ(keyboardOnly.keys.size(), 1u);
  EXPECT_EQ(keyboardOnly.keys[0].virtualKey, 0x41u);
  EXPECT_EQ(keyboardOnly.keys[0].scanCode, 0x1Eu);
  EXPECT_EQ(keyboardOnly.keys[0].timeMs, 1234u);
  EXPECT_TRUE(keyboardOnly.buttons.empty());
  ASSERT_EQ(both.buttons.size(), 1u);
  EXPECT_EQ(both.buttons[0].button, MouseButton::Forward);
  EXPECT_FALSE(both.buttons[0].down);

  b.Stop();
  EXPECT_FALSE(b.Running());
  EXPECT_EQ(FakeInputHook::Inject(key), 1);
  EXPECT_EQ(both.keys.size(), 1u);
  {
    FakeInputHook gone;
    Recorder r;
    ASSERT_TRUE(gone.Start(r, platform::kKeyboardInput));
  }  // a destroyed hook stops
  EXPECT_EQ(FakeInputHook::RunningCount(), 1);
  a.Stop();
  EXPECT_EQ(FakeInputHook::Inject(key), 0);
}

TEST(FakeInputHook, StartRestartsAndCanBeRefused)
{
  Recorder first, second;
  FakeInputHook hook;
  ASSERT_TRUE(hook.Start(first, platform::kKeyboardInput));
  ASSERT_TRUE(hook.Start(second, platform::kKeyboardInput));
  EXPECT_EQ(FakeInputHook::RunningCount(), 1);
  FakeInputHook::Inject(KeyEvent{});
  EXPECT_TRUE(first.keys.empty());
  EXPECT_EQ(second.keys.size(), 1u);

  FakeInputHook::FailNextStart();
  EXPECT_FALSE(hook.Start(first, platform::kKeyboardInput));
  EXPECT_FALSE(hook.Running());
  EXPECT_EQ(FakeInputHook::Inject(KeyEvent{}), 0);
  EXPECT_TRUE(hook.Start(first, platform::kKeyboardInput));  // refused once only
  hook.Stop();
  EXPECT_FALSE(hook.Start(first, 0));  // nothing to listen to
}

TEST(FakeInputHook, AListenerMayStopHooksWhileHearingAnEvent)
{
  FakeInputHook hook, other;
  struct Stopper : platform::InputListener {
    FakeInputHook* target = nullptr;
    int heard = 0;
    void OnKey(const KeyEvent&) override { ++heard; target->Stop(); }
  } stopper, stopped;
  stopper.target = &other;
  stopped.target = &other;
  ASSERT_TRUE(hook.Start(stopper, platform::kKeyboardInput));
  ASSERT_TRUE(other.Start(stopped, platform::kKeyboardInput));
  EXPECT_EQ(FakeInputHook::Inject(KeyEvent{}), 1);
  EXPECT_EQ(stopper.heard, 1);
  EXPECT_EQ(stopped.heard, 0);
}

// As the system's hooks do, the fake ones deliver on a thread of their own; Inject returns once the
// event has been heard, so what the listener kept is there for the injecting thread to read.
TEST(FakeInputHook, EventsArriveOnTheHooksOwnThread)
{
  struct Where : platform::InputListener {
    std::vector<std::thread::id> threads;
    void OnKey(const KeyEvent&) override { threads.push_back(std::this_thread::get_id()); }
    void OnMouseButton(const MouseButtonEvent&) override { threads.push_back(std::this_thread::get_id()); }
  } where;
  FakeInputHook hook;
  ASSERT_TRUE(hook.Start(where, platform::kAllInput));
  EXPECT_EQ(FakeInputHook::Inject(KeyEvent{}), 1);
  EXPECT_EQ(FakeInputHook::Inject(MouseButtonEvent{}), 1);
  // Another thread injects too: the same hook thread hears it.
  std::thread other([] { FakeInputHook::Inject(KeyEvent{}); });
  other.join();
  hook.Stop();
  ASSERT_EQ(where.threads.size(), 3u);
  EXPECT_NE(where.threads[0], std::this_thread::get_id());
  EXPECT_EQ(where.threads[1], where.threads[0]);
  EXPECT_EQ(where.threads[2], where.threads[0]);
}

TEST(MonotonicClock, CounterTicksBecomeMillisecondsWithoutOverflow)
{
  EXPECT_EQ(platform::CounterToMs(0, 10'000'000), 0u);
  EXPECT_EQ(platform::CounterToMs(12'345'678, 10'000'000), 1234u);
  EXPECT_EQ(platform::CounterToMs(3'000'000'000ULL, 3'000'000'000ULL), 1000u);
  // Two hundred years of a 10 MHz counter: counter × 1000 would not fit in 64 bits.
  const std::uint64_t seconds = 200ULL * 365 * 24 * 3600;
  EXPECT_EQ(platform::CounterToMs(seconds * 10'000'000 + 5'000'000, 10'000'000), seconds * 1000 + 500);
  EXPECT_EQ(platform::CounterToMs(5, 0), 0u);

  platform::FakeClock clock(100);
  clock.Advance(499);
  EXPECT_EQ(clock.NowMs(), 599u);

  auto& system = platform::SystemClock();
  const std::uint64_t before = system.NowMs();
  EXPECT_GE(system.NowMs(), before);
}

}  // namespace
