// Macro library files, group folders and single-macro files.
//
// A library file and a group file are a sequence of records without a header: `nameBytes` of
// name (UTF-16 big-endian, zero-padded) and `dataBytes` of data (zero-padded). A single-macro
// file is one such record. The macro folder (`base`) lies beside the user's temporary folder.
//
// Files are read whole. A library can outgrow the 204 800 bytes (kMacroReadBufferBytes) that a
// full Velk library of 853 macros takes, because imports append without limit; such a file is
// still read whole, so that its later macros are not dropped and then lost at the next save. Only
// beyond kMacroFileLimitBytes (far more macros than anyone keeps) is the rest of a file ignored.
// Files are written aside and then put in place, so a failed write never leaves a half-written
// file. Failures are return values; nothing is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro/MacroModel.h"

namespace halvren::macro {

inline constexpr std::size_t kMacroReadBufferBytes = 204800;
inline constexpr std::size_t kMacroFileLimitBytes = 16u * 1024u * 1024u;
inline constexpr std::wstring_view kMacroFolderName = L"Norvela_MacroBin";

// The macro folder for a temporary folder as the system reports it: the temporary folder with
// its last five characters removed (".../Temp\" -> its parent) followed by "Norvela_MacroBin".
// A temporary folder of five characters or fewer is used whole as the parent instead; an empty
// one gives an empty result.
std::wstring MacroFolderFromTempPath(std::wstring_view tempPath);

// Wide strings <-> paths, the same on both builds (UTF-8 file names on POSIX).
std::filesystem::path PathFromWide(std::wstring_view text);
std::wstring WideFromPath(const std::filesystem::path& path);

// Where the macro files live.
struct MacroPaths {
    std::filesystem::path base;               // the macro folder
    std::filesystem::path programFolder;      // the executable's folder: library file fallback
    std::filesystem::path defaultGroupsRoot;  // holds the default group folders; empty: current directory
};

// ---- records in memory ----

// The records of a file's bytes: complete records only (a trailing partial record is ignored),
// names decoded, records with an empty name skipped, macroId -1, data cut by `cutMode`.
MacroList ParseMacroRecords(std::span<const std::uint8_t> bytes, std::size_t nameBytes, std::size_t dataBytes,
                            int cutMode);
// The bytes of a file holding these records. A name longer than the field is cut to it; data
// longer than the field is cut to it (the space check keeps edited data within it).
std::vector<std::uint8_t> SerializeMacroRecords(const MacroList& records, std::size_t nameBytes,
                                                std::size_t dataBytes);
void AppendMacroRecord(std::vector<std::uint8_t>& out, const MacroRecord& record, std::size_t nameBytes,
                       std::size_t dataBytes);

// ---- files ----

// The bytes of a file, at most `limit` of them; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadMacroFile(const std::filesystem::path& path,
                                                       std::size_t limit = kMacroFileLimitBytes);
// Writes `bytes` to a file beside `path`, then puts it in place of `path`. On failure `path` is
// as it was and nothing else is left behind.
bool WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Replaces the library's file-mode list with the records of a library file. With isFullPath
// false `path` is the library file name: base/name when that exists, else programFolder/name.
// A file that cannot be read leaves the library as it was (false).
bool LoadLibraryFile(MacroLibrary& library, std::wstring_view path, bool isFullPath, const MacroPaths& paths);

// Writes all records of a list. inBase: base/fileName (fileName may name a sub-folder of base
// with "\" or "/", but may not leave base: such a name is refused); else fileName as it stands.
bool SaveLibraryFile(const MacroList& records, std::wstring_view fileName, bool inBase, const MacroPaths& paths,
                     std::size_t dataBytes, std::size_t nameBytes);
bool SaveLibraryFile(const MacroList& records, const std::filesystem::path& path, std::size_t dataBytes,
                     std::size_t nameBytes);

// Appends the first record of a file to `records` (an empty name becomes " "). False, adding
// nothing, when the file cannot be read or holds no complete record.
bool ReadSingleMacro(const std::filesystem::path& path, MacroList& records, std::size_t dataBytes,
                     std::size_t nameBytes, int cutMode);
bool WriteSingleMacro(const MacroRecord& record, std::size_t dataBytes, std::size_t nameBytes,
                      const std::filesystem::path& path);

// Fills the library's group map from base/<group folder>. When that folder is missing it is
// created and the default group files (defaultGroupsRoot/<group folder>/*.hex) are copied into
// it, never over an existing file, and loaded. False for a family without group folder or when
// the folder cannot be listed or created. Without a macro folder (empty base) the default groups
// are loaded as they are and nothing is copied (false).
bool LoadMacroFolder(MacroLibrary& library, const MacroPaths& paths);

// Creates a directory and its missing parents; true when it is a directory afterwards. False for
// a path without a separator.
bool EnsureDirectory(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);

// ---- group files named by the user ----

// Whether a name typed by the user can name a file inside a folder: not empty, no path
// separator, no ":" or other character Windows forbids in file names, no "..", no control
// character, no device name (CON, NUL, COM1, ...), no trailing dot or blank.
bool IsSafeFileName(std::wstring_view name);
// Whether a name opens one of Windows' devices instead of a file: CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9, CONIN$ and CONOUT$, in any case, with or without an extension, with
// trailing blanks or dots.
bool IsDeviceName(std::wstring_view name);

// Whether two file names name the same file on Windows, whose file systems keep the case of a
// name but ignore it when they look one up ("Games.hex" and "GAMES.HEX" are one file).
bool SameFileName(std::wstring_view a, std::wstring_view b);
wchar_t FileNameUpper(wchar_t c);
// The key of the group whose file name is `groupFileName` but for case, or nullptr.
const std::wstring* GroupNamedLike(const MacroGroupMap& groups, std::wstring_view groupFileName);

// base/<group folder>/name; nothing when the name is not safe or the family has no group folder.
std::optional<std::filesystem::path> GroupFilePath(MacroFamily family, const MacroPaths& paths,
                                                   std::wstring_view groupFileName);
// Writes the group `groupFileName` of the library's map (an empty file when it has no entry).
bool SaveGroupFile(const MacroLibrary& library, const MacroPaths& paths, std::wstring_view groupFileName);
// Deletes a group file and its entry in the map. Refuses unsafe names.
bool DeleteGroupFile(MacroLibrary& library, const MacroPaths& paths, std::wstring_view groupFileName);

}  // namespace halvren::macro
