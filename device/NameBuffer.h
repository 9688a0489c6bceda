// Names as the device libraries take them: UTF-16 text in a fixed buffer, each 16-bit unit stored
// high byte first, zero-padded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace halvren::device {

inline constexpr std::size_t kMouseNameBytes = 16;  // Velk, Dorn, Quill macro names
inline constexpr std::size_t kWideNameBytes = 32;   // Tarn, Brisa, Brisa_Driver macro names

// UTF-16 of a wide string (Windows wide strings are UTF-16 already; elsewhere UTF-32 is encoded,
// values that are no character becoming U+FFFD).
std::u16string ToUtf16(std::wstring_view text);

// Writes `name` into `buffer`: each unit high byte first, the rest zero. A name longer than the
// buffer holds is cut after buffer.size() / 2 units, never between the two halves of a
// surrogate pair. A trailing odd byte stays zero.
void WriteNameHighByteFirst(std::u16string_view name, std::span<std::uint8_t> buffer);

// The name in a buffer written as above, up to the first zero unit.
std::u16string ReadNameHighByteFirst(std::span<const std::uint8_t> buffer);

// Swaps the two bytes of every 16-bit unit in place: the step before a macro name in memory
// order (41 00 42 00 ...) goes to the library (00 41 00 42 ...). A trailing odd byte is kept.
void SwapUnitBytes(std::span<std::uint8_t> buffer);

// A ready name buffer of N bytes (kMouseNameBytes or kWideNameBytes).
template <std::size_t N>
std::array<std::uint8_t, N> NameBuffer(std::u16string_view name) {
  std::array<std::uint8_t, N> buffer{};
  WriteNameHighByteFirst(name, buffer);
  return buffer;
}

template <std::size_t N>
std::array<std::uint8_t, N> NameBuffer(std::wstring_view name) {
  return NameBuffer<N>(std::u16string_view(ToUtf16(name)));
}

}  // namespace halvren::device
