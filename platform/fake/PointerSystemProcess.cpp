// Without Windows the process's pointer settings are kept in memory.
#include "platform/PointerSystem.h"

namespace platform {

PointerSystem& SystemPointer() {
  static InMemoryPointerSystem system;
  return system;
}

}  // namespace platform
