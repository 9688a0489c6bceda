// The device side of the Brisa and Brisa_Driver pages: their library (BrisaLibrary, one class
// over the two families' entry points), the group operations that move one group of a model to or
// from the library's working copy, the connect sequence with its bounded recovery, and the
// numbered commands.
//
// The library keeps a working copy of the mouse's settings: ReadAll fills it from the device,
// Get/Set calls read and change the copy, WriteAll commits the copy to the device. So an edit on
// the page calls its group's Set operation at once (UI thread); the device has it only after the
// write command (command 0) has committed the copy.
//
//   Connect (device worker)
//     Open (Brisa_Driver: with the four host-kept bytes)           -> not 0: NotPresent
//     ReadAll -> 0x8000FFFF: the stored settings are unusable:
//        restore default image 1, wait, open again (up to 20 tries 500 ms apart), read again;
//        at most kBrisaRecoveryLimit restores in a row, then GaveUp (the user is told)
//     ReadButtonTable 0 and 1, (Brisa: recoil records), rapid fire, ReadSensitivity,
//     (Brisa: lighting, special keys, press types), profile, device macros
//     a read that failed part-way is made again (kBrisaReadTries in all), then Incomplete: a model
//     read only in part is never adopted (its unread stages would be written back as zeros)
//
//   Commands (device worker, over a copy of the model)
//     0  commit: Brisa opens and writes the copy; Brisa_Driver (connected only) sends its four
//        bytes, writes the copy and rewrites the side file
//     1, 4, 5  restore default image 1, 2, 3 (pointer settings reset first); the device restarts
//     2  save the device's image to the chosen file (Brisa_Driver: its four bytes at 0xA0)
//     3  import the chosen file; the device restarts
//
// Every operation answers true only when every library call it made returned 0; a value whose
// read failed keeps its old value.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "device/DLLFunctionManager.h"
#include "device/EntryPoints.h"
#include "device/Families.h"
#include "mouse/BrisaModel.h"
#include "mouse/PointerSettings.h"
#include "mouse/ProfileFiles.h"
#include "platform/PointerSystem.h"

namespace halvren::mouse {

// The entry points of Brisa or Brisa_Driver. Calls the family does not have (lighting, press
// types and recoil records on Brisa_Driver; the host bytes on Brisa) answer kMissingEntryPoint.
class BrisaLibrary {
 public:
  BrisaLibrary(const device::DLLFunctionManager& manager, device::Family family);
  device::Family family() const { return family_; }
  bool IsDriver() const { return family_ == device::Family::Brisa_Driver; }

  // Brisa_Driver passes the four host-kept bytes; Brisa ignores them.
  std::int32_t Open(const DriverLedCpiData& hostBytes) const;
  std::int32_t ReadAll() const;
  std::int32_t WriteAll() const;

  std::int32_t GetProfile(std::int32_t* profile) const;
  std::int32_t SetProfile(std::int32_t profile) const;
  std::int32_t GetFireCount(std::int32_t* count) const;
  std::int32_t SetFireCount(std::int32_t count) const;
  std::int32_t GetFireTime(std::int32_t* time) const;
  std::int32_t SetFireTime(std::int32_t time) const;
  std::int32_t GetCpiCount(std::int32_t* count) const;
  std::int32_t SetCpiCount(std::int32_t count) const;
  std::int32_t GetCpiCurrent(std::int32_t* stage) const;
  // Brisa: the stage from 0; Brisa_Driver: host byte b0.
  std::int32_t SetCpiCurrent(std::int32_t stage) const;
  // Value first, stage index 0 to 6.
  std::int32_t GetCpiValue(std::int32_t* value, std::int32_t stage) const;
  std::int32_t SetCpiValue(std::int32_t value, std::int32_t stage) const;
  // Stage number 1 to 7.
  std::int32_t GetCpiRgb(std::int32_t* red, std::int32_t* green, std::int32_t* blue, std::int32_t number) const;
  std::int32_t SetCpiRgb(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t number) const;
  // Table 0 or 1, button from 0.
  std::int32_t GetKey(std::int32_t table, std::int32_t button, std::uint8_t* b0, std::uint8_t* b1,
                      std::uint8_t* b2) const;
  std::int32_t SetKey(std::int32_t table, std::int32_t button, std::int32_t b0, std::int32_t b1,
                      std::int32_t b2) const;
  // Device macro at position `slot` (from 0): 32-byte name, MacroDataBytes() of data.
  std::int32_t GetMacro(std::int32_t slot, std::uint8_t* name32, std::uint8_t* data) const;
  std::size_t MacroDataBytes() const { return IsDriver() ? 2016 : 224; }

  // Brisa only.
  std::int32_t GetLedOff(std::int32_t* off) const;
  std::int32_t SetLedOff(std::int32_t off) const;
  std::int32_t GetLedBrightness(std::int32_t* brightness) const;
  std::int32_t SetLedBrightness(std::int32_t brightness) const;
  std::int32_t GetLedMode(std::int32_t* mode) const;
  std::int32_t SetLedMode(std::int32_t mode) const;
  std::int32_t GetLedSpeed(std::int32_t* speed) const;
  std::int32_t SetLedSpeed(std::int32_t speed) const;
  std::int32_t GetSpecialKeys(std::array<std::int32_t, 4>& keys) const;
  std::int32_t SetSpecialKeys(const std::array<std::int32_t, 4>& keys) const;
  // 0 middle button, 1 sensitivity button, 2 recoil button.
  std::int32_t GetPressType(int which, std::int32_t* type) const;
  std::int32_t SetPressType(int which, std::int32_t type) const;
  std::int32_t GetFireRecord(std::int32_t slot, BrisaFireRecord& record) const;
  // The colour and the pattern of recoil record `slot` into the working copy.
  std::int32_t SetFireRecord(std::int32_t slot, const BrisaFireRecord& record) const;
  // Commits the recoil records of the working copy to the device.
  std::int32_t CommitFireRecords() const;
  std::int32_t SetChangeCallback(device::ChangeCallback callback, void* context) const;

  // Brisa_Driver only.
  std::int32_t WriteHostBytes(const DriverLedCpiData& bytes) const;

  // The configuration image (the family's image size).
  std::int32_t TakeImage(std::span<std::uint8_t> image) const;
  std::int32_t GiveImage(std::span<std::uint8_t> image, std::int32_t mode) const;

 private:
  const device::DLLFunctionManager& manager_;
  device::Family family_;
};

// ---- group operations ---------------------------------------------------------------------------

// Step count, current stage (`current`: Brisa cpiGear, Brisa_Driver b0), then for stages 0 to 6
// the value (value, index) and the colour (red, green, blue, index + 1); stops at the first failure.
bool WriteSensitivity(const BrisaCommonModel& model, const BrisaLibrary& library, std::int32_t current);
bool WriteSensitivity(const BrisaDeviceModel& model, const BrisaLibrary& library);
bool WriteSensitivity(const BrisaDriverDeviceModel& model, const BrisaLibrary& library);
// Count and current stage, then each stage's value and colour; stops at the first failure.
bool ReadSensitivity(BrisaCommonModel& model, const BrisaLibrary& library);
// Entry b of table 0, then of table 1, for every button below `count`; every button is sent even
// after a failure.
bool WriteButtonTables(const BrisaCommonModel& model, const BrisaLibrary& library, int count);
// Empties table `table` and reads buttons 0 to count - 1 into it; stops at the first failure.
bool ReadButtonTable(BrisaCommonModel& model, const BrisaLibrary& library, int table, int count);
// Shot count, then time.
bool WriteRapidFire(const BrisaCommonModel& model, const BrisaLibrary& library);
bool ReadRapidFire(BrisaCommonModel& model, const BrisaLibrary& library);
bool WriteProfile(const BrisaCommonModel& model, const BrisaLibrary& library);
bool ReadProfile(BrisaCommonModel& model, const BrisaLibrary& library);
// Brisa: on/off, brightness, effect, speed, then the four special keys in one call.
bool WriteLighting(const BrisaDeviceModel& model, const BrisaLibrary& library);
bool ReadLighting(BrisaDeviceModel& model, const BrisaLibrary& library);
// Brisa: middle, sensitivity, recoil.
bool WritePressTypes(const BrisaDeviceModel& model, const BrisaLibrary& library);
bool ReadPressTypes(BrisaDeviceModel& model, const BrisaLibrary& library);
// Brisa: empties fireMacros and reads records 0 to 9; stops at the first failure.
bool ReadFireRecords(BrisaDeviceModel& model, const BrisaLibrary& library);
// Empties `macros` and reads the device's macros from position 0 until a read fails; their ids
// are their addresses.
void ReadDeviceMacros(BrisaCommonModel& model, const BrisaLibrary& library);

// ---- connect ------------------------------------------------------------------------------------

// Default images written in a row, each followed by a read that still found the settings
// unusable, before the connect gives up.
inline constexpr int kBrisaRecoveryLimit = 2;
// Tries to open the device again after an image write, and the pause between two of them.
inline constexpr int kBrisaReopenTries = 20;
inline constexpr std::chrono::milliseconds kBrisaReopenPause{500};
// Reads of the whole device in one connect when a read fails part-way; a model read only in part
// is never handed on.
inline constexpr int kBrisaReadTries = 3;

// What the connect needs besides the model and the library.
struct BrisaSession {
  int buttonCount = 0;  // buttons per key table, from the page's layout
  std::filesystem::path programFolder;  // default images; the side file's second place
  std::filesystem::path macroFolder;    // the side file (Brisa_Driver)
  DriverLedCpiData hostBytes;           // Brisa_Driver: passed to the open call
  PointerSettings* pointer = nullptr;   // the process's record when null
  platform::PointerSystem* pointerSystem = nullptr;  // the system's when null
  bool connected = false;               // the page counts as connected (Brisa_Driver commands)
  std::filesystem::path imagePath;      // save and import: the chosen file
  // Waits (tests may shorten them; the device's own pace otherwise).
  std::function<void(std::chrono::milliseconds)> sleep;

  PointerSettings& Pointer() const;
  platform::PointerSystem& PointerSystemOrDefault() const;
  void Wait(std::chrono::milliseconds ms) const;
};

enum class BrisaConnectOutcome {
  Connected,       // the model holds the device
  NotPresent,      // the device did not open
  RecoveryFailed,  // unusable settings, and the default image could not be written (see `image`)
  GaveUp,          // unusable settings even after kBrisaRecoveryLimit default images
  Incomplete,      // every one of kBrisaReadTries reads failed part-way; the model is as it was
};

struct BrisaConnectResult {
  BrisaConnectOutcome outcome = BrisaConnectOutcome::NotPresent;
  bool complete = true;  // every group read (a Connected outcome is always complete)
  int restores = 0;      // default images written by this connect
  std::optional<ImageResult> image;  // the last default image write
  // Brisa_Driver: the host bytes after a restore (taken from the default image; the side file
  // was rewritten with them).
  std::optional<DriverLedCpiData> hostBytes;
};

// The read after the device was opened (no recovery): `readAll` is the read-all call's status
// (0x8000FFFF: unusable settings, nothing else read); true when every group was read.
bool ReadBrisa(BrisaDeviceModel& model, const BrisaLibrary& library, int buttonCount, std::int32_t& readAll);
bool ReadBrisaDriver(BrisaDriverDeviceModel& model, const BrisaLibrary& library, int buttonCount,
                     std::int32_t& readAll);

// The whole connect of either family, with the bounded recovery. `restoresBefore`: default
// images already written for this device since its last good read (a connect that follows a
// recovery counts on); the total never goes beyond kBrisaRecoveryLimit.
BrisaConnectResult ConnectBrisa(BrisaDeviceModel& model, const BrisaLibrary& library, BrisaSession& session,
                                int restoresBefore = 0);
BrisaConnectResult ConnectBrisaDriver(BrisaDriverDeviceModel& model, const BrisaLibrary& library,
                                      BrisaSession& session, int restoresBefore = 0);
// After an image write: wait (500 ms Brisa, 100 ms Brisa_Driver), then open up to 20 times, 500
// ms apart, until the device answers. True when it opened.
bool ReopenAfterImageWrite(const BrisaLibrary& library, const BrisaSession& session);

// ---- commands -----------------------------------------------------------------------------------

enum class BrisaCommand : int {
  Commit = 0,
  RestoreProfile1 = 1,
  SaveImage = 2,
  ImportImage = 3,
  RestoreProfile2 = 4,
  RestoreProfile3 = 5,
};

struct BrisaCommandOutcome {
  bool known = false;
  bool succeeded = false;
  bool imageWritten = false;  // the device got a new image and restarts; the page reads it again
  std::optional<ImageResult> image;  // save, import, restore
  // Brisa_Driver: the host bytes the device has now (commit, import, restore); the side file was
  // rewritten with them unless sideFileFailed.
  std::optional<DriverLedCpiData> hostBytes;
  bool sideFileFailed = false;
};

// The default image of restore command `code` (0 to 2), or -1.
int RestoreProfileOf(int code);

BrisaCommandOutcome RunBrisaCommand(int code, const BrisaDeviceModel& model, const BrisaLibrary& library,
                                    const BrisaSession& session);
BrisaCommandOutcome RunBrisaDriverCommand(int code, const BrisaDriverDeviceModel& model, const BrisaLibrary& library,
                                          const BrisaSession& session);

// Image transfers of either family. Brisa_Driver: a save puts `hostBytes` at 0xA0; an import or
// restore opens the device with the bytes at 0xA0 of the file. `beforeWrite` runs once the file
// has been found whole (a restore resets the pointer settings there).
ImageResult SaveBrisaImage(const BrisaLibrary& library, const BrisaSession& session, const DriverLedCpiData& hostBytes);
ImageResult WriteBrisaImage(const BrisaLibrary& library, const BrisaSession& session, const std::filesystem::path& path,
                            std::int32_t mode, const std::function<void()>& beforeWrite,
                            std::optional<DriverLedCpiData>* bytesOut);

}  // namespace halvren::mouse
