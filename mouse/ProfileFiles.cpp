#include "mouse/ProfileFiles.h"

#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "mouse/MouseProfileModel.h"

namespace halvren::mouse {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.empty() || !path.has_filename()) return false;
  std::random_device random;
  std::filesystem::path aside = path;
  aside += L".part" + std::to_wstring(random() % 100000u);
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(aside, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(aside, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(aside, ignored);
    return false;
  }
  return true;
}

ImageStatus SaveImage(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& path) {
  if (path.empty()) return ImageStatus::NoPath;
  if (device.InitMCUDevice(open.ids.vendor, open.ids.product, open.fireMacroFlag) != 0) {
    return ImageStatus::DeviceAbsent;
  }
  std::array<std::uint8_t, kImageBytes> image{};
  const std::int32_t status = device.SaveConfiguration(image.data());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (status != 0) return ImageStatus::DeviceFailed;
  return WriteFileBytes(path, image) ? ImageStatus::Done : ImageStatus::FileNotWritten;
}

ImageStatus WriteImageFile(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& path,
                           std::int32_t mode) {
  if (path.empty()) return ImageStatus::NoPath;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return ImageStatus::FileUnreadable;
  if (bytes->size() != kImageBytes) return ImageStatus::WrongSize;
  if (device.InitMCUDevice(open.ids.vendor, open.ids.product, open.fireMacroFlag) != 0) {
    return ImageStatus::DeviceAbsent;
  }
  std::array<std::uint8_t, kImageBytes> image{};
  std::copy(bytes->begin(), bytes->end(), image.begin());
  return device.WriteConfiguration(image.data(), mode) == 0 ? ImageStatus::Done : ImageStatus::DeviceFailed;
}

std::filesystem::path DefaultImagePath(device::Family family, const std::filesystem::path& programFolder,
                                       int profile) {
  if (profile < 0 || profile > 2) return {};
  return programFolder / TraitsOf(family).defaultImages[static_cast<std::size_t>(profile)];
}

ImageStatus RestoreProfile(MouseDevice& device, const DeviceOpen& open, const std::filesystem::path& programFolder,
                           int profile, std::filesystem::path& imagePath, PointerSettings& pointer,
                           platform::PointerSystem& pointerSystem) {
  imagePath = DefaultImagePath(device.family(), programFolder, profile);
  if (imagePath.empty()) return ImageStatus::NoPath;
  ResetPointerSettings(pointer, pointerSystem);
  return WriteImageFile(device, open, imagePath, 1);
}

}  // namespace halvren::mouse
