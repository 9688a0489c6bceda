// Keeping the device's copies of library macros in step with the library.
//
// A library macro is on the device while its macroId is not -1; button assignments of the macro
// function type name it by that id. When such a macro is changed, renamed or deleted on a macro
// page, the device is updated through the family's macro entry points (MacroDevicePort), and
// because the device may give its macros new ids, the ids of the device list, of every library
// record and of every macro assignment in every profile are rewritten.
//
//   Velk, Dorn, Quill   ids are the device's; a change is check length -> delete -> append at the
//                       end -> read the ids again. Old ids map to new ones by device position.
//   Brisa, Brisa_Driver ids are byte addresses: 0x121 for the first macro, then previous id +
//                       32 + previous data length. A change of length moves every later macro,
//                       so all of them are written again at their new addresses (never over a
//                       neighbour); same length: the macro is written again under its id.
//
// Every operation is all or nothing for what the program holds: when a device call fails, the
// record, the device list and the key tables are as they were and the result says what failed.
// (The device itself is put back as far as the device lets us: a Velk macro that was deleted and
// could not be appended is appended again with its old data; Brisa macros moved before a failed
// write are written back at their old addresses.)
//
// UI thread only, synchronous, like every other macro page operation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "keys/KeyCodes.h"
#include "macro/MacroModel.h"

namespace halvren::macro {

// The family's macro entry points. Each call returns the device library's status (0 success).
class MacroDevicePort {
 public:
  virtual ~MacroDevicePort() = default;

  // --- Velk, Dorn, Quill
  // 0 when the macro at `index` may be replaced by one of `length` bytes.
  virtual std::int32_t CheckLength(std::int32_t index, std::int32_t length) { (void)index, (void)length; return -1; }
  virtual std::int32_t Delete(std::int32_t index) { (void)index; return -1; }
  virtual std::int32_t Append(std::wstring_view name, std::span<const std::uint8_t> data) {
    (void)name, (void)data;
    return -1;
  }
  virtual std::int32_t ReadId(std::int32_t index, std::int32_t* id) { (void)index, (void)id; return -1; }
  virtual std::int32_t Rename(std::int32_t id, std::wstring_view name) { (void)id, (void)name; return -1; }

  // --- Brisa, Brisa_Driver: the macro at address `id`.
  virtual std::int32_t WriteAt(std::int32_t id, std::wstring_view name, std::span<const std::uint8_t> data) {
    (void)id, (void)name, (void)data;
    return -1;
  }

  // --- every family: one button assignment; profile from 0, the button is entry.buttonIndex.
  virtual std::int32_t WriteKey(int profile, const keys::ButtonAssignment& entry) = 0;
  // After a batch of WriteKey calls (Brisa commits its working copy); 0 when nothing to do.
  virtual std::int32_t CommitKeys() { return 0; }
};

enum class TransferStatus {
  Done,             // the device has the change
  NotOnDevice,      // the macro is not on the device: only the record changed
  LengthRefused,    // the device refused the new length (nothing changed)
  DeviceFailed,     // a device call failed (nothing changed in the program's records)
  MacroLost,        // Velk: deleted, and neither the new nor the old data could be appended again:
                    // the macro is off the device (macroId -1), its buttons keep their old id
  KeysNotRebound,   // the macro changed on the device but some button assignments could not be
                    // written: those keep their old id in the key table
};

// True when the program and the device agree afterwards.
inline bool Succeeded(TransferStatus s) { return s == TransferStatus::Done || s == TransferStatus::NotOnDevice; }

// What the transfer edits besides the record itself.
struct TransferTarget {
  MacroFamily family = MacroFamily::Velk;
  MacroDevicePort* port = nullptr;
  std::vector<MacroRecord>* deviceMacros = nullptr;  // device order = device index
  std::array<std::vector<keys::ButtonAssignment>, 3>* keyTables = nullptr;
  int profiles = 3;                                  // key tables in use
  MacroLibrary* library = nullptr;                   // every record whose id changes follows
};

// Brisa ids of macros with these data lengths, in order.
std::vector<std::int32_t> BrisaMacroIds(std::span<const std::size_t> dataLengths);

// Whether an assignment is a macro assignment of the family, and its macro id.
bool IsMacroAssignment(MacroFamily family, const keys::ButtonAssignment& entry);
std::int32_t AssignmentMacroId(const keys::ButtonAssignment& entry);
// The no-function assignment that replaces a deleted macro's in profile `profile` (from 0).
keys::ButtonAssignment NoFunctionAssignment(MacroFamily family, int profile, std::uint32_t buttonIndex);

// Replaces the record's data with `newData` and brings the device copy up to date. On any result
// but Done / NotOnDevice / KeysNotRebound the record keeps its old data.
TransferStatus UpdateDeviceMacro(const TransferTarget& target, MacroRecord& record,
                                 const std::vector<std::uint8_t>& newData);
// Removes the record's device copy (when it has one); buttons bound to it get no function. On
// success the record's macroId is -1; the caller then removes it from the library.
TransferStatus DeleteDeviceMacro(const TransferTarget& target, MacroRecord& record);
// Renames the record and its device copy. On failure the record keeps its old name.
TransferStatus RenameDeviceMacro(const TransferTarget& target, MacroRecord& record, const std::wstring& newName);

// Puts a library macro that is not on the device there (the button dialog, when a button gets a
// macro): Velk, Dorn and Quill append it and read every id again; Brisa families write it behind
// the last device macro. On Done the record's macroId is its device id and it is the last element
// of the device list. DeviceFailed (nothing changed) when there is no device or it refuses.
TransferStatus PutMacroOnDevice(const TransferTarget& target, MacroRecord& record);
// Takes the device macro with `id` off the device (a button dialog replaced its last use): the
// buttons still bound to it get no function, the later macros' new ids are followed, and the
// library records that were that macro are no longer on the device. NotOnDevice when the device
// list has no such macro.
TransferStatus ReleaseDeviceMacro(const TransferTarget& target, std::int32_t id);

// Rewrites the macro assignments of every profile: ids in `idMap` become their new id; `removedId`
// (when not -1) becomes the no-function assignment. Only assignments that change are written; a
// failed write keeps that entry as it was. False when any write failed.
bool RebindMacroKeys(const TransferTarget& target, const std::map<std::int32_t, std::int32_t>& idMap,
                     std::int32_t removedId);

// After a device read: a library record is the device macro with the same name and the same data
// (each device macro is taken by one record at most). Records that match none are not on the
// device (-1).
void LinkLibraryToDevice(MacroLibrary& library, const std::vector<MacroRecord>& deviceMacros);

}  // namespace halvren::macro
