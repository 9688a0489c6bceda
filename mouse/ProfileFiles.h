// Configuration image files: a device's whole configuration (2048 bytes for Velk, Dorn and Quill)
// kept as a file exactly as the library hands it out, and the default profile images beside the
// executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "device/DeviceIds.h"
#include "device/Families.h"
#include "mouse/MouseDevice.h"
#include "mouse/PointerSettings.h"

namespace halvren::mouse {

inline constexpr std::size_t kImageBytes = 2048;

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);
// Replaces the file whole or not at all: the bytes go to a file beside it, which is then renamed
// over it. False (and the old file untouched) when anything fails.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

enum class ImageStatus {
  Done,
  NoPath,          // no file chosen, or no such default profile
  FileUnreadable,  // the file to write to the device cannot be read
  WrongSize,       // the file is not one image long; nothing reaches the device
  DeviceAbsent,    // the device did not open
  DeviceFailed,    // the library refused the read or the write
  FileNotWritten,  // the image was read but the file could not be written
};

// How the device is opened before an image moves.
struct DeviceOpen {
  device::UsbIds ids;
  std::int32_t fireMacroFlag = 1;
};

// Device image -> file (opens the device, reads the image, waits 100 ms, writes the file).
ImageStatus SaveImage(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& path);
// File -> device with write mode 0 (a file the user chose) or 1 (a default image). A file whose
// size is not kImageBytes is refused before the device is opened. The device restarts after a
// successful write.
ImageStatus WriteImageFile(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& path,
                           std::int32_t mode);

// The default image of profile 0, 1 or 2 of a family in the program's folder; empty for another
// profile.
std::filesystem::path DefaultImagePath(device::Family family, const std::filesystem::path& programFolder,
                                       int profile);

// Restores default profile `profile` (0 to 2): imagePath = its default image, the pointer
// settings back to their defaults, then WriteImageFile with write mode 1. The same with profile
// 0 recovers a device whose stored configuration is unusable.
ImageStatus RestoreProfile(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& programFolder,
                           int profile, std::filesystem::path& imagePath, PointerSettings& pointer,
                           platform::PointerSystem& pointerSystem);

}  // namespace halvren::mouse
