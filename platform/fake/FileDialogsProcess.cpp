// Without a window system the process's file dialogs are scripted.
#include "platform/FileDialogs.h"

namespace platform {

FileDialogs& SystemFileDialogs() {
  static ScriptedFileDialogs dialogs;
  return dialogs;
}

}  // namespace platform
