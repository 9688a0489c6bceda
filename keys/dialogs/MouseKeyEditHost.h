// The dialog host of the Velk, Dorn and Quill pages: their profile model and device.
#pragma once

#include <functional>
#include <vector>

#include "keys/AssignmentText.h"
#include "keys/dialogs/DeviceMacroTransfer.h"
#include "keys/dialogs/KeyEditHost.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"

namespace halvren::keys {

struct MousePageFlags {
  bool fireMacroSupported = false;
  bool sevenPresets = false;
  bool macroFolderMode = false;
};

class MouseKeyEditHost final : public KeyEditHost {
 public:
  // `device` may be null (no device bound): nothing is put on or taken off the device then.
  MouseKeyEditHost(mouse::MouseProfileModel& model, mouse::MouseDevice* device, MousePageFlags flags,
                   const TextLookup& texts);

  MouseFamily Family() const override;
  std::int32_t Variant() const override { return model_.variant; }
  std::int32_t ProfileIndex() const override { return model_.profileIndex; }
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
  std::optional<std::uint16_t> DeviceIdOf(const macro::MacroRecord& m) const override;
  std::optional<std::uint16_t> PutMacroOnDevice(macro::MacroRecord& m) override;
  void ReleaseDeviceMacro(std::uint16_t id) override;
  void WriteSwitchTable(const std::array<std::uint8_t, 8>& table) override;
  std::array<std::uint8_t, 8> SwitchTable() const override { return model_.ledSwitchTable; }

 private:
  mouse::MouseProfileModel& model_;
  mouse::MouseDevice* device_;
  MousePageFlags flags_;
  const TextLookup& texts_;
  std::vector<DeviceMacroEntry> before_;  // the device macro list when the dialog opened
};

// The mouse family of a device family (Velk for a family without mouse buttons).
MouseFamily KeysFamilyOf(device::Family family);

}  // namespace halvren::keys
