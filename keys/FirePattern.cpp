/*
 * Reads and rewrites the 24-byte pattern of a recoil record, and checks the values typed into the
 * recoil editors. ReadFirePattern walks the command bytes and keeps each field's value together
 * with the byte offset it came from. WriteFirePattern writes only at those offsets, so a field
 * whose command was missing (offset -1) is left alone and the layout of the pattern never changes.
 * The Brisa pair uses fixed bytes 0 to 4 instead. The limit functions return the bound a typed
 * value is replaced by, and ReadFireNumber turns edit text into that value.
 */
#include "keys/FirePattern.h"

#include <algorithm>

namespace halvren::keys {

FirePatternFields ReadFirePattern(const std::array<std::uint8_t, kFirePatternBytes>& data) {
  FirePatternFields f;
  bool movementSeen = false;
  int i = 0;
  // Each command advances by its full length even when it is cut off. For example, 0x04 at byte 22
  // is not read (22 + 2 is not below 24), and i becomes 25, which ends the loop.
  while (i < kFirePatternBytes) {
    const std::uint8_t command = data[static_cast<std::size_t>(i)];
    if (command == 0x04) {
      if (i + 2 < kFirePatternBytes) {
        f.x = static_cast<std::int8_t>(data[static_cast<std::size_t>(i + 1)]);
        f.y = static_cast<std::int8_t>(data[static_cast<std::size_t>(i + 2)]);
        f.xPos = i + 1;
        f.yPos = i + 2;
        movementSeen = true;
      }
      i += 3;
    } else if (command == 0xFD) {
      if (i + 1 < kFirePatternBytes) {
        f.count = data[static_cast<std::size_t>(i + 1)];
        f.countPos = i + 1;
      }
      i += 2;
    } else if (command == 0xFE) {
      // A shot time with no movement since the last accepted time is stepped over unread. In 04 01
      // 02 FE 00 10 FE 00 20, the time stays 16, because the first FE cleared movementSeen.
      if (movementSeen && i + 2 < kFirePatternBytes) {
        // High byte first: FE 01 2C gives 300.
        f.time = data[static_cast<std::size_t>(i + 1)] << 8 | data[static_cast<std::size_t>(i + 2)];
        f.timePos = i + 1;
        movementSeen = false;
      }
      i += 3;
    } else {
      i += 1;
    }
  }
  return f;
}

void WriteFirePattern(std::array<std::uint8_t, kFirePatternBytes>& data, const FirePatternFields& f) {
  // Offsets of -1 are skipped, and only the low byte is stored, so x = -1 writes 0xFF.
  auto put = [&data](int pos, int value) {
    if (pos >= 0 && pos < kFirePatternBytes) data[static_cast<std::size_t>(pos)] = static_cast<std::uint8_t>(value & 0xFF);
  };
  put(f.yPos, f.y);
  put(f.xPos, f.x);
  put(f.countPos, f.count);
  // Both time bytes must fit, so a timePos of 23 writes nothing.
  if (f.timePos >= 0 && f.timePos + 1 < kFirePatternBytes) {
    put(f.timePos, f.time >> 8);
    put(f.timePos + 1, f.time);
  }
}

std::optional<int> FireFieldLimit(FireField field, int value, int partner) {
  switch (field) {
    case FireField::Count:
      // The shot count gets only an upper bound here.
      if (value > 255) return 255;
      return std::nullopt;
    case FireField::X:
    case FireField::Y:
    case FireField::XCorrection:
    case FireField::YCorrection:
      if (value < -128) return -128;
      if (value > 127) return 127;
      // The range bounds are checked first, then the sum. A value of 100 with a partner of 40
      // gives 140, which is above 127, so 87 is returned.
      if (value + partner > 127) return 127 - partner;
      return std::nullopt;
    case FireField::Time:
      if (value < 1) return 1;
      if (value > 65534) return 65534;
      return std::nullopt;
  }
  return std::nullopt;
}

int ReadFireNumber(std::wstring_view text) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is read before the digits, so "+" or "-" alone leaves nothing after it and returns 0.
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  if (i >= text.size()) return 0;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return 0;
    // Capping at 1000000 after each digit keeps long inputs from overflowing the int cast, and the
    // result is still outside every field's range.
    v = std::min<long long>(v * 10 + (text[i] - L'0'), 1000000);
  }
  return static_cast<int>(negative ? -v : v);
}

BrisaFireFields ReadBrisaFirePattern(const std::array<std::uint8_t, kFirePatternBytes>& data) {
  BrisaFireFields f;
  f.stop = data[0] != 0;
  // The count is stored minus one, so byte 255 reads as 256. The delay byte is in 8 ms steps, so 3
  // reads as 24 ms. Bytes 5 to 23 are not read.
  f.count = data[1] + 1;
  f.movement = static_cast<std::int8_t>(data[2]);
  f.offset = static_cast<std::int8_t>(data[3]);
  f.delay = data[4] * 8;
  return f;
}

void WriteBrisaFirePattern(std::array<std::uint8_t, kFirePatternBytes>& data, const BrisaFireFields& f) {
  data[0] = f.stop ? 1 : 0;
  // The values are clamped before the bias and the division. Count 256 becomes byte 255, delay
  // 2047 becomes 2040 and then byte 255, and delay 20 becomes byte 2, which reads back as 16 ms.
  data[1] = static_cast<std::uint8_t>(std::clamp(f.count, 1, 256) - 1);
  data[2] = static_cast<std::uint8_t>(std::clamp(f.movement, -128, 127) & 0xFF);
  data[3] = static_cast<std::uint8_t>(std::clamp(f.offset, -128, 127) & 0xFF);
  data[4] = static_cast<std::uint8_t>(std::clamp(f.delay, 0, 2040) / 8);
}

std::optional<int> BrisaFireFieldLimit(BrisaFireField field, int value) {
  switch (field) {
    case BrisaFireField::Count:
      if (value < 1) return 1;
      if (value > 256) return 256;
      return std::nullopt;
    case BrisaFireField::Movement:
    case BrisaFireField::Offset:
      if (value < -128) return -128;
      if (value > 127) return 127;
      return std::nullopt;
    case BrisaFireField::Delay:
      if (value < 0) return 0;
      if (value > 2040) return 2040;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace halvren::keys
