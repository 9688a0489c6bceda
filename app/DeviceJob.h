// The record handed to a device worker thread and the two job bodies.
#pragma once

#include <cstdint>
#include <cstddef>

#include "kit/Backend.h"

namespace app {

class DevicePage;

// Which pages a job carries: 0 all six (connect-all), 1 to 6 one family's command.
enum class JobMode : int { ConnectAll = 0, Tarn = 1, Brisa = 2, Brisa_Driver = 3, Velk = 4, Dorn = 5, Quill = 6 };

struct DeviceJob {
  kit::NativeHandle mainWindow = nullptr;
  int param = 0;  // the command number, or 0
  std::uintptr_t token = 0;  // carried by the job's end message (wParam), so that only its own box closes
  DevicePage* tarn = nullptr;
  DevicePage* brisa = nullptr;
  DevicePage* velk = nullptr;
  DevicePage* dorn = nullptr;
  DevicePage* quill = nullptr;
  DevicePage* brisaDriver = nullptr;
};

using JobBody = void (*)(DeviceJob job);

// Connects every page of the job in the order Tarn, Brisa, Brisa_Driver, Velk, Dorn, Quill
// (after reading the pointer settings, see MainFrame), then posts the job end.
void ConnectAllJob(DeviceJob job);
// Runs the command of the one page of the job, then posts the job end.
void RunCommandJob(DeviceJob job);

}  // namespace app
