// The record handed to a device worker thread and the two job bodies.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>

#include "device/Families.h"
#include "kit/Backend.h"

namespace app {

class DevicePage;

struct DeviceJob {
  kit::NativeHandle mainWindow = nullptr;
  int param = 0;  // the command number, or 0
  std::uintptr_t token = 0;  // carried by the job's end message (wParam), so that only its own box closes
  // The pages the job works on, by family (null where it has none): every family's for the
  // connect-all, one family's for a command.
  std::array<DevicePage*, halvren::device::kFamilyCount> pages{};
};

using JobBody = void (*)(DeviceJob job);

// Connects every page of the job in the order Tarn, Brisa, Brisa_Driver, Velk, Dorn, Quill
// (after reading the pointer settings, see MainFrame), then posts the job end.
void ConnectAllJob(DeviceJob job);
// Runs the command of the one page of the job, then posts the job end.
void RunCommandJob(DeviceJob job);

}  // namespace app
