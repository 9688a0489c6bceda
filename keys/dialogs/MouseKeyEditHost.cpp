/*
 * Serves the button assignment dialog from one mouse profile model. Flags, variant and recoil
 * values are read straight from the model and the page flags, and key tables are handed out by
 * address. Assignment text is built with the model as both write-back sink and macro name source.
 * Rapid-fire reads clamp the slot into 0..2, and the switch table is stored in the model first and
 * sent to the device only when one is bound.
 */
#include "keys/dialogs/MouseKeyEditHost.h"

#include <array>
#include <algorithm>

namespace halvren::keys {

namespace {

// Names of the macros on the device, by their id.
class DeviceMacroNames final : public MacroNameSource {
 public:
  // Holds the model by reference; TextOf makes one per call, so it never outlives the model.
  explicit DeviceMacroNames(const mouse::MouseProfileModel& model) : model_(model) {}
  // Linear search of the model's macro list: the first macro with a matching id wins, and an id
  // not in the list answers nullopt.
  std::optional<std::wstring> FindMacroName(std::uint16_t id) override {
    for (const auto& m : model_.macros) {
      if (m.macroId == id) return m.name;
    }
    return std::nullopt;
  }

 private:
  const mouse::MouseProfileModel& model_;
};

}  // namespace

MouseKeyEditHost::MouseKeyEditHost(mouse::MouseProfileModel& model, mouse::MouseDevice* device,
                                   macro::TransferTarget transfer, MousePageFlags flags, const TextLookup& texts)
    : DeviceMacroHost(std::move(transfer)), model_(model), device_(device), flags_(flags), texts_(texts) {}

MouseFamily MouseKeyEditHost::Family() const { return model_.family; }

// A profile index beyond the device's tables (Quill reports 2 for its second profile) names the
// last table the device has, as the page shows it.
const std::vector<ButtonAssignment>& MouseKeyEditHost::ActiveTable() const {
  return model_.keyTables[static_cast<std::size_t>(model_.ActiveTable())];
}

std::vector<const std::vector<ButtonAssignment>*> MouseKeyEditHost::AllTables() const {
  std::vector<const std::vector<ButtonAssignment>*> tables;
  // These are pointers into model_.keyTables, valid only while that container is not resized or
  // destroyed.
  for (const auto& t : model_.keyTables) tables.push_back(&t);
  return tables;
}

std::wstring MouseKeyEditHost::TextOf(const ButtonAssignment& a) {
  // The sink and the name source live only for this call; AssignmentText can write back into the
  // model through the sink.
  ProfileModelSink<mouse::MouseProfileModel> sink(model_);
  DeviceMacroNames names(model_);
  AssignmentTextContext context{texts_, &sink, &names, nullptr};
  return AssignmentText(Family(), a, context);
}

std::uint32_t MouseKeyEditHost::FireSlotCountIndex(int slot) const {
  // std::clamp maps a slot below 0 to 0 and above 2 to 2, so slot 5 reads preset 2 and slot -1
  // reads preset 0.
  return static_cast<std::uint32_t>(model_.firePresets[static_cast<std::size_t>(std::clamp(slot, 0, 2))].countIndex);
}

std::uint32_t MouseKeyEditHost::FireSlotInterval(int slot) const {
  return static_cast<std::uint32_t>(model_.firePresets[static_cast<std::size_t>(std::clamp(slot, 0, 2))].interval);
}

bool MouseKeyEditHost::FireSlotContinuous(int slot) const {
  return model_.fireContinuous[static_cast<std::size_t>(std::clamp(slot, 0, 2))] != 0;
}

void MouseKeyEditHost::WriteSwitchTable(const std::array<std::uint8_t, 8>& table) {
  // The model is updated even with no device bound, so SwitchTable reads the new table back either
  // way.
  model_.ledSwitchTable = table;
  if (device_ != nullptr) mouse::WriteSwitchTable(model_, *device_);
}

std::uint8_t& KeepLeftFlag(MouseFamily family) {
  // A function-local static shared by every host for the life of the process, indexed by
  // FamilyIndex and starting at 1 for every family; the reference lets callers change a family's
  // flag.
  static std::array<std::uint8_t, device::kFamilyCount> flags = {1, 1, 1, 1, 1, 1};
  return flags[device::FamilyIndex(family)];
}

}  // namespace halvren::keys
