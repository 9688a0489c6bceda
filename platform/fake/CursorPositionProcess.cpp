// The process's pointer in the native build: remembers where it was placed.
#include "platform/CursorPosition.h"

namespace platform {

CursorPosition& SystemCursorPosition() {
  static RecordingCursorPosition cursor;
  return cursor;
}

}  // namespace platform
