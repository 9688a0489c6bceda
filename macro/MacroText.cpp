/*
 * Converts macro names to and from fixed-size byte fields of UTF-16 big-endian units, zero-padding
 * the rest on write and stopping at the first zero unit or the field's end on read.
 */
#include "macro/MacroText.h"

namespace halvren::macro {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

void EncodeNameField(std::wstring_view name, std::uint8_t* field, std::size_t fieldBytes) {
    const std::u16string units = WideToUtf16(name);
    const std::size_t capacity = fieldBytes / 2;
    // Capacity counts whole units, so a 5-byte field holds 2 units and its last byte is zeroed by
    // the padding loop.
    std::size_t count = units.size() < capacity ? units.size() : capacity;
    // Never keep the first half of a surrogate pair whose second half was cut off.
    if (count > 0 && count < units.size() && IsHighSurrogate(units[count - 1])) --count;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        field[at++] = static_cast<std::uint8_t>(units[i] >> 8);
        field[at++] = static_cast<std::uint8_t>(units[i] & 0xFF);
    }
    while (at < fieldBytes) field[at++] = 0;
}

std::wstring DecodeNameField(const std::uint8_t* field, std::size_t fieldBytes) {
    std::u16string units;
    // An odd last byte can never form a unit and is not read.
    for (std::size_t i = 0; i + 1 < fieldBytes; i += 2) {
        const auto unit = static_cast<char16_t>((field[i] << 8) | field[i + 1]);
        if (unit == 0) break;
        units.push_back(unit);
    }
    return Utf16ToWide(units);
}

}  // namespace halvren::macro
