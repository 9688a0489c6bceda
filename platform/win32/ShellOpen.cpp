#include "platform/ShellOpen.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

namespace {

class Win32ShellOpen final : public ShellOpen {
 public:
  bool Open(const std::wstring& verb, const std::wstring& target) override {
    // ShellExecute reports success with a value above 32.
    const HINSTANCE result = ::ShellExecuteW(nullptr, verb.c_str(), target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
  }
};

}  // namespace

ShellOpen& SystemShellOpen() {
  static Win32ShellOpen shell;
  return shell;
}

}  // namespace platform
