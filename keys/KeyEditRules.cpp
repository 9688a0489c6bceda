/*
 * Turns the choices of the button assignment dialogs into ButtonAssignment values and checks the
 * rules around them. Per-family differences sit in one constant traits table that KeyEditTraitsOf
 * searches, and RecoilChoice and MacroUses read their rule and table count from it.
 * ChoiceKeepsLeftButton makes sure some button still gives the left click; in the second profile
 * it also accepts the family's built-in left macro from BuiltinLeftMacro. ReleasesReplacedMacro
 * uses MacroUses to decide whether a macro id is still referenced after an edit.
 */
#include "keys/KeyEditRules.h"

#include <array>

#include "keys/AssignmentText.h"

namespace halvren::keys {

namespace {

constexpr std::array<KeyEditTraits, 5> kTraits = {{
    {MouseFamily::Velk, L"Velk", true, true, true, 3, RecoilRule::ByVariant},
    {MouseFamily::Dorn, L"Dorn", true, false, true, 3, RecoilRule::TenRecords},
    {MouseFamily::Quill, L"Quill", true, false, true, 2, RecoilRule::OneRecordEach},
    {MouseFamily::Brisa, L"Brisa", false, false, false, 2, RecoilRule::PackedItem},
    {MouseFamily::Brisa_Driver, L"Brisa_Driver", false, false, false, 2, RecoilRule::PackedItem},
}};

}  // namespace

// Linear search of the five rows; a family not in the table gets the first row, so it is handled
// with Velk's rules.
const KeyEditTraits& KeyEditTraitsOf(MouseFamily family) {
  for (const KeyEditTraits& t : kTraits) {
    if (t.family == family) return t;
  }
  return kTraits[0];
}

// The type is the four-byte macro type 16, so a result only fits the four-byte families; the
// three-byte ones return nullopt. Velk variant 0 gives {16, 7, 0x10}, any other variant {16, 1,
// 0x22}.
std::optional<ButtonAssignment> BuiltinLeftMacro(MouseFamily family, std::int32_t variant) {
  ButtonAssignment a;
  a.type = fn4::kMacro;
  switch (family) {
    case MouseFamily::Velk:
      a.param1 = variant != 0 ? 1 : 7;
      a.param2 = variant != 0 ? 0x22 : 0x10;
      return a;
    case MouseFamily::Dorn:
      a.param1 = 6;
      a.param2 = 0xA0;
      return a;
    case MouseFamily::Quill:
      a.param1 = 1;
      a.param2 = 0x30;
      return a;
    default:
      return std::nullopt;
  }
}

bool IsMacroAssignment(MouseFamily family, const ButtonAssignment& a) {
  if (IsThreeByteFamily(family)) return a.type == fn3::kMacro || a.type == fn3::kMacroSecondKind;
  return a.type == fn4::kMacro;
}

namespace {

bool IsLeftButton(const ButtonAssignment& a) { return a.type == fn4::kMouseButton && a.param1 == kMouseLeft; }

// param3 is not compared; BuiltinLeftMacro leaves it 0 and a stored entry may carry any value
// there. A nullopt built-in never matches.
bool IsBuiltin(const std::optional<ButtonAssignment>& builtin, const ButtonAssignment& a) {
  return builtin && a.type == builtin->type && a.param1 == builtin->param1 && a.param2 == builtin->param2;
}

}  // namespace

bool ChoiceKeepsLeftButton(const LeftButtonCheck& check, KeyCategory category, bool firstStandardItem,
                           const std::optional<ButtonAssignment>& specialChoice) {
  // The first standard item is the left button itself, so it is accepted before the table or the
  // profile is looked at.
  if (category == KeyCategory::Standard && firstStandardItem) return true;
  const std::optional<ButtonAssignment> builtin = BuiltinLeftMacro(check.family, check.variant);
  const bool secondProfile = check.profileIndex == 1;
  if (secondProfile && category == KeyCategory::Special && specialChoice && IsBuiltin(builtin, *specialChoice)) {
    return true;
  }
  // Without a table no other button can be checked, so only the two direct cases above can accept.
  if (check.table == nullptr) return false;
  for (const ButtonAssignment& other : *check.table) {
    // The edited button is skipped because its current assignment is the one being replaced.
    if (other.buttonIndex == check.editedButtonIndex) continue;
    if (IsLeftButton(other)) return true;
    if (secondProfile && IsBuiltin(builtin, other)) return true;
  }
  return false;
}

// Four-byte example: captured 0x0416 gives param2 0x04 and param3 0x16. Three-byte families keep
// only the low byte, 0x16. Type 2 is also fn3::kKey, so the same type fits both layouts.
ButtonAssignment KeysAssignment(MouseFamily family, ModifierBits modifiers, std::uint32_t captured) {
  ButtonAssignment a;
  a.type = fn4::kKeys;
  a.param1 = modifiers;
  if (IsThreeByteFamily(family)) {
    a.param2 = static_cast<std::uint8_t>(captured & 0xFF);
  } else {
    a.param2 = static_cast<std::uint8_t>(captured >> 8 & 0xFF);
    a.param3 = static_cast<std::uint8_t>(captured & 0xFF);
  }
  return a;
}

// Bits above 16 are dropped: 0x0102 gives param1 1, param2 2.
ButtonAssignment StandardAssignment(std::uint32_t itemValue) {
  ButtonAssignment a;
  a.type = fn4::kMouseButton;
  a.param1 = static_cast<std::uint8_t>(itemValue >> 8 & 0xFF);
  a.param2 = static_cast<std::uint8_t>(itemValue & 0xFF);
  return a;
}

int FireKeySlotOfText(const std::wstring& itemText, const std::wstring& text122, const std::wstring& text123) {
  if (itemText == text122) return 0;
  if (itemText == text123) return 1;
  return 2;
}

std::optional<ButtonAssignment> RecoilChoice(MouseFamily family, int preset, const RecoilChoiceContext& context) {
  // The range check comes first, so even the PackedItem families return nullopt for a bad preset.
  if (preset < 0 || preset >= kRecoilPresetCount) return std::nullopt;
  switch (KeyEditTraitsOf(family).recoil) {
    case RecoilRule::ByVariant:
      // A nonzero variant uses 7 records, variant 0 uses 10. Quill below always uses 7 and ignores
      // the seven-preset flag.
      return RecoilAssignment(preset, context.variant != 0 ? 7 : 10, context.sevenPresets, context.keepLeft,
                              context.recoilParam);
    case RecoilRule::TenRecords:
      return RecoilAssignment(preset, 10, context.sevenPresets, context.keepLeft, context.recoilParam);
    case RecoilRule::OneRecordEach:
      return RecoilAssignment(preset, 7, false, context.keepLeft, context.recoilParam);
    case RecoilRule::PackedItem:
      return std::nullopt;
  }
  // Reached only for a RecoilRule value outside the named ones.
  return std::nullopt;
}

ButtonAssignment MacroAssignment(MouseFamily family, std::uint16_t id, std::uint8_t firstDataByte) {
  ButtonAssignment a;
  a.type = IsThreeByteFamily(family) ? ThreeByteMacroType(firstDataByte) : fn4::kMacro;
  // The id is split high byte first: id 0x0123 gives param1 0x01, param2 0x23.
  a.param1 = static_cast<std::uint8_t>(id >> 8);
  a.param2 = static_cast<std::uint8_t>(id & 0xFF);
  return a;
}

int MacroUses(MouseFamily family, const std::vector<const std::vector<ButtonAssignment>*>& tables, std::uint16_t id) {
  int uses = 0;
  const int count = KeyEditTraitsOf(family).releaseKeyTables;
  // Only the family's first releaseKeyTables tables are counted (3 for Velk, 2 for the others),
  // capped by how many tables were passed; null tables are skipped.
  for (int t = 0; t < count && t < static_cast<int>(tables.size()); ++t) {
    if (tables[static_cast<std::size_t>(t)] == nullptr) continue;
    for (const ButtonAssignment& a : *tables[static_cast<std::size_t>(t)]) {
      if (IsMacroAssignment(family, a) && MacroIdOf(a) == id) ++uses;
    }
  }
  return uses;
}

bool ReleasesReplacedMacro(MouseFamily family, const ButtonAssignment& before, const ButtonAssignment& after,
                           const std::vector<const std::vector<ButtonAssignment>*>& tables) {
  if (!IsMacroAssignment(family, before)) return false;
  if (IsMacroAssignment(family, after) && MacroIdOf(after) == MacroIdOf(before)) return false;
  // Four-byte built-in macros are never released; the three-byte families skip this check.
  if (!IsThreeByteFamily(family) && IsBuiltinMacro(family, before.param1, before.param2)) return false;
  // Exactly one use means the replaced entry is the last one, so the tables must still hold
  // `before`. A count of 0 gives false.
  return MacroUses(family, tables, MacroIdOf(before)) == 1;
}

}  // namespace halvren::keys
