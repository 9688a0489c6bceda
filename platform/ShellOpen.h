// The shell's "open" of an address (a web link opens in the user's browser).
//
// The real call (ShellExecute) lives in platform/win32/ShellOpen.cpp. Natively the process's shell
// is a RecordingShellOpen that only remembers what it was asked to open.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  // Opens `target` with the shell verb `verb` ("Open"), its window shown normally. True when the
  // shell accepted it.
  virtual bool Open(const std::wstring& verb, const std::wstring& target) = 0;
};

// The shell of this process: ShellExecute on Windows, a RecordingShellOpen elsewhere.
ShellOpen& SystemShellOpen();

// Remembers every request in order and accepts it.
class RecordingShellOpen final : public ShellOpen {
 public:
  struct Request {
    std::wstring verb;
    std::wstring target;
  };
  bool Open(const std::wstring& verb, const std::wstring& target) override {
    requests.push_back({verb, target});
    return true;
  }
  std::vector<Request> requests;
};

}  // namespace platform
