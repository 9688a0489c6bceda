// The profile model of a mouse of the Velk, Dorn or Quill family: the in-memory copy of what the
// device stores, and the group operations that move one group of it to or from the device.
//
// Every operation returns true only when every library call it made returned 0. A value whose
// read failed keeps its old value. An index outside its table is refused: the operation returns
// false without calling the library and without touching the model.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "device/Families.h"
#include "keys/KeyCodes.h"
#include "macro/MacroModel.h"
#include "mouse/MouseDevice.h"

namespace halvren::mouse {

inline constexpr int kStageCount = 7;
inline constexpr int kFireSlotCount = 3;
inline constexpr int kMaxProfiles = 3;
inline constexpr int kStripLedCount = 32;
inline constexpr int kFireMacroDataBytes = 24;

struct CpiStage {
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;
  std::int32_t value = 0;  // the device's step number

  // The colour as the page shows it: opaque 0xFFRRGGBB.
  std::uint32_t Argb() const {
    return 0xFF000000u | static_cast<std::uint32_t>(red & 0xFF) << 16 |
           static_cast<std::uint32_t>(green & 0xFF) << 8 | static_cast<std::uint32_t>(blue & 0xFF);
  }
  friend bool operator==(const CpiStage&, const CpiStage&) = default;
};

// One rapid-fire slot. The device keeps countIndex and interval; continuous comes from the
// button assignments that use the slot.
struct FirePreset {
  std::int32_t countIndex = 0;  // shot count minus 1
  std::int32_t interval = 0;    // 0 to 4096
  std::uint8_t continuous = 0;
  friend bool operator==(const FirePreset&, const FirePreset&) = default;
};

struct StripLed {
  std::int32_t enabled = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const StripLed&, const StripLed&) = default;
};

// One recoil preset record.
struct FireMacroRecord {
  std::uint8_t byte0 = 0;
  std::uint8_t byte1 = 0;
  std::int32_t word0 = 0;
  std::int32_t word1 = 0;
  std::int32_t word2 = 0;
  std::array<std::uint8_t, kFireMacroDataBytes> data{};
  friend bool operator==(const FireMacroRecord&, const FireMacroRecord&) = default;
};

// What a family's device and model look like, as data.
struct MouseFamilyTraits {
  device::Family family;
  int profiles;             // key tables of the (basic) device
  int profilesStrip;        // key tables of the strip variant (Velk)
  int fireMacros;           // recoil presets read at connect (basic)
  int fireMacrosStrip;      // in the strip variant (Velk)
  bool keepsVariant;        // the read-all reports a hardware variant (Velk)
  bool brightnessOnDevice;  // brightness is read and written with the speed (Velk, Quill)
  bool hasSwitchTable;      // the lighting-mode switch table (Velk)
  bool hasComboKeys;        // combination-key groups and the random delay (Quill)
  int openDelayMs;          // pause before the device is opened for a connect (Dorn)
  bool reportsRestart;      // a reset callback tells when a restarted device is back (Velk); the
                            // others are read again when the device arrives after its restart
};

// Velk, Dorn or Quill; Velk's for any other family.
const MouseFamilyTraits& TraitsOf(device::Family family);

struct MouseProfileModel {
  device::Family family = device::Family::Velk;

  std::int32_t variant = 0;       // Velk: status word of the last read-all; 0 basic, else strip
  std::int32_t profileIndex = 0;  // 0 to 2
  std::int32_t cpiCount = 1;      // 1 to 7
  std::int32_t cpiGear = 1;       // 1 to 7
  std::vector<CpiStage> cpiStages;  // all seven, in stage order
  std::int32_t reportRate = 0;      // 0 to 3
  std::array<std::vector<keys::ButtonAssignment>, kMaxProfiles> keyTables;
  std::array<FirePreset, kFireSlotCount> firePresets;
  std::array<std::uint8_t, kFireSlotCount> fireContinuous{};
  std::int32_t ledMode = 0;
  std::int32_t ledSpeed = 0;
  std::int32_t ledBrightness = 0;  // 1 full, 0 half
  std::vector<StripLed> stripLeds;
  std::uint8_t ledPowerFlag = 0;  // 1: the strip is on (the device reports 0)
  std::array<std::uint8_t, 3> soundSettings{};
  std::array<std::uint8_t, 8> ledSwitchTable{};
  std::vector<FireMacroRecord> fireMacros;
  std::vector<macro::MacroRecord> macros;  // on the device, in device order
  std::uint8_t recoilParam = 0;

  // Quill.
  std::int32_t ledKind = 1;  // lighting kind passed with the speed: 0 "RGB", 1 another
  std::array<std::uint8_t, 4> comboGroup2{};
  std::array<std::uint8_t, 4> comboGroup4{};
  std::int32_t increasedRandomTime = 0;

  const MouseFamilyTraits& traits() const { return TraitsOf(family); }
  bool IsStripVariant() const { return traits().keepsVariant && variant != 0; }
  // Key tables and recoil presets the device of the last read has.
  int ProfileCount() const;
  int FireMacroCount() const;
  // The key table the active profile uses (a profile beyond the device's tables uses its last).
  int ActiveTable() const;
};

using VelkDeviceModel = MouseProfileModel;

// An empty model of a family.
MouseProfileModel EmptyModel(device::Family family);

// The process-wide model of a family (Velk, Dorn, Quill), created on first use.
MouseProfileModel& ProcessModel(device::Family family);
inline VelkDeviceModel& VelkModel() { return ProcessModel(device::Family::Velk); }

// ---- Group operations -------------------------------------------------------------------------

bool ReadProfileIndex(MouseProfileModel& model, MouseDevice& device);
// The active profile and the current stage: what the device's own buttons change.
bool ReadProfileAndStage(MouseProfileModel& model, MouseDevice& device);
bool WriteProfileIndex(const MouseProfileModel& model, MouseDevice& device);

// cpiGear and cpiCount (a failure only lowers the result), then the seven stages anew: stops
// with false at the first failed value or colour read, keeping the stages read so far.
bool ReadSensitivity(MouseProfileModel& model, MouseDevice& device);
// cpiGear, cpiCount, then value and colour of stage number `stage` (1 to 7) unless it is -1.
// The DPI stages batch: stops at the first failure.
bool WriteSensitivity(const MouseProfileModel& model, MouseDevice& device, int stage);

// Empties the profile's table and reads buttons 0 to count - 1; stops with false at the first failure.
bool ReadButtonTable(MouseProfileModel& model, MouseDevice& device, int profile, int count);
bool WriteButton(const MouseProfileModel& model, MouseDevice& device, int profile, int button);

// Slots 0, 1, 2 in turn; stops at the first failure.
bool ReadRapidFire(MouseProfileModel& model, MouseDevice& device);
bool WriteRapidFireSlot(const MouseProfileModel& model, MouseDevice& device, int slot);

bool ReadPollingRate(MouseProfileModel& model, MouseDevice& device);
bool WritePollingRate(const MouseProfileModel& model, MouseDevice& device);

// Speed and brightness (brightness only where the device keeps it), the mode, and in the strip
// variant the 32 strip LEDs and the power flag.
bool ReadLighting(MouseProfileModel& model, MouseDevice& device);
// Speed and brightness when the last read-all's status word was 0 (always for Dorn and Quill),
// then the mode.
bool WriteLighting(const MouseProfileModel& model, MouseDevice& device);
bool WriteStripLed(const MouseProfileModel& model, MouseDevice& device, int index);

bool ReadSoundSettings(MouseProfileModel& model, MouseDevice& device);
bool WriteSoundSettings(const MouseProfileModel& model, MouseDevice& device);
// The power flag is 1 while the strip is on; the device reports and takes 0 for on, 1 for off.
bool WriteLedPower(const MouseProfileModel& model, MouseDevice& device);
bool ReadSwitchTable(MouseProfileModel& model, MouseDevice& device);
bool WriteSwitchTable(const MouseProfileModel& model, MouseDevice& device);

// Appends the preset `slot` (0 to the family's preset count - 1) to fireMacros.
bool ReadFireMacro(MouseProfileModel& model, MouseDevice& device, int slot);
// Writes fireMacros[slot].
bool WriteFireMacro(const MouseProfileModel& model, MouseDevice& device, int slot);

// The device's macros from slot 0 upwards until a read fails; replaces `macros`.
bool ReadMacros(MouseProfileModel& model, MouseDevice& device);
// Macro upload: swaps the two bytes of every 16-bit unit of the 16-byte name buffer in place,
// then writes (slot, name, data, length). -1 appends.
std::int32_t UploadMacro(MouseDevice& device, std::int32_t slot, std::array<std::uint8_t, 16>& name,
                         std::uint8_t* data, std::int32_t length);

// Quill.
bool ReadComboGroups(MouseProfileModel& model, MouseDevice& device);
bool WriteComboGroups(const MouseProfileModel& model, MouseDevice& device);
bool ReadRandomTime(MouseProfileModel& model, MouseDevice& device);
bool WriteRandomTime(const MouseProfileModel& model, MouseDevice& device);

// ---- Rapid fire -------------------------------------------------------------------------------

// The slot (0 to 2) a rapid-fire assignment (type 6) belongs to: the first slot whose countIndex
// equals the low nibble of param1; -1 when none does or the entry is no rapid-fire assignment.
int RapidFireSlotOf(const MouseProfileModel& model, const keys::ButtonAssignment& entry);

}  // namespace halvren::mouse
