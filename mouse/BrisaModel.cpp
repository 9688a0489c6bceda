/*
 * Holds the two process-wide models and the Brisa_Driver host-byte helpers. Reading the side file
 * tries the macro folder, then the program folder, then falls back to the default bytes. Writing
 * goes only to the macro folder. The image helpers copy the four bytes at 0xA0 and skip images too
 * short to hold them.
 */
#include "mouse/BrisaModel.h"

#include <system_error>

#include "mouse/ProfileFiles.h"

namespace halvren::mouse {

namespace fs = std::filesystem;

BrisaDeviceModel& ProcessBrisaModel() {
  static BrisaDeviceModel model;
  return model;
}

BrisaDriverDeviceModel& ProcessBrisaDriverModel() {
  static BrisaDriverDeviceModel model;
  return model;
}

namespace {

// An empty folder, or a file that is not exactly four bytes, gives nothing, so the caller moves on
// to the next place.
std::optional<DriverLedCpiData> ReadSide(const fs::path& folder) {
  if (folder.empty()) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(folder / kDriverSideFileName, 4);
  if (!bytes || bytes->size() != 4) return std::nullopt;
  DriverLedCpiData data;
  for (std::size_t i = 0; i < 4; ++i) data.bytes[i] = (*bytes)[i];
  return data;
}

}  // namespace

DriverLedCpiData ReadDriverSideFile(const fs::path& macroFolder, const fs::path& programFolder) {
  if (auto data = ReadSide(macroFolder)) return *data;
  if (auto data = ReadSide(programFolder)) return *data;
  return DriverLedCpiData{};
}

bool WriteDriverSideFile(const fs::path& macroFolder, const DriverLedCpiData& data) {
  if (macroFolder.empty()) return false;
  std::error_code ignored;
  // A failed directory creation is not reported here; it shows up as the write returning false.
  fs::create_directories(macroFolder, ignored);
  return WriteFileBytes(macroFolder / kDriverSideFileName, data.bytes);
}

std::optional<DriverLedCpiData> DriverBytesOfImage(const std::vector<std::uint8_t>& image) {
  // Bytes 0xA0 to 0xA3 must exist, so the image needs at least 164 bytes.
  if (image.size() < kDriverImageHostBytes + 4) return std::nullopt;
  DriverLedCpiData data;
  for (std::size_t i = 0; i < 4; ++i) data.bytes[i] = image[kDriverImageHostBytes + i];
  return data;
}

void PutDriverBytesInImage(std::vector<std::uint8_t>& image, const DriverLedCpiData& data) {
  if (image.size() < kDriverImageHostBytes + 4) return;
  for (std::size_t i = 0; i < 4; ++i) image[kDriverImageHostBytes + i] = data.bytes[i];
}

}  // namespace halvren::mouse
