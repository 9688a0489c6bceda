/*
 * Puts library macros on a mouse, takes them off, and keeps button assignments pointing at the
 * right device macro. A caller first copies the model's macro list with CopyDeviceMacroList, then
 * appends or deletes. Both operations end in RebindMacroKeys. It finds each macro button's old
 * name in that copy and rewrites the button to the id the device now gives that name.
 */
#include "keys/dialogs/DeviceMacroTransfer.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "device/NameBuffer.h"
#include "keys/AssignmentText.h"
#include "macro/MacroText.h"

namespace halvren::keys {

namespace {

// Size of the buffer handed to SetMacro. Shorter macro data is zero-padded, and longer data is
// refused before any device call.
constexpr std::size_t kMacroWriteBytes = 224;

// Checks that the lengths are equal, then compares character by character after towlower, so
// "Fire" and "FIRE" match.
bool SameNameNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

// The ids of the device macros in the model's list, read again from the device slot by slot.
void ReadIdsAgain(mouse::MouseProfileModel& model, mouse::MouseDevice& device) {
  const std::size_t dataBytes = mouse::MacroReadBytes(device.family());
  for (std::size_t slot = 0; slot < model.macros.size(); ++slot) {
    std::array<std::uint8_t, mouse::kMacroReadNameBytes> name{};
    std::vector<std::uint8_t> data(dataBytes, 0);
    std::int32_t id = -1, length = 0;
    // A slot whose GetMacro call fails keeps the id it had.
    if (device.GetMacro(static_cast<std::int32_t>(slot), name.data(), data.data(), &id, &length) == 0) {
      model.macros[slot].macroId = id;
    }
  }
}

}  // namespace

std::vector<DeviceMacroEntry> CopyDeviceMacroList(const mouse::MouseProfileModel& model) {
  std::vector<DeviceMacroEntry> copy;
  for (const macro::MacroRecord& m : model.macros) copy.push_back({m.name, m.macroId});
  return copy;
}

std::optional<std::uint16_t> AppendDeviceMacro(mouse::MouseProfileModel& model, mouse::MouseDevice& device,
                                               macro::MacroRecord& m,
                                               const std::vector<DeviceMacroEntry>& before) {
  if (m.data.size() > kMacroWriteBytes) return std::nullopt;  // more than the device takes
  auto name = device::NameBuffer<device::kMouseNameBytes>(std::wstring_view(m.name));
  std::array<std::uint8_t, kMacroWriteBytes> data{};
  std::copy(m.data.begin(), m.data.end(), data.begin());
  if (device.SetMacro(-1, name.data(), data.data(), static_cast<std::int32_t>(m.data.size())) != 0) return std::nullopt;
  const std::size_t dataBytes = mouse::MacroReadBytes(device.family());
  std::array<std::uint8_t, mouse::kMacroReadNameBytes> readName{};
  std::vector<std::uint8_t> readData(dataBytes, 0);
  std::int32_t id = -1, length = 0;
  // The model list does not yet hold the new macro, so its size is the index of the slot just
  // appended. An id outside 0..0xFFFF is refused because a button stores it in two bytes.
  if (device.GetMacro(static_cast<std::int32_t>(model.macros.size()), readName.data(), readData.data(), &id,
                      &length) != 0 ||
      id < 0 || id > 0xFFFF) {
    return std::nullopt;
  }
  macro::MacroRecord onDevice;
  onDevice.name = m.name;
  onDevice.data = m.data;
  onDevice.macroId = id;
  // The new macro goes into the model before rebinding so that its name can be found there.
  model.macros.push_back(std::move(onDevice));
  m.macroId = id;
  RebindMacroKeys(model, device, before, std::nullopt);
  return static_cast<std::uint16_t>(id);
}

bool DeleteDeviceMacro(mouse::MouseProfileModel& model, mouse::MouseDevice& device, std::uint16_t id,
                       const std::vector<DeviceMacroEntry>& before) {
  auto it = std::find_if(model.macros.begin(), model.macros.end(),
                         [id](const macro::MacroRecord& m) { return m.macroId == id; });
  // An id that is not in the model's list counts as done.
  if (it == model.macros.end()) return true;
  const auto index = static_cast<std::int32_t>(it - model.macros.begin());
  if (device.SetMacro(index, nullptr, nullptr, 0) != 0) return false;
  model.macros.erase(it);
  // Later macros move up a slot, so the ids of all remaining macros are read again before
  // rebinding.
  ReadIdsAgain(model, device);
  RebindMacroKeys(model, device, before, id);
  return true;
}

void RebindMacroKeys(mouse::MouseProfileModel& model, mouse::MouseDevice& device,
                     const std::vector<DeviceMacroEntry>& before, std::optional<std::uint16_t> removedId) {
  for (int p = 0; p < mouse::kMaxProfiles; ++p) {
    auto& table = model.keyTables[static_cast<std::size_t>(p)];
    for (std::size_t b = 0; b < table.size(); ++b) {
      ButtonAssignment& a = table[b];
      if (a.type != fn4::kMacro) continue;
      const std::uint16_t id = MacroIdOf(a);
      const ButtonAssignment was = a;
      // Buttons of the removed macro become "no function": all zeros in profile 0, and params 1,1
      // in later profiles.
      if (removedId && id == *removedId) {
        a.type = 0;
        a.param1 = p == 0 ? 0 : 1;
        a.param2 = p == 0 ? 0 : 1;
        a.param3 = 0;
      } else {
        // Every other macro button is looked up by its old id in `before`. An id that `before`
        // does not know leaves the button alone.
        auto old = std::find_if(before.begin(), before.end(), [id](const DeviceMacroEntry& e) { return e.macroId == id; });
        if (old == before.end()) continue;
        // Every model macro with the old name and a valid id is applied, so with duplicate names
        // the last one wins. The id is stored high byte first: 0x0123 gives param1 0x01 and param2
        // 0x23.
        for (const macro::MacroRecord& m : model.macros) {
          if (!SameNameNoCase(m.name, old->name) || m.macroId < 0) continue;
          a.param1 = static_cast<std::uint8_t>(m.macroId >> 8 & 0xFF);
          a.param2 = static_cast<std::uint8_t>(m.macroId & 0xFF);
          a.param3 = 0;
        }
      }
      // Only a button whose function changed is written to the device.
      if (!a.SameFunction(was)) mouse::WriteButton(model, device, p, static_cast<int>(b));
    }
  }
}

}  // namespace halvren::keys
