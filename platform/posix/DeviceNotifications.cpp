// Natively there are no device-interface events from the system: the registered windows are
// remembered, and the fake source hands them the events that the emulated devices (or a test)
// raise.
#include "platform/DeviceNotifications.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {
std::atomic<int> registrations{0};
std::atomic<int> live{0};

std::mutex& FakeMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<void*>& RegisteredWindows() {
  static std::vector<void*> windows;
  return windows;
}
FakeDeviceEventSink& Sink() {
  static FakeDeviceEventSink sink;
  return sink;
}
}  // namespace

DeviceNotificationHandle RegisterHidNotifications(void* window) {
  if (window == nullptr) return nullptr;
  ++registrations;
  ++live;
  std::lock_guard<std::mutex> lock(FakeMutex());
  auto& windows = RegisteredWindows();
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  // The window is the registration's handle.
  return window;
}

void UnregisterHidNotifications(DeviceNotificationHandle handle) {
  if (handle == nullptr) return;
  --live;
  std::lock_guard<std::mutex> lock(FakeMutex());
  auto& windows = RegisteredWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), handle), windows.end());
}

void SetFakeDeviceEventSink(FakeDeviceEventSink sink) {
  std::lock_guard<std::mutex> lock(FakeMutex());
  Sink() = std::move(sink);
  // A new sink starts with the windows registered from then on.
  RegisteredWindows().clear();
}

int HidRegistrationCount() { return registrations.load(); }
int LiveHidRegistrationCount() { return live.load(); }

void RaiseCurrentThreadPriority() {}

std::wstring TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir != nullptr && *dir != 0) ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return std::wstring(folder.begin(), folder.end());
}

}  // namespace platform

extern "C" void halvren_fake_device_interface_event(unsigned long event) {
  static const platform::DeviceBroadcastHeader header;  // a HID device interface
  std::lock_guard<std::mutex> lock(platform::FakeMutex());
  if (!platform::Sink()) return;
  for (void* window : platform::RegisteredWindows())
    platform::Sink()(window, event, reinterpret_cast<std::intptr_t>(&header));
}
