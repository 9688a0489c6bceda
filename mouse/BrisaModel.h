// The models of the two mouse families whose library keeps a working copy of the settings:
// Brisa (BrisaDeviceModel) and Brisa_Driver (BrisaDriverDeviceModel). Plain records; the calls
// that fill them from the library and hand them back are in mouse/BrisaDevice.h.
//
// Stages count from 0 (the colour calls take the stage number, one above the index); there are
// two key tables of three-byte assignments; a rapid-fire count of 0xFF means continuous fire.
// Brisa_Driver keeps four bytes of its lighting and sensitivity on the host (DriverLedCpiData),
// stored in the side file "DriverTempCPIAndLedData.bin" and passed to the library when the
// device is opened.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "keys/KeyCodes.h"
#include "macro/MacroModel.h"

namespace halvren::mouse {

inline constexpr int kBrisaStages = 7;
inline constexpr int kBrisaProfiles = 2;
inline constexpr int kBrisaMinStages = 2;
inline constexpr int kBrisaRecoilRecords = 10;
inline constexpr std::size_t kBrisaFireBufferBytes = 24;
inline constexpr std::int32_t kBrisaContinuousFire = 0xFF;
inline constexpr int kBrisaMaxButtons = 14;  // buttons a key table can hold

// Lighting effects of both families (ledMode, bits 0 to 2 of DriverLedCpiData b1).
enum BrisaLedMode : std::int32_t {
  kBrisaLedRainbow = 1,
  kBrisaLedRandomLeisure = 2,
  kBrisaLedRandomSleep = 3,
  kBrisaLedRandomSport = 4,
  kBrisaLedDpiBreath = 5,
  kBrisaLedDpiLightOn = 6,
  kBrisaLedOff = 7,
};

struct BrisaCpiStage {
  std::int32_t blue = 0;
  std::int32_t green = 0;
  std::int32_t red = 0;
  std::int32_t value = 0;  // the device's step number

  // The colour as the page shows it: opaque 0xFFRRGGBB.
  std::uint32_t Argb() const {
    return 0xFF000000u | static_cast<std::uint32_t>(red & 0xFF) << 16 |
           static_cast<std::uint32_t>(green & 0xFF) << 8 | static_cast<std::uint32_t>(blue & 0xFF);
  }
  friend bool operator==(const BrisaCpiStage&, const BrisaCpiStage&) = default;
};

// A button's function as these families store it: type, param1, param2 (param3 stays 0) and the
// button's place in its table (from 0). The shared assignment record, so that the assignment
// dialog and the macro transfer work on it unchanged.
using BrisaButtonAssignment = keys::ButtonAssignment;
// Key tables 0 and 1 (the third is never used; the shape is the one the macro transfer edits).
using BrisaKeyTables = std::array<std::vector<BrisaButtonAssignment>, 3>;

// One recoil preset record of Brisa, as its library hands it out:
//   macro   Device_Get_Fire_Macro_Data_Brisa (slot, &macro[0], &macro[1], &macro[2])
//   colour  Device_Get_Fire_RGB_Brisa (&red, &green, &blue, slot)   / Device_Set_Fire_RGB_Brisa
//   yAxis   Device_Get_Fire_YAxis_Brisa (slot, &yAxis)
//   buffer  Device_Get_Fire_Buffer_Brisa (slot, buffer, 24)          / Device_Set_Fire_Buffer_Brisa
// The library takes back only the colour and the 24-byte pattern; the recoil editor keeps its
// fields (stop, count, vertical movement and offset, delay) in the pattern. Written records reach
// the device when the recoil data is committed (WriteFireData_Brisa, see BrisaLibrary).
struct BrisaFireRecord {
  std::array<std::uint8_t, 3> macro{};
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;
  std::int32_t yAxis = 0;
  std::array<std::uint8_t, kBrisaFireBufferBytes> buffer{};
  friend bool operator==(const BrisaFireRecord&, const BrisaFireRecord&) = default;
};

// What both families keep alike.
struct BrisaCommonModel {
  std::int32_t profileIndex = 0;  // 0 or 1: key table in use
  std::int32_t cpiCount = kBrisaMinStages;  // 2 to 7
  std::int32_t cpiGear = 0;  // current stage from 0 (Brisa_Driver: as the library last reported it)
  std::array<BrisaCpiStage, kBrisaStages> cpiStages{};
  BrisaKeyTables keyTables;
  std::int32_t fireCount = 0;  // shot count minus 1; kBrisaContinuousFire = continuous
  std::int32_t fireTime = 0;   // 0 to 255
  std::vector<macro::MacroRecord> macros;

  int ActiveTable() const { return profileIndex == 1 ? 1 : 0; }
  friend bool operator==(const BrisaCommonModel&, const BrisaCommonModel&) = default;
};

struct BrisaDeviceModel : BrisaCommonModel {
  std::int32_t ledOff = 0;         // 0 lighting on, 1 off
  std::int32_t ledBrightness = 1;  // 1 full, 0 half
  std::int32_t ledMode = kBrisaLedRainbow;
  std::int32_t ledSpeed = 0;
  // b4cpi, lcpi, fireFn, saveKey: 0 or 1.
  std::array<std::int32_t, 4> specialKeys{};
  // middle button, sensitivity button, recoil button: 0 or 1.
  std::array<std::int32_t, 3> pressTypes{};
  std::vector<BrisaFireRecord> fireMacros;
  friend bool operator==(const BrisaDeviceModel&, const BrisaDeviceModel&) = default;
};

// The four host-kept bytes of Brisa_Driver.
//   b0  current stage from 0 (low four bits)
//   b1  bits 0 to 2: lighting effect 1 to 7; bit 3: lighting off
//   b2  kept as read, never changed
//   b3  the current stage's step number
struct DriverLedCpiData {
  std::array<std::uint8_t, 4> bytes{0x01, 0x02, 0xFF, 0x04};

  int Stage() const { return bytes[0] & 0x0F; }
  int Effect() const { return bytes[1] & 0x07; }
  bool LightingOff() const { return (bytes[1] & 0x08) != 0; }
  void SetEffect(int code) { bytes[1] = static_cast<std::uint8_t>((bytes[1] & ~0x07) | (code & 0x07)); }
  void SetLightingOff(bool off) {
    bytes[1] = static_cast<std::uint8_t>(off ? (bytes[1] | 0x08) : (bytes[1] & ~0x08));
  }
  friend bool operator==(const DriverLedCpiData&, const DriverLedCpiData&) = default;
};

struct BrisaDriverDeviceModel : BrisaCommonModel {
  DriverLedCpiData driverLedCpiData;
  // middle button, sensitivity button, recoil button: kept by the page only, never sent.
  std::array<std::int32_t, 3> pressTypes{};
  friend bool operator==(const BrisaDriverDeviceModel&, const BrisaDriverDeviceModel&) = default;
};

// The process's models (UI thread only).
BrisaDeviceModel& ProcessBrisaModel();
BrisaDriverDeviceModel& ProcessBrisaDriverModel();

// ---- the side file ------------------------------------------------------------------------------

inline constexpr const wchar_t* kDriverSideFileName = L"DriverTempCPIAndLedData.bin";
// Offset of the four host-kept bytes in a Brisa_Driver configuration image.
inline constexpr std::size_t kDriverImageHostBytes = 0xA0;

// The four bytes of the side file in `macroFolder`; when it cannot be read (or is not four bytes
// long), the copy in `programFolder`; otherwise 01 02 FF 04.
DriverLedCpiData ReadDriverSideFile(const std::filesystem::path& macroFolder,
                                    const std::filesystem::path& programFolder);
// Writes the four bytes to the side file in `macroFolder` (created when missing): aside, then
// renamed over the old file. True when written.
bool WriteDriverSideFile(const std::filesystem::path& macroFolder, const DriverLedCpiData& data);

// The host-kept bytes of an image (nothing when it is too short) and putting them in.
std::optional<DriverLedCpiData> DriverBytesOfImage(const std::vector<std::uint8_t>& image);
void PutDriverBytesInImage(std::vector<std::uint8_t>& image, const DriverLedCpiData& data);

}  // namespace halvren::mouse
