#include "keys/FirePattern.h"

namespace halvren::keys {

FirePatternFields ReadFirePattern(const std::array<std::uint8_t, kFirePatternBytes>& data) {
  FirePatternFields f;
  bool movementSeen = false;
  int i = 0;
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
      if (movementSeen && i + 2 < kFirePatternBytes) {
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
  auto put = [&data](int pos, int value) {
    if (pos >= 0 && pos < kFirePatternBytes) data[static_cast<std::size_t>(pos)] = static_cast<std::uint8_t>(value & 0xFF);
  };
  put(f.yPos, f.y);
  put(f.xPos, f.x);
  put(f.countPos, f.count);
  if (f.timePos >= 0 && f.timePos + 1 < kFirePatternBytes) {
    put(f.timePos, f.time >> 8);
    put(f.timePos + 1, f.time);
  }
}

std::optional<int> FireFieldLimit(FireField field, int value, int partner) {
  switch (field) {
    case FireField::Count:
      if (value > 255) return 255;
      return std::nullopt;
    case FireField::X:
    case FireField::Y:
    case FireField::XCorrection:
    case FireField::YCorrection:
      if (value < -128) return -128;
      if (value > 127) return 127;
      if (value + partner > 127) return 127 - partner;
      return std::nullopt;
    case FireField::Time:
      if (value < 1) return 1;
      if (value > 65534) return 65534;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace halvren::keys
