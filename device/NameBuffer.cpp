#include "device/NameBuffer.h"

#include <algorithm>
#include <utility>

namespace halvren::device {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  if constexpr (sizeof(wchar_t) == 2) {
    for (wchar_t c : text) out.push_back(static_cast<char16_t>(c));
  } else {
    for (wchar_t c : text) {
      const auto value = static_cast<std::uint32_t>(c);
      if (value < 0x10000) {
        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        out.push_back(surrogate ? u'\xFFFD' : static_cast<char16_t>(value));
      } else if (value <= 0x10FFFF) {
        const std::uint32_t v = value - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
      } else {
        out.push_back(u'\xFFFD');
      }
    }
  }
  return out;
}

void WriteNameHighByteFirst(std::u16string_view name, std::span<std::uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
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
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

void SwapUnitBytes(std::span<std::uint8_t> buffer) {
  for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) std::swap(buffer[i], buffer[i + 1]);
}

}  // namespace halvren::device
