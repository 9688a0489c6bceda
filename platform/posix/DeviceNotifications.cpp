// Natively there are no device-interface events: the registration is only counted, and the
// tests deliver arrival and removal messages to the window themselves.
#include "platform/DeviceNotifications.h"

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {
std::atomic<int> registrations{0};
int token = 0;
}  // namespace

DeviceNotificationHandle RegisterHidNotifications(void* window) {
  if (window == nullptr) return nullptr;
  ++registrations;
  return &token;
}

int HidRegistrationCount() { return registrations.load(); }

void RaiseCurrentThreadPriority() {}

std::wstring TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir != nullptr && *dir != 0) ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return std::wstring(folder.begin(), folder.end());
}

}  // namespace platform
