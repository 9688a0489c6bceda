// The dialog host of the Brisa and Brisa_Driver pages: their model (two key tables of three-byte
// assignments, one rapid-fire setting) and their macro entry points.
//
// A macro chosen in the dialog that is not on the device yet is written behind the last device
// macro (its id is its address); a macro whose last button gets another function leaves the
// device, and every later macro moves to its new address with its buttons (the page's macro
// transfer does both).
#pragma once

#include "device/Families.h"
#include "keys/dialogs/KeyEditHost.h"
#include "keys/TextLookup.h"
#include "mouse/BrisaModel.h"

namespace halvren::keys {

class BrisaKeyEditHost final : public DeviceMacroHost {
 public:
  // `transfer`: the page's macro transfer (without a port nothing goes on or off the device).
  BrisaKeyEditHost(device::Family family, mouse::BrisaCommonModel& model, macro::TransferTarget transfer,
                   bool macroFolderMode, const TextLookup& texts);

  MouseFamily Family() const override;
  std::int32_t Variant() const override { return 0; }
  std::int32_t ProfileIndex() const override { return model_.ActiveTable(); }
  // The recoil category is offered (in the second profile) when the page has its recoil tab.
  bool FireMacroSupported() const override { return fireMacroSupported_; }
  void SetFireMacroSupported(bool supported) { fireMacroSupported_ = supported; }
  bool SevenPresets() const override { return false; }
  bool MacroFolderMode() const override { return folderMode_; }
  const std::vector<ButtonAssignment>& ActiveTable() const override;
  std::vector<const std::vector<ButtonAssignment>*> AllTables() const override;
  std::wstring TextOf(const ButtonAssignment& a) override;
  // The one rapid-fire setting of these families stands for every slot.
  std::uint32_t FireSlotCountIndex(int slot) const override;
  std::uint32_t FireSlotInterval(int slot) const override;
  bool FireSlotContinuous(int slot) const override;
  std::uint8_t RecoilParam() const override { return 0; }
  bool KeepLeft() const override { return false; }
  void WriteSwitchTable(const std::array<std::uint8_t, 8>& table) override { (void)table; }

 private:
  device::Family family_;
  mouse::BrisaCommonModel& model_;
  bool folderMode_;
  const TextLookup& texts_;
  bool fireMacroSupported_ = false;
};

// The display text of a three-byte assignment with the model's macro names.
std::wstring BrisaAssignmentText(device::Family family, const mouse::BrisaCommonModel& model, const ButtonAssignment& a,
                                 const TextLookup& texts);

}  // namespace halvren::keys
