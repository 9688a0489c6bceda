#include "platform/DeviceNotifications.h"

#include <windows.h>
#include <dbt.h>

#include <atomic>

#include <cstddef>

namespace platform {

// The event codes and the header are read the same way natively; they must be the system's.
static_assert(kDeviceArrival == DBT_DEVICEARRIVAL);
static_assert(kDeviceRemoveComplete == DBT_DEVICEREMOVECOMPLETE);
static_assert(kDeviceTypeInterface == DBT_DEVTYP_DEVICEINTERFACE);
static_assert(sizeof(DeviceBroadcastHeader) == sizeof(DEV_BROADCAST_HDR));
static_assert(offsetof(DeviceBroadcastHeader, deviceType) == offsetof(DEV_BROADCAST_HDR, dbch_devicetype));

namespace {
std::atomic<int> registrations{0};
std::atomic<int> live{0};
// The HID device interface class {4D1E55B2-F16F-11CF-88CB-001111000030}.
const GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
}  // namespace

DeviceNotificationHandle RegisterHidNotifications(void* window) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
  filter.dbcc_size = sizeof(filter);
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kHidInterfaceClass;
  HDEVNOTIFY handle =
      RegisterDeviceNotificationW(static_cast<HWND>(window), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (handle != nullptr) {
    ++registrations;
    ++live;
  }
  return handle;
}

void UnregisterHidNotifications(DeviceNotificationHandle handle) {
  if (handle == nullptr) return;
  if (UnregisterDeviceNotification(static_cast<HDEVNOTIFY>(handle))) --live;
}

int HidRegistrationCount() { return registrations.load(); }
int LiveHidRegistrationCount() { return live.load(); }

void RaiseCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }

std::wstring TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(buffer, length);
}

}  // namespace platform
