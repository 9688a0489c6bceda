// What the system tells a program when an emulated device comes or goes: the device-interface
// arrival and removal of a HID device. On Windows the emulated library sends WM_DEVICECHANGE to
// every window of its process that registered for HID device interfaces with
// RegisterDeviceNotification (the registration itself is watched, the program is not told
// anything else). Elsewhere the events go to the fake notification source of the program's
// platform layer, when the process has one.
#pragma once

namespace halvren::emu {

enum class HidEvent { Arrival, Removal };

// Called from the library's own thread with no lock held.
void DeliverHidEvent(HidEvent event, int vendorId, int productId);

}  // namespace halvren::emu
