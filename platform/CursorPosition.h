// Placing the system's mouse pointer (screen coordinates), for controls that keep the pointer
// inside their area while the user drags.
//
// The real call (SetCursorPos) lives in platform/win32/CursorPosition.cpp. Natively the process's
// pointer is a RecordingCursorPosition that only remembers where it was put.
#pragma once

#include <utility>
#include <vector>

namespace platform {

class CursorPosition {
 public:
  virtual ~CursorPosition() = default;
  // Moves the pointer to the screen point (x, y). True when the system accepted it.
  virtual bool Place(int x, int y) = 0;
};

// The pointer of this process: SetCursorPos on Windows, a RecordingCursorPosition elsewhere.
CursorPosition& SystemCursorPosition();

class RecordingCursorPosition final : public CursorPosition {
 public:
  bool Place(int x, int y) override {
    placed.emplace_back(x, y);
    return true;
  }
  std::vector<std::pair<int, int>> placed;
};

}  // namespace platform
