/*
 * Reads, parses, serializes and writes macro record files, finds the library and group files under
 * the macro folder, and checks file names typed by the user against Windows' naming rules. Reading
 * runs ReadMacroFile, then ParseMacroRecords, then RecordAt, which decodes the name, copies the
 * data and cuts it. The result fills either library.records or one entry of library.groups.
 * Writing runs SerializeMacroRecords or AppendMacroRecord, then WriteFileReplacing, which writes a
 * ".saving" sibling and renames it over the target. Every size comes from the caller or
 * library.format(), so a file reads back the same only when reader and writer get the same
 * nameBytes and dataBytes.
 */
#include "macro/MacroFiles.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <fstream>
#include <system_error>

#include "macro/MacroCodec.h"
#include "macro/MacroText.h"

namespace fs = std::filesystem;

namespace halvren::macro {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Lowers each unit with towlower, so the result follows the current C locale. Within this file its
// only use is letting HasHexExtension accept ".HEX" as well as ".hex".
std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// base joined with a relative name whose parts are separated by "\" or "/"; nothing when the
// name is empty, absolute, names a drive or has a "." or ".." part (it would leave base).
std::optional<fs::path> PathInBase(const fs::path& base, std::wstring_view relative) {
    // Without a base folder the name would be taken relative to the current directory.
    if (base.empty() || relative.empty() || IsSeparator(relative.front())) return std::nullopt;
    // Parts are appended one at a time, so "\" and "/" both act as separators on every build:
    // "sub/lib.hex" gives base/sub/lib.hex.
    fs::path out = base;
    std::size_t start = 0;
    // The loop runs up to start == size, so a trailing separator yields one more empty part and is
    // refused: "sub/" and "a//b" both give nothing.
    while (start <= relative.size()) {
        std::size_t end = start;
        while (end < relative.size() && !IsSeparator(relative[end])) ++end;
        const std::wstring_view part = relative.substr(start, end - start);
        // The ":" test refuses a drive part such as "C:" anywhere in the name, as well as any
        // other part containing a colon.
        if (part.empty() || part == L"." || part == L".." || part.find(L':') != std::wstring_view::npos)
            return std::nullopt;
        out /= PathFromWide(part);
        start = end + 1;
        if (end == relative.size()) break;
    }
    return out;
}

// Precondition: offset + nameBytes + dataBytes fits in bytes; both callers check this before
// calling. macroId is reset to -1 because files never hold device ids.
std::unique_ptr<MacroRecord> RecordAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t nameBytes,
                                      std::size_t dataBytes, int cutMode) {
    auto record = std::make_unique<MacroRecord>();
    record->name = DecodeNameField(bytes.data() + offset, nameBytes);
    const auto* data = bytes.data() + offset + nameBytes;
    record->data.assign(data, data + dataBytes);
    record->macroId = -1;
    CutAtTerminator(*record, cutMode);
    return record;
}

// Compares the extension case-insensitively, so "Games.HEX" counts as a group file.
bool HasHexExtension(const fs::path& p) { return Lower(WideFromPath(p.extension())) == L".hex"; }

// The *.hex files of a folder, by name; nothing when the folder cannot be listed.
std::optional<std::vector<fs::path>> ListHexFiles(const fs::path& folder) {
    std::error_code ec;
    // The error_code forms never throw. A folder that cannot be opened or walked gives nothing, so
    // callers can tell an unreadable folder from an empty one.
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        // An entry whose type cannot be read is skipped without failing the whole listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasHexExtension(it->path())) files.push_back(it->path());
    }
    // directory_iterator gives no particular order, so the paths are sorted to make the loading
    // order the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// An unreadable file adds no entry. A readable file with no records still creates an empty group
// keyed by its file name (extension included). Records are appended if that key already exists.
void LoadGroupFile(MacroLibrary& library, const fs::path& file) {
    const auto bytes = ReadMacroFile(file);
    if (!bytes) return;
    const MacroFormat& format = library.format();
    MacroList records = ParseMacroRecords(*bytes, format.nameBytes, format.dataBytes, format.cutMode);
    MacroList& group = library.groups[WideFromPath(file.filename())];
    for (auto& r : records) group.push_back(std::move(r));
}

}  // namespace

// Example: "D:\Work\Temp\" loses its last five characters ("Temp\") and gives
// "D:\Work\Norvela_MacroBin".
std::wstring MacroFolderFromTempPath(std::wstring_view tempPath) {
    if (tempPath.empty()) return L"";  // no temporary folder: no macro folder either
    std::wstring parent;
    if (tempPath.size() > 5) {
        parent.assign(tempPath.substr(0, tempPath.size() - 5));
    } else {
        parent.assign(tempPath);
        if (!parent.empty() && !IsSeparator(parent.back())) {
            // A short path without a trailing separator gets one, chosen by the style it already
            // uses: "/tmp" gives "/tmp/Norvela_MacroBin", while "C:" gives "C:\Norvela_MacroBin".
            const bool slashes = parent.find(L'/') != std::wstring::npos && parent.find(L'\\') == std::wstring::npos;
            parent.push_back(slashes ? L'/' : L'\\');
        }
    }
    return parent + std::wstring(kMacroFolderName);
}

// With 2-byte wchar_t (Windows) the wide text is the native path. Elsewhere it is converted to
// UTF-8 and passed as a u8string, so the path is read as UTF-8 whatever the locale.
fs::path PathFromWide(std::wstring_view text) {
    if constexpr (sizeof(wchar_t) == 2) {
        return fs::path(std::wstring(text));
    } else {
        const std::string utf8 = WideToUtf8(text);
        return fs::path(std::u8string(utf8.begin(), utf8.end()));
    }
}

std::wstring WideFromPath(const fs::path& path) {
    if constexpr (sizeof(wchar_t) == 2) {
        return path.wstring();
    } else {
        // On POSIX, path.string() returns the native bytes, which are taken to be UTF-8.
        return Utf8ToWide(path.string());
    }
}

MacroList ParseMacroRecords(std::span<const std::uint8_t> bytes, std::size_t nameBytes, std::size_t dataBytes,
                            int cutMode) {
    MacroList out;
    const std::size_t recordBytes = nameBytes + dataBytes;
    // Without this guard a zero record size would never advance offset and the loop would never
    // end.
    if (recordBytes == 0) return out;
    // Only whole records are read. Example: 500 bytes at Velk's 240 bytes a record gives records
    // at offsets 0 and 240, and the last 20 bytes are ignored.
    for (std::size_t offset = 0; offset + recordBytes <= bytes.size(); offset += recordBytes) {
        auto record = RecordAt(bytes, offset, nameBytes, dataBytes, cutMode);
        // A record whose name decodes empty is treated as an unused slot. The list's indices
        // therefore need not match record positions in the file.
        if (record->name.empty()) continue;
        out.push_back(std::move(record));
    }
    return out;
}

void AppendMacroRecord(std::vector<std::uint8_t>& out, const MacroRecord& record, std::size_t nameBytes,
                       std::size_t dataBytes) {
    const std::size_t at = out.size();
    // Resizing with zeros provides the padding of both fields. Data shorter than dataBytes leaves
    // the rest of the field zero, and longer data is cut at dataBytes.
    out.resize(at + nameBytes + dataBytes, 0);
    EncodeNameField(record.name, out.data() + at, nameBytes);
    const std::size_t n = std::min(record.data.size(), dataBytes);
    std::copy_n(record.data.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at + nameBytes));
}

std::vector<std::uint8_t> SerializeMacroRecords(const MacroList& records, std::size_t nameBytes,
                                                std::size_t dataBytes) {
    std::vector<std::uint8_t> out;
    out.reserve(records.size() * (nameBytes + dataBytes));
    for (const auto& r : records) {
        // Null entries produce no bytes, so the file may hold fewer records than the list has
        // entries.
        if (r) AppendMacroRecord(out, *r, nameBytes, dataBytes);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadMacroFile(const fs::path& path, std::size_t limit) {
    std::error_code ec;
    // A folder is refused before any attempt to open it as a stream.
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::vector<char> chunk(kMacroReadBufferBytes);
    // Reads in chunks until the limit or a short read. Example: a 500 000-byte file gives 204 800,
    // then 204 800, then 90 400 (fewer than wanted), and reading stops.
    while (bytes.size() < limit) {
        const std::size_t want = std::min(chunk.size(), limit - bytes.size());
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        // Only bad() counts as failure. Reaching the end sets failbit, and gcount still reports
        // the partial chunk read before it.
        if (in.bad()) return std::nullopt;
        const auto got = static_cast<std::size_t>(in.gcount());
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < want) break;
    }
    return bytes;
}

// The sibling is path plus ".saving". Any leftover file of that name is truncated, and the target
// is untouched until the rename.
bool WriteFileReplacing(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    if (path.empty() || fs::is_directory(path, ec)) return false;
    fs::path aside = path;
    aside += ".saving";
    bool written = false;
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            out.flush();
            written = static_cast<bool>(out);
            out.close();
            written = written && !out.fail();
        }
    }
    if (written) {
        // std::filesystem::rename replaces an existing target. On failure the sibling is removed
        // below, leaving the target as it was.
        fs::rename(aside, path, ec);
        if (!ec) return true;
    }
    fs::remove(aside, ec);
    return false;
}

bool LoadLibraryFile(MacroLibrary& library, std::wstring_view path, bool isFullPath, const MacroPaths& paths) {
    std::optional<fs::path> file;
    if (isFullPath) {
        file = PathFromWide(path);
    } else {
        file = PathInBase(paths.base, path);
        // A relative name is tried in base first, then in programFolder when it cannot be joined
        // to base or no such file exists there.
        if (!file || !FileExists(*file)) file = PathInBase(paths.programFolder, path);
    }
    if (!file) return false;
    const auto bytes = ReadMacroFile(*file);
    if (!bytes) return false;
    const MacroFormat& format = library.format();
    // The list is replaced only after a successful read. A readable but empty file still empties
    // the list.
    library.records = ParseMacroRecords(*bytes, format.nameBytes, format.dataBytes, format.cutMode);
    return true;
}

// Takes dataBytes before nameBytes, the reverse of SerializeMacroRecords; callers must keep this
// order.
bool SaveLibraryFile(const MacroList& records, const fs::path& path, std::size_t dataBytes, std::size_t nameBytes) {
    const std::vector<std::uint8_t> bytes = SerializeMacroRecords(records, nameBytes, dataBytes);
    return WriteFileReplacing(path, bytes);
}

bool SaveLibraryFile(const MacroList& records, std::wstring_view fileName, bool inBase, const MacroPaths& paths,
                     std::size_t dataBytes, std::size_t nameBytes) {
    // With inBase false the name is used as given, so a relative name resolves against the current
    // directory.
    const std::optional<fs::path> path = inBase ? PathInBase(paths.base, fileName) : PathFromWide(fileName);
    if (!path) return false;
    return SaveLibraryFile(records, *path, dataBytes, nameBytes);
}

bool ReadSingleMacro(const fs::path& path, MacroList& records, std::size_t dataBytes, std::size_t nameBytes,
                     int cutMode) {
    const auto bytes = ReadMacroFile(path);
    // Only the first record is used. Bytes after it are ignored, and a file shorter than one
    // record adds nothing.
    if (!bytes || nameBytes + dataBytes == 0 || bytes->size() < nameBytes + dataBytes) return false;
    auto record = RecordAt(*bytes, 0, nameBytes, dataBytes, cutMode);
    // A blank name is used instead of an empty one, because ParseMacroRecords drops records with
    // empty names when the list is saved and read back.
    if (record->name.empty()) record->name = L" ";
    records.push_back(std::move(record));
    return true;
}

bool WriteSingleMacro(const MacroRecord& record, std::size_t dataBytes, std::size_t nameBytes, const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    AppendMacroRecord(bytes, record, nameBytes, dataBytes);
    return WriteFileReplacing(path, bytes);
}

bool LoadMacroFolder(MacroLibrary& library, const MacroPaths& paths) {
    // The map is cleared first, so every failing path leaves the library with no groups.
    library.groups.clear();
    const MacroFormat& format = library.format();
    if (format.groupFolder.empty()) return false;
    std::error_code ec;
    // With defaultGroupsRoot empty, the default group folders are looked up under the current
    // directory.
    const fs::path root = paths.defaultGroupsRoot.empty() ? fs::current_path(ec) : paths.defaultGroupsRoot;
    if (paths.base.empty()) {
        // No macro folder to keep groups in: show the default groups, copy nothing.
        if (const auto defaults = ListHexFiles(root / PathFromWide(format.groupFolder))) {
            for (const fs::path& f : *defaults) LoadGroupFile(library, f);
        }
        return false;
    }
    const fs::path folder = paths.base / PathFromWide(format.groupFolder);
    // An existing group folder is loaded as it is. A listing failure returns false with the map
    // left empty.
    if (fs::is_directory(folder, ec)) {
        const auto files = ListHexFiles(folder);
        if (!files) return false;
        for (const fs::path& f : *files) LoadGroupFile(library, f);
        return true;
    }
    // First start: bring in the default groups that come with the program.
    const auto defaults = ListHexFiles(root / PathFromWide(format.groupFolder));
    // The folder is created before defaults are checked. Without any defaults, the result reports
    // only whether creation worked.
    const bool created = EnsureDirectory(folder);
    if (!defaults) return created;
    for (const fs::path& source : *defaults) {
        const fs::path copy = folder / source.filename();
        // Copies only into a newly created folder and never over a file that exists. skip_existing
        // also covers a file that appears between the check and the copy.
        if (created && !FileExists(copy)) {
            std::error_code copyError;
            fs::copy_file(source, copy, fs::copy_options::skip_existing, copyError);
        }
        // Should the copy have failed, the user still sees the default group.
        LoadGroupFile(library, FileExists(copy) ? copy : source);
    }
    return created;
}

bool EnsureDirectory(const fs::path& path) {
    std::error_code ec;
    // Checked before is_directory, so a single-component path returns false even if it exists.
    if (!path.has_parent_path()) return false;  // no separator
    if (fs::is_directory(path, ec)) return true;
    const fs::path parent = path.parent_path();
    // Recurses toward the root. Example: "C:\x\y" checks "C:\x", then "C:\", which is a directory.
    // Stopping when parent_path equals the path ends the recursion at a root that is missing.
    if (parent == path || !EnsureDirectory(parent)) return false;
    // The error is ignored and success is judged by is_directory, so a folder created at the same
    // time by someone else also counts.
    fs::create_directory(path, ec);
    return fs::is_directory(path, ec);
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    // Uses the error_code form, so an error reads as false instead of throwing.
    return fs::exists(path, ec);
}

bool IsSafeFileName(std::wstring_view name) {
    // ".." is refused anywhere in the name, so "a..b" is refused too.
    if (name.empty() || name.find(L"..") != std::wstring_view::npos) return false;
    // Windows drops a trailing dot or blank, which would make the name open a different file.
    if (name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        // These characters separate paths, name drives or streams, or are wildcards, so none of
        // them may appear in the name.
        if (std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    return !IsDeviceName(name);
}

bool IsDeviceName(std::wstring_view name) {
    // Windows takes the part before the first dot, less trailing blanks and dots, as the name of
    // the device: "nul.hex", "CON .txt" and "conin$.." all open a device.
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'.')) stem.remove_suffix(1);
    // Device names run from 3 ("CON") to 7 ("CONOUT$") units, so any other length is rejected at
    // once.
    if (stem.size() < 3 || stem.size() > 7) return false;
    static constexpr std::array<std::wstring_view, 6> kNames = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    auto same = [&](std::wstring_view device) { return SameFileName(stem, device); };
    if (std::any_of(kNames.begin(), kNames.end(), same)) return true;
    // COM0 to COM9 and LPT0 to LPT9, and the superscript digits 1, 2 and 3 Windows also takes.
    if (stem.size() != 4) return false;
    const std::wstring_view port = stem.substr(0, 3);
    if (!SameFileName(port, L"COM") && !SameFileName(port, L"LPT")) return false;
    // Example: "COM¹.hex" has stem "COM¹": four units, port "COM", digit 0x00B9, so it is a
    // device.
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

wchar_t FileNameUpper(wchar_t c) {
    // The case pairs of the scripts the program's languages use, folded the way the Windows file
    // systems fold them (one unit to one unit, nothing language-dependent).
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 0x20);
    // Units below 0x00E0, other than a to z, have no case pair here and are returned unchanged.
    if (c < 0x00E0) return c;
    // Units 0x00E0 to 0x00FE move down by 0x20, except 0x00F7, which is kept.
    if (c <= 0x00FE) return c == 0x00F7 ? c : static_cast<wchar_t>(c - 0x20);
    if (c == 0x00FF) return 0x0178;
    if (c >= 0x0100 && c <= 0x017F) {
        // Latin Extended-A: pairs of capital and small letter; the small one is odd in the first
        // and third run and even in the second and last.
        const bool oddSmall = (c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
        const bool evenSmall = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
        // Example: 0x0101 (odd, first run) gives 0x0100; 0x013A (even, second run) gives 0x0139;
        // 0x0138 is in neither run and stays.
        if (oddSmall && (c & 1) == 1) return static_cast<wchar_t>(c - 1);
        if (evenSmall && (c & 1) == 0) return static_cast<wchar_t>(c - 1);
        return c;
    }
    // 0x03C2 has no unit 0x20 below it as its pair, so it maps to 0x03A3 instead.
    if (c >= 0x03B1 && c <= 0x03CB) return c == 0x03C2 ? 0x03A3 : static_cast<wchar_t>(c - 0x20);  // Greek
    if (c >= 0x0430 && c <= 0x044F) return static_cast<wchar_t>(c - 0x20);                         // Cyrillic
    // 0x0450 to 0x045F map to 0x0400 to 0x040F.
    if (c >= 0x0450 && c <= 0x045F) return static_cast<wchar_t>(c - 0x50);
    return c;
}

bool SameFileName(std::wstring_view a, std::wstring_view b) {
    // Folding is one unit to one unit, so names of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Equal units skip the fold. Only units that differ are compared by their upper forms.
        if (a[i] != b[i] && FileNameUpper(a[i]) != FileNameUpper(b[i])) return false;
    }
    return true;
}

// Scans the map in key order and returns the first key that matches. std::map keeps the pointer
// valid until that entry is erased.
const std::wstring* GroupNamedLike(const MacroGroupMap& groups, std::wstring_view groupFileName) {
    for (const auto& [name, list] : groups) {
        if (SameFileName(name, groupFileName)) return &name;
    }
    return nullptr;
}

std::optional<fs::path> GroupFilePath(MacroFamily family, const MacroPaths& paths, std::wstring_view groupFileName) {
    const MacroFormat& format = FormatOf(family);
    // IsSafeFileName keeps the name to a single component, so the path cannot leave the group
    // folder.
    if (paths.base.empty() || format.groupFolder.empty() || !IsSafeFileName(groupFileName)) return std::nullopt;
    return paths.base / PathFromWide(format.groupFolder) / PathFromWide(groupFileName);
}

bool SaveGroupFile(const MacroLibrary& library, const MacroPaths& paths, std::wstring_view groupFileName) {
    const auto path = GroupFilePath(library.family, paths, groupFileName);
    // Creating the parent first means a deleted group folder is made again before writing.
    if (!path || !EnsureDirectory(path->parent_path())) return false;
    const MacroFormat& format = library.format();
    const auto it = library.groups.find(std::wstring(groupFileName));
    // The static empty list outlives the call, so a group missing from the map is written as a
    // 0-byte file.
    static const MacroList kEmpty;
    return SaveLibraryFile(it == library.groups.end() ? kEmpty : it->second, *path, format.dataBytes,
                           format.nameBytes);
}

bool DeleteGroupFile(MacroLibrary& library, const MacroPaths& paths, std::wstring_view groupFileName) {
    const auto path = GroupFilePath(library.family, paths, groupFileName);
    if (!path) return false;
    std::error_code ec;
    if (fs::is_directory(*path, ec)) return false;
    // remove reports no error for a file that does not exist, so a missing file still counts as
    // deleted and its entry is erased.
    fs::remove(*path, ec);
    if (ec) return false;
    // Erases by the exact key, with no case folding.
    library.groups.erase(std::wstring(groupFileName));
    return true;
}

}  // namespace halvren::macro
