// The macro families and the sizes of their records, library files and group folders.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "device/Families.h"

namespace halvren::macro {

// The product's one family enum: every family keeps macros (the keyboard in its library file).
using MacroFamily = device::Family;

inline constexpr MacroFamily kMacroFamilies[] = {MacroFamily::Tarn, MacroFamily::Brisa,
                                                 MacroFamily::Brisa_Driver, MacroFamily::Velk,
                                                 MacroFamily::Dorn, MacroFamily::Quill};

// How a reader trims the data of a record it loaded (CutAtTerminator).
enum CutMode : int {
    kCutByLength = 0,    // Brisa: keep byte 1 + 2 bytes
    kCutWalkFile = 1,    // Velk, Dorn (file page): walk the events up to the 0 terminator
    kCutWalkFolder = 2,  // Velk, Dorn (folder page): the same walk
    kCutWalkQuill = 3,   // Quill: the same walk
    kCutKeepAll = 5,     // Brisa_Driver, Tarn: keep every data byte
};

struct MacroFormat {
    MacroFamily family;
    std::wstring_view tag;          // "Velk", "Brisa_Driver", ...
    std::size_t nameBytes;          // name field on disk (UTF-16 big-endian)
    std::size_t dataBytes;          // data field on disk
    std::size_t recordBytes;        // nameBytes + dataBytes
    std::size_t spaceLimit;         // what the editor lets a macro grow to
    std::wstring_view libraryFile;  // file-mode library file name
    std::wstring_view groupFolder;  // folder-mode group folder name; empty when the family has none
    int cutMode;                    // the cut mode of the family's library and group loaders
};

const MacroFormat& FormatOf(MacroFamily family);

// "velk", "Brisa_Driver", ... (case-insensitive); nothing for an unknown name.
std::optional<MacroFamily> FamilyFromTag(std::wstring_view tag);

}  // namespace halvren::macro
