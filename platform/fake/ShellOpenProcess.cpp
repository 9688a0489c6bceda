// Without a desktop shell the process only records what it was asked to open.
#include "platform/ShellOpen.h"

namespace platform {

ShellOpen& SystemShellOpen() {
  static RecordingShellOpen shell;
  return shell;
}

}  // namespace platform
