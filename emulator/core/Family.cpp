/*
 * One FamilyInfo row per device family, looked up either by enum value or by tag text. Info
 * indexes the table directly by the enum's integer value. The rows must therefore stay in the
 * order of enum Family.
 */
#include "emulator/core/Family.h"

#include <cctype>
#include <string>

namespace halvren::emu {

namespace {
// clang-format off
constexpr FamilyInfo kInfo[] = {
    // family              tag             kind              image  magic                 prof btn recoil macro  change reset  default image stem
    {Family::Tarn,         "Tarn",         Kind::Keyboard,   2048,  {'N','V','T','N'},    2,   0,  0,     144,   false, false, "DefaultData_"},
    {Family::Brisa,        "Brisa",        Kind::BrisaMouse, 2048,  {'N','V','B','R'},    2,   14, 10,    224,   true,  false, "VLDXBrisaData_Cfg"},
    {Family::Brisa_Driver, "Brisa_Driver", Kind::BrisaMouse, 40960, {'N','V','B','D'},    2,   14, 0,     224,   false, false, "Driver_VLDXBrisaData_Cfg"},
    {Family::Velk,         "Velk",         Kind::VdqMouse,   2048,  {'N','V','V','K'},    3,   16, 10,    224,   true,  true,  "VLDXVelkBData_Cfg"},
    {Family::Dorn,         "Dorn",         Kind::VdqMouse,   2048,  {'N','V','D','N'},    3,   16, 10,    224,   true,  false, "VLDXDornBData_Cfg"},
    {Family::Quill,        "Quill",        Kind::VdqMouse,   2048,  {'N','V','Q','L'},    2,   16, 7,     488,   true,  false, "VLDXOstrelData_Cfg"},
};
// clang-format on
}  // namespace

// No range check: any Family value outside the enum's six would read past the table.
const FamilyInfo& Info(Family f) { return kInfo[static_cast<int>(f)]; }

std::optional<Family> FamilyFromName(std::string_view name) {
    std::string n;
    // Lower-cases the name and turns '-' into '_', so "Brisa-Driver" becomes "brisa_driver" and
    // matches the tag "Brisa_Driver" once that is lower-cased too.
    for (char c : name) n += c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const FamilyInfo& i : kInfo) {
        std::string t;
        for (char c : i.tag) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Whole-string match, so a prefix such as "vel" finds nothing and yields nullopt.
        if (t == n) return i.family;
    }
    return std::nullopt;
}

}  // namespace halvren::emu
