/*
 * Keeps the keyboard's key maps and moves them to and from the device's byte blocks. Each profile
 * has a main map keyed KB_xx by hex index and an FN map keyed FN_n. A record's code is a key
 * usage, a multimedia code, a macro slot code or a combination slot code, while the slot contents
 * live in the model-wide comboCodes and macroSlots. MapsFromImage builds the defaults,
 * UnpackProfileBlock and PackProfileBlock move one profile between model and block, Renumber gives
 * out slot codes after an edit, and Relabel rebuilds texts. ApplyChoice runs an edit, Renumber and
 * Relabel on a copy and keeps the result only when all succeed.
 */
#include "keyboard/KeyboardModel.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "keys/KeyCodes.h"

namespace halvren::keyboard {

namespace {

using keys::KeyLayout;

// Whether the usage has a name in the standard layout; this is the test for a plain key
// throughout.
bool HasKeyName(std::uint8_t code) { return !keys::UsageName(code, KeyLayout::Standard).empty(); }

// A combination slot holds two bytes, high byte first, at an offset that depends on the code; for
// example, bytes 0x01 and 0x04 give 0x0104.
std::uint16_t SlotValue(const ProfileBlock& block, std::uint8_t code) {
  const std::size_t at = keys::CombinationSlotOffset(code);
  return static_cast<std::uint16_t>(block[at] << 8 | block[at + 1]);
}

// The kind a record's code stands for, without texts (key names never depend on the layout for
// being there or not).
KeyboardKeyKind KindOf(const KeyboardKeyRecord& record, std::uint8_t code, std::uint16_t combination,
                       const KeyboardMacro& macro) {
  (void)record;
  // The order settles ties: a code with a key name is a key before anything else. A combination
  // code counts only when its slot value has a text, and a macro slot code only when the macro has
  // content. Anything else that is not multimedia falls back to Key.
  if (HasKeyName(code)) return KeyboardKeyKind::Key;
  if (keys::IsCombinationCode(code) &&
      !keys::CombinationText(static_cast<std::uint8_t>(combination >> 8), static_cast<std::uint8_t>(combination & 0xFF),
                             KeyLayout::Standard)
           .empty())
    return KeyboardKeyKind::Combination;
  if (keys::IsMacroSlotCode(code) && !macro.Empty()) return KeyboardKeyKind::Macro;
  if (keys::IsMultimediaCode(code)) return KeyboardKeyKind::Multimedia;
  return KeyboardKeyKind::Key;
}

void SetKind(KeyboardKeyRecord& record) { record.kind = KindOf(record, record.code, record.combination, record.macro); }

// Visits the maps in the order slots are given out: the main maps of each profile, then the FN
// maps. Renumber relies on this order to decide which used value meets a free slot first.
template <class F>
void ForEachMapInSlotOrder(KeyboardModel& model, F&& f) {
  for (int p = 0; p < kProfileCount; ++p) f(model.keys[static_cast<std::size_t>(p)]);
  for (int p = 0; p < kProfileCount; ++p) f(model.fn[static_cast<std::size_t>(p)]);
}

}  // namespace

// A macro is empty only with no name and all-zero data, so a nameless macro with data still
// counts.
bool KeyboardMacro::Empty() const {
  return name.empty() && std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; });
}

// Pads to the slot size with zeros, or cuts longer data down to it.
std::vector<std::uint8_t> SlotData(std::vector<std::uint8_t> data) {
  data.resize(kMacroDataBytes, 0);
  return data;
}

KeyboardMacro MacroOfLibrary(const macro::MacroRecord& record) { return {record.name, SlotData(record.data)}; }

// Adds each non-empty slot whose name the library does not hold yet. A nameless slot is stored
// under a single space, so two nameless slots add only one record. The answer is whether anything
// was added.
bool AddKeyboardMacrosToLibrary(const std::vector<KeyboardMacro>& slots, macro::MacroLibrary& library) {
  bool added = false;
  for (const KeyboardMacro& slot : slots) {
    if (slot.Empty()) continue;
    const std::wstring name = slot.name.empty() ? L" " : slot.name;
    const bool known = std::any_of(library.records.begin(), library.records.end(),
                                   [&](const auto& r) { return r && r->name == name; });
    if (known) continue;
    library.records.push_back(std::make_unique<macro::MacroRecord>(macro::MacroRecord{name, SlotData(slot.data), -1}));
    added = true;
  }
  return added;
}

// Null for a profile out of range or a name the map does not hold.
KeyboardKeyRecord* KeyboardModel::Find(int profileIndex, MapKind kind, const std::wstring& name) {
  if (profileIndex < 0 || profileIndex >= kProfileCount) return nullptr;
  KeyMap& map = Map(profileIndex, kind);
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Two upper-case hex digits of the low byte; for example, 26 gives KB_1A and 300 gives KB_2C.
std::wstring KeyName(int index) {
  wchar_t buffer[16];
  std::swprintf(buffer, std::size(buffer), L"KB_%02X", static_cast<unsigned>(index & 0xFF));
  return buffer;
}

// One-based: index 0 gives FN_1.
std::wstring FnName(int index) { return L"FN_" + std::to_wstring(index + 1); }

// The inverse of KeyName: exactly two hex digits, with either case for the prefix and the digits;
// kb_1a gives 26. Values at or above kMaxKeys are refused.
std::optional<int> KeyIndexOf(std::wstring_view name) {
  if (name.size() != 5 || (name[0] != L'K' && name[0] != L'k') || (name[1] != L'B' && name[1] != L'b') || name[2] != L'_')
    return std::nullopt;
  int value = 0;
  for (wchar_t c : name.substr(3)) {
    int digit = -1;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
    else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  if (value >= kMaxKeys) return std::nullopt;
  return value;
}

// The inverse of FnName: one or two decimal digits after the prefix, no leading zero, from 1 to
// kFnKeyCount; FN_3 gives 2, while FN_0 and FN_01 are refused.
std::optional<int> FnIndexOf(std::wstring_view name) {
  if (name.size() < 4 || name.size() > 5 || (name[0] != L'F' && name[0] != L'f') || (name[1] != L'N' && name[1] != L'n') ||
      name[2] != L'_')
    return std::nullopt;
  int value = 0;
  for (wchar_t c : name.substr(3)) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  if (value < 1 || value > kFnKeyCount || (name[3] == L'0')) return std::nullopt;
  return value - 1;
}

// Each key gets the block's code as both its current and its default code, and a combination code
// also copies its slot value. An image too short for any block gives an empty model rather than a
// partial one. Only block 0's combination slots are kept.
KeyboardModel MapsFromImage(std::span<const std::uint8_t> image, int keyCount) {
  KeyboardModel model;
  keyCount = std::clamp(keyCount, 0, kMaxKeys);
  for (int p = 0; p < kProfileCount; ++p) {
    const std::size_t at = kImageBlockOffsets[static_cast<std::size_t>(p)];
    if (image.size() < at + kBlockBytes) return KeyboardModel{};
    ProfileBlock block{};
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), kBlockBytes, block.begin());
    auto fill = [&](KeyboardKeyRecord& r, std::uint8_t code) {
      r.defaultCode = r.code = code;
      if (keys::IsCombinationCode(code)) r.combination = r.defaultCombination = SlotValue(block, code);
      SetKind(r);
    };
    for (int i = 0; i < keyCount; ++i) fill(model.keys[static_cast<std::size_t>(p)][KeyName(i)], block[static_cast<std::size_t>(i)]);
    for (int j = 0; j < kFnKeyCount; ++j) fill(model.fn[static_cast<std::size_t>(p)][FnName(j)], block[kFnCodesOffset + static_cast<std::size_t>(j)]);
    if (p == 0) model.comboCodes = CombinationSlotsOf(block);
  }
  return model;
}

// Trailing zero slots are dropped but zeros between used slots keep their places; for example, A,
// 0, B, 0, 0 gives A, 0, B.
std::vector<std::uint16_t> CombinationSlotsOf(const ProfileBlock& block) {
  std::vector<std::uint16_t> slots;
  for (int i = 0; i < kComboSlots; ++i) slots.push_back(SlotValue(block, keys::CombinationCode(i)));
  while (!slots.empty() && slots.back() == 0) slots.pop_back();
  return slots;
}

// Overwrites code, combination and macro for every key whose name parses; other names are left
// alone. A macro slot code past the model's slots leaves the macro empty, so SetKind then tries
// the other kinds.
void UnpackProfileBlock(KeyboardModel& model, int profile, const ProfileBlock& block) {
  if (profile < 0 || profile >= kProfileCount) return;
  auto take = [&](KeyboardKeyRecord& r, std::uint8_t code) {
    r.code = code;
    r.combination = keys::IsCombinationCode(code) ? SlotValue(block, code) : 0;
    r.macro = {};
    if (keys::IsMacroSlotCode(code)) {
      const auto slot = static_cast<std::size_t>(code - keys::kFirstMacroSlotCode);
      if (slot < model.macroSlots.size()) r.macro = model.macroSlots[slot];
    }
    SetKind(r);
  };
  for (auto& [name, record] : model.keys[static_cast<std::size_t>(profile)]) {
    if (std::optional<int> i = KeyIndexOf(name)) take(record, block[static_cast<std::size_t>(*i)]);
  }
  for (auto& [name, record] : model.fn[static_cast<std::size_t>(profile)]) {
    if (std::optional<int> j = FnIndexOf(name)) take(record, block[kFnCodesOffset + static_cast<std::size_t>(*j)]);
  }
}

// Starts from a zero block, so combination slots past comboCodes, and key indexes no name maps to,
// are sent as zeros. Codes are taken as they stand, so slot codes are whatever the last Renumber
// or unpack set.
ProfileBlock PackProfileBlock(const KeyboardModel& model, int profile) {
  ProfileBlock block{};
  if (profile < 0 || profile >= kProfileCount) return block;
  for (std::size_t i = 0; i < model.comboCodes.size() && i < static_cast<std::size_t>(kComboSlots); ++i) {
    block[keys::kCombinationSlotsOffset + 2 * i] = static_cast<std::uint8_t>(model.comboCodes[i] >> 8);
    block[keys::kCombinationSlotsOffset + 2 * i + 1] = static_cast<std::uint8_t>(model.comboCodes[i] & 0xFF);
  }
  for (const auto& [name, record] : model.keys[static_cast<std::size_t>(profile)]) {
    if (std::optional<int> i = KeyIndexOf(name)) block[static_cast<std::size_t>(*i)] = record.code;
  }
  for (const auto& [name, record] : model.fn[static_cast<std::size_t>(profile)]) {
    if (std::optional<int> j = FnIndexOf(name)) block[kFnCodesOffset + static_cast<std::size_t>(*j)] = record.code;
  }
  return block;
}

std::wstring CombinationValueText(std::uint16_t value, const keys::TextLookup& texts) {
  return keys::CombinationText(static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF),
                               keys::CurrentKeyLayout(texts));
}

// Same order as KindOf, but with the texts of the current layout; a record with nothing to show
// gets an empty label.
keys::KeyboardKeyLabel LabelOf(const KeyboardKeyRecord& record, std::uint8_t code, const keys::TextLookup& texts) {
  const KeyLayout layout = keys::CurrentKeyLayout(texts);
  if (std::wstring name = keys::UsageName(code, layout); !name.empty()) return {std::move(name), KeyboardKeyKind::Key};
  if (keys::IsCombinationCode(code)) {
    if (std::wstring text = CombinationValueText(record.combination, texts); !text.empty())
      return {std::move(text), KeyboardKeyKind::Combination};
  }
  if (keys::IsMacroSlotCode(code) && !record.macro.Empty()) return {record.macro.name, KeyboardKeyKind::Macro};
  if (std::wstring name = keys::MultimediaName(code); !name.empty()) return {std::move(name), KeyboardKeyKind::Multimedia};
  return {};
}

// Default texts come from a bare record that holds only the default combination, so a default
// macro code never shows a macro name.
void Relabel(KeyboardModel& model, const keys::TextLookup& texts) {
  ForEachMapInSlotOrder(model, [&](KeyMap& map) {
    for (auto& [name, record] : map) {
      keys::KeyboardKeyLabel label = LabelOf(record, record.code, texts);
      record.text = std::move(label.text);
      record.kind = label.kind;
      KeyboardKeyRecord defaults;
      defaults.combination = record.defaultCombination;
      record.defaultText = LabelOf(defaults, record.defaultCode, texts).text;
    }
  });
  model.comboTexts.clear();
  for (std::uint16_t value : model.comboCodes) model.comboTexts.push_back(CombinationValueText(value, texts));
}

namespace {

// Puts every value of `used` into `slots`, keeping the slots' places: a value already there stays
// where it is; a new one takes an empty slot, else a new slot at the end, else the first slot no
// key uses. False when there is no room.
template <class T, class IsEmpty>
bool PlaceInSlots(std::vector<T>& slots, const std::vector<T>& used, std::size_t limit, IsEmpty isEmpty) {
  // Example: slots {A, 0}, used {B, C}, limit 3. B takes the empty slot, giving {A, B}, and C is
  // appended, giving {A, B, C}. With limit 2 instead, C replaces A when no key uses A, giving {C,
  // B}.
  for (const T& value : used) {
    if (std::find(slots.begin(), slots.end(), value) != slots.end()) continue;
    auto free = std::find_if(slots.begin(), slots.end(), isEmpty);
    if (free == slots.end() && slots.size() < limit) {
      slots.push_back(value);
      continue;
    }
    if (free == slots.end()) {
      free = std::find_if(slots.begin(), slots.end(),
                          [&](const T& s) { return std::find(used.begin(), used.end(), s) == used.end(); });
    }
    if (free == slots.end()) return false;
    *free = value;
  }
  return true;
}

}  // namespace

// Collects the distinct combinations and macros the keys use, places them with PlaceInSlots, then
// rewrites each combination or macro key's code to its slot's code. On a shortage the function
// returns before the model is touched. Trailing empty slots are trimmed at the end.
RenumberResult Renumber(KeyboardModel& model) {
  // What the keys use, in slot order (main maps, then FN maps, profile 0 first, key-name order).
  std::vector<std::uint16_t> combos;
  std::vector<KeyboardMacro> macros;
  ForEachMapInSlotOrder(model, [&](KeyMap& map) {
    for (auto& [name, record] : map) {
      if (record.kind == KeyboardKeyKind::Combination &&
          std::find(combos.begin(), combos.end(), record.combination) == combos.end())
        combos.push_back(record.combination);
      if (record.kind == KeyboardKeyKind::Macro && std::find(macros.begin(), macros.end(), record.macro) == macros.end())
        macros.push_back(record.macro);
    }
  });
  // The slots keep what the keyboard holds (also what no key uses now) while there is room.
  std::vector<std::uint16_t> comboSlots = model.comboCodes;
  if (comboSlots.size() > static_cast<std::size_t>(kComboSlots)) comboSlots.resize(kComboSlots);
  if (!PlaceInSlots(comboSlots, combos, kComboSlots, [](std::uint16_t v) { return v == 0; }))
    return RenumberResult::TooManyCombinations;
  std::vector<KeyboardMacro> macroSlots = model.macroSlots;
  if (macroSlots.size() > static_cast<std::size_t>(kMacroSlots)) macroSlots.resize(kMacroSlots);
  if (!PlaceInSlots(macroSlots, macros, kMacroSlots, [](const KeyboardMacro& m) { return m.Empty(); }))
    return RenumberResult::TooManyMacros;
  ForEachMapInSlotOrder(model, [&](KeyMap& map) {
    for (auto& [name, record] : map) {
      if (record.kind == KeyboardKeyKind::Combination) {
        // Every used value was placed above, so find always hits a slot here.
        const auto at = std::find(comboSlots.begin(), comboSlots.end(), record.combination) - comboSlots.begin();
        record.code = keys::CombinationCode(static_cast<int>(at));
      } else if (record.kind == KeyboardKeyKind::Macro) {
        const auto at = std::find(macroSlots.begin(), macroSlots.end(), record.macro) - macroSlots.begin();
        record.code = keys::MacroSlotCode(static_cast<int>(at));
      }
    }
  });
  while (!comboSlots.empty() && comboSlots.back() == 0) comboSlots.pop_back();
  while (!macroSlots.empty() && macroSlots.back().Empty()) macroSlots.pop_back();
  model.comboCodes = std::move(comboSlots);
  model.macroSlots = std::move(macroSlots);
  return RenumberResult::Done;
}

// Works on a copy: the record's combination and macro are cleared, the choice is applied, and
// Renumber gives real slot codes. An invalid choice or a slot shortage leaves the caller's model
// untouched. Any valid choice answers Changed, even one that gives the key the function it already
// had.
ApplyResult ApplyChoice(KeyboardModel& model, int profile, MapKind kind, const std::wstring& name,
                        const KeyChoice& choice, const keys::TextLookup& texts) {
  if (choice.kind == KeyChoice::Kind::None || model.Find(profile, kind, name) == nullptr) return ApplyResult::Unchanged;
  KeyboardModel trial = model;
  KeyboardKeyRecord& r = *trial.Find(profile, kind, name);
  r.combination = 0;
  r.macro = {};
  switch (choice.kind) {
    case KeyChoice::Kind::None: return ApplyResult::Unchanged;
    case KeyChoice::Kind::Key:
      if (!HasKeyName(choice.code)) return ApplyResult::Unchanged;
      r.code = choice.code;
      r.kind = KeyboardKeyKind::Key;
      break;
    case KeyChoice::Kind::Multimedia:
      if (!keys::IsMultimediaCode(choice.code)) return ApplyResult::Unchanged;
      r.code = choice.code;
      r.kind = KeyboardKeyKind::Multimedia;
      break;
    case KeyChoice::Kind::Macro:
      if (choice.macro.Empty()) return ApplyResult::Unchanged;
      r.macro = choice.macro;
      r.kind = KeyboardKeyKind::Macro;
      r.code = keys::kFirstMacroSlotCode;  // numbered below
      break;
    case KeyChoice::Kind::Combination:
      // Asks KindOf with the first combination code whether the value has a text in the standard
      // layout.
      if (KindOf(r, keys::kFirstCombinationCode, choice.combination, {}) != KeyboardKeyKind::Combination)
        return ApplyResult::Unchanged;
      r.combination = choice.combination;
      r.kind = KeyboardKeyKind::Combination;
      r.code = keys::kFirstCombinationCode;  // numbered below
      break;
    case KeyChoice::Kind::Reset:
      // A default combination is the one of the default image; its slot is numbered below.
      r.code = r.defaultCode;
      r.combination = keys::IsCombinationCode(r.defaultCode) ? r.defaultCombination : 0;
      SetKind(r);
      break;
  }
  switch (Renumber(trial)) {
    case RenumberResult::TooManyCombinations: return ApplyResult::TooManyCombinations;
    case RenumberResult::TooManyMacros: return ApplyResult::TooManyMacros;
    case RenumberResult::Done: break;
  }
  Relabel(trial, texts);
  model = std::move(trial);
  return ApplyResult::Changed;
}

// Modifiers win over a two-key capture: with any of the four low bits set, the high byte is the
// modifier flag with those bits and the low byte is the last key. Otherwise both key bytes must be
// non-zero. For example, Ctrl (1) with last key 0x04 gives (flag | 1) << 8 | 0x04, and a capture
// holding only a last key gives nothing.
std::optional<std::uint16_t> CapturedCombination(std::uint32_t captured, std::uint8_t modifiers) {
  modifiers &= 0x0F;
  const auto last = static_cast<std::uint8_t>(captured & 0xFF);
  const auto first = static_cast<std::uint8_t>(captured >> 8 & 0xFF);
  if (modifiers != 0) return static_cast<std::uint16_t>((keys::kCombinationModifierFlag | modifiers) << 8 | last);
  if (first != 0 && last != 0) return static_cast<std::uint16_t>(first << 8 | last);
  return std::nullopt;
}

}  // namespace halvren::keyboard
