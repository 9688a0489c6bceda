// The firing pattern of a recoil preset record and the limits of the recoil editor's fields.
//
// A record's 24 data bytes are a command sequence: 0x04 dx dy (a movement, signed bytes),
// 0xFE hi lo (a shot time, high byte first), 0xFD n (a shot count); any other byte is stepped
// over on its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The gun controls of the recoil editors, preset 0 to 6, without the family suffix.
inline constexpr std::array<const wchar_t*, 7> kRecoilGunControls = {
    L"gun_AKM", L"gun_M16", L"gun_M4", L"gun_UMP9", L"gun_SCAR-L", L"gun_556mm_Fire", L"gun_762mm_Fire"};

// An edit's text as a number: decimal, with an optional sign; anything else reads as 0. Far-out
// values are held at a bound that is still out of every field's range.
int ReadFireNumber(std::wstring_view text);

// ---- Brisa ---------------------------------------------------------------------------------------
//
// A Brisa recoil record keeps the editor's fields in the first bytes of its 24-byte pattern (the
// rest is kept as the device holds it):
//   0  stop: 0 or 1
//   1  shot count minus 1
//   2  vertical movement, signed
//   3  vertical offset, signed
//   4  delay in steps of 8 ms
struct BrisaFireFields {
  bool stop = false;
  int count = 1;     // 1 to 256
  int movement = 0;  // -128 to 127
  int offset = 0;    // -128 to 127
  int delay = 0;     // milliseconds, 0 to 2040, kept in steps of 8
};

BrisaFireFields ReadBrisaFirePattern(const std::array<std::uint8_t, kFirePatternBytes>& data);
// Puts the fields into their bytes (the delay rounded down to a step of 8 ms); the other bytes stay.
void WriteBrisaFirePattern(std::array<std::uint8_t, kFirePatternBytes>& data, const BrisaFireFields& fields);

enum class BrisaFireField { Count, Movement, Offset, Delay };

// The limit a typed value is replaced by, or nullopt when the value stands: shot count 1..256,
// movement and offset -128..127, delay 0..2040.
std::optional<int> BrisaFireFieldLimit(BrisaFireField field, int value);

}  // namespace halvren::keys
