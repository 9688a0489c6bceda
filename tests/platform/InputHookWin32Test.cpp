// The low-level hooks hear what SendInput sends, pass it on, and stop when told.
#include "platform/Clock.h"
#include "platform/InputHook.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using platform::KeyEvent;
using platform::MouseButton;
using platform::MouseButtonEvent;

// Collects events from the hook thread.
struct Collector : platform::InputListener {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<KeyEvent> keys;
  std::vector<MouseButtonEvent> buttons;

  void OnKey(const KeyEvent& e) override {
    std::lock_guard lock(mutex);
    keys.push_back(e);
    changed.notify_all();
  }
  void OnMouseButton(const MouseButtonEvent& e) override {
    std::lock_guard lock(mutex);
    buttons.push_back(e);
    changed.notify_all();
  }
  // Waits until at least `k` key and `b` button events arrived (a guard against hanging, not a
  // measure of speed).
  bool WaitFor(std::size_t k, std::size_t b) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10),
                            [&] { return keys.size() >= k && buttons.size() >= b; });
  }
};

INPUT Key(WORD vk, WORD scan, DWORD flags) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = scan;
  in.ki.dwFlags = flags;
  return in;
}

INPUT Button(DWORD flags, DWORD data = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  in.mi.mouseData = data;
  return in;
}

// A plain low-level keyboard hook of the test's own, installed before ours: low-level hooks are
// called newest first, so it only sees what our hook passed on.
std::atomic<int> g_passedOn{0};
LRESULT CALLBACK CountingProc(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (info->vkCode == VK_F13) ++g_passedOn;
  }
  return CallNextHookEx(nullptr, code, message, data);
}

// Lets the hooks installed by this thread answer while we wait for another hook's thread.
void PumpFor(std::atomic<int>& value, int expected) {
  for (int i = 0; i < 1000 && value.load() < expected; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

TEST(SystemInputHook, HearsSentKeysWithTheirCodesAndPassesThemOn)
{
  HHOOK counting = SetWindowsHookExW(WH_KEYBOARD_LL, CountingProc, GetModuleHandleW(nullptr), 0);
  ASSERT_NE(counting, nullptr);
  g_passedOn = 0;

  Collector collector;
  auto hook = platform::CreateInputHook();
  ASSERT_TRUE(hook->Start(collector, platform::kKeyboardInput));
  EXPECT_TRUE(hook->Running());
  const std::uint64_t before = platform::SystemClock().NowMs();

  INPUT sent[] = {
      Key(0x41, 0x1E, 0),                                // A down
      Key(0x41, 0x1E, KEYEVENTF_KEYUP),                  // A up
      Key(VK_RIGHT, 0x4D, KEYEVENTF_EXTENDEDKEY),        // right arrow: an extended key
      Key(VK_RIGHT, 0x4D, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP),
      Key(VK_F13, 0x64, 0),
      Key(VK_F13, 0x64, KEYEVENTF_KEYUP),
  };
  ASSERT_EQ(SendInput(6, sent, sizeof(INPUT)), 6u);
  ASSERT_TRUE(collector.WaitFor(6, 0));
  PumpFor(g_passedOn, 2);

  std::lock_guard lock(collector.mutex);
  ASSERT_EQ(collector.keys.size(), 6u);
  const struct { unsigned vk; unsigned scan; bool down; bool extended; } expected[] = {
      {0x41, 0x1E, true, false}, {0x41, 0x1E, false, false}, {VK_RIGHT, 0x4D, true, true},
      {VK_RIGHT, 0x4D, false, true}, {VK_F13, 0x64, true, false}, {VK_F13, 0x64, false, false},
  };
  std::uint64_t last = before;
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(collector.keys[i].virtualKey, expected[i].vk);
    EXPECT_EQ(collector.keys[i].scanCode, expected[i].scan);
    EXPECT_EQ(collector.keys[i].down, expected[i].down);
    EXPECT_EQ(collector.keys[i].extended, expected[i].extended);
    EXPECT_TRUE(collector.keys[i].injected);
    EXPECT_GE(collector.keys[i].timeMs, last);  // stamps from the monotonic clock, in order
    last = collector.keys[i].timeMs;
  }
  EXPECT_EQ(g_passedOn.load(), 2);  // both F13 events reached the hook after ours

  hook->Stop();
  EXPECT_FALSE(hook->Running());
  UnhookWindowsHookEx(counting);
}

TEST(SystemInputHook, HearsTheFiveMouseButtonsAndNothingAfterStop)
{
  Collector collector;
  auto hook = platform::CreateInputHook();
  ASSERT_TRUE(hook->Start(collector, platform::kAllInput));

  INPUT sent[] = {
      Button(MOUSEEVENTF_MOVE),  // movement is not reported
      Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP),
      Button(MOUSEEVENTF_RIGHTDOWN), Button(MOUSEEVENTF_RIGHTUP),
      Button(MOUSEEVENTF_MIDDLEDOWN), Button(MOUSEEVENTF_MIDDLEUP),
      Button(MOUSEEVENTF_XDOWN, XBUTTON1), Button(MOUSEEVENTF_XUP, XBUTTON1),
      Button(MOUSEEVENTF_XDOWN, XBUTTON2), Button(MOUSEEVENTF_XUP, XBUTTON2),
  };
  ASSERT_EQ(SendInput(11, sent, sizeof(INPUT)), 11u);
  ASSERT_TRUE(collector.WaitFor(0, 10));
  hook->Stop();

  {
    std::lock_guard lock(collector.mutex);
    ASSERT_EQ(collector.buttons.size(), 10u);
    const MouseButton order[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                                 MouseButton::Back, MouseButton::Forward};
    for (std::size_t i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(collector.buttons[i].button, order[i / 2]);
      EXPECT_EQ(collector.buttons[i].down, i % 2 == 0);
    }
  }

  // After Stop nothing more arrives: a key sent now is heard by a second hook, not by the first.
  Collector later;
  auto second = platform::CreateInputHook();
  ASSERT_TRUE(second->Start(later, platform::kKeyboardInput));
  INPUT key[] = {Key(VK_F14, 0x65, 0), Key(VK_F14, 0x65, KEYEVENTF_KEYUP)};
  ASSERT_EQ(SendInput(2, key, sizeof(INPUT)), 2u);
  ASSERT_TRUE(later.WaitFor(2, 0));
  second->Stop();
  std::lock_guard lock(collector.mutex);
  EXPECT_TRUE(collector.keys.empty());
  EXPECT_EQ(collector.buttons.size(), 10u);
}

}  // namespace
