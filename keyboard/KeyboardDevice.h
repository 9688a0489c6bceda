// The keyboard's device work over the Tarn entry points: reading the whole keyboard into a model,
// writing a model to it, and the image calls of its configuration image files.
//
//   ReadKeyboard    InitMCUDevice is the caller's; then the six macro slots, profile blocks 0
//                   and 1, LED blocks 0 and 1, the active profile
//   WriteKeyboard   InitMCUDevice -> macro slots in use (each slot's old content read first;
//                   a refused slot puts back the slots already written, and nothing else is
//                   written) -> profile blocks 0 and 1 -> active profile -> LED blocks 0 and 1
//                   -> Device_ReloadDevice
//
// The macro slots go first because the profile blocks point into them: a keyboard that refuses a
// macro keeps its old keys, macros and lighting. Plain C++; runs on a device worker.
#pragma once

#include <cstdint>

#include "device/DLLFunctionManager.h"
#include "keyboard/KeyboardModel.h"
#include "mouse/ProfileFiles.h"

namespace halvren::keyboard {

// InitMCUDevice with the keyboard's ids; 0 when the keyboard is present.
std::int32_t OpenKeyboard(const device::DLLFunctionManager& devices);

// Reads the keyboard into `model` (which holds the default key maps). A group that cannot be read
// keeps what the model had; the answer is false when any read failed. Texts are not set.
bool ReadKeyboard(const device::DLLFunctionManager& devices, KeyboardModel& model);

enum class WriteStatus {
  Done,
  NotPresent,         // the keyboard did not open: nothing written
  MacroRefused,       // a macro slot was refused; the slots written before it were put back
  MacroRefusedKept,   // ... and putting them back failed too: the keyboard holds a mixture
  ProfileRefused,     // a profile block or the active profile was refused (after the macros)
};

struct WriteOutcome {
  WriteStatus status = WriteStatus::Done;
  int slot = -1;  // MacroRefused*: the slot (0 to 5)
  // The keyboard holds what it held before the write.
  bool KeyboardUnchanged() const { return status == WriteStatus::NotPresent || status == WriteStatus::MacroRefused; }
};

WriteOutcome WriteKeyboard(const device::DLLFunctionManager& devices, const KeyboardModel& model);

// The configuration image calls of the keyboard (2048 bytes; the keyboard restarts with a written
// image at once).
mouse::ImageDevice KeyboardImageDevice(const device::DLLFunctionManager& devices);

}  // namespace halvren::keyboard
