// The configuration image: the whole memory of an emulated device, and where each setting lives.
//
// Every image starts with an eight-byte header: four magic bytes of the family, the layout version,
// one spare byte and a 16-bit check sum (high byte first) over the rest of the image. A device whose
// image fails the check reports its configuration as unusable until a whole image is written.
// The remaining layout is ours, except for the bytes fixed by the device line: the keyboard's two
// 216-byte profile blocks at 80 and 304 and the four Brisa_Driver host bytes at 0xA0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/core/Family.h"

namespace halvren::emu {

using Image = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kLayoutVersion = 1;

namespace hdr {
inline constexpr std::size_t kMagic = 0, kVersion = 4, kChecksum = 6, kEnd = 8;
}

// Velk, Dorn and Quill.
namespace vdq {
inline constexpr std::size_t kProfile = 0x08;      // 0..profiles-1
inline constexpr std::size_t kCpiCount = 0x09;     // 1..7
inline constexpr std::size_t kCpiGear = 0x0A;      // 1..7
inline constexpr std::size_t kRate = 0x0B;         // 0..3
inline constexpr std::size_t kLedMode = 0x0C;
inline constexpr std::size_t kLedSpeed = 0x0D;
inline constexpr std::size_t kLedBright = 0x0E;
inline constexpr std::size_t kLedPower = 0x0F;
inline constexpr std::size_t kSound = 0x10;        // 3 bytes
inline constexpr std::size_t kLedKind = 0x13;      // Quill: 0 RGB, 1 other
inline constexpr std::size_t kSwitchTable = 0x14;  // 8 bytes
inline constexpr std::size_t kCombo2 = 0x1C;       // 4 bytes (Quill)
inline constexpr std::size_t kCombo4 = 0x20;       // 4 bytes (Quill)
inline constexpr std::size_t kRandomTime = 0x24;   // Quill
inline constexpr std::size_t kStageValue = 0x28;   // 7 x 16-bit, high byte first
inline constexpr std::size_t kStageColor = 0x38;   // 7 x red, green, blue
inline constexpr std::size_t kFireKeys = 0x50;     // 3 x (count index, interval 16-bit)
inline constexpr std::size_t kKeyTables = 0x60;    // 3 tables x 16 buttons x 4 bytes
inline constexpr std::size_t kButtons = 16;
inline constexpr std::size_t kRecoil = 0x120;      // 10 x 32: data[24], byte0, byte1, word0..2 (16-bit)
inline constexpr std::size_t kRecoilBytes = 32;
inline constexpr std::size_t kStrip = 0x260;       // 32 x red, green, blue
inline constexpr std::size_t kMacros = 0x300;      // packed records: length 16-bit, name[16], data
inline constexpr std::size_t kMacrosEnd = 0x800;
inline constexpr std::size_t kMacroName = 16;
inline constexpr std::uint16_t kMacroIdBase = 0x1000;  // id = base + record offset in the area
}  // namespace vdq

// Brisa and Brisa_Driver. The macro area starts at 0x100 and a macro's id is its address.
namespace brisa {
inline constexpr std::size_t kLedOff = 0x08;
inline constexpr std::size_t kLedBright = 0x09;
inline constexpr std::size_t kLedMode = 0x0A;
inline constexpr std::size_t kLedSpeed = 0x0B;
inline constexpr std::size_t kSpecialKeys = 0x0C;  // 4 bytes
inline constexpr std::size_t kKeyMode = 0x10;      // 0..1
inline constexpr std::size_t kPressTypes = 0x11;   // 3 bytes
inline constexpr std::size_t kFireCount = 0x14;
inline constexpr std::size_t kFireTime = 0x15;
inline constexpr std::size_t kCpiCount = 0x16;     // 1..7
inline constexpr std::size_t kCpiCurrent = 0x17;   // 0..6
inline constexpr std::size_t kStageValue = 0x20;   // 7 x 16-bit
inline constexpr std::size_t kStageColor = 0x30;   // 7 x red, green, blue
inline constexpr std::size_t kHostBytes = 0xA0;    // Brisa_Driver: b0..b3 kept by the host
inline constexpr std::size_t kKeyTables = 0xA8;    // 2 tables x 14 buttons x 3 bytes
inline constexpr std::size_t kButtons = 14;
inline constexpr std::size_t kMacros = 0x100;      // first record; id = record address + 0x21
inline constexpr std::size_t kMacroName = 32;
inline constexpr std::size_t kMacroIdOffset = 0x21;
inline constexpr std::size_t kFire = 0x6C0;        // Brisa: 10 x 32: macro[3], rgb[3], y, -, buffer[24]
inline constexpr std::size_t kFireBytes = 32;
inline constexpr int kRecoilSlots = 10;
std::size_t MacrosEnd(Family f);  // end of the macro area
}  // namespace brisa

// Tarn keyboard.
namespace tarn {
inline constexpr std::size_t kProfile = 0x08;
inline constexpr std::size_t kLed = 0x10;       // 2 profiles x 4 bytes
inline constexpr std::size_t kBlock0 = 80;      // fixed by the device line
inline constexpr std::size_t kBlock1 = 304;     // fixed by the device line
inline constexpr std::size_t kMacros = 0x220;   // 6 x (name[32], data[144])
inline constexpr std::size_t kCombos = 152, kFnKeys = 184;  // offsets inside a block
}  // namespace tarn

// Byte helpers.
inline std::uint16_t Get16(const Image& im, std::size_t at) {
    return static_cast<std::uint16_t>(im[at] << 8 | im[at + 1]);
}
inline void Put16(Image& im, std::size_t at, unsigned v) {
    im[at] = static_cast<std::uint8_t>(v >> 8);
    im[at + 1] = static_cast<std::uint8_t>(v);
}

// The check sum of an image as stored in its header.
std::uint16_t ComputeChecksum(Family f, const Image& im);
// Right size, the family's magic and layout version, and a matching check sum.
bool ImageUsable(Family f, const Image& im);
// Writes magic, version and check sum.
void Seal(Family f, Image& im);
// Makes an image unusable (what a damaged device memory looks like to the library).
void Damage(Family f, Image& im);

}  // namespace halvren::emu
