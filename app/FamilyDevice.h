// The few device calls that every family's connect shares, one switch per call over the family:
// opening the device with its ids, the read-all call, registering the change callback and
// writing a default configuration image. Plain C++ over the library manager.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "device/DLLFunctionManager.h"
#include "device/EntryPoints.h"
#include "device/Families.h"

namespace app {

using halvren::device::Family;

// What InitMCUDevice takes besides the ids.
struct OpenArgs {
  std::int32_t fireMacroFlag = 1;             // Velk, Dorn, Quill: the fire-macro tab is visible
  std::array<std::int32_t, 4> ledCpi{};       // Brisa_Driver: the four LED and DPI bytes
};

// The family's InitMCUDevice with its ids; 0 when the device is present and opened.
std::int32_t OpenFamilyDevice(const halvren::device::DLLFunctionManager& devices, Family family,
                              const OpenArgs& args);

// Whether the family has a read-all call (every family but Tarn).
bool HasReadAll(Family family);
// The family's read-all call; Velk fills *status. Tarn has none and answers 0.
std::int32_t ReadAllSettings(const halvren::device::DLLFunctionManager& devices, Family family,
                             std::int32_t* status);

// Brisa, Velk, Dorn and Quill report changes made with the device's own buttons.
bool HasChangeCallback(Family family);
std::int32_t SetChangeCallback(const halvren::device::DLLFunctionManager& devices, Family family,
                               halvren::device::ChangeCallback callback, void* context);

// The file name of default configuration image `profile` (1 to 3) beside the program; the
// keyboard has one default image, "DefaultData_1.bin", for every profile number.
std::wstring DefaultImageName(Family family, int profile);
// The size of a family's configuration image.
std::size_t ImageBytes(Family family);

// Writes a configuration image to the device (the device restarts). `mode` is the import
// selector: 0 for a file the user chose, 1 for a default image.
std::int32_t WriteFamilyImage(const halvren::device::DLLFunctionManager& devices, Family family,
                              std::vector<std::uint8_t>& image, std::int32_t mode);

enum class DefaultImageResult { Written, FileUnreadable, WrongSize, DeviceAbsent, DeviceFailed };

// Reads default image `profile` from `programFolder`, opens the device and writes the image
// with mode 1. A file that is not exactly one image long never reaches the device.
DefaultImageResult WriteDefaultImage(const halvren::device::DLLFunctionManager& devices, Family family,
                                     const OpenArgs& args, const std::filesystem::path& programFolder,
                                     int profile);

}  // namespace app
