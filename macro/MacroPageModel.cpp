/*
 * Backs a macro page. Free functions check names and judge whether a file's bytes look damaged.
 * MacroLibraryModel holds a reference to a family's library, the page kind and the paths: each
 * operation changes the list in memory, may call the device transfer, then Save writes the library
 * file or the group file. MacroEditor holds the rows of one macro being edited. Show decodes data
 * into rows, Insert, Remove and ApplyEdit change the rows, and Encode turns them back into data
 * bytes.
 */
#include "macro/MacroPageModel.h"
#include "macro/MacroText.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace halvren::macro {

namespace fs = std::filesystem;

MacroPageKind& MacroPageKindOf(MacroFamily family) {
  // Value-initialized, so each family starts as the enumerator whose value is zero. The array is
  // indexed by the family's integer value, which must stay within 0 to 5.
  static std::array<MacroPageKind, 6> kinds{};
  return kinds[static_cast<std::size_t>(family)];
}

// Text ids of the messages (language files: *800 and up).
std::wstring MessageTextId(MacroOpStatus status) {
  switch (status) {
    case MacroOpStatus::Done:
    // An empty id means no message is shown.
    case MacroOpStatus::Ignored: return L"";
    case MacroOpStatus::BadName: return L"*800";
    case MacroOpStatus::NameTooLong: return L"*801";
    case MacroOpStatus::SaveFailed: return L"*802";
    case MacroOpStatus::ReadFailed: return L"*803";
    case MacroOpStatus::WriteFailed: return L"*804";
    case MacroOpStatus::LengthRefused: return L"*805";
    case MacroOpStatus::DeviceFailed: return L"*806";
    case MacroOpStatus::MacroLost: return L"*807";
    case MacroOpStatus::KeysNotRebound: return L"*808";
    case MacroOpStatus::Full: return L"*809";
  }
  return L"";
}

// One UTF-16 unit less than the field holds. Example: Velk's 16 bytes hold 8 units, so names may
// have 7; the Brisa families allow 15.
std::size_t MaxNameLength(MacroFamily family) { return FormatOf(family).nameBytes / 2 - 1; }

MacroOpStatus CheckMacroName(MacroFamily family, std::wstring_view name) {
  if (name.empty()) return MacroOpStatus::BadName;
  for (wchar_t c : name) {
    // Control characters and DEL are refused before the length is counted.
    if (c < 0x20 || c == 0x7F) return MacroOpStatus::BadName;
  }
  // Counted in UTF-16 units, as the name field holds them.
  if (WideToUtf16(name).size() > MaxNameLength(family)) return MacroOpStatus::NameTooLong;
  return MacroOpStatus::Done;
}

MacroOpStatus CheckGroupName(MacroFamily family, std::wstring_view name) {
  const MacroOpStatus s = CheckMacroName(family, name);
  if (s != MacroOpStatus::Done) return s;
  // A group is stored as name plus ".hex", so that full file name must be safe as well as the bare
  // name.
  if (!IsSafeFileName(name) || !IsSafeFileName(std::wstring(name) + L".hex")) return MacroOpStatus::BadName;
  return MacroOpStatus::Done;
}

int SingleMacroCutMode(MacroFamily family, MacroPageKind kind) {
  // Only single-macro imports on the folder pages of Velk and Dorn use the folder cut. Every other
  // case uses the family's own cut mode.
  if ((family == MacroFamily::Velk || family == MacroFamily::Dorn) && kind == MacroPageKind::Folder) {
    return kCutWalkFolder;
  }
  return FormatOf(family).cutMode;
}

bool MacroFileDamaged(MacroFamily family, std::span<const std::uint8_t> bytes) {
  const MacroFormat& f = FormatOf(family);
  // A length that is not a whole number of records counts as damaged. Example: Velk files of 480
  // bytes pass; 500 bytes fail.
  if (bytes.size() % f.recordBytes != 0) return true;
  const bool walks = f.cutMode == kCutWalkFile || f.cutMode == kCutWalkFolder || f.cutMode == kCutWalkQuill;
  for (std::size_t at = 0; at + f.recordBytes <= bytes.size(); at += f.recordBytes) {
    // A name whose first UTF-16 unit is zero marks an unused slot, so its data is not checked.
    if (bytes[at] == 0 && bytes[at + 1] == 0) continue;  // no name: not a macro
    const auto data = bytes.subspan(at + f.nameBytes, f.dataBytes);
    // For the walking families, data that starts with an event but gives a cut length of 0 counts
    // as damaged.
    if (walks && data[0] != 0 && CutLength(data, f.cutMode) == 0) return true;
    // Brisa's data[1] is a length, and it plus 2 must fit in the field: with 224 data bytes it may
    // be at most 222.
    if (f.cutMode == kCutByLength && static_cast<std::size_t>(data[1]) + 2 > f.dataBytes) return true;
  }
  return false;
}

MacroLibraryModel::MacroLibraryModel(MacroLibrary& library, MacroPageKind kind, MacroPaths paths)
    : library_(library), kind_(kind), paths_(std::move(paths)) {}

void MacroLibraryModel::LinkToDevice() {
  // Does nothing without a device's macro list.
  if (transfer_.deviceMacros != nullptr) LinkLibraryToDevice(library_, *transfer_.deviceMacros);
}

MacroLoadReport MacroLibraryModel::Load() {
  MacroLoadReport report;
  const MacroFormat& f = FormatOf(Family());
  if (kind_ == MacroPageKind::Folder) {
    // Damage never stops loading. Each group file is read again from base only to report it.
    LoadMacroFolder(library_, paths_);
    std::error_code ec;
    const fs::path folder = paths_.base / PathFromWide(f.groupFolder);
    for (const auto& [name, list] : library_.groups) {
      auto bytes = ReadMacroFile(folder / PathFromWide(name));
      if (!bytes || MacroFileDamaged(Family(), *bytes)) report.damagedFiles.push_back(name);
    }
    return report;
  }
  fs::path path = paths_.base / PathFromWide(f.libraryFile);
  // The file in base wins. Otherwise, as with an empty base, the file in the program folder is
  // used.
  if (paths_.base.empty() || !FileExists(path)) path = paths_.programFolder / PathFromWide(f.libraryFile);
  // A missing library is not an error. The list is left as it was.
  if (!FileExists(path)) return report;  // no library yet
  auto bytes = ReadMacroFile(path);
  if (!bytes) {
    report.libraryUnreadable = true;
    return report;
  }
  library_.records = ParseMacroRecords(*bytes, f.nameBytes, f.dataBytes, f.cutMode);
  if (MacroFileDamaged(Family(), *bytes)) report.damagedFiles.push_back(std::wstring(f.libraryFile));
  return report;
}

MacroList* MacroLibraryModel::ListOf(const MacroRef& ref) {
  // File mode has a single list and ignores ref.group. Folder mode gives null for an unknown
  // group.
  if (kind_ == MacroPageKind::File) return &library_.records;
  auto it = library_.groups.find(ref.group);
  return it == library_.groups.end() ? nullptr : &it->second;
}

MacroRecord* MacroLibraryModel::Find(const MacroRef& ref) {
  MacroList* list = ListOf(ref);
  if (list == nullptr || ref.index < 0 || ref.index >= static_cast<int>(list->size())) return nullptr;
  return (*list)[static_cast<std::size_t>(ref.index)].get();
}

bool MacroLibraryModel::NameTaken(std::wstring_view name, const MacroRecord* except) const {
  auto taken = [&](const MacroList& list) {
    // except lets Rename skip the record being renamed. In folder mode every group is searched, so
    // names are unique across the whole library.
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() != except && r->name == name; });
  };
  if (kind_ == MacroPageKind::File) return taken(library_.records);
  return std::any_of(library_.groups.begin(), library_.groups.end(), [&](const auto& g) { return taken(g.second); });
}

MacroOpStatus MacroLibraryModel::Save(const std::wstring& group) {
  const MacroFormat& f = FormatOf(Family());
  bool ok = false;
  if (kind_ == MacroPageKind::File) {
    // File mode writes only to base, never to the program folder it may have loaded from. With an
    // empty base the result is SaveFailed.
    ok = !paths_.base.empty() &&
         SaveLibraryFile(library_.records, paths_.base / PathFromWide(f.libraryFile), f.dataBytes, f.nameBytes);
  } else {
    ok = SaveGroupFile(library_, paths_, group);
  }
  return ok ? MacroOpStatus::Done : MacroOpStatus::SaveFailed;
}

MacroOpStatus MacroLibraryModel::FromTransfer(TransferStatus s) const {
  switch (s) {
    case TransferStatus::Done:
    // A macro not on the device needs no device work, so it counts as success.
    case TransferStatus::NotOnDevice: return MacroOpStatus::Done;
    case TransferStatus::LengthRefused: return MacroOpStatus::LengthRefused;
    case TransferStatus::DeviceFailed: return MacroOpStatus::DeviceFailed;
    case TransferStatus::MacroLost: return MacroOpStatus::MacroLost;
    case TransferStatus::KeysNotRebound: return MacroOpStatus::KeysNotRebound;
  }
  return MacroOpStatus::DeviceFailed;
}

MacroOpStatus MacroLibraryModel::NewMacro(const std::wstring& group, const std::wstring& name) {
  if (const MacroOpStatus s = CheckMacroName(Family(), name); s != MacroOpStatus::Done) return s;
  MacroList* list = ListOf({group, 0});
  if (list == nullptr) return MacroOpStatus::Ignored;
  // A name already in use returns Ignored, which has no message, instead of an error.
  if (NameTaken(name)) return MacroOpStatus::Ignored;
  auto record = std::make_unique<MacroRecord>();
  record->name = name;
  // A single zero byte is the whole initial data; for the walking families it is the terminator
  // Encode ends data with.
  record->data = {0x00};
  // The record stays in memory even when the following save fails.
  list->push_back(std::move(record));
  return Save(group);
}

MacroOpStatus MacroLibraryModel::Rename(const MacroRef& ref, const std::wstring& name) {
  MacroRecord* r = Find(ref);
  if (r == nullptr) return MacroOpStatus::Ignored;
  if (const MacroOpStatus s = CheckMacroName(Family(), name); s != MacroOpStatus::Done) return s;
  if (r->name == name || NameTaken(name, r)) return MacroOpStatus::Ignored;
  // The file is written only after the device step succeeds.
  const TransferStatus t = RenameDeviceMacro(transfer_, *r, name);
  if (!Succeeded(t)) return FromTransfer(t);
  return Save(ref.group);
}

MacroOpStatus MacroLibraryModel::Delete(const MacroRef& ref) {
  MacroRecord* r = Find(ref);
  if (r == nullptr) return MacroOpStatus::Ignored;
  const TransferStatus t = DeleteDeviceMacro(transfer_, *r);
  // KeysNotRebound still lets the deletion go ahead. A save failure takes precedence, otherwise
  // the transfer status is reported.
  if (!Succeeded(t) && t != TransferStatus::KeysNotRebound) return FromTransfer(t);
  MacroList* list = ListOf(ref);
  // list is not null here, because Find already found the record through ListOf.
  list->erase(list->begin() + ref.index);
  const MacroOpStatus saved = Save(ref.group);
  return saved != MacroOpStatus::Done ? saved : FromTransfer(t);
}

MacroOpStatus MacroLibraryModel::SetData(const MacroRef& ref, const std::vector<std::uint8_t>& data) {
  MacroRecord* r = Find(ref);
  if (r == nullptr) return MacroOpStatus::Ignored;
  // Checked against the data field size, not the editor's spaceLimit.
  if (data.size() > FormatOf(Family()).dataBytes) return MacroOpStatus::Full;
  const TransferStatus t = UpdateDeviceMacro(transfer_, *r, data);
  if (!Succeeded(t) && t != TransferStatus::KeysNotRebound) return FromTransfer(t);
  // The record's data is not assigned in this method. Save writes whatever the record holds after
  // UpdateDeviceMacro.
  const MacroOpStatus saved = Save(ref.group);
  return saved != MacroOpStatus::Done ? saved : FromTransfer(t);
}

MacroOpStatus MacroLibraryModel::ImportSingle(const std::wstring& group, const fs::path& path) {
  MacroList* list = ListOf({group, 0});
  if (list == nullptr) return MacroOpStatus::Ignored;
  const MacroFormat& f = FormatOf(Family());
  // Appends to the list without checking whether the name is already taken.
  if (!ReadSingleMacro(path, *list, f.dataBytes, f.nameBytes, SingleMacroCutMode(Family(), kind_))) {
    return MacroOpStatus::ReadFailed;
  }
  return Save(group);
}

MacroOpStatus MacroLibraryModel::ExportSingle(const MacroRef& ref, const fs::path& path) {
  const MacroRecord* r = Find(ref);
  if (r == nullptr) return MacroOpStatus::Ignored;
  const MacroFormat& f = FormatOf(Family());
  return WriteSingleMacro(*r, f.dataBytes, f.nameBytes, path) ? MacroOpStatus::Done : MacroOpStatus::WriteFailed;
}

MacroOpStatus MacroLibraryModel::ImportLibrary(const fs::path& path) {
  const MacroFormat& f = FormatOf(Family());
  auto bytes = ReadMacroFile(path);
  // A file shorter than one record is refused, so the current list is never replaced by an empty
  // one from such a file.
  if (!bytes || bytes->size() < f.recordBytes) return MacroOpStatus::ReadFailed;
  library_.records = ParseMacroRecords(*bytes, f.nameBytes, f.dataBytes, f.cutMode);
  // Parsed records carry macroId -1, so they are linked to the device again before saving.
  LinkToDevice();
  return Save(L"");
}

MacroOpStatus MacroLibraryModel::ExportLibrary(const fs::path& path) {
  const MacroFormat& f = FormatOf(Family());
  return SaveLibraryFile(library_.records, path, f.dataBytes, f.nameBytes) ? MacroOpStatus::Done
                                                                            : MacroOpStatus::WriteFailed;
}

MacroOpStatus MacroLibraryModel::NewGroup(const std::wstring& name) {
  if (const MacroOpStatus s = CheckGroupName(Family(), name); s != MacroOpStatus::Done) return s;
  const std::wstring file = name + L".hex";
  // Windows finds "Games.hex" under "GAMES.hex": a group named like another but for case is that
  // group, and its file is never written over with an empty one.
  if (GroupNamedLike(library_.groups, file) != nullptr) return MacroOpStatus::Ignored;
  // Also refuses a group file on disk that is not in the map, so that file is never overwritten
  // with an empty one.
  if (const auto path = GroupFilePath(Family(), paths_, file); path && FileExists(*path)) return MacroOpStatus::Ignored;
  // operator[] creates the empty entry, which Save then writes as a 0-byte file.
  library_.groups[file];
  const MacroOpStatus saved = Save(file);
  if (saved != MacroOpStatus::Done) library_.groups.erase(file);  // nothing on disk: no group
  return saved;
}

MacroOpStatus MacroLibraryModel::DeleteGroup(const std::wstring& group) {
  auto it = library_.groups.find(group);
  if (it == library_.groups.end()) return MacroOpStatus::Ignored;
  // Device deletion stops at the first hard failure, leaving the file and map untouched while
  // earlier device deletions stand. KeysNotRebound lets the loop go on.
  for (auto& r : it->second) {
    const TransferStatus t = DeleteDeviceMacro(transfer_, *r);
    if (!Succeeded(t) && t != TransferStatus::KeysNotRebound) return FromTransfer(t);
  }
  if (!DeleteGroupFile(library_, paths_, group)) return MacroOpStatus::SaveFailed;
  return MacroOpStatus::Done;
}

MacroOpStatus MacroLibraryModel::ImportGroup(const fs::path& path, std::wstring* groupOut) {
  const MacroFormat& f = FormatOf(Family());
  std::wstring stem = WideFromPath(path.stem());
  // Only BadName refuses the import; a stem that is too long for a macro name still imports.
  if (CheckGroupName(Family(), stem) == MacroOpStatus::BadName) return MacroOpStatus::BadName;
  auto bytes = ReadMacroFile(path);
  if (!bytes) return MacroOpStatus::ReadFailed;
  // A file named like a group but for case joins that group (its file on Windows).
  const std::wstring* existing = GroupNamedLike(library_.groups, stem + L".hex");
  const std::wstring group = existing != nullptr ? *existing : stem + L".hex";
  MacroList records = ParseMacroRecords(*bytes, f.nameBytes, f.dataBytes, f.cutMode);
  MacroList& list = library_.groups[group];
  for (auto& r : records) list.push_back(std::move(r));
  // Reports the key actually used, which may differ in case from the file's stem.
  if (groupOut != nullptr) *groupOut = group;
  return Save(group);
}

MacroOpStatus MacroLibraryModel::ExportGroup(const std::wstring& group, const fs::path& path) {
  auto it = library_.groups.find(group);
  if (it == library_.groups.end()) return MacroOpStatus::Ignored;
  const MacroFormat& f = FormatOf(Family());
  return SaveLibraryFile(it->second, path, f.dataBytes, f.nameBytes) ? MacroOpStatus::Done : MacroOpStatus::WriteFailed;
}

// ---- MacroEditor --------------------------------------------------------------------------------

void MacroEditor::Show(std::span<const std::uint8_t> data) {
  DecodedMacro d = DecodeMacroRows(family_, data);
  rows_ = std::move(d.rows);
  loopSet_ = d.loopSet;
  // Without a loop in the data, Quill starts with kLoopCount and the other families with
  // kLoopNone, both with a count of 1.
  if (d.loopSet) {
    loop_ = d.loop;
  } else {
    loop_ = MacroLoop{family_ == MacroFamily::Quill ? kLoopCount : kLoopNone, 1};
  }
  stopStyle_ = d.stopStyle;
}

// Clear leaves stopStyle_ as it is; only the rows and the loop are reset.
void MacroEditor::Clear() {
  rows_.clear();
  loopSet_ = false;
  loop_ = MacroLoop{};
}

std::vector<std::uint8_t> MacroEditor::Encode() const {
  std::vector<std::uint8_t> data = EncodeMacro(family_, rows_, loop_, stopStyle_);
  // The walking families' data ends with its terminator (the Brisa families end with a check byte).
  const bool brisa = family_ == MacroFamily::Brisa || family_ == MacroFamily::Brisa_Driver;
  // A zero is appended only when the data does not already end with one, so it is never doubled.
  if (!brisa && (data.empty() || data.back() != 0)) data.push_back(0);
  return data;
}

// Insert checks this before adding anything; a click adds three rows at once.
bool MacroEditor::HasRoom() const { return EncodedSizeFits(family_, rows_, loop_.mode, 3); }

namespace {

bool IsKeyboard(MacroFamily f) { return f == MacroFamily::Tarn; }
bool IsBrisa(MacroFamily f) { return f == MacroFamily::Brisa || f == MacroFamily::Brisa_Driver; }

// The longest delay a row of the family holds (the Brisa families store delays in steps of 8 ms
// in one byte).
int MaxDelay(MacroFamily f) { return IsBrisa(f) ? 2040 : 65534; }

// The keyboard's rows: a key is 0x81 / 0x01 with its usage (modifier keys too), a mouse button
// 0x82 / 0x02 with its bit, a delay 0x04; the mice's a key 0x82 / 0x02 (a modifier 0x81 / 0x01
// with its bit), a button its own code, a delay 0xFE.
int KeyType(MacroFamily f, bool press, bool modifier) {
  if (IsKeyboard(f) || modifier) return press ? 0x81 : 0x01;
  return press ? 0x82 : 0x02;
}
int DelayType(MacroFamily f) { return IsKeyboard(f) ? 0x04 : 0xFE; }

// Maps button bits 1, 2 and 4 to indices 0, 1 and 2; any other value gives -1.
int ButtonIndexOfBit(int bit) { return bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : -1; }

}  // namespace

bool MacroEditor::Insert(int after, InsertKind kind, int value, bool modifier, int x, int y) {
  if (!HasRoom()) return false;
  std::vector<MacroRow> add;
  auto row = [](int type, int v) { return MacroRow{L"", type, v}; };
  switch (kind) {
    case InsertKind::KeyPress: add.push_back(row(KeyType(family_, true, modifier), value)); break;
    case InsertKind::KeyRelease: add.push_back(row(KeyType(family_, false, modifier), value)); break;
    case InsertKind::Delay: add.push_back(row(DelayType(family_), std::clamp(value, 0, MaxDelay(family_)))); break;
    case InsertKind::LeftClick:
    case InsertKind::RightClick:
    case InsertKind::MiddleClick: {
      const int bit = kind == InsertKind::LeftClick ? 1 : kind == InsertKind::RightClick ? 2 : 4;
      if (IsKeyboard(family_)) {
        // Example: a left click on the keyboard adds 0x82/1, a 50 ms delay 0x04/50, then 0x02/1.
        add = {row(0x82, bit), row(0x04, 50), row(0x02, bit)};
      } else {
        // On the mice the button code is also the value. A left click adds 0xA1, 0xFE/50, then
        // 0x21.
        add = {row(0xA0 | bit, 0xA0 | bit), row(0xFE, 50), row(0x20 | bit, 0x20 | bit)};
      }
      break;
    }
    case InsertKind::Move:
      // Move offsets are clamped to a signed byte. Clearing text makes RowText build the label
      // again.
      add = MakeMoveRows(family_, std::clamp(x, -128, 127), std::clamp(y, -128, 127));
      for (auto& r : add) r.text.clear();
      break;
  }
  // A row index below zero or past the end appends; otherwise the new rows go after it. Example:
  // after = 2 inserts at 3.
  const int at = after < 0 || after >= static_cast<int>(rows_.size()) ? static_cast<int>(rows_.size()) : after + 1;
  rows_.insert(rows_.begin() + at, add.begin(), add.end());
  lastInsertAt_ = at;
  return true;
}

// Removes one row only, so the partner of a move pair stays in place.
bool MacroEditor::Remove(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  rows_.erase(rows_.begin() + row);
  return true;
}

namespace {

// The keyboard's move is two rows of type 3, X then Y: the X row of the pair that `row` is in.
int KeyboardMoveStart(const std::vector<MacroRow>& rows, int row) {
  for (int i = 0; i < static_cast<int>(rows.size());) {
    if (rows[static_cast<std::size_t>(i)].type != 0x03) {
      ++i;
      continue;
    }
    if (row == i || row == i + 1) return i;
    i += 2;
  }
  return -1;
}

// Reads the low byte as a signed value: 0xFF gives -1 and 0x80 gives -128.
int Signed(int byte) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte & 0xFF)); }

}  // namespace

RowEdit MacroEditor::EditOf(int row) const {
  RowEdit e;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return e;
  const auto at = [this](int i) -> const MacroRow* {
    return i >= 0 && i < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(i)] : nullptr;
  };
  const MacroRow& r = *at(row);
  // The delay test comes first; every later branch is tried only when the earlier ones fail, so
  // the order decides which kind a row gets.
  if (r.type == DelayType(family_)) {
    e.kind = RowEdit::Delay;
    e.number = r.value;
  } else if (r.type == KeyType(family_, true, false) || r.type == KeyType(family_, false, false)) {
    e.kind = RowEdit::Key;
    e.number = r.value;
  } else if (IsKeyboard(family_) && (r.type == 0x82 || r.type == 0x02) && ButtonIndexOfBit(r.value) >= 0) {
    e.kind = RowEdit::Button;
    e.button = ButtonIndexOfBit(r.value);
  } else if (!IsKeyboard(family_) && IsButtonCode(r.type) && ButtonIndexOfBit(r.type & 0x1F) >= 0) {
    e.kind = RowEdit::Button;
    e.button = ButtonIndexOfBit(r.type & 0x1F);
  } else if (IsKeyboard(family_) && r.type == 0x03) {
    const int x = KeyboardMoveStart(rows_, row);
    e.kind = RowEdit::Move;
    // x is never -1 here, because the row itself is type 3.
    e.number = Signed(at(x)->value);
    e.number2 = at(x + 1) != nullptr && at(x + 1)->type == 0x03 ? Signed(at(x + 1)->value) : 0;
  } else if (!IsKeyboard(family_) && !IsBrisa(family_) && r.type == 0x04) {
    e.kind = RowEdit::Move;
    // The other mice pack X in the high byte and Y in the low byte: 0x05FB gives X 5 and Y -5.
    e.number = Signed(r.value >> 8);
    e.number2 = Signed(r.value);
  } else if (IsBrisa(family_) && (r.type == 0xFB || r.type == 0xFA)) {
    // On the Brisa families 0xFB is the X row and 0xFA the Y row. A missing adjacent partner reads
    // as 0.
    const int x = r.type == 0xFB ? row : (at(row - 1) != nullptr && at(row - 1)->type == 0xFB ? row - 1 : -1);
    const int y = r.type == 0xFA ? row : (at(row + 1) != nullptr && at(row + 1)->type == 0xFA ? row + 1 : -1);
    e.kind = RowEdit::Move;
    e.number = x >= 0 ? Signed(at(x)->value) : 0;
    e.number2 = y >= 0 ? Signed(at(y)->value) : 0;
  }
  return e;
}

bool MacroEditor::ApplyEdit(int row, int value, int value2) {
  const RowEdit e = EditOf(row);
  if (e.kind == RowEdit::None) return false;
  auto& r = rows_[static_cast<std::size_t>(row)];
  auto set = [this](int i, int v) {
    MacroRow& target = rows_[static_cast<std::size_t>(i)];
    target.value = v;
    target.text.clear();
  };
  const int x = std::clamp(value, -128, 127);
  const int y = std::clamp(value2, -128, 127);
  switch (e.kind) {
    case RowEdit::Delay: set(row, std::clamp(value, 0, MaxDelay(family_))); break;
    case RowEdit::Key: set(row, value); break;
    case RowEdit::Button: {
      // For buttons, value is the index 0 to 2, not a bit.
      if (value < 0 || value > 2) return false;
      const int bit = 1 << value;
      if (IsKeyboard(family_)) {
        set(row, bit);
      } else {
        // Keeps the press bit 0x80 of the type. Example: index 1 on press row 0xA1 gives type and
        // value 0xA2.
        r.type = (r.type & 0x80 ? 0xA0 : 0x20) | bit;
        set(row, r.type);
      }
      break;
    }
    case RowEdit::Move:
      // On the keyboard both rows of the pair are set, whichever of the two was edited.
      if (IsKeyboard(family_)) {
        const int first = KeyboardMoveStart(rows_, row);
        set(first, x);
        if (first + 1 < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(first + 1)].type == 0x03) {
          set(first + 1, y);
        }
      } else if (IsBrisa(family_)) {
        const bool isX = r.type == 0xFB;
        set(row, isX ? x : y);
        // The Brisa partner is changed only when it sits beside the row with the matching type.
        const int partner = isX ? row + 1 : row - 1;
        const int partnerType = isX ? 0xFA : 0xFB;
        if (partner >= 0 && partner < static_cast<int>(rows_.size()) &&
            rows_[static_cast<std::size_t>(partner)].type == partnerType) {
          set(partner, isX ? y : x);
        }
      } else {
        set(row, ((x & 0xFF) << 8) | (y & 0xFF));
      }
      break;
    case RowEdit::None: return false;
  }
  return true;
}

std::wstring MacroEditor::RowText(int index, const keys::TextLookup& texts) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return L"";
  const MacroRow& r = rows_[static_cast<std::size_t>(index)];
  // Text kept from decoding is used as is. Edited and inserted rows have empty text and get fresh
  // text from macro::RowText.
  if (!r.text.empty()) return r.text;
  return macro::RowText(family_, r, texts);
}

}  // namespace halvren::macro
