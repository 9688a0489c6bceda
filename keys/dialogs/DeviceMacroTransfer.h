// Putting a library macro on a mouse of the Velk, Dorn or Quill family and taking one off, with
// the macro buttons of every profile rebound to the ids the device gives afterwards.
//
// These are the device steps the button dialog needs; the macro pages' transfer may take their
// place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "macro/MacroModel.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"

namespace halvren::keys {

// Name and id of one device macro, as it was before a change.
struct DeviceMacroEntry {
  std::wstring name;
  std::int32_t macroId = -1;
};
std::vector<DeviceMacroEntry> CopyDeviceMacroList(const mouse::MouseProfileModel& model);

// Appends `m` (index -1); on success reads the new last macro's id, appends it to the model's
// device list, sets m.macroId and rebinds against `before`. nullopt when either call fails (the
// model is then as it was).
std::optional<std::uint16_t> AppendDeviceMacro(mouse::MouseProfileModel& model, mouse::MouseDevice& device,
                                               macro::MacroRecord& m,
                                               const std::vector<DeviceMacroEntry>& before);

// Deletes the device macro with `id` (nothing when the device list has none), re-reads the ids of
// the remaining ones and rebinds against `before`. False when the device refused.
bool DeleteDeviceMacro(mouse::MouseProfileModel& model, mouse::MouseDevice& device, std::uint16_t id,
                       const std::vector<DeviceMacroEntry>& before);

// Rewrites the macro assignments of every profile whose id the old list knows to the id of the
// device macro with the same name (case-insensitive), and writes each rewritten button. With
// `removedId`, buttons that used it become "no function" ({0,0,0,0} in the first profile,
// {0,1,1,0} in the others).
void RebindMacroKeys(mouse::MouseProfileModel& model, mouse::MouseDevice& device,
                     const std::vector<DeviceMacroEntry>& before, std::optional<std::uint16_t> removedId);

}  // namespace halvren::keys
