#include "platform/DebugOutput.h"

#include <windows.h>

namespace platform {

namespace {

class Win32DebugOutput final : public DebugOutput {
 public:
  void Write(const std::wstring& text) override { ::OutputDebugStringW(text.c_str()); }
};

}  // namespace

DebugOutput& SystemDebugOutput() {
  static Win32DebugOutput output;
  return output;
}

}  // namespace platform
