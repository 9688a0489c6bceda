/*
 * Carries out the dialog host's macro calls through the page's macro transfer: checking whether a
 * library macro is on the device, putting one there, and releasing one by id.
 */
#include "keys/dialogs/KeyEditHost.h"

namespace halvren::keys {

std::optional<std::uint16_t> DeviceMacroHost::DeviceIdOf(const macro::MacroRecord& m) const {
  // A macroId outside 0 to 0xFFFF cannot be a 16-bit device id, and without a device list nothing
  // counts as on the device.
  if (m.macroId < 0 || m.macroId > 0xFFFF || transfer_.deviceMacros == nullptr) return std::nullopt;
  for (const auto& onDevice : *transfer_.deviceMacros) {
    if (onDevice.macroId == m.macroId) return static_cast<std::uint16_t>(m.macroId);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> DeviceMacroHost::PutMacroOnDevice(macro::MacroRecord& m) {
  const macro::TransferStatus s = macro::PutMacroOnDevice(transfer_, m);
  // Both Done and KeysNotRebound count as placed; any other status answers nullopt.
  if (s != macro::TransferStatus::Done && s != macro::TransferStatus::KeysNotRebound) return std::nullopt;
  return static_cast<std::uint16_t>(m.macroId);
}

void DeviceMacroHost::ReleaseDeviceMacro(std::uint16_t id) { macro::ReleaseDeviceMacro(transfer_, id); }

}  // namespace halvren::keys
