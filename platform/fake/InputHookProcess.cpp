// Without system hooks the process's hooks hear only injected events.
#include "platform/InputHook.h"

namespace platform {

std::unique_ptr<InputHook> CreateInputHook() { return std::make_unique<FakeInputHook>(); }

}  // namespace platform
