// What the button assignment dialog needs from the page that opens it: the family's model
// (key tables, rapid-fire slots, recoilParam, flags) and the few device calls it makes itself
// (putting a macro on the device, releasing one, the lighting switch table).
//
// One host per family shape: MouseKeyEditHost serves Velk, Dorn and Quill; the three-byte pages
// give their own. Both put macros on the device and take them off through the page's macro
// transfer (DeviceMacroHost), so the ids of every macro, library record and button follow.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keys/KeyCodes.h"
#include "macro/MacroModel.h"
#include "macro/MacroTransfer.h"

namespace halvren::keys {

class KeyEditHost {
 public:
  virtual ~KeyEditHost() = default;

  virtual MouseFamily Family() const = 0;
  virtual std::int32_t Variant() const = 0;       // Velk's hardware variant; 0 elsewhere
  virtual std::int32_t ProfileIndex() const = 0;  // 0 to 2
  virtual bool FireMacroSupported() const = 0;    // the page shows the recoil tab
  virtual bool SevenPresets() const = 0;          // the page's seven-preset flag
  virtual bool MacroFolderMode() const = 0;       // the library is shown as group files

  // The active profile's key table and all key tables (first, second, third).
  virtual const std::vector<ButtonAssignment>& ActiveTable() const = 0;
  virtual std::vector<const std::vector<ButtonAssignment>*> AllTables() const = 0;

  // The display text of an assignment (and the model write-back that goes with it).
  virtual std::wstring TextOf(const ButtonAssignment& a) = 0;

  // Rapid-fire slot 0 to 2.
  virtual std::uint32_t FireSlotCountIndex(int slot) const = 0;
  virtual std::uint32_t FireSlotInterval(int slot) const = 0;
  virtual bool FireSlotContinuous(int slot) const = 0;
  virtual std::uint8_t RecoilParam() const = 0;
  virtual bool KeepLeft() const = 0;

  // The device id under which the device keeps `m` (its macroId found in the device's list).
  virtual std::optional<std::uint16_t> DeviceIdOf(const macro::MacroRecord& m) const = 0;
  // Puts `m` on the device; its id, or nullopt when the device refused it.
  virtual std::optional<std::uint16_t> PutMacroOnDevice(macro::MacroRecord& m) = 0;
  // Deletes the device macro with this id and rebinds the macro buttons of every profile (the
  // edited button included: it has no function until the dialog gives it its new one).
  virtual void ReleaseDeviceMacro(std::uint16_t id) = 0;

  // The lighting-mode switch table (Velk strip variant): stores and writes it.
  virtual void WriteSwitchTable(const std::array<std::uint8_t, 8>& table) = 0;
  // The switch table the device holds now (the dialog shows it). Default: all zero.
  virtual std::array<std::uint8_t, 8> SwitchTable() const { return {}; }
};

// The macro part of a page's host: the page's macro transfer (its device list, key tables and
// library; no port while the device is not connected, and then nothing goes on the device).
class DeviceMacroHost : public KeyEditHost {
 public:
  explicit DeviceMacroHost(macro::TransferTarget transfer) : transfer_(std::move(transfer)) {}
  std::optional<std::uint16_t> DeviceIdOf(const macro::MacroRecord& m) const override;
  std::optional<std::uint16_t> PutMacroOnDevice(macro::MacroRecord& m) override;
  void ReleaseDeviceMacro(std::uint16_t id) override;

 private:
  macro::TransferTarget transfer_;
};

// The keep-left flag of a family's recoil editor: one byte per family for the whole process,
// 1 at start.
std::uint8_t& KeepLeftFlag(MouseFamily family);

}  // namespace halvren::keys
