// The debugger's output: lines a developer watches in a debugger (or a viewer of debug output)
// while the program runs. The program keeps no log file; this is the only trace it leaves.
//
// The real call (OutputDebugString) lives in platform/win32/DebugOutput.cpp. Natively the
// process's output is a RecordingDebugOutput that keeps what was written.
#pragma once

#include <string>
#include <vector>

namespace platform {

class DebugOutput {
 public:
  virtual ~DebugOutput() = default;
  // Writes `text` as it is (the caller ends a line with its line feed).
  virtual void Write(const std::wstring& text) = 0;
};

// The debugger output of this process: OutputDebugString on Windows, a RecordingDebugOutput
// elsewhere. UI thread only.
DebugOutput& SystemDebugOutput();

// Keeps every text written, in order.
class RecordingDebugOutput final : public DebugOutput {
 public:
  void Write(const std::wstring& text) override { written.push_back(text); }
  std::vector<std::wstring> written;
};

}  // namespace platform
