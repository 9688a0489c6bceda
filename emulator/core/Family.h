// The six emulated device families and what sets them apart, as data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvren::emu {

enum class Family { Tarn, Brisa, Brisa_Driver, Velk, Dorn, Quill };

inline constexpr std::array<Family, 6> kFamilies = {Family::Tarn,  Family::Brisa, Family::Brisa_Driver,
                                                    Family::Velk,  Family::Dorn,  Family::Quill};

enum class Kind { Keyboard, BrisaMouse, VdqMouse };  // VdqMouse: the Velk, Dorn and Quill interface

// Velk comes as two pieces of hardware: the basic mouse and one with an addressable LED strip.
enum class Variant { Basic = 0, Strip = 1 };

struct FamilyInfo {
    Family family;
    std::string_view tag;          // "Velk", "Brisa_Driver", ...
    Kind kind;
    std::size_t imageSize;         // bytes of the configuration image (the whole device memory)
    std::array<char, 4> magic;     // first four bytes of a usable image
    int profiles;                  // key tables (basic variant for Velk)
    int buttons;                   // entries per key table
    int recoilPresets;             // recoil records (basic variant for Velk)
    std::size_t macroDataMax;      // longest macro the device stores (0: no such storage)
    bool hasChangeCallback;        // the device reports its own profile / DPI button presses
    bool hasResetCallback;         // the device reports that it is back after a restart
    std::string_view defaultImage; // default image file stem: "VLDXVelkBData_Cfg" (+ "1.bin")
};

const FamilyInfo& Info(Family f);

// "velk", "Brisa_Driver", "brisa-driver" ... ; nothing for an unknown name.
std::optional<Family> FamilyFromName(std::string_view name);

inline constexpr int kStages = 7;
inline constexpr int kFireSlots = 3;
inline constexpr int kStripLeds = 32;
inline constexpr int kTarnMacroSlots = 6;
inline constexpr int kTarnBlockBytes = 216;
inline constexpr int kTarnMacroName = 32;
inline constexpr int kTarnMacroData = 144;

// Status words of the device-library contract.
inline constexpr int kOk = 0;
inline constexpr int kFail = -1;
inline constexpr int kUnusable = static_cast<int>(0x8000FFFFu);

}  // namespace halvren::emu
