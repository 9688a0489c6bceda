// Device arrival and removal: the main window registers for the notifications of the HID device
// interface class and reads the events it then receives. Also the priority of device workers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Event codes of the device-change message (wParam) and the broadcast header its lParam points
// to; the values and the layout are those of the system, so the events read the same natively.
inline constexpr std::uintptr_t kDeviceArrival = 0x8000;         // DBT_DEVICEARRIVAL
inline constexpr std::uintptr_t kDeviceRemoveComplete = 0x8004;  // DBT_DEVICEREMOVECOMPLETE
inline constexpr std::uint32_t kDeviceTypeInterface = 5;         // DBT_DEVTYP_DEVICEINTERFACE

struct DeviceBroadcastHeader {
  std::uint32_t size = sizeof(DeviceBroadcastHeader);
  std::uint32_t deviceType = kDeviceTypeInterface;
  std::uint32_t reserved = 0;
};

enum class DeviceChange { Arrival, Removal, Other };

// Arrival and removal count only for a device interface; everything else is Other.
inline DeviceChange ClassifyDeviceChange(std::uintptr_t wParam, std::intptr_t lParam) {
  if (wParam != kDeviceArrival && wParam != kDeviceRemoveComplete) return DeviceChange::Other;
  const auto* header = reinterpret_cast<const DeviceBroadcastHeader*>(lParam);
  if (header == nullptr || header->deviceType != kDeviceTypeInterface) return DeviceChange::Other;
  return wParam == kDeviceArrival ? DeviceChange::Arrival : DeviceChange::Removal;
}

using DeviceNotificationHandle = void*;

// Asks the system to send `window` (a native window handle) the arrival and removal events of
// HID device interfaces as window messages. Null when registration failed or the system has no
// such events (natively: the tests deliver the events themselves).
DeviceNotificationHandle RegisterHidNotifications(void* window);

// Ends a registration made above; a null handle is ignored.
void UnregisterHidNotifications(DeviceNotificationHandle handle);

// How many registrations were made in this process (for checks of the start-up sequence).
int HidRegistrationCount();
// How many of them are still registered.
int LiveHidRegistrationCount();

#ifndef _WIN32
// Natively a fake source plays the system's part: whoever plays the devices (the emulated
// libraries, a test) calls halvren_fake_device_interface_event with an event code, and every
// window registered above receives it through the sink the UI layer installed (the window, the
// event code as wParam, a device-interface header that stays valid as lParam).
using FakeDeviceEventSink = std::function<void(void* window, std::uintptr_t event, std::intptr_t header)>;
void SetFakeDeviceEventSink(FakeDeviceEventSink sink);
#endif

// Raises the calling thread to the highest normal priority (device workers).
void RaiseCurrentThreadPriority();

// The user's temporary folder as the system reports it, ending with a separator.
std::wstring TemporaryFolder();

}  // namespace platform

#ifndef _WIN32
extern "C" __attribute__((visibility("default"))) void halvren_fake_device_interface_event(unsigned long event);
#endif
