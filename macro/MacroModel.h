// The macro model: records, the per-family library and the rows a macro page shows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "macro/MacroFormat.h"

namespace halvren::macro {

// One macro: its name, its encoded event bytes in the family's encoding, and the id under which
// the device keeps it (-1 while it is not on the device; never stored in files).
struct MacroRecord {
    std::wstring name;
    std::vector<std::uint8_t> data;
    std::int32_t macroId = -1;
};

// Records are owned by the list that holds them.
using MacroList = std::vector<std::unique_ptr<MacroRecord>>;

// Folder mode: group file name (with its ".hex" extension) -> the macros of that file.
using MacroGroupMap = std::map<std::wstring, MacroList>;

// The macros of one family: the file-mode list and the folder-mode group map.
struct MacroLibrary {
    explicit MacroLibrary(MacroFamily f) : family(f) {}
    const MacroFormat& format() const { return FormatOf(family); }

    MacroFamily family;
    MacroList records;
    MacroGroupMap groups;
};

// The process-wide library of a family (created empty on first use, lives until the process ends).
// Used from the UI thread only.
MacroLibrary& ProcessMacroLibrary(MacroFamily family);

// One shown event of a macro: display markup, the event's type byte and its value.
struct MacroRow {
    std::wstring text;
    std::int32_t type = 0;
    std::int32_t value = 0;

    friend bool operator==(const MacroRow&, const MacroRow&) = default;
};

}  // namespace halvren::macro
