/*
 * Keeps the device's macro list, the library records and every profile's macro assignments in
 * agreement when a macro is changed, deleted, renamed, put on or taken off the device. Each public
 * operation finds the record's device index by id, then either rewrites Brisa records at byte
 * addresses computed from the data lengths or, for the other families, deletes and appends through
 * the port and rereads the ids. Both paths build newIndexOf (where each old device index went),
 * which IdMapByPosition turns into an old-id to new-id map. That map is applied to the library
 * (ApplyIdMap) and to the key tables (RebindMacroKeys) after the device list has been replaced.
 */
#include "macro/MacroTransfer.h"

#include <algorithm>
#include <set>

#include "macro/MacroCodec.h"

namespace halvren::macro {

namespace {

constexpr std::int32_t kBrisaFirstBase = 0x100;
constexpr std::int32_t kBrisaIdOffset = 0x21;
constexpr std::int32_t kBrisaNameBytes = 0x20;

bool IsBrisaFamily(MacroFamily f) { return f == MacroFamily::Brisa || f == MacroFamily::Brisa_Driver; }

// Bytes of a macro's data that the device keeps: the Brisa families' own length (their records
// are padded), every other family's whole data.
std::size_t DeviceLength(MacroFamily family, const std::vector<std::uint8_t>& data) {
  // Brisa keeps its length in byte 1 and Brisa_Driver in bytes 1 and 2 (high first); e.g. 40 bytes
  // with data[1] = 12 give 14, and a length past the data is capped at data.size().
  if (family == MacroFamily::Brisa && data.size() >= 2) return std::min<std::size_t>(data.size(), data[1] + 2u);
  if (family == MacroFamily::Brisa_Driver && data.size() >= 3) {
    return std::min<std::size_t>(data.size(), ((static_cast<std::size_t>(data[1]) << 8) | data[2]) + 3u);
  }
  return data.size();
}

std::span<const std::uint8_t> DeviceBytes(MacroFamily family, const std::vector<std::uint8_t>& data) {
  return std::span<const std::uint8_t>(data.data(), DeviceLength(family, data));
}

// Last device index holding `id`; -1 when none.
int DeviceIndexOf(const std::vector<MacroRecord>& list, std::int32_t id) {
  // Searching from the end means that, when several entries share an id, the last one is found.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    if (list[static_cast<std::size_t>(i)].macroId == id) return i;
  }
  return -1;
}

void ApplyIdMap(MacroList& records, const std::map<std::int32_t, std::int32_t>& idMap, const MacroRecord* skip) {
  for (auto& r : records) {
    // A record already given its new id is skipped because that id may equal another macro's old
    // id and would be mapped twice; each record is looked up once, so chains such as 5 to 6 and 6
    // to 7 do not cascade.
    if (r.get() == skip || r->macroId == -1) continue;
    auto it = idMap.find(r->macroId);
    if (it != idMap.end()) r->macroId = it->second;
  }
}

void ApplyIdMap(MacroLibrary* library, const std::map<std::int32_t, std::int32_t>& idMap, const MacroRecord* skip) {
  if (library == nullptr || idMap.empty()) return;
  ApplyIdMap(library->records, idMap, skip);
  for (auto& [name, list] : library->groups) ApplyIdMap(list, idMap, skip);
}

// Reads the id of every device macro again; a failed read keeps the element's id.
void ReadIds(const TransferTarget& t) {
  auto& list = *t.deviceMacros;
  for (std::size_t j = 0; j < list.size(); ++j) {
    std::int32_t id = -1;
    // On a nonzero status the previous id stays, and IdMapByPosition then treats it as that
    // element's new id.
    if (t.port->ReadId(static_cast<std::int32_t>(j), &id) == 0) list[j].macroId = id;
  }
}

// Old id -> new id of the elements of `before` that are still on the device, given where each
// went (`newIndexOf[k]`, -1 for gone).
std::map<std::int32_t, std::int32_t> IdMapByPosition(const std::vector<std::int32_t>& oldIds,
                                                     const std::vector<int>& newIndexOf,
                                                     const std::vector<MacroRecord>& after) {
  std::map<std::int32_t, std::int32_t> map;
  for (std::size_t k = 0; k < oldIds.size(); ++k) {
    const int n = newIndexOf[k];
    // Elements that left the device (-1) map to nothing, so records and assignments holding their
    // old id keep it.
    if (n < 0 || n >= static_cast<int>(after.size())) continue;
    map.emplace(oldIds[k], after[static_cast<std::size_t>(n)].macroId);
  }
  return map;
}

std::vector<std::int32_t> IdsOf(const std::vector<MacroRecord>& list) {
  std::vector<std::int32_t> ids;
  for (const auto& m : list) ids.push_back(m.macroId);
  return ids;
}

// ---- Brisa, Brisa_Driver ------------------------------------------------------------------------

std::vector<std::int32_t> BrisaLayout(MacroFamily family, const std::vector<MacroRecord>& list) {
  // Addresses follow from DeviceLength only, so padding beyond the stored length never moves later
  // macros.
  std::vector<std::size_t> lengths;
  for (const auto& m : list) lengths.push_back(DeviceLength(family, m.data));
  return BrisaMacroIds(lengths);
}

// The device reads its macros as a chain from the first address up to a record without a name:
// a shorter list ends with such a record (an empty macro without a name) behind its last macro,
// or what lay behind it would still be read as macros.
std::int32_t BrisaEndAddress(MacroFamily family, const std::vector<MacroRecord>& list) {
  std::vector<std::size_t> lengths;
  for (const auto& m : list) lengths.push_back(DeviceLength(family, m.data));
  // The zero-length entry stands for the terminating record, so its id is the first address behind
  // the last macro; lengths {10} give 0x121 and then 0x14B.
  lengths.push_back(0);
  return BrisaMacroIds(lengths).back();
}

// Writes list[from..] at `ids` (and the end of the chain when the list got shorter); on a failure
// writes list[from..] back at `oldIds` (the device as it was, as far as it lets us) and answers
// false.
bool BrisaWriteFrom(const TransferTarget& t, const std::vector<MacroRecord>& list, std::size_t from,
                    const std::vector<std::int32_t>& ids, const std::vector<MacroRecord>& oldList,
                    const std::vector<std::int32_t>& oldIds) {
  // The old list goes back at the old addresses from `from` on; the result is false whatever these
  // writes return.
  auto putBack = [&] {
    for (std::size_t k = from; k < oldList.size(); ++k) {
      t.port->WriteAt(oldIds[k], oldList[k].name, DeviceBytes(t.family, oldList[k].data));
    }
  };
  // Callers pass the first index whose data or address changed, so entries before it are not
  // written.
  for (std::size_t j = from; j < list.size(); ++j) {
    if (t.port->WriteAt(ids[j], list[j].name, DeviceBytes(t.family, list[j].data)) != 0) {
      putBack();
      return false;
    }
  }
  // When the list lost an element, an empty nameless record at the new end address stops the
  // device's chain there.
  if (list.size() < oldList.size()) {
    const std::vector<std::uint8_t> end = EncodeMacro(t.family, {}, MacroLoop{kLoopNone, 1}, kBrisaStopContinue);
    if (t.port->WriteAt(BrisaEndAddress(t.family, list), L"", end) != 0) {
      putBack();
      return false;
    }
  }
  return true;
}

// Replaces the device list by `list`: writes what moved or changed from index `from`, then gives
// every element its address and rebinds the keys. `removedId` as in RebindMacroKeys.
TransferStatus BrisaRelayout(const TransferTarget& t, std::vector<MacroRecord> list, std::size_t from,
                             const std::vector<int>& newIndexOf, std::int32_t removedId, MacroRecord* record,
                             int recordIndex) {
  auto& device = *t.deviceMacros;
  const std::vector<std::int32_t> oldIds = IdsOf(device);
  const std::vector<std::int32_t> ids = BrisaLayout(t.family, list);
  // A failed write returns before the device list, library or key tables are touched.
  if (!BrisaWriteFrom(t, list, from, ids, device, oldIds)) return TransferStatus::DeviceFailed;
  // Ids are assigned only after every write succeeded.
  for (std::size_t j = 0; j < list.size(); ++j) list[j].macroId = ids[j];
  const auto idMap = IdMapByPosition(oldIds, newIndexOf, list);
  device = std::move(list);
  // The edited record takes its id straight from its new position, and ApplyIdMap then skips it.
  if (record != nullptr && recordIndex >= 0) record->macroId = device[static_cast<std::size_t>(recordIndex)].macroId;
  ApplyIdMap(t.library, idMap, record);
  return RebindMacroKeys(t, idMap, removedId) ? TransferStatus::Done : TransferStatus::KeysNotRebound;
}

// Each old index maps to itself: used when no element changes position, only addresses or ids.
std::vector<int> Identity(std::size_t n) {
  std::vector<int> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<int>(i);
  return v;
}

}  // namespace

// Each slot takes 32 name bytes plus the data length and the id lies 0x21 past the slot's start;
// lengths {10, 4} give 0x121 and 0x14B.
std::vector<std::int32_t> BrisaMacroIds(std::span<const std::size_t> dataLengths) {
  std::vector<std::int32_t> ids;
  std::int32_t base = kBrisaFirstBase;
  for (std::size_t length : dataLengths) {
    ids.push_back(base + kBrisaIdOffset);
    base += static_cast<std::int32_t>(length) + kBrisaNameBytes;
  }
  return ids;
}

bool IsMacroAssignment(MacroFamily family, const keys::ButtonAssignment& entry) {
  // Brisa families accept two assignment types as macro bindings, the others one.
  if (IsBrisaFamily(family)) return entry.type == keys::fn3::kMacro || entry.type == keys::fn3::kMacroSecondKind;
  return entry.type == keys::fn4::kMacro;
}

// The id is split over two bytes, param1 high: param1 0x01 and param2 0x4B give 0x14B.
std::int32_t AssignmentMacroId(const keys::ButtonAssignment& entry) { return entry.param1 << 8 | entry.param2; }

keys::ButtonAssignment NoFunctionAssignment(MacroFamily family, int profile, std::uint32_t buttonIndex) {
  keys::ButtonAssignment none;
  none.buttonIndex = buttonIndex;
  // Non-Brisa profiles after the first get param1 and param2 set to 1; every other field keeps its
  // default.
  if (!IsBrisaFamily(family) && profile > 0) {
    none.param1 = 1;
    none.param2 = 1;
  }
  return none;
}

bool RebindMacroKeys(const TransferTarget& t, const std::map<std::int32_t, std::int32_t>& idMap,
                     std::int32_t removedId) {
  // Without key tables or a port nothing is rebound and the call counts as success.
  if (t.keyTables == nullptr || t.port == nullptr) return true;
  bool ok = true;
  bool wrote = false;
  // At most the three tables are walked, and a negative count walks none.
  const int profiles = std::clamp(t.profiles, 0, 3);
  for (int p = 0; p < profiles; ++p) {
    for (auto& entry : (*t.keyTables)[static_cast<std::size_t>(p)]) {
      if (!IsMacroAssignment(t.family, entry)) continue;
      const std::int32_t id = AssignmentMacroId(entry);
      keys::ButtonAssignment next = entry;
      // A binding to the removed macro becomes no function even when idMap also lists its id.
      if (removedId != -1 && id == removedId) {
        next = NoFunctionAssignment(t.family, p, entry.buttonIndex);
      } else {
        auto it = idMap.find(id);
        // Unmoved ids are not written, so an unchanged table causes no WriteKey and no CommitKeys.
        if (it == idMap.end() || it->second == id) continue;
        next.param1 = static_cast<std::uint8_t>((it->second >> 8) & 0xFF);
        next.param2 = static_cast<std::uint8_t>(it->second & 0xFF);
        if (!IsBrisaFamily(t.family)) next.param3 = 0;
      }
      wrote = true;
      if (t.port->WriteKey(p, next) == 0) {
        // The table entry changes only after its write succeeded, so a failed entry keeps its old
        // id.
        entry = next;
      } else {
        ok = false;
      }
    }
  }
  // CommitKeys runs once, only when a write was attempted, and its failure also makes the result
  // false.
  if (wrote && t.port->CommitKeys() != 0) ok = false;
  return ok;
}

TransferStatus UpdateDeviceMacro(const TransferTarget& t, MacroRecord& record, const std::vector<std::uint8_t>& newData) {
  // With no id, no port or no device list, only the record's data changes.
  if (record.macroId == -1 || t.port == nullptr || t.deviceMacros == nullptr) {
    record.data = newData;
    return TransferStatus::NotOnDevice;
  }
  auto& device = *t.deviceMacros;
  const int i = DeviceIndexOf(device, record.macroId);
  if (i < 0) {  // the device no longer has it
    record.data = newData;
    // The stale id is cleared so the record counts as off the device.
    record.macroId = -1;
    return TransferStatus::NotOnDevice;
  }
  const auto ui = static_cast<std::size_t>(i);

  if (IsBrisaFamily(t.family)) {
    // Same device length keeps every later address, so the macro is rewritten in place under its
    // own id.
    if (DeviceLength(t.family, newData) == DeviceLength(t.family, device[ui].data)) {
      if (t.port->WriteAt(record.macroId, record.name, DeviceBytes(t.family, newData)) != 0) {
        return TransferStatus::DeviceFailed;
      }
      device[ui].data = newData;
      record.data = newData;
      return TransferStatus::Done;
    }
    // A new length moves every later macro: all of them are written at their new addresses.
    std::vector<MacroRecord> list = device;
    list[ui].data = newData;
    // Relayout starts at ui, the first changed macro; Identity because no element changes
    // position, only later addresses.
    const TransferStatus s = BrisaRelayout(t, std::move(list), ui, Identity(device.size()), -1, &record, i);
    if (s == TransferStatus::Done || s == TransferStatus::KeysNotRebound) record.data = newData;
    return s;
  }

  const auto newLength = static_cast<std::int32_t>(newData.size());
  // The length check comes before the delete, so a refused length leaves the device untouched.
  if (t.port->CheckLength(i, newLength) != 0) return TransferStatus::LengthRefused;
  if (t.port->Delete(i) != 0) return TransferStatus::DeviceFailed;

  const std::vector<std::int32_t> oldIds = IdsOf(device);
  std::vector<MacroRecord> list = device;
  MacroRecord moved = list[ui];
  list.erase(list.begin() + i);
  std::vector<int> newIndexOf(device.size());
  for (std::size_t k = 0; k < device.size(); ++k) {
    // Entries after the edited one shift down and the edited one goes last: four macros with ui 1
    // give {0, 3, 1, 2}.
    newIndexOf[k] = k < ui ? static_cast<int>(k) : static_cast<int>(k) - 1;
  }
  newIndexOf[ui] = static_cast<int>(list.size());  // appended at the end

  TransferStatus status = TransferStatus::Done;
  // If the new data cannot be appended, the old data is appended instead so the macro survives at
  // the end.
  if (t.port->Append(record.name, newData) == 0) {
    moved.data = newData;
    moved.name = record.name;
  } else if (t.port->Append(moved.name, moved.data) == 0) {
    status = TransferStatus::DeviceFailed;  // the old macro is back, at the end
  } else {
    status = TransferStatus::MacroLost;
    // With both appends failed the macro has no new index, so its old id is absent from the map.
    newIndexOf[ui] = -1;
  }
  if (status != TransferStatus::MacroLost) list.push_back(moved);

  // Ids of everything on the device now.
  device = std::move(list);
  // Every id is reread because the device may renumber its macros after the delete and append.
  ReadIds(t);
  const auto idMap = IdMapByPosition(oldIds, newIndexOf, device);
  const std::int32_t oldId = record.macroId;
  record.macroId = status == TransferStatus::MacroLost ? -1 : device.back().macroId;
  ApplyIdMap(t.library, idMap, &record);
  // A lost macro's buttons keep the id they had (no device macro has it any more).
  const bool keysOk = RebindMacroKeys(t, idMap, -1);
  (void)oldId;
  // Only on Done does the record take the new data; on DeviceFailed the old data is what went back
  // on the device.
  if (status == TransferStatus::Done) {
    record.data = newData;
    if (!keysOk) status = TransferStatus::KeysNotRebound;
  }
  return status;
}

TransferStatus DeleteDeviceMacro(const TransferTarget& t, MacroRecord& record) {
  if (record.macroId == -1 || t.port == nullptr || t.deviceMacros == nullptr) return TransferStatus::NotOnDevice;
  auto& device = *t.deviceMacros;
  const int i = DeviceIndexOf(device, record.macroId);
  if (i < 0) {
    record.macroId = -1;
    return TransferStatus::NotOnDevice;
  }
  const auto ui = static_cast<std::size_t>(i);
  const std::int32_t removedId = record.macroId;
  std::vector<int> newIndexOf(device.size());
  for (std::size_t k = 0; k < device.size(); ++k) {
    // Entries after the removed one shift down: three macros with ui 1 give {0, -1, 1}.
    newIndexOf[k] = k < ui ? static_cast<int>(k) : k == ui ? -1 : static_cast<int>(k) - 1;
  }
  std::vector<MacroRecord> list = device;
  list.erase(list.begin() + i);

  if (IsBrisaFamily(t.family)) {
    const TransferStatus s = BrisaRelayout(t, std::move(list), ui, newIndexOf, removedId, nullptr, -1);
    if (s == TransferStatus::Done || s == TransferStatus::KeysNotRebound) record.macroId = -1;
    return s;
  }

  if (t.port->Delete(i) != 0) return TransferStatus::DeviceFailed;
  const std::vector<std::int32_t> oldIds = IdsOf(device);
  device = std::move(list);
  ReadIds(t);
  // The removed macro maps nowhere; RebindMacroKeys turns its bindings into no function through
  // removedId.
  const auto idMap = IdMapByPosition(oldIds, newIndexOf, device);
  record.macroId = -1;
  ApplyIdMap(t.library, idMap, &record);
  return RebindMacroKeys(t, idMap, removedId) ? TransferStatus::Done : TransferStatus::KeysNotRebound;
}

TransferStatus RenameDeviceMacro(const TransferTarget& t, MacroRecord& record, const std::wstring& newName) {
  if (record.macroId == -1 || t.port == nullptr || t.deviceMacros == nullptr) {
    record.name = newName;
    return TransferStatus::NotOnDevice;
  }
  auto& device = *t.deviceMacros;
  const int i = DeviceIndexOf(device, record.macroId);
  if (i < 0) {
    record.name = newName;
    record.macroId = -1;
    return TransferStatus::NotOnDevice;
  }
  // Brisa keeps the name inside the record, so the whole record is rewritten at its address; other
  // families rename by id.
  const std::int32_t status = IsBrisaFamily(t.family)
                                  ? t.port->WriteAt(record.macroId, newName, DeviceBytes(t.family, record.data))
                                  : t.port->Rename(record.macroId, newName);
  if (status != 0) return TransferStatus::DeviceFailed;
  record.name = newName;
  // Every device entry with that id takes the name, not only the first.
  for (auto& m : device) {
    if (m.macroId == record.macroId) m.name = newName;
  }
  return TransferStatus::Done;
}

TransferStatus PutMacroOnDevice(const TransferTarget& t, MacroRecord& record) {
  if (t.port == nullptr || t.deviceMacros == nullptr || record.data.empty()) return TransferStatus::DeviceFailed;
  auto& device = *t.deviceMacros;
  MacroRecord onDevice = record;
  if (IsBrisaFamily(t.family)) {
    std::vector<MacroRecord> list = device;
    list.push_back(onDevice);
    const std::int32_t id = BrisaLayout(t.family, list).back();
    // Ids above 0xFFFF do not fit the two bytes param1 and param2 hold in an assignment, so such a
    // macro is refused.
    if (id > 0xFFFF || t.port->WriteAt(id, record.name, DeviceBytes(t.family, record.data)) != 0) {
      return TransferStatus::DeviceFailed;
    }
    onDevice.macroId = id;
    device.push_back(std::move(onDevice));
    record.macroId = id;
    return TransferStatus::Done;
  }
  if (t.port->Append(record.name, record.data) != 0) return TransferStatus::DeviceFailed;
  // Old ids are taken before the push, so the map covers only macros already on the device.
  const std::vector<std::int32_t> oldIds = IdsOf(device);
  onDevice.macroId = -1;
  device.push_back(std::move(onDevice));
  ReadIds(t);
  if (device.back().macroId < 0 || device.back().macroId > 0xFFFF) {
    // The device took it but gives no id for it: it stays in the device list (the device holds
    // it), the record is not on the device.
    return TransferStatus::DeviceFailed;
  }
  record.macroId = device.back().macroId;
  // Existing macros keep their positions after an append; only their ids may change.
  const auto idMap = IdMapByPosition(oldIds, Identity(oldIds.size()), device);
  ApplyIdMap(t.library, idMap, &record);
  return RebindMacroKeys(t, idMap, -1) ? TransferStatus::Done : TransferStatus::KeysNotRebound;
}

TransferStatus ReleaseDeviceMacro(const TransferTarget& t, std::int32_t id) {
  if (t.deviceMacros == nullptr) return TransferStatus::NotOnDevice;
  const int i = DeviceIndexOf(*t.deviceMacros, id);
  if (i < 0) return TransferStatus::NotOnDevice;
  // The library records that are this macro leave the device with it (before the ids move, so
  // that none of them takes the id a later macro moves to).
  std::vector<MacroRecord*> copies;
  auto collect = [&](MacroList& list) {
    for (auto& r : list) {
      if (r && r->macroId == id) copies.push_back(r.get());
    }
  };
  if (t.library != nullptr) {
    collect(t.library->records);
    for (auto& [name, list] : t.library->groups) collect(list);
  }
  for (MacroRecord* r : copies) r->macroId = -1;
  // A copy is passed because DeleteDeviceMacro replaces the device list before it clears the
  // record's id, so the record must not be an element of that list.
  MacroRecord released = (*t.deviceMacros)[static_cast<std::size_t>(i)];
  const TransferStatus s = DeleteDeviceMacro(t, released);
  if (s != TransferStatus::Done && s != TransferStatus::KeysNotRebound) {
    // On failure the library records get their id back.
    for (MacroRecord* r : copies) r->macroId = id;
  }
  return s;
}

void LinkLibraryToDevice(MacroLibrary& library, const std::vector<MacroRecord>& deviceMacros) {
  // Device indexes already claimed, so two identical records never link to one device macro.
  std::set<std::size_t> taken;
  auto link = [&](MacroRecord& r) {
    r.macroId = -1;
    const std::size_t length = DeviceLength(library.family, r.data);
    for (std::size_t j = 0; j < deviceMacros.size(); ++j) {
      const MacroRecord& d = deviceMacros[j];
      if (taken.count(j) != 0 || d.name != r.name || d.macroId == -1) continue;
      const std::size_t dl = DeviceLength(library.family, d.data);
      // Only the DeviceLength bytes are compared, so differing padding does not prevent a match.
      if (dl != length || !std::equal(d.data.begin(), d.data.begin() + static_cast<std::ptrdiff_t>(dl), r.data.begin())) {
        continue;
      }
      r.macroId = d.macroId;
      taken.insert(j);
      return;
    }
  };
  // Top-level records are matched before group records, and the earliest of identical records
  // wins.
  for (auto& r : library.records) link(*r);
  for (auto& [name, list] : library.groups) {
    for (auto& r : list) link(*r);
  }
}

}  // namespace halvren::macro
