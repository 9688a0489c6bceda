/*
 * Maps key usages to names and key-cap legends, and Windows virtual keys to usages, for a standard
 * and a French layout. It also holds helpers for language text ids, modifier bits, packed
 * assignments and recoil preset record spans. The French tables are built at compile time by
 * copying the standard table and overlaying the French entries, so each lookup is a single array
 * index. The layout is chosen by comparing the selected language name with a language text. Pack
 * and Unpack are inverses, and the family decides between a three-byte and a four-byte layout.
 */
#include "keys/KeyCodes.h"

#include <array>
#include <span>

namespace halvren::keys {
namespace {

struct UsageNameEntry {
    KeyUsage usage;
    const wchar_t* name;
};

// Key names; every code not listed has the empty name (0x32 and 0x64 among them).
constexpr UsageNameEntry kUsageNames[] = {
    {0x04, L"A"}, {0x05, L"B"}, {0x06, L"C"}, {0x07, L"D"}, {0x08, L"E"}, {0x09, L"F"},
    {0x0A, L"G"}, {0x0B, L"H"}, {0x0C, L"I"}, {0x0D, L"J"}, {0x0E, L"K"}, {0x0F, L"L"},
    {0x10, L"M"}, {0x11, L"N"}, {0x12, L"O"}, {0x13, L"P"}, {0x14, L"Q"}, {0x15, L"R"},
    {0x16, L"S"}, {0x17, L"T"}, {0x18, L"U"}, {0x19, L"V"}, {0x1A, L"W"}, {0x1B, L"X"},
    {0x1C, L"Y"}, {0x1D, L"Z"},
    {0x1E, L"1"}, {0x1F, L"2"}, {0x20, L"3"}, {0x21, L"4"}, {0x22, L"5"}, {0x23, L"6"},
    {0x24, L"7"}, {0x25, L"8"}, {0x26, L"9"}, {0x27, L"0"},
    {0x28, L"Enter"}, {0x29, L"Esc"}, {0x2A, L"Backspace"}, {0x2B, L"Tab"},
    {0x2C, L"Space bar"}, {0x2D, L"OEM_Minus"}, {0x2E, L"OEM_Plus"}, {0x2F, L"OEM_4"},
    {0x30, L"OEM_6"}, {0x31, L"OEM_5"}, {0x33, L"OEM_1"}, {0x34, L"OEM_7"}, {0x35, L"OEM_3"},
    {0x36, L"OEM_Comma"}, {0x37, L"OEM_Period"}, {0x38, L"OEM_2"}, {0x39, L"Caps Lock"},
    {0x3A, L"F1"}, {0x3B, L"F2"}, {0x3C, L"F3"}, {0x3D, L"F4"}, {0x3E, L"F5"}, {0x3F, L"F6"},
    {0x40, L"F7"}, {0x41, L"F8"}, {0x42, L"F9"}, {0x43, L"F10"}, {0x44, L"F11"},
    {0x45, L"F12"},
    {0x46, L"Print Screen"}, {0x47, L"Scroll Lock"}, {0x48, L"Pause"}, {0x49, L"Insert"},
    {0x4A, L"Home"}, {0x4B, L"Page Up"}, {0x4C, L"Delete"}, {0x4D, L"End"},
    {0x4E, L"Page Down"}, {0x4F, L"Right Arrow"}, {0x50, L"Left Arrow"},
    {0x51, L"Down Arrow"}, {0x52, L"Up Arrow"}, {0x53, L"Num Lock"},
    {0x54, L"Divide (numeric pad)"}, {0x55, L"Multiply (numeric pad)"},
    {0x56, L"Subtract (numeric pad)"}, {0x57, L"Add (numeric pad)"},
    {0x58, L"Separator (numeric pad)"},
    {0x59, L"1 (numeric pad)"}, {0x5A, L"2 (numeric pad)"}, {0x5B, L"3 (numeric pad)"},
    {0x5C, L"4 (numeric pad)"}, {0x5D, L"5 (numeric pad)"}, {0x5E, L"6 (numeric pad)"},
    {0x5F, L"7 (numeric pad)"}, {0x60, L"8 (numeric pad)"}, {0x61, L"9 (numeric pad)"},
    {0x62, L"0 (numeric pad)"}, {0x63, L"Decimal (numeric pad)"},
    {0x65, L"Applications"},
    {0x68, L"F13"}, {0x69, L"F14"}, {0x6A, L"F15"}, {0x6B, L"F16"}, {0x6C, L"F17"},
    {0x6D, L"F18"}, {0x6E, L"F19"}, {0x6F, L"F20"}, {0x70, L"F21"}, {0x71, L"F22"},
    {0x72, L"F23"}, {0x73, L"F24"},
    {0x75, L"Help"}, {0x77, L"Select"}, {0x9C, L"Clear"},
    {0x7E, L"UKB_Fn"}, {0x7F, L"UKB_LED"},
    {0x81, L"Left Ctrl"}, {0x82, L"Left Shift"}, {0x84, L"Left Alt"}, {0x88, L"Win"},
    {0x91, L"Right Ctrl"}, {0x92, L"Right Shift"}, {0x94, L"Right Alt"}, {0x98, L"Win"},
};

// Names that the French layout replaces.
constexpr UsageNameEntry kFrenchUsageNames[] = {
    {0x04, L"Q"}, {0x14, L"A"}, {0x1A, L"Z"}, {0x1D, L"W"}, {0x33, L"M"},
    {0x10, L"OEM_COMMA"}, {0x34, L"OEM_3"}, {0x36, L"OEM_Period"}, {0x37, L"OEM_2"},
    {0x38, L"OEM_8"},
};

struct VirtualKeyEntry {
    std::uint8_t virtualKey;
    KeyUsage usage;
};

// Virtual key -> usage; every virtual key not listed gives 0 (Shift 0x10 among them, and the
// generic Control 0x11 and Alt 0x12, which a low-level hook reports by side anyway).
constexpr VirtualKeyEntry kVirtualKeys[] = {
    // Letters and digits.
    {0x41, 0x04}, {0x42, 0x05}, {0x43, 0x06}, {0x44, 0x07}, {0x45, 0x08}, {0x46, 0x09},
    {0x47, 0x0A}, {0x48, 0x0B}, {0x49, 0x0C}, {0x4A, 0x0D}, {0x4B, 0x0E}, {0x4C, 0x0F},
    {0x4D, 0x10}, {0x4E, 0x11}, {0x4F, 0x12}, {0x50, 0x13}, {0x51, 0x14}, {0x52, 0x15},
    {0x53, 0x16}, {0x54, 0x17}, {0x55, 0x18}, {0x56, 0x19}, {0x57, 0x1A}, {0x58, 0x1B},
    {0x59, 0x1C}, {0x5A, 0x1D},
    {0x31, 0x1E}, {0x32, 0x1F}, {0x33, 0x20}, {0x34, 0x21}, {0x35, 0x22}, {0x36, 0x23},
    {0x37, 0x24}, {0x38, 0x25}, {0x39, 0x26}, {0x30, 0x27},
    // F1 to F24.
    {0x70, 0x3A}, {0x71, 0x3B}, {0x72, 0x3C}, {0x73, 0x3D}, {0x74, 0x3E}, {0x75, 0x3F},
    {0x76, 0x40}, {0x77, 0x41}, {0x78, 0x42}, {0x79, 0x43}, {0x7A, 0x44}, {0x7B, 0x45},
    {0x7C, 0x68}, {0x7D, 0x69}, {0x7E, 0x6A}, {0x7F, 0x6B}, {0x80, 0x6C}, {0x81, 0x6D},
    {0x82, 0x6E}, {0x83, 0x6F}, {0x84, 0x70}, {0x85, 0x71}, {0x86, 0x72}, {0x87, 0x73},
    // Numeric pad.
    {0x60, 0x62}, {0x61, 0x59}, {0x62, 0x5A}, {0x63, 0x5B}, {0x64, 0x5C}, {0x65, 0x5D},
    {0x66, 0x5E}, {0x67, 0x5F}, {0x68, 0x60}, {0x69, 0x61}, {0x6A, 0x55}, {0x6B, 0x57},
    {0x6C, 0x58}, {0x6D, 0x56}, {0x6E, 0x63}, {0x6F, 0x54},
    // Editing, navigation, locks and modifiers.
    {0x08, 0x2A}, {0x09, 0x2B}, {0x0C, 0x9C}, {0x0D, 0x28}, {0x13, 0x48}, {0x14, 0x39},
    {0x1B, 0x29}, {0x20, 0x2C}, {0x21, 0x4B}, {0x22, 0x4E}, {0x23, 0x4D}, {0x24, 0x4A},
    {0x25, 0x50}, {0x26, 0x52}, {0x27, 0x4F}, {0x28, 0x51}, {0x29, 0x77}, {0x2C, 0x46},
    {0x2D, 0x49}, {0x2E, 0x4C}, {0x2F, 0x75}, {0x5B, 0x88}, {0x5C, 0x98}, {0x5D, 0x65},
    {0x90, 0x53}, {0x91, 0x47}, {0xA0, 0x82}, {0xA1, 0x92}, {0xA2, 0x81},
    // Right Control and both Alt keys, named by their own codes.
    {0xA3, 0x91}, {0xA4, 0x84}, {0xA5, 0x94},
    // OEM keys.
    {0xBA, 0x33}, {0xBB, 0x2E}, {0xBC, 0x36}, {0xBD, 0x2D}, {0xBE, 0x37}, {0xBF, 0x38},
    {0xC0, 0x35}, {0xDB, 0x2F}, {0xDC, 0x31}, {0xDD, 0x30}, {0xDE, 0x34},
    // Browser and media keys -> own codes without a key name.
    {0xA6, 0xCA}, {0xA7, 0xCB}, {0xA8, 0xCD}, {0xA9, 0xCC}, {0xAA, 0xC8}, {0xAB, 0xCE},
    {0xAC, 0xC9}, {0xAD, 0xC4}, {0xAE, 0xC6}, {0xAF, 0xC5}, {0xB0, 0xC0}, {0xB1, 0xC1},
    {0xB2, 0xC2}, {0xB3, 0xC3}, {0xB4, 0xC7}, {0xB5, 0xD1},
};

// Virtual keys that the French layout maps elsewhere.
constexpr VirtualKeyEntry kFrenchVirtualKeys[] = {
    {0x41, 0x14}, {0x51, 0x04}, {0x57, 0x1D}, {0x5A, 0x1A}, {0x4D, 0x33},
    {0xBC, 0x10}, {0xBE, 0x36}, {0xBF, 0x37}, {0xDF, 0x38}, {0xC0, 0x34},
};

template <std::size_t N>
constexpr std::array<const wchar_t*, 256> NameTable(const UsageNameEntry (&entries)[N],
                                                    const std::array<const wchar_t*, 256>* base) {
    // The table starts as all null entries, meaning empty names, or as a copy of the base table.
    // Listed entries then overwrite it, so a repeated usage keeps its last name.
    std::array<const wchar_t*, 256> t{};
    if (base) t = *base;
    // The entry's usage is the array index, and every listed usage is below 256.
    for (const auto& e : entries) t[e.usage] = e.name;
    return t;
}

template <std::size_t N>
constexpr std::array<KeyUsage, 256> VirtualKeyTable(const VirtualKeyEntry (&entries)[N],
                                                    const std::array<KeyUsage, 256>* base) {
    std::array<KeyUsage, 256> t{};
    if (base) t = *base;
    for (const auto& e : entries) t[e.virtualKey] = e.usage;
    return t;
}

constexpr auto kStandardNames = NameTable(kUsageNames, nullptr);
// This is the standard table with only the listed French usages replaced. For example, 0x04 reads
// "Q" here and "A" in the standard table.
constexpr auto kFrenchNames = NameTable(kFrenchUsageNames, &kStandardNames);
constexpr auto kStandardVirtualKeys = VirtualKeyTable(kVirtualKeys, nullptr);
// This keeps every standard mapping except the listed French virtual keys. For example, 0x41 gives
// 0x14 here and 0x04 in the standard map.
constexpr auto kFrenchVirtualKeyMap = VirtualKeyTable(kFrenchVirtualKeys, &kStandardVirtualKeys);

struct ModifierPrefix {
    ModifierBits bit;
    const wchar_t* prefix;
};
// The prefixes come out in this order whatever the bits are: Ctrl and Alt give "Ctrl+Alt+".
constexpr ModifierPrefix kModifierPrefixes[] = {
    {kModCtrl, L"Ctrl+"}, {kModShift, L"Shift+"}, {kModAlt, L"Alt+"}, {kModWin, L"Win+"}};

struct CodeText {
    unsigned code;
    int text;
};

constexpr CodeText kMouseButtonTexts[] = {
    {kMouseLeft, 54}, {kMouseRight, 55}, {kMouseMiddle, 56}, {kMouseBack, 79},
    {kMouseForward, 78}};

constexpr CodeText kConsumerTexts[] = {
    {kConsumerNextTrack, 19},   {kConsumerPreviousTrack, 20}, {kConsumerStop, 21},
    {kConsumerPlayPause, 22},   {kConsumerMute, 23},          {kConsumerVolumeUp, 24},
    {kConsumerVolumeDown, 25},  {kConsumerEmail, 27},         {kConsumerCalculator, 28},
    {kConsumerMyComputer, 29},  {kConsumerSearch, 30},        {kConsumerHome, 31},
    {kConsumerBack, 32},        {kConsumerForward, 33},       {kConsumerBrowserStop, 34},
    {kConsumerRefresh, 35},     {kConsumerBookmarks, 36}};

// This is a linear search for the first matching code. A code not in the table gives an empty
// string, and no text is looked up for it.
template <std::size_t N>
std::wstring TextOfCode(const CodeText (&table)[N], unsigned code, const TextLookup& texts) {
    for (const auto& e : table)
        if (e.code == code) return LanguageText(texts, e.text);
    return {};
}

}  // namespace

// --- text lookup helpers -----------------------------------------------------------------------

std::wstring TextId(int number) {
    // The number's absolute value is zero-padded to at least three digits and given a "*" prefix:
    // 7 gives "*007", 54 gives "*054", 1234 gives "*1234" and -5 gives "*005".
    std::wstring digits = std::to_wstring(number < 0 ? -number : number);
    while (digits.size() < 3) digits.insert(digits.begin(), L'0');
    return L"*" + digits;
}

std::wstring LanguageText(const TextLookup& texts, int number) {
    return texts.Text(TextId(number));
}

bool FrenchLayoutOn(const TextLookup& texts) {
    const std::wstring selected = texts.SelectedLanguageName();
    // An empty selected name always gives false, so the layout only becomes French when a
    // non-empty selection equals that language text.
    return !selected.empty() && selected == LanguageText(texts, kFrenchLanguageTextNumber);
}

// --- modifiers ---------------------------------------------------------------------------------

bool IsModifierKey(KeyUsage usage) {
    // A usage is a modifier when its high nibble is 8 or 9 and its low nibble is a single bit.
    // 0x82 and 0x98 qualify; 0x83 and 0x7F do not.
    const unsigned high = usage >> 4;
    const unsigned low = usage & 0x0F;
    return (high == 0x8 || high == 0x9) && (low == 1 || low == 2 || low == 4 || low == 8);
}

ModifierBits ModifierBitOfKey(KeyUsage usage) {
    // The low nibble is the modifier bit itself, so left and right keys agree: 0x84 and 0x94 both
    // give 4. Any other usage gives 0.
    return IsModifierKey(usage) ? static_cast<ModifierBits>(usage & 0x0F) : 0;
}

std::wstring ModifierPrefixes(ModifierBits bits) {
    std::wstring out;
    for (const auto& m : kModifierPrefixes)
        if (bits & m.bit) out += m.prefix;
    return out;
}

// --- names and virtual keys --------------------------------------------------------------------

KeyLayout CurrentKeyLayout(const TextLookup& texts) {
    return FrenchLayoutOn(texts) ? KeyLayout::French : KeyLayout::Standard;
}

std::wstring UsageName(KeyUsage usage, KeyLayout layout) {
    const auto& table = layout == KeyLayout::French ? kFrenchNames : kStandardNames;
    // A usage with no entry has a null pointer, and it comes back as an empty string.
    const wchar_t* name = table[usage];
    return name ? std::wstring(name) : std::wstring();
}

namespace {

// Key-cap legends where the name is longer than a key cap holds.
constexpr UsageNameEntry kCapLegends[] = {
    {0x2A, L"Bksp"}, {0x2C, L"Space"}, {0x2D, L"-"}, {0x2E, L"="}, {0x2F, L"["}, {0x30, L"]"},
    {0x31, L"\\"}, {0x33, L";"}, {0x34, L"'"}, {0x35, L"`"}, {0x36, L","}, {0x37, L"."},
    {0x38, L"/"}, {0x39, L"Caps"}, {0x46, L"PrtSc"}, {0x47, L"ScrLk"}, {0x49, L"Ins"},
    {0x4B, L"PgUp"}, {0x4C, L"Del"}, {0x4E, L"PgDn"}, {0x4F, L"Right"}, {0x50, L"Left"},
    {0x51, L"Down"}, {0x52, L"Up"}, {0x53, L"Num"}, {0x54, L"Num /"}, {0x55, L"Num *"},
    {0x56, L"Num -"}, {0x57, L"Num +"}, {0x58, L"Enter"}, {0x59, L"Num 1"}, {0x5A, L"Num 2"},
    {0x5B, L"Num 3"}, {0x5C, L"Num 4"}, {0x5D, L"Num 5"}, {0x5E, L"Num 6"}, {0x5F, L"Num 7"},
    {0x60, L"Num 8"}, {0x61, L"Num 9"}, {0x62, L"Num 0"}, {0x63, L"Num ."}, {0x65, L"Menu"},
    {0x77, L"Sel"}, {0x7E, L"Fn"}, {0x7F, L"LED"}, {0x81, L"Ctrl"}, {0x82, L"Shift"},
    {0x84, L"Alt"}, {0x91, L"Ctrl"}, {0x92, L"Shift"}, {0x94, L"Alt"},
};

// The caps of the French (AZERTY) layout where they differ.
constexpr UsageNameEntry kFrenchCapLegends[] = {
    {0x10, L","}, {0x2D, L")"}, {0x2F, L"^"}, {0x30, L"$"}, {0x31, L"*"},
    {0x34, L"\u00F9"}, {0x35, L"\u00B2"}, {0x36, L";"}, {0x37, L":"}, {0x38, L"!"},
};

// This is a linear search over the small legend tables. nullptr means no legend.
const wchar_t* FindLegend(std::span<const UsageNameEntry> table, KeyUsage usage) {
    for (const UsageNameEntry& e : table) {
        if (e.usage == usage) return e.name;
    }
    return nullptr;
}

}  // namespace

std::wstring KeyCapLegend(KeyUsage usage, KeyLayout layout) {
    std::wstring name = UsageName(usage, layout);
    // A usage without a name gets no legend either, even if a legend table lists it.
    if (name.empty()) return name;
    // In the French layout, the French caps are tried first, then the general legends, then the
    // full name. So French 0x10 gives ",", standard 0x2C gives "Space", and 0x04 with no legend
    // gives its name "A".
    const wchar_t* legend = layout == KeyLayout::French ? FindLegend(kFrenchCapLegends, usage) : nullptr;
    if (legend == nullptr) legend = FindLegend(kCapLegends, usage);
    return legend != nullptr ? std::wstring(legend) : name;
}

std::wstring UsageName(KeyUsage usage, const TextLookup& texts) {
    return UsageName(usage, CurrentKeyLayout(texts));
}

KeyUsage UsageFromVirtualKey(unsigned virtualKey, KeyLayout layout) {
    // Values above 0xFF would index past the 256-entry tables, so they give kUsageNone. Unlisted
    // keys give 0 from the table.
    if (virtualKey > 0xFF) return kUsageNone;
    const auto& table = layout == KeyLayout::French ? kFrenchVirtualKeyMap : kStandardVirtualKeys;
    return table[virtualKey];
}

KeyUsage UsageFromVirtualKey(unsigned virtualKey, const TextLookup& texts) {
    return UsageFromVirtualKey(virtualKey, CurrentKeyLayout(texts));
}

// --- mouse buttons and consumer codes ----------------------------------------------------------

std::wstring MouseButtonText(std::uint8_t buttonBit, const TextLookup& texts) {
    return TextOfCode(kMouseButtonTexts, buttonBit, texts);
}

std::wstring ConsumerText(ConsumerCode code, const TextLookup& texts) {
    return TextOfCode(kConsumerTexts, code, texts);
}

// --- packed assignments ------------------------------------------------------------------------

std::uint32_t PackAssignment(MouseFamily family, const ButtonAssignment& a) {
    // Three-byte families drop param3. Type 1 with params 2 and 3 packs to 0x010203, which is
    // 66051.
    if (IsThreeByteFamily(family))
        return static_cast<std::uint32_t>(a.type) << 16 | static_cast<std::uint32_t>(a.param1) << 8 |
               a.param2;
    // Four-byte families put the type in the top byte: type 1 with params 2, 3 and 4 packs to
    // 0x01020304.
    return static_cast<std::uint32_t>(a.type) << 24 | static_cast<std::uint32_t>(a.param1) << 16 |
           static_cast<std::uint32_t>(a.param2) << 8 | a.param3;
}

ButtonAssignment UnpackAssignment(MouseFamily family, std::uint32_t packed) {
    ButtonAssignment a;
    // The three-byte layout ignores the top byte of packed and leaves param3 as the struct
    // initializes it.
    if (IsThreeByteFamily(family)) {
        a.type = static_cast<std::uint8_t>(packed >> 16);
        a.param1 = static_cast<std::uint8_t>(packed >> 8);
        a.param2 = static_cast<std::uint8_t>(packed);
    } else {
        a.type = static_cast<std::uint8_t>(packed >> 24);
        a.param1 = static_cast<std::uint8_t>(packed >> 16);
        a.param2 = static_cast<std::uint8_t>(packed >> 8);
        a.param3 = static_cast<std::uint8_t>(packed);
    }
    return a;
}

std::wstring PackedAssignmentText(MouseFamily family, const ButtonAssignment& a) {
    // The stored form is the packed value as a decimal string, with no leading zeros and no sign.
    return std::to_wstring(PackAssignment(family, a));
}

// Spaces and tabs are trimmed from both ends. Whatever remains must be all digits, so signs and
// inner spaces fail.
std::optional<ButtonAssignment> ParsePackedAssignment(MouseFamily family, std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const std::uint64_t limit = IsThreeByteFamily(family) ? 0xFFFFFFull : 0xFFFFFFFFull;
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
        // The limit is checked after each digit, so the 64-bit value can never overflow. For a
        // three-byte family, "16777216" fails, while "66051" gives type 1 with params 2 and 3.
        if (value > limit) return std::nullopt;
    }
    return UnpackAssignment(family, static_cast<std::uint32_t>(value));
}

// --- recoil presets ----------------------------------------------------------------------------

namespace {
constexpr RecoilRecordSpan kSevenRecordSpans[kRecoilPresetCount] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
constexpr RecoilRecordSpan kTenRecordSpans[kRecoilPresetCount] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {7, 3}};
}  // namespace

RecoilRecordSpan RecoilRecordsOf(int preset, int recordCount) {
    // An unknown preset or record count gives a value-initialized span, which RecoilPresetOfRecord
    // skips through its count check.
    if (preset < 0 || preset >= kRecoilPresetCount) return {};
    if (recordCount == 7) return kSevenRecordSpans[preset];
    if (recordCount == 10) return kTenRecordSpans[preset];
    return {};
}

// Presets are tried in order, and a record belongs to the first span that contains it. With ten
// records, record 8 gives preset 6, and record 10 or any unknown record count gives -1.
int RecoilPresetOfRecord(int record, int recordCount) {
    for (int p = 0; p < kRecoilPresetCount; ++p) {
        const RecoilRecordSpan s = RecoilRecordsOf(p, recordCount);
        if (s.count > 0 && record >= s.first && record < s.first + s.count) return p;
    }
    return -1;
}

}  // namespace halvren::keys
