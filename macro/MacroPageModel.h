// What a macro page does with the family's library, without any window: the library commands of
// the file page and of the folder page, the checks of names the user types, the loading of the
// library with a report of damaged files, and the editor's rows of the selected macro.
//
// Every command that changes the library saves it at once (the library file on the file page,
// the changed group file on the folder page), written aside and then put in place. A macro that
// is on the device is changed there first (macro/MacroTransfer.h): when the device refuses, the
// library stays as it was. Each command answers a status; the page turns the ones that need
// telling into a message (MessageTextId).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/TextLookup.h"
#include "macro/MacroCodec.h"
#include "macro/MacroFiles.h"
#include "macro/MacroModel.h"
#include "macro/MacroTransfer.h"

namespace halvren::macro {

enum class MacroPageKind { File = 0, Folder = 1 };

// The process-wide flag of a family: which macro page its page made (Folder 1, File 0). The
// button assignment dialog reads it to know where to offer macros from.
MacroPageKind& MacroPageKindOf(MacroFamily family);

enum class MacroOpStatus {
  Done,
  Ignored,          // duplicate name, nothing selected, cancelled: nothing happens, nothing said
  BadName,          // empty, a control character, or (group names) not usable as a file name
  NameTooLong,      // longer than the name field holds
  SaveFailed,       // the change is made but the library file could not be written
  ReadFailed,       // the chosen file could not be read or holds no macro
  WriteFailed,      // the chosen export file could not be written
  LengthRefused,    // the device refused the new length of a macro on it
  DeviceFailed,     // a device call failed: nothing changed
  MacroLost,        // the macro left the device and could not be put back
  KeysNotRebound,   // changed, but some buttons could not be pointed at the macro's new id
  Full,             // the macro has no room for another event
};

// Language text id of the message for a status ("" for Done and Ignored).
std::wstring MessageTextId(MacroOpStatus status);

// Longest name the user may type: the name field's characters less one (7 for Velk, Dorn and
// Quill, 15 for the Brisa families), as the name dialog allows.
std::size_t MaxNameLength(MacroFamily family);
MacroOpStatus CheckMacroName(MacroFamily family, std::wstring_view name);
// A group name becomes a file name in the family's group folder: the macro name rules, and no
// path separator, "..", reserved device name or other character a file name cannot hold.
MacroOpStatus CheckGroupName(MacroFamily family, std::wstring_view name);

// Cut mode of the single-macro import of a page kind.
int SingleMacroCutMode(MacroFamily family, MacroPageKind kind);

// What loading found wrong in the files (nothing is lost by loading: damaged records load empty,
// the rest of a file is read).
struct MacroLoadReport {
  bool libraryUnreadable = false;  // file page: a library file is there but could not be read
  std::vector<std::wstring> damagedFiles;  // file names with a trailing partial record or a macro
                                           // whose events do not end where they should
  bool Damaged() const { return libraryUnreadable || !damagedFiles.empty(); }
};

// Whether the bytes of a library or group file are damaged for a family (see above).
bool MacroFileDamaged(MacroFamily family, std::span<const std::uint8_t> bytes);

// A macro of the page: on the file page `group` is empty and `index` is the library position; on
// the folder page `group` is the group file name (with ".hex").
struct MacroRef {
  std::wstring group;
  int index = -1;
};

class MacroLibraryModel {
 public:
  MacroLibraryModel(MacroLibrary& library, MacroPageKind kind, MacroPaths paths);

  // The device side (port null or no device list: nothing is on the device).
  void SetTransfer(const TransferTarget& target) { transfer_ = target; }
  const TransferTarget& Transfer() const { return transfer_; }
  // After a device read: which library macros are on the device.
  void LinkToDevice();

  // Fills the library from disk: the group folder (folder page) or the library file (file page).
  MacroLoadReport Load();

  MacroLibrary& Library() { return library_; }
  MacroPageKind Kind() const { return kind_; }
  MacroFamily Family() const { return library_.family; }
  const MacroPaths& Paths() const { return paths_; }
  MacroRecord* Find(const MacroRef& ref);
  MacroList* ListOf(const MacroRef& ref);
  bool NameTaken(std::wstring_view name, const MacroRecord* except = nullptr) const;

  // ---- both page kinds (the folder page passes the group in `ref` / `group`)
  MacroOpStatus NewMacro(const std::wstring& group, const std::wstring& name);
  MacroOpStatus Rename(const MacroRef& ref, const std::wstring& name);
  MacroOpStatus Delete(const MacroRef& ref);
  MacroOpStatus ImportSingle(const std::wstring& group, const std::filesystem::path& path);
  MacroOpStatus ExportSingle(const MacroRef& ref, const std::filesystem::path& path);
  // The macro's new data: to the device when it is there, then saved.
  MacroOpStatus SetData(const MacroRef& ref, const std::vector<std::uint8_t>& data);

  // ---- file page
  MacroOpStatus ImportLibrary(const std::filesystem::path& path);
  MacroOpStatus ExportLibrary(const std::filesystem::path& path);

  // ---- folder page
  MacroOpStatus NewGroup(const std::wstring& name);
  MacroOpStatus DeleteGroup(const std::wstring& group);
  // Reads a group file under its own name (joining a group of that name); `group` gets the name.
  MacroOpStatus ImportGroup(const std::filesystem::path& path, std::wstring* group = nullptr);
  MacroOpStatus ExportGroup(const std::wstring& group, const std::filesystem::path& path);

  // Saves what `ref` belongs to: the library file or the group file.
  MacroOpStatus Save(const std::wstring& group);

 private:
  MacroOpStatus FromTransfer(TransferStatus s) const;

  MacroLibrary& library_;
  MacroPageKind kind_;
  MacroPaths paths_;
  TransferTarget transfer_;
};

// ---- the editor's rows -------------------------------------------------------------------------

// The events the insert menu offers, in its order.
enum class InsertKind { KeyPress = 0, KeyRelease, Delay, LeftClick, RightClick, MiddleClick, Move };

// What editing a row asks for, and the row's value the dialog opens with.
struct RowEdit {
  enum Kind { None, Delay, Key, Button, Move };
  Kind kind = None;
  int number = 0;   // the delay in ms, the key usage, or X
  int number2 = 0;  // Y
  int button = 0;   // 0 left, 1 right, 2 middle
};

// The rows and loop setting of the macro being edited. Rows are decoded without their display
// text; RowText builds a row's text when it is drawn.
class MacroEditor {
 public:
  explicit MacroEditor(MacroFamily family) : family_(family) {}

  MacroFamily Family() const { return family_; }
  // Decodes a macro's data (no row texts).
  void Show(std::span<const std::uint8_t> data);
  void Clear();
  std::vector<std::uint8_t> Encode() const;

  const std::vector<MacroRow>& Rows() const { return rows_; }
  std::vector<MacroRow>& Rows() { return rows_; }
  MacroLoop& Loop() { return loop_; }
  const MacroLoop& Loop() const { return loop_; }
  bool LoopSet() const { return loopSet_; }
  int& StopStyle() { return stopStyle_; }

  // Whether one more event fits (the space check with 3 more bytes).
  bool HasRoom() const;
  // Inserts the rows of an event after row `after` (-1: at the end); false (nothing inserted)
  // when the macro is full. `value`: the key usage or modifier bit (key events; `modifier` says
  // which), the milliseconds (delay), x and y (move).
  bool Insert(int after, InsertKind kind, int value = 0, bool modifier = false, int x = 0, int y = 0);
  // Position of the first inserted row of the last Insert.
  int LastInsertAt() const { return lastInsertAt_; }
  bool Remove(int row);
  // Editing row `row`: what the dialog asks for and starts with (kind None: the row is not edited
  // this way, as modifier and side-button rows of the mice).
  RowEdit EditOf(int row) const;
  // The dialog's answer for row `row`: the delay, the key usage, the button (0 to 2) or X in
  // `value`, Y in `value2` (a move is one row, or an X row and its Y row). False when the row
  // is not edited this way.
  bool ApplyEdit(int row, int value, int value2 = 0);

  // The display markup of row `index` (built now).
  std::wstring RowText(int index, const keys::TextLookup& texts) const;

 private:
  MacroFamily family_;
  std::vector<MacroRow> rows_;
  MacroLoop loop_;
  bool loopSet_ = false;
  int stopStyle_ = kBrisaStopContinue;
  int lastInsertAt_ = -1;
};

}  // namespace halvren::macro
