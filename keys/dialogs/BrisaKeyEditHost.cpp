/*
 * Gives the Brisa and Brisa_Driver pages their assignment text and the dialog's view of their
 * model. BrisaAssignmentText renders an assignment with the model's macro list as names and a sink
 * that drops every write. The host reads the key tables and the single rapid-fire setting straight
 * from the model it holds by reference.
 */
#include "keys/dialogs/BrisaKeyEditHost.h"

#include "keys/AssignmentText.h"

namespace halvren::keys {

namespace {

// Rapid fire and recoil live elsewhere on these pages: building a text writes nothing back.
class NoSink final : public AssignmentModelSink {
 public:
  std::uint32_t FireSlotCountIndex(int) const override { return 0; }
  void SetFireSlotInterval(int, std::uint32_t) override {}
  void SetFireSlotContinuous(int, std::uint8_t) override {}
  void SetRecoilParam(std::uint8_t) override {}
};

}  // namespace

std::wstring BrisaAssignmentText(device::Family family, const mouse::BrisaCommonModel& model, const ButtonAssignment& a,
                                 const TextLookup& texts) {
  NoSink sink;
  MacroListNames<std::vector<macro::MacroRecord>> names(model.macros);
  AssignmentTextContext context{texts, &sink, &names, nullptr};
  // Any family other than Brisa_Driver is rendered as Brisa.
  return AssignmentText(family == device::Family::Brisa_Driver ? MouseFamily::Brisa_Driver : MouseFamily::Brisa, a,
                        context);
}

BrisaKeyEditHost::BrisaKeyEditHost(device::Family family, mouse::BrisaCommonModel& model,
                                   macro::TransferTarget transfer, bool macroFolderMode, const TextLookup& texts)
    : DeviceMacroHost(std::move(transfer)), family_(family), model_(model), folderMode_(macroFolderMode), texts_(texts) {}

MouseFamily BrisaKeyEditHost::Family() const {
  return family_;
}

const std::vector<ButtonAssignment>& BrisaKeyEditHost::ActiveTable() const {
  // Indexes the key tables by the model's active table, so the model must hold a table at that
  // index.
  return model_.keyTables[static_cast<std::size_t>(model_.ActiveTable())];
}

std::vector<const std::vector<ButtonAssignment>*> BrisaKeyEditHost::AllTables() const {
  // Returns the model's first two key tables, in table order.
  return {&model_.keyTables[0], &model_.keyTables[1]};
}

std::wstring BrisaKeyEditHost::TextOf(const ButtonAssignment& a) { return BrisaAssignmentText(family_, model_, a, texts_); }

std::uint32_t BrisaKeyEditHost::FireSlotCountIndex(int) const {
  // Continuous fire reports count index 0, and any other count is passed through as it is; the
  // slot argument is ignored.
  return model_.fireCount == mouse::kBrisaContinuousFire ? 0u : static_cast<std::uint32_t>(model_.fireCount);
}

std::uint32_t BrisaKeyEditHost::FireSlotInterval(int) const { return static_cast<std::uint32_t>(model_.fireTime); }

bool BrisaKeyEditHost::FireSlotContinuous(int) const { return model_.fireCount == mouse::kBrisaContinuousFire; }

}  // namespace halvren::keys
