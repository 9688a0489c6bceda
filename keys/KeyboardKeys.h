// The one-byte key code space of the keyboard (Tarn) and the display text of a key code.
//
//   a key usage with a key name          the key itself              kind Key
//   0xC0 .. 0xC5                         macro slots 1 to 6          kind Macro
//   0xE0 .. 0xEF                         combination slots 1 to 16   kind Combination
//   0xA0 .. 0xB7                         multimedia functions        kind Multimedia
//
// A combination slot is two bytes in the keyboard's 216-byte profile block, at
// 152 + 2 × (code − 0xE0): first byte, second byte. A first byte 0x81 .. 0x8F is 0x80 plus
// modifier bits; anything else is a key usage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "keys/KeyCodes.h"
#include "keys/TextLookup.h"

namespace halvren::keys {

using KeyboardKeyCode = std::uint8_t;

inline constexpr std::size_t kKeyboardProfileBlockSize = 216;
inline constexpr std::size_t kCombinationSlotsOffset = 152;
inline constexpr int kCombinationSlotCount = 16;
inline constexpr int kKeyboardMacroSlotCount = 6;

inline constexpr KeyboardKeyCode kFirstMacroSlotCode = 0xC0;
inline constexpr KeyboardKeyCode kFirstCombinationCode = 0xE0;
inline constexpr KeyboardKeyCode kFirstMultimediaCode = 0xA0;
inline constexpr KeyboardKeyCode kLastMultimediaCode = 0xB7;
// First byte of a combination slot that carries modifier bits: 0x80 | bits.
inline constexpr std::uint8_t kCombinationModifierFlag = 0x80;

// Kind of a keyboard key record (the numbers are the ones the keyboard page stores).
enum class KeyboardKeyKind : int { Key = 0, Macro = 1, Multimedia = 2, Combination = 4 };

constexpr bool IsMacroSlotCode(KeyboardKeyCode code) {
    return code >= kFirstMacroSlotCode && code < kFirstMacroSlotCode + kKeyboardMacroSlotCount;
}
constexpr bool IsCombinationCode(KeyboardKeyCode code) {
    return code >= kFirstCombinationCode && code < kFirstCombinationCode + kCombinationSlotCount;
}
constexpr bool IsMultimediaCode(KeyboardKeyCode code) {
    return code >= kFirstMultimediaCode && code <= kLastMultimediaCode;
}
// Code of macro slot 0..5 / combination slot 0..15.
constexpr KeyboardKeyCode MacroSlotCode(int slot) {
    return static_cast<KeyboardKeyCode>(kFirstMacroSlotCode + slot);
}
constexpr KeyboardKeyCode CombinationCode(int slot) {
    return static_cast<KeyboardKeyCode>(kFirstCombinationCode + slot);
}
// Byte offset of a combination code's slot in the profile block.
constexpr std::size_t CombinationSlotOffset(KeyboardKeyCode code) {
    return kCombinationSlotsOffset + 2u * static_cast<std::size_t>(code - kFirstCombinationCode);
}

// Names of the keyboard's macro slots, as its device library returns them.
class KeyboardMacroNames {
public:
    virtual ~KeyboardMacroNames() = default;
    // Name of macro slot 0..5; empty when the slot holds nothing.
    virtual std::wstring MacroSlotName(int slot) = 0;
};

// The multimedia name of 0xA0 .. 0xB7, or empty.
std::wstring MultimediaName(KeyboardKeyCode code);

// The text of a combination's two bytes: modifier prefixes and a key name when the first byte
// is 0x81 .. 0x8F, else two key names joined by "+". Empty when no part has a name.
std::wstring CombinationText(std::uint8_t first, std::uint8_t second, KeyLayout layout);

struct KeyboardKeyLabel {
    std::wstring text;
    KeyboardKeyKind kind = KeyboardKeyKind::Key;
};

// Display text and kind of a key code, trying key name, combination slot (read from
// `profileBlock`), macro slot name and multimedia name in that order; the first non-empty text
// wins. Nothing found: empty text, kind Key. A profile block too short for the slot reads as no
// combination; `macroNames` may be null.
KeyboardKeyLabel KeyboardKeyText(KeyboardKeyCode code, std::span<const std::uint8_t> profileBlock,
                                 const TextLookup& texts, KeyboardMacroNames* macroNames);

}  // namespace halvren::keys
