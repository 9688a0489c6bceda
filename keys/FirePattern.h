// The firing pattern of a recoil preset record and the limits of the recoil editor's fields.
//
// A record's 24 data bytes are a command sequence: 0x04 dx dy (a movement, signed bytes),
// 0xFE hi lo (a shot time, high byte first), 0xFD n (a shot count); any other byte is stepped
// over on its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace halvren::keys {

inline constexpr int kFirePatternBytes = 24;

// What a record's pattern shows, with the byte position each value sits at (-1: the command is
// missing, and the field is neither shown nor written).
struct FirePatternFields {
  int count = 0;
  int x = 0;
  int y = 0;
  int time = 0;
  int countPos = -1;
  int xPos = -1;
  int yPos = -1;
  int timePos = -1;  // the high byte; the low byte follows
};

// Reads a pattern: a later command of a kind overwrites an earlier one; a shot time counts only
// after a movement since the last shot time. Commands cut off at the end are not read.
FirePatternFields ReadFirePattern(const std::array<std::uint8_t, kFirePatternBytes>& data);

// Puts the values back at their positions (each as its low byte, the time high byte first).
void WriteFirePattern(std::array<std::uint8_t, kFirePatternBytes>& data, const FirePatternFields& fields);

// The fields of the recoil editor.
enum class FireField { Count, X, XCorrection, Y, YCorrection, Time };

// The limit a typed value is replaced by, or nullopt when the value stands. `partner` is the
// value of the paired field (the correction for a movement, the movement for a correction).
// Shot count 0..255, movements and corrections -128..127 with movement + correction at most 127,
// shot time 1..65534.
std::optional<int> FireFieldLimit(FireField field, int value, int partner);

}  // namespace halvren::keys
