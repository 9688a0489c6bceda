// Without a debugger the process keeps what it writes (tests read it back).
#include "platform/DebugOutput.h"

namespace platform {

DebugOutput& SystemDebugOutput() {
  static RecordingDebugOutput output;
  return output;
}

}  // namespace platform
