/*
 * Turns a mouse button assignment, meaning a type byte and three parameter bytes, into the text
 * shown for it, and also builds rapid-fire and recoil assignments from their settings.
 * AssignmentText picks the three-byte or four-byte path by family. Each path switches on the type:
 * keys, consumer codes, rapid fire, recoil presets and macros have their own code, and any other
 * type falls back to a rule table matched by type and param1. Per-family differences come from
 * kFamilyRules. When the context carries a model, the four-byte rapid-fire and recoil cases also
 * write fire-slot and recoil values into it, so building a text can change that model.
 */
#include "keys/AssignmentText.h"

#include <array>

namespace halvren::keys {
namespace {

// A fixed text chosen by type and, unless mask is 0, by (param1 & mask) == value.
struct ParamRule {
    std::uint8_t type;
    std::uint8_t mask;
    std::uint8_t value;
    int text;
};

// Within one type the first rule whose mask and value match wins. For example, kFunction7 with
// param1 0x85 gives 0x85 & 0x87 = 0x85, which matches no listed value, so the result is 0 and
// nothing is shown.
constexpr ParamRule kFourByteRules[] = {
    {fn4::kNone, 0, 0, 95},
    {fn4::kFunction4, 0xFF, 1, 119},  {fn4::kFunction4, 0xFF, 2, 120},
    {fn4::kFunction4, 0xFF, 3, 121},
    {fn4::kFunction5, 0, 0, 93},
    {fn4::kFunction7, 0x87, 0x80, 115}, {fn4::kFunction7, 0x87, 0x81, 116},
    {fn4::kFunction7, 0x87, 0x82, 127},
    {fn4::kFunction8, 0xFF, 0, 92},   {fn4::kFunction8, 0xFF, 1, 129},
    {fn4::kSensitivity, 0xFF, 0, 89}, {fn4::kSensitivity, 0xFF, 1, 90},
    {fn4::kSensitivity, 0xFF, 2, 91},
    {fn4::kFunction10, 0xFF, 0, 125}, {fn4::kFunction10, 0xFF, 1, 126},
    {fn4::kFunction12, 0, 0, 128},
    {fn4::kLightingSwitch, 0, 0, 94},
};

// Every rule here has mask 0, so any param1 matches and each type has exactly one text.
constexpr ParamRule kThreeByteRules[] = {
    {fn3::kNone, 0, 0, 95},
    {fn3::kSensitivityCycle, 0, 0, 89},
    {fn3::kSensitivityUp, 0, 0, 90},
    {fn3::kSensitivityDown, 0, 0, 91},
    {fn3::kFunction9, 0, 0, 92},
    {fn3::kFunction10, 0, 0, 93},
    {fn3::kFunction13, 0, 0, 98},
    {fn3::kFunction15, 0, 0, 96},
    {fn3::kLightingSwitch, 0, 0, 94},
};

struct MacroPair {
    std::uint8_t param1;
    std::uint8_t param2;
};

// What differs between the families' texts.
struct FamilyRules {
    MouseFamily family;
    // Recoil-preset text by the record index in param1 (0 = nothing).
    std::array<std::uint8_t, 16> recoilTexts;
    // Four-byte families: bit 4 of param1 is the keep-left flag and does not change the text;
    // param1 values with any of bits 5 to 7 set show nothing unless listed as the extra value.
    bool recoilKeepLeftBit;
    std::uint8_t recoilExtraParam1;  // with recoilExtraText 0: none
    int recoilExtraText;
    // The built-in left-button macro and its text.
    std::array<MacroPair, 2> builtinMacros;
    std::size_t builtinMacroCount;
    int builtinMacroText;
};

// recoilTexts initialisers shorter than 16 are zero-filled. Velk index 7 gives 106, while Brisa
// index 0 and indexes 11 to 15 give 0, which shows nothing.
constexpr FamilyRules kFamilyRules[] = {
    {MouseFamily::Velk,
     {100, 101, 102, 103, 104, 105, 106, 106},
     true, 0, 0,
     {{{7, 0x10}, {1, 0x22}}}, 2, 130},
    {MouseFamily::Dorn,
     {100, 101, 102, 103, 104, 105, 0, 106},
     true, 0, 0,
     {{{6, 0xA0}}}, 1, 130},
    {MouseFamily::Quill,
     {100, 101, 102, 103, 104, 105, 106, 0},
     true, 0x8F, 131,
     {{{1, 0x30}}}, 1, 130},
    {MouseFamily::Brisa,
     {0, 100, 101, 102, 103, 104, 105, 105, 106, 106, 106},
     false, 0, 0,
     {{{0, 0xF0}}}, 1, 97},
    {MouseFamily::Brisa_Driver,
     {0, 100, 101, 102, 103, 104, 105, 105, 106, 106, 106},
     false, 0, 0,
     {{{0, 0xF0}}}, 1, 97},
};

// A family with no entry falls back to the first entry, Velk.
const FamilyRules& RulesOf(MouseFamily family) {
    for (const auto& r : kFamilyRules)
        if (r.family == family) return r;
    return kFamilyRules[0];
}

// Text number from a rule table; -1 when the type has no rule there, 0 when the type has rules
// but none matches param1.
template <std::size_t N>
int RuleText(const ParamRule (&rules)[N], std::uint8_t type, std::uint8_t param1) {
    // For example, kSensitivity with param1 2 gives 91, with param1 5 gives 0, and an unlisted
    // type gives -1. TextOrEmpty turns both 0 and -1 into an empty text.
    bool typeKnown = false;
    for (const auto& r : rules) {
        if (r.type != type) continue;
        typeKnown = true;
        if ((param1 & r.mask) == r.value) return r.text;
    }
    return typeKnown ? 0 : -1;
}

// Any number of 0 or below yields an empty text instead of a language lookup.
std::wstring TextOrEmpty(const TextLookup& texts, int number) {
    return number > 0 ? LanguageText(texts, number) : std::wstring();
}

// The library list is asked first. The device cache is asked only when askDevice is true (the
// three-byte path), and that may read from the device.
std::wstring MacroName(std::uint16_t id, const AssignmentTextContext& c, bool askDevice) {
    if (c.macroList) {
        if (auto name = c.macroList->FindMacroName(id)) return *name;
    }
    if (askDevice && c.deviceMacros) {
        if (auto name = c.deviceMacros->FindMacroName(id)) return *name;
    }
    return {};
}

// If param2 has no usage name, the modifier prefix loses its final character. A named param3 is
// joined with '+' only when something precedes it.
std::wstring KeysText(const ButtonAssignment& a, const TextLookup& texts) {
    const KeyLayout layout = CurrentKeyLayout(texts);
    std::wstring text = ModifierPrefixes(a.param1);
    const std::wstring first = UsageName(a.param2, layout);
    if (first.empty()) {
        if (!text.empty()) text.pop_back();
    } else {
        text += first;
    }
    const std::wstring last = UsageName(a.param3, layout);
    if (!last.empty()) {
        if (!text.empty()) text += L'+';
        text += last;
    }
    return text;
}

// The count index is param1's low nibble and the interval is param2:param3 high byte first; for
// example, 0x13, 0x01, 0x2C gives count 3 and interval 300. The interval is stored in every slot
// with that count index. A zero interval keeps searching, so it yields no text unless a later slot
// matches. Continuous mode is set unless the high nibble is exactly 0x10. Without a model the
// result is empty.
std::wstring RapidFireText(const ButtonAssignment& a, const AssignmentTextContext& c) {
    if (!c.model) return {};
    const std::uint32_t n = a.param1 & 0x0Fu;
    const std::uint32_t interval = static_cast<std::uint32_t>(a.param2) << 8 | a.param3;
    for (int slot = 0; slot < AssignmentModelSink::kFireSlotCount; ++slot) {
        if (c.model->FireSlotCountIndex(slot) != n) continue;
        c.model->SetFireSlotInterval(slot, interval);
        if (interval == 0) continue;
        c.model->SetFireSlotContinuous(slot, (a.param1 & 0xF0) != 0x10 ? 1 : 0);
        return LanguageText(c.texts, 122 + slot);
    }
    return {};
}

std::wstring FourByteText(MouseFamily family, const ButtonAssignment& a,
                          const AssignmentTextContext& c) {
    switch (a.type) {
    case fn4::kMouseButton:
        return MouseButtonText(a.param1, c.texts);
    case fn4::kKeys:
        // Win with usage 0x07 and no third key has its own text.
        if (a.param1 == kModWin && a.param2 == 0x07 && a.param3 == 0) return LanguageText(c.texts, 99);
        return KeysText(a, c.texts);
    case fn4::kConsumer:
        return ConsumerText(static_cast<ConsumerCode>(a.param1 << 8 | a.param2), c.texts);
    case fn4::kRapidFire:
        return RapidFireText(a, c);
    case fn4::kRecoilPreset:
        // Sets the model's recoil parameter from param3 while the text is built.
        if (c.model) c.model->SetRecoilParam(a.param3);
        return TextOrEmpty(c.texts, RecoilPresetTextNumber(family, a.param1));
    case fn4::kMacro:
        if (IsBuiltinMacro(family, a.param1, a.param2))
            return LanguageText(c.texts, RulesOf(family).builtinMacroText);
        // Four-byte macro names come only from the library list, never from the device.
        return MacroName(MacroIdOf(a), c, false);
    default:
        return TextOrEmpty(c.texts, RuleText(kFourByteRules, a.type, a.param1));
    }
}

std::wstring ThreeByteText(MouseFamily family, const ButtonAssignment& a,
                           const AssignmentTextContext& c) {
    switch (a.type) {
    case fn3::kMouseButton:
        return MouseButtonText(a.param1, c.texts);
    case fn3::kKey: {
        // Win with usage 0x07 has its own text, as on the four-byte path. Otherwise the prefix's
        // final character is dropped when the usage has no name.
        if (a.param1 == kModWin && a.param2 == 0x07) return LanguageText(c.texts, 99);
        std::wstring text = ModifierPrefixes(a.param1);
        const std::wstring name = UsageName(a.param2, c.texts);
        if (name.empty()) {
            if (!text.empty()) text.pop_back();
        } else {
            text += name;
        }
        return text;
    }
    case fn3::kConsumer:
        return ConsumerText(static_cast<ConsumerCode>(a.param1 << 8 | a.param2), c.texts);
    case fn3::kRecoilPreset:
        return TextOrEmpty(c.texts, RecoilPresetTextNumber(family, a.param1));
    case fn3::kMacro:
    case fn3::kMacroSecondKind:
        if (IsBuiltinMacro(family, a.param1, a.param2))
            return LanguageText(c.texts, RulesOf(family).builtinMacroText);
        return MacroName(MacroIdOf(a), c, true);
    default:
        return TextOrEmpty(c.texts, RuleText(kThreeByteRules, a.type, a.param1));
    }
}

}  // namespace

// Linear scan; with duplicate ids, the first entry's name is returned.
std::optional<std::wstring> MacroNameTable::FindMacroName(std::uint16_t id) {
    for (const auto& [macroId, name] : entries_)
        if (macroId == id) return name;
    return std::nullopt;
}

// A cache hit returns at once. On a miss only a successful read is stored, so an id the reader
// could not name is asked for again on the next call.
std::optional<std::wstring> DeviceMacroNameCache::FindMacroName(std::uint16_t id) {
    if (auto it = names_.find(id); it != names_.end()) return it->second;
    if (!reader_) return std::nullopt;
    auto name = reader_->ReadMacroName(id);
    if (name) names_[id] = *name;
    return name;
}

std::wstring AssignmentText(MouseFamily family, const ButtonAssignment& a,
                            const AssignmentTextContext& context) {
    return IsThreeByteFamily(family) ? ThreeByteText(family, a, context)
                                     : FourByteText(family, a, context);
}

std::wstring AssignmentText(MouseFamily family, std::uint8_t type, std::uint8_t param1,
                            std::uint8_t param2, std::uint8_t param3,
                            const AssignmentTextContext& context) {
    ButtonAssignment a;
    a.type = type;
    a.param1 = param1;
    a.param2 = param2;
    a.param3 = param3;
    return AssignmentText(family, a, context);
}

// The extra value is checked before the high-bit test, so Quill 0x8F gives 131. With the keep-left
// bit, Velk 0x13 ignores bit 4 and uses index 3, giving 103, while 0x23 gives 0. Without it
// (Brisa), param1 itself is the index, and 16 or more gives 0.
int RecoilPresetTextNumber(MouseFamily family, std::uint8_t param1) {
    const FamilyRules& r = RulesOf(family);
    if (r.recoilExtraText != 0 && param1 == r.recoilExtraParam1) return r.recoilExtraText;
    std::size_t index = param1;
    if (r.recoilKeepLeftBit) {
        if (param1 & 0xE0) return 0;
        index = param1 & 0x0F;
    }
    return index < r.recoilTexts.size() ? r.recoilTexts[index] : 0;
}

// Matches only the family's first builtinMacroCount pairs, on both bytes.
bool IsBuiltinMacro(MouseFamily family, std::uint8_t param1, std::uint8_t param2) {
    const FamilyRules& r = RulesOf(family);
    for (std::size_t i = 0; i < r.builtinMacroCount; ++i)
        if (r.builtinMacros[i].param1 == param1 && r.builtinMacros[i].param2 == param2) return true;
    return false;
}

// Only the low nibble of countIndex is kept. The interval is cut to 16 bits and split high byte to
// param2, low byte to param3, the reverse of RapidFireText's reading.
ButtonAssignment RapidFireAssignment(std::uint32_t countIndex, std::uint32_t interval,
                                     bool continuous) {
    ButtonAssignment a;
    a.type = fn4::kRapidFire;
    a.param1 = static_cast<std::uint8_t>((countIndex & 0x0F) | fn4::kRapidFireMarker |
                                         (continuous ? fn4::kRapidFireContinuous : 0));
    a.param2 = static_cast<std::uint8_t>(interval >> 8);
    a.param3 = static_cast<std::uint8_t>(interval);
    return a;
}

// Returns nothing when the preset covers no records. param1 is the first record, with the
// keep-left bit ORed in when asked. param2 is 1 when only the first record is used, otherwise the
// record count.
std::optional<ButtonAssignment> RecoilAssignment(int preset, int recordCount, bool firstRecordOnly,
                                                 bool keepLeft, std::uint8_t recoilParam) {
    const RecoilRecordSpan span = RecoilRecordsOf(preset, recordCount);
    if (span.count == 0) return std::nullopt;
    ButtonAssignment a;
    a.type = fn4::kRecoilPreset;
    a.param1 = static_cast<std::uint8_t>(span.first | (keepLeft ? fn4::kRecoilKeepLeft : 0));
    a.param2 = static_cast<std::uint8_t>(firstRecordOnly ? 1 : span.count);
    a.param3 = recoilParam;
    return a;
}

}  // namespace halvren::keys
