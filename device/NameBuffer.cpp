/*
 * Moves names between wide strings and byte buffers that hold UTF-16 units high byte first.
 * Writing zero-fills the buffer and keeps only whole units, and reading stops at the first zero
 * unit.
 */
#include "device/NameBuffer.h"

#include "text/Utf.h"

#include <algorithm>
#include <utility>

namespace halvren::device {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::u16string ToUtf16(std::wstring_view text) { return halvren::text::WideToUtf16(text); }

void WriteNameHighByteFirst(std::u16string_view name, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  // An odd trailing byte stays zero; e.g. a 5-byte buffer holds 2 units of a 4-unit name.
  std::size_t units = std::min(name.size(), buffer.size() / 2);
  // A cut that would keep only the first half of a pair drops that half as well.
  if (units < name.size() && units > 0 && IsHighSurrogate(name[units - 1])) --units;
  for (std::size_t i = 0; i < units; ++i) {
    buffer[2 * i] = static_cast<std::uint8_t>(name[i] >> 8);
    buffer[2 * i + 1] = static_cast<std::uint8_t>(name[i] & 0xFF);
  }
}

std::u16string ReadNameHighByteFirst(std::span<const std::uint8_t> buffer) {
  std::u16string name;
  for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
    const auto unit = static_cast<char16_t>((buffer[i] << 8) | buffer[i + 1]);
    // A full buffer with no zero unit reads to its end.
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

void SwapUnitBytes(std::span<std::uint8_t> buffer) {
  // Running this twice restores the original order.
  for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) std::swap(buffer[i], buffer[i + 1]);
}

}  // namespace halvren::device
