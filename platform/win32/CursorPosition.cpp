#include "platform/CursorPosition.h"

#include <windows.h>

namespace platform {

namespace {

class Win32CursorPosition final : public CursorPosition {
 public:
  bool Place(int x, int y) override { return ::SetCursorPos(x, y) != FALSE; }
};

}  // namespace

CursorPosition& SystemCursorPosition() {
  static Win32CursorPosition cursor;
  return cursor;
}

}  // namespace platform
