// What the control tool does to a device, as functions (the tool and the tests share them).
#pragma once

#include <string>

#include "emulator/core/StateFolder.h"

namespace halvren::emu {

enum class Button { Profile, Dpi };

// Presses the device's own profile or DPI button: the device changes its active profile or
// stage, and a running library reports the change to its program.
// Fails for an unplugged device and for the keyboard's missing DPI button.
bool PressButton(const DeviceFiles& files, Button button, std::string* error = nullptr);
// Damages the stored configuration: read-all answers "unusable" until an image is written.
bool CorruptConfiguration(const DeviceFiles& files);
bool ResetToFactory(const DeviceFiles& files);

}  // namespace halvren::emu
