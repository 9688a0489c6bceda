// The rules of the button assignment dialogs, per family, as plain functions: what a chosen
// category makes of the edited assignment, which choices keep a left button, and when the macro a
// button used leaves the device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keys/KeyCodes.h"

namespace halvren::keys {

// Recoil-preset result of a family.
enum class RecoilRule {
  ByVariant,      // Velk: records by the hardware variant and the seven-preset flag
  TenRecords,     // Dorn: as Velk's basic variant
  OneRecordEach,  // Quill: param1 = preset, param2 = 1
  PackedItem,     // Brisa, Brisa_Driver: the chosen item's packed value (type 12)
};

// What differs between the families' dialogs.
struct KeyEditTraits {
  MouseFamily family;
  const wchar_t* suffix;        // control-name and class-name suffix ("Velk")
  bool twoKeyCapture;           // a second key within 500 ms joins the first
  bool lightingSwitchCategory;  // the lighting-switch category and its eight lists
  bool resetAndModeElements;    // the reset button, the key-mode elements, "FireKey" items
  int releaseKeyTables;         // key tables counted when a replaced macro is released
  RecoilRule recoil;
};

const KeyEditTraits& KeyEditTraitsOf(MouseFamily family);

// The categories of the dialog, one selected at a time.
enum class KeyCategory { Keys, Standard, Special, Multimedia, Web, Pc, Macro, Recoil, LightingSwitch };

// The family's built-in left-button macro as an assignment (param3 0), for the Velk variant given;
// nullopt where the family has none.
std::optional<ButtonAssignment> BuiltinLeftMacro(MouseFamily family, std::int32_t variant);

// True when `a` is a macro assignment in the family (16; 6 or 14 in the three-byte families).
bool IsMacroAssignment(MouseFamily family, const ButtonAssignment& a);

// What the dialog knows when it decides whether a choice keeps a left button.
struct LeftButtonCheck {
  MouseFamily family;
  std::int32_t variant = 0;
  std::int32_t profileIndex = 0;               // 1: the second profile
  const std::vector<ButtonAssignment>* table;  // the active profile's key table
  std::uint32_t editedButtonIndex = 0;
};

// The choice is accepted when the standard category's first item (the left button) is chosen,
// or in the second profile the special category's built-in left-button macro, or when another
// button of the active table keeps the left button (or, in the second profile, the built-in
// macro).
bool ChoiceKeepsLeftButton(const LeftButtonCheck& check, KeyCategory category, bool firstStandardItem,
                           const std::optional<ButtonAssignment>& specialChoice);

// Keyboard keys: four-byte {2, modifiers, first, last}; three-byte {2, modifiers, key}.
ButtonAssignment KeysAssignment(MouseFamily family, ModifierBits modifiers, std::uint32_t captured);

// Standard list item value v = param1 × 256 + param2 of a mouse-button assignment.
ButtonAssignment StandardAssignment(std::uint32_t itemValue);

// A rapid-fire item ("FireKey"): its text (looked up) equal to language text 122 picks slot 0,
// 123 slot 1, anything else slot 2.
int FireKeySlotOfText(const std::wstring& itemText, const std::wstring& text122, const std::wstring& text123);

// What a recoil choice needs besides the chosen preset.
struct RecoilChoiceContext {
  std::int32_t variant = 0;
  bool sevenPresets = false;  // the page's seven-preset flag
  bool keepLeft = true;       // the recoil editor's keep-left flag
  std::uint8_t recoilParam = 0;
};

// The recoil assignment of preset `preset` (0 to 6) in a four-byte family; nullopt for the
// three-byte families (their items carry the packed value) or an unknown preset.
std::optional<ButtonAssignment> RecoilChoice(MouseFamily family, int preset, const RecoilChoiceContext& context);

// A macro assignment for device id `id` of a macro whose data starts with `firstDataByte`.
ButtonAssignment MacroAssignment(MouseFamily family, std::uint16_t id, std::uint8_t firstDataByte);

// The number of entries of the first `tableCount` tables that use macro id `id`.
int MacroUses(MouseFamily family, const std::vector<const std::vector<ButtonAssignment>*>& tables, std::uint16_t id);

// Whether the macro `before` named leaves the device when the button becomes `after`: only when
// `before` is a macro, `after` is a different function, and no other entry of the tables uses it.
bool ReleasesReplacedMacro(MouseFamily family, const ButtonAssignment& before, const ButtonAssignment& after,
                           const std::vector<const std::vector<ButtonAssignment>*>& tables);

}  // namespace halvren::keys
