// The dialog host of the Velk, Dorn and Quill pages: their profile model and device.
#pragma once

#include <functional>
#include <vector>

#include "keys/AssignmentText.h"
#include "keys/dialogs/KeyEditHost.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"

namespace halvren::keys {

struct MousePageFlags {
  bool fireMacroSupported = false;
  bool sevenPresets = false;
  bool macroFolderMode = false;
};

class MouseKeyEditHost final : public DeviceMacroHost {
 public:
  // `device` may be null (no device bound): the switch table is then only kept in the model.
  // `transfer`: the page's macro transfer (without a port nothing goes on or off the device).
  MouseKeyEditHost(mouse::MouseProfileModel& model, mouse::MouseDevice* device, macro::TransferTarget transfer,
                   MousePageFlags flags, const TextLookup& texts);

  MouseFamily Family() const override;
  std::int32_t Variant() const override { return model_.variant; }
  // The profile whose table the dialog edits (every profile but the first of a two-table device is
  // its second).
  std::int32_t ProfileIndex() const override { return model_.ActiveTable(); }
  bool FireMacroSupported() const override { return flags_.fireMacroSupported; }
  bool SevenPresets() const override { return flags_.sevenPresets; }
  bool MacroFolderMode() const override { return flags_.macroFolderMode; }
  const std::vector<ButtonAssignment>& ActiveTable() const override;
  std::vector<const std::vector<ButtonAssignment>*> AllTables() const override;
  std::wstring TextOf(const ButtonAssignment& a) override;
  std::uint32_t FireSlotCountIndex(int slot) const override;
  std::uint32_t FireSlotInterval(int slot) const override;
  bool FireSlotContinuous(int slot) const override;
  std::uint8_t RecoilParam() const override { return model_.recoilParam; }
  bool KeepLeft() const override { return KeepLeftFlag(Family()) != 0; }
  void WriteSwitchTable(const std::array<std::uint8_t, 8>& table) override;
  std::array<std::uint8_t, 8> SwitchTable() const override { return model_.ledSwitchTable; }

 private:
  mouse::MouseProfileModel& model_;
  mouse::MouseDevice* device_;
  MousePageFlags flags_;
  const TextLookup& texts_;
};

// The mouse family of a device family (Velk for a family without mouse buttons).

}  // namespace halvren::keys
