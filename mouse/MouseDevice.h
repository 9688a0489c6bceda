// The device-library interface that Velk, Dorn and Quill share, as one set of calls.
//
// Each family exports the same entry points with its own suffix and a few differences in shape
// (device/EntryPoints.h). MouseDevice hides them: the profile model and its operations are written
// once against this interface, and LibraryMouseDevice(family) binds it to a family's entry points
// in the library manager. Calls a family does not have answer kMissingEntryPoint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/DLLFunctionManager.h"
#include "device/EntryPoints.h"
#include "device/Families.h"

namespace halvren::mouse {

class MouseDevice {
 public:
  virtual ~MouseDevice() = default;

  virtual device::Family family() const = 0;

  virtual std::int32_t InitMCUDevice(std::int32_t vendor, std::int32_t product, std::int32_t fireMacroFlag) = 0;
  // Velk fills *status (0 basic, otherwise the strip variant); the other families set it to 0.
  virtual std::int32_t ReadDeviceData(std::int32_t* status) = 0;

  virtual std::int32_t GetCpiCount(std::int32_t* count) = 0;
  virtual std::int32_t SetCpiCount(std::int32_t count) = 0;
  virtual std::int32_t GetCpiGear(std::int32_t* stage) = 0;
  virtual std::int32_t SetCpiGear(std::int32_t stage) = 0;
  virtual std::int32_t GetCpiValue(std::int32_t stage, std::int32_t* value) = 0;
  virtual std::int32_t SetCpiValue(std::int32_t stage, std::int32_t value) = 0;
  virtual std::int32_t GetCpiColor(std::int32_t stage, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) = 0;
  virtual std::int32_t SetCpiColor(std::int32_t stage, std::int32_t red, std::int32_t green, std::int32_t blue) = 0;
  virtual std::int32_t GetProfile(std::int32_t* profile) = 0;
  virtual std::int32_t SetProfile(std::int32_t profile) = 0;
  virtual std::int32_t GetReportRate(std::int32_t* level) = 0;
  virtual std::int32_t SetReportRate(std::int32_t level) = 0;
  // Velk: speed and brightness; Dorn: speed only (brightness is neither read nor sent);
  // Quill: speed, brightness and the lighting kind (0 "RGB", 1 another kind).
  virtual std::int32_t GetLedRate(std::int32_t* speed, std::int32_t* brightness, std::int32_t kind) = 0;
  virtual std::int32_t SetLedRate(std::int32_t speed, std::int32_t brightness, std::int32_t kind) = 0;
  virtual std::int32_t GetLedMode(std::int32_t* mode) = 0;
  virtual std::int32_t SetLedMode(std::int32_t mode) = 0;
  virtual std::int32_t GetFireKey(std::int32_t slot, std::int32_t* countIndex, std::int32_t* interval) = 0;
  virtual std::int32_t SetFireKey(std::int32_t slot, std::int32_t countIndex, std::int32_t interval) = 0;
  virtual std::int32_t GetFireMacro(std::int32_t slot, std::uint8_t* pattern24, std::int32_t* byte0,
                                    std::int32_t* byte1, std::int32_t* word0, std::int32_t* word1,
                                    std::int32_t* word2) = 0;
  virtual std::int32_t SetFireMacro(std::int32_t slot, std::uint8_t* pattern24, std::int32_t byte0,
                                    std::int32_t byte1, std::int32_t word0, std::int32_t word1,
                                    std::int32_t word2) = 0;
  // Layer and button count from 1.
  virtual std::int32_t GetButton(std::int32_t layer, std::int32_t button, std::uint8_t* type, std::uint8_t* p1,
                                 std::uint8_t* p2, std::uint8_t* p3) = 0;
  virtual std::int32_t SetButton(std::int32_t layer, std::int32_t button, std::int32_t type, std::int32_t p1,
                                 std::int32_t p2, std::int32_t p3) = 0;
  // name: 18 bytes; data: MacroReadBytes() bytes.
  virtual std::int32_t GetMacro(std::int32_t slot, std::uint8_t* name, std::uint8_t* data, std::int32_t* macroId,
                                std::int32_t* length) = 0;
  virtual std::int32_t SetMacro(std::int32_t slot, std::uint8_t* name16, std::uint8_t* data, std::int32_t length) = 0;
  virtual std::int32_t CheckMacroLength(std::int32_t slot, std::int32_t newLength) = 0;
  virtual std::int32_t SetMacroName(std::int32_t macroId, std::uint8_t* name16) = 0;
  // The 2048-byte configuration image (Quill takes it with Devcie_Get_Device_Data_Quill).
  virtual std::int32_t SaveConfiguration(std::uint8_t* image2048) = 0;
  virtual std::int32_t WriteConfiguration(std::uint8_t* image2048, std::int32_t mode) = 0;
  virtual std::int32_t SetChangeCallback(device::ChangeCallback callback, void* context) = 0;

  // Velk only.
  virtual std::int32_t SetResetCallback(device::ResetCallback callback, void* context) = 0;
  virtual std::int32_t GetStripLed(std::int32_t led, std::uint8_t* b0, std::uint8_t* b1, std::uint8_t* b2) = 0;
  virtual std::int32_t SetStripLed(std::int32_t led, std::int32_t b0, std::int32_t b1, std::int32_t b2) = 0;
  virtual std::int32_t GetSwitchTable(std::uint8_t* table8) = 0;
  virtual std::int32_t SetSwitchTable(std::uint8_t* table8) = 0;
  virtual std::int32_t GetLedPower(std::int32_t* power) = 0;
  virtual std::int32_t SetLedPower(std::int32_t power) = 0;
  virtual std::int32_t GetSound(std::uint8_t* b0, std::uint8_t* b1, std::uint8_t* b2) = 0;
  virtual std::int32_t SetSound(std::int32_t b0, std::int32_t b1, std::int32_t b2) = 0;

  // Quill only.
  virtual std::int32_t GetCombo(std::int32_t group, std::uint8_t* b0, std::uint8_t* b1, std::uint8_t* b2,
                                std::uint8_t* b3) = 0;
  virtual std::int32_t SetCombo(std::int32_t group, std::int32_t b0, std::int32_t b1, std::int32_t b2,
                                std::int32_t b3) = 0;
  virtual std::int32_t GetRandomTime(std::int32_t* time) = 0;
  virtual std::int32_t SetRandomTime(std::int32_t time) = 0;
};

// Size of the data buffer a family's macro read fills (256; 512 for Quill), and of the name (18).
inline constexpr std::size_t kMacroReadNameBytes = 18;
std::size_t MacroReadBytes(device::Family family);

// The family's entry points in `manager` (Velk, Dorn or Quill); null for another family.
std::unique_ptr<MouseDevice> LibraryMouseDevice(const device::DLLFunctionManager& manager, device::Family family);

}  // namespace halvren::mouse
