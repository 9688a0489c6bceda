// The model of the Tarn keyboard and its byte forms: two profiles, each with a main key map
// ("KB_%02X" by the key's position) and an FN map ("FN_1" ... "FN_12"), the keyboard's
// combination slots and macro slots, the lighting bytes of each profile and the displayed profile.
// Plain C++: no kit, no platform; the page owns one model on the UI thread.
//
//   configuration image (2048 bytes)   profile 0's block at 80, profile 1's at 304
//   profile block (216 bytes)           key i's code at i (at most 152 keys)
//                                       16 combination slots at 152, two bytes each, high first
//                                       FN_1 ... FN_12 at 184 ... 195, then 20 zero bytes
//   LED block (4 bytes per profile)     effect, speed, brightness, synchronisation flag
//
// Key codes (keys/KeyboardKeys.h): a key usage, 0xC0 + macro slot, 0xE0 + combination slot, or a
// multimedia code 0xA0 ... 0xB7. A record keeps what its code stands for (the combination's two
// bytes, the macro's name and data), so the slots can be numbered again whenever a key changes,
// and every write sends exactly what the keys use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyboardKeys.h"
#include "keys/TextLookup.h"
#include "macro/MacroModel.h"

namespace halvren::keyboard {

using keys::KeyboardKeyKind;

inline constexpr int kProfileCount = 2;
inline constexpr int kFnKeyCount = 12;
inline constexpr int kMaxKeys = 152;
inline constexpr std::size_t kImageBytes = 2048;
inline constexpr std::size_t kBlockBytes = keys::kKeyboardProfileBlockSize;  // 216
inline constexpr std::array<std::size_t, kProfileCount> kImageBlockOffsets = {80, 304};
inline constexpr std::size_t kFnCodesOffset = 184;
inline constexpr std::size_t kMacroNameBytes = 32;
inline constexpr std::size_t kMacroDataBytes = 144;
inline constexpr int kMacroSlots = keys::kKeyboardMacroSlotCount;     // 6
inline constexpr int kComboSlots = keys::kCombinationSlotCount;       // 16

using ProfileBlock = std::array<std::uint8_t, kBlockBytes>;
using LedBlock = std::array<std::uint8_t, 4>;

// LED block bytes.
inline constexpr std::size_t kLedEffect = 0, kLedSpeed = 1, kLedBrightness = 2, kLedSync = 3;

// A macro as the keyboard keeps it in a slot.
struct KeyboardMacro {
  std::wstring name;
  std::vector<std::uint8_t> data;  // at most kMacroDataBytes; sent zero-padded
  bool Empty() const;
  friend bool operator==(const KeyboardMacro&, const KeyboardMacro&) = default;
};

// A library macro as a slot holds it: its name and its data cut or zero-padded to 144 bytes.
KeyboardMacro MacroOfLibrary(const macro::MacroRecord& record);
// Data as a slot holds it (exactly 144 bytes).
std::vector<std::uint8_t> SlotData(std::vector<std::uint8_t> data);

// The macros the keyboard holds that the library does not have by name, appended to the library
// (a nameless one as " "), so the macro window shows what the keyboard plays. True when any was
// added.
bool AddKeyboardMacrosToLibrary(const std::vector<KeyboardMacro>& slots, macro::MacroLibrary& library);

struct KeyboardKeyRecord {
  std::uint8_t defaultCode = 0;
  std::uint8_t code = 0;
  KeyboardKeyKind kind = KeyboardKeyKind::Key;
  std::uint16_t combination = 0;  // kind Combination: first byte << 8 | second byte
  std::uint16_t defaultCombination = 0;  // the default image's combination, for a default combination code
  KeyboardMacro macro;            // kind Macro
  std::wstring text;
  std::wstring defaultText;
};

// Key name -> record, in key-name order (the order in which slots are numbered).
using KeyMap = std::map<std::wstring, KeyboardKeyRecord>;

enum class MapKind { Main, Fn };

struct KeyboardModel {
  std::array<KeyMap, kProfileCount> keys;  // "KB_%02X"
  std::array<KeyMap, kProfileCount> fn;    // "FN_1" ... "FN_12"
  // Combination slot i (code 0xE0 + i): its text and its two bytes.
  std::vector<std::wstring> comboTexts;
  std::vector<std::uint16_t> comboCodes;
  // Macro slot i (code 0xC0 + i).
  std::vector<KeyboardMacro> macroSlots;
  std::array<LedBlock, kProfileCount> led{};
  int profile = 0;  // the displayed profile, made active on the keyboard by a write

  KeyMap& Map(int profileIndex, MapKind kind) { return kind == MapKind::Main ? keys[profileIndex] : fn[profileIndex]; }
  const KeyMap& Map(int profileIndex, MapKind kind) const {
    return kind == MapKind::Main ? keys[profileIndex] : fn[profileIndex];
  }
  KeyboardKeyRecord* Find(int profileIndex, MapKind kind, const std::wstring& name);
};

// "KB_%02X" with two upper-case hexadecimal digits; "FN_%d" for 0 ... 11 (FN_1 ... FN_12).
std::wstring KeyName(int index);
std::wstring FnName(int index);
// The index of a key name, or nothing when the name is not one ("KB_1A" -> 26; case is ignored).
std::optional<int> KeyIndexOf(std::wstring_view name);
std::optional<int> FnIndexOf(std::wstring_view name);

// The key maps of both profiles built from a default configuration image: default code = code =
// the image's byte, for `keyCount` keys and the twelve FN keys. An image shorter than a block
// leaves the maps empty. Texts are not set (Relabel).
KeyboardModel MapsFromImage(std::span<const std::uint8_t> image, int keyCount);

// Reads profile `profile`'s block into the model: every key's and FN key's code, with what a
// combination or macro code stands for (the combinations from this block, the macros from the
// model's macro slots). Texts are not set (Relabel).
void UnpackProfileBlock(KeyboardModel& model, int profile, const ProfileBlock& block);
// The combination slots of a block (up to the last slot in use).
std::vector<std::uint16_t> CombinationSlotsOf(const ProfileBlock& block);
// The block written for profile `profile`: zeros, the combination slots, the keys' and FN keys'
// codes.
ProfileBlock PackProfileBlock(const KeyboardModel& model, int profile);

// Builds every record's text and kind from its code, and the combination texts.
void Relabel(KeyboardModel& model, const keys::TextLookup& texts);
// The text and kind of a code in a record (a key name, a combination, a macro's name, a
// multimedia name, in that order; empty text and kind Key when none).
keys::KeyboardKeyLabel LabelOf(const KeyboardKeyRecord& record, std::uint8_t code, const keys::TextLookup& texts);

// Gives every combination and macro a key uses a slot and every such key its slot's code. The
// keys are taken in the order main map of profile 0, of profile 1, FN map of profile 0, of profile
// 1, each in key-name order; a combination is known by its two bytes, a macro by its name and data,
// so two keys with the same combination share its slot. Slots keep their places and what the
// keyboard holds in them: a new combination or macro takes an empty slot, else a new one, else
// the first slot no key uses. When there is no room the model is left as it was.
enum class RenumberResult { Done, TooManyCombinations, TooManyMacros };
RenumberResult Renumber(KeyboardModel& model);

// The text of a combination's two bytes (modifier bits with a key, or two keys).
std::wstring CombinationValueText(std::uint16_t value, const keys::TextLookup& texts);

// ---- the key dialog's choices --------------------------------------------------------------------

struct KeyChoice {
  enum class Kind { None, Key, Macro, Multimedia, Reset, Combination };
  Kind kind = Kind::None;
  std::uint8_t code = 0;          // Key: the usage; Multimedia: the code
  std::uint16_t combination = 0;  // Combination: first << 8 | second
  KeyboardMacro macro;            // Macro
  std::wstring text;              // Multimedia: the item's text
};

enum class ApplyResult { Changed, Unchanged, TooManyMacros, TooManyCombinations };

// Gives key `name` of map `kind` in profile `profile` the choice and numbers the slots again.
// A choice that would need a seventh macro or a seventeenth combination leaves the model as it
// was. Texts are rebuilt.
ApplyResult ApplyChoice(KeyboardModel& model, int profile, MapKind kind, const std::wstring& name,
                        const KeyChoice& choice, const keys::TextLookup& texts);

// The combination the dialog's key capture stands for: `captured` is the last key in the low byte
// and, after two quick presses, the first key in the next byte; `modifiers` the checked boxes
// (Ctrl 1, Shift 2, Alt 4, Win 8). With modifiers: 0x80 | modifiers and the last key (none for
// modifiers alone); without: the two keys. Nothing when there is neither a modifier nor two keys.
std::optional<std::uint16_t> CapturedCombination(std::uint32_t captured, std::uint8_t modifiers);

}  // namespace halvren::keyboard
