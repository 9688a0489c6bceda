/*
 * Holds a single table of per-family record layouts and finds a row either by family or by tag,
 * ignoring case. Each row gives name and data sizes, their sum, the editor limit, the library
 * file, the group folder and the cut mode.
 */
#include "macro/MacroFormat.h"

#include <cwctype>

namespace halvren::macro {

namespace {

// Each row follows MacroFormat's field order. recordBytes is written out and must stay nameBytes +
// dataBytes, e.g. Velk 16 + 224 = 240. Tarn's empty group folder makes folder loading refuse it.
constexpr MacroFormat kFormats[] = {
    {MacroFamily::Tarn, L"Tarn", 32, 144, 176, 144, L"MacroKeyBoardData_Brisa.hex", L"", kCutKeepAll},
    {MacroFamily::Brisa, L"Brisa", 32, 224, 256, 224, L"MacroMouseBrisaData.hex", L"MacroMouseBrisaData",
     kCutByLength},
    {MacroFamily::Brisa_Driver, L"Brisa_Driver", 32, 2016, 2048, 224, L"MacroMouseBrisaDriverData.hex",
     L"MacroMouseBrisaDriverData", kCutKeepAll},
    {MacroFamily::Velk, L"Velk", 16, 224, 240, 224, L"MacroMouseVelkData.hex", L"MacroMouseVelkData",
     kCutWalkFile},
    {MacroFamily::Dorn, L"Dorn", 16, 224, 240, 224, L"MacroMouseDornData.hex", L"MacroMouseDornData",
     kCutWalkFile},
    {MacroFamily::Quill, L"Quill", 16, 488, 504, 488, L"MacroMouseQuillData.hex", L"MacroMouseQuillData",
     kCutWalkQuill},
};

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds each unit with towlower, so the match follows the current C locale.
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    }
    return true;
}

}  // namespace

const MacroFormat& FormatOf(MacroFamily family) {
    for (const MacroFormat& f : kFormats) {
        if (f.family == family) return f;
    }
    return kFormats[3];  // not reached: every family has a row
}

std::optional<MacroFamily> FamilyFromTag(std::wstring_view tag) {
    for (const MacroFormat& f : kFormats) {
        if (SameIgnoringCase(f.tag, tag)) return f.family;
    }
    return std::nullopt;
}

}  // namespace halvren::macro
