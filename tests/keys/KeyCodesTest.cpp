/*
 * Checks the key-code helpers beneath the assignment texts: names and key-cap legends for USB HID
 * keyboard usages in the standard and French layouts, and conversion from Windows virtual-key
 * codes to usages. The French layout is chosen by a rule on the text lookup, and the lookup
 * overloads re-evaluate it on each call. Also covered are modifier bits and their prefixes, the
 * texts for mouse buttons and consumer codes, packing assignments into decimal numbers and parsing
 * them back, and the mapping between recoil presets and records.
 */
#include "keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "KeyTestHelpers.h"
#include "TestTexts.h"

namespace halvren::keys {
namespace {

using testing::A;
using testing::Hex;
using testing::kFrench;
using testing::T;
using testing::TestTexts;

// --- key names ---------------------------------------------------------------------------------

struct NameCase {
    // One usage and its expected standard-layout name. L"" means the code has no name.
    KeyUsage usage;
    const wchar_t* name;
};

TEST(KeysUsageName, NamesEdgesAndGapsOfEveryRange) {
    // Covers the first and last code of each named run and the unnamed gaps between them. For
    // example, 0x32, 0x64, 0x66, 0x74, 0x80 and 0x83 have no name.
    const NameCase cases[] = {
        {0x00, L""}, {0x01, L""}, {0x03, L""},
        {0x04, L"A"}, {0x10, L"M"}, {0x1D, L"Z"}, {0x1E, L"1"}, {0x26, L"9"}, {0x27, L"0"},
        {0x28, L"Enter"}, {0x29, L"Esc"}, {0x2A, L"Backspace"}, {0x2B, L"Tab"},
        {0x2C, L"Space bar"}, {0x2D, L"OEM_Minus"}, {0x2E, L"OEM_Plus"}, {0x2F, L"OEM_4"},
        {0x30, L"OEM_6"}, {0x31, L"OEM_5"}, {0x32, L""}, {0x33, L"OEM_1"}, {0x34, L"OEM_7"},
        {0x35, L"OEM_3"}, {0x36, L"OEM_Comma"}, {0x37, L"OEM_Period"}, {0x38, L"OEM_2"},
        {0x39, L"Caps Lock"}, {0x3A, L"F1"}, {0x45, L"F12"}, {0x46, L"Print Screen"},
        {0x47, L"Scroll Lock"}, {0x48, L"Pause"}, {0x49, L"Insert"}, {0x4A, L"Home"},
        {0x4B, L"Page Up"}, {0x4C, L"Delete"}, {0x4D, L"End"}, {0x4E, L"Page Down"},
        {0x4F, L"Right Arrow"}, {0x50, L"Left Arrow"}, {0x51, L"Down Arrow"},
        {0x52, L"Up Arrow"}, {0x53, L"Num Lock"}, {0x54, L"Divide (numeric pad)"},
        {0x55, L"Multiply (numeric pad)"}, {0x56, L"Subtract (numeric pad)"},
        {0x57, L"Add (numeric pad)"}, {0x58, L"Separator (numeric pad)"},
        {0x59, L"1 (numeric pad)"}, {0x61, L"9 (numeric pad)"}, {0x62, L"0 (numeric pad)"},
        {0x63, L"Decimal (numeric pad)"}, {0x64, L""}, {0x65, L"Applications"}, {0x66, L""},
        {0x67, L""}, {0x68, L"F13"}, {0x73, L"F24"}, {0x74, L""}, {0x75, L"Help"}, {0x76, L""},
        {0x77, L"Select"}, {0x78, L""}, {0x7D, L""}, {0x7E, L"UKB_Fn"}, {0x7F, L"UKB_LED"},
        {0x80, L""}, {0x81, L"Left Ctrl"}, {0x82, L"Left Shift"}, {0x83, L""},
        {0x84, L"Left Alt"}, {0x88, L"Win"}, {0x89, L""}, {0x90, L""}, {0x91, L"Right Ctrl"},
        {0x92, L"Right Shift"}, {0x94, L"Right Alt"}, {0x98, L"Win"}, {0x9B, L""},
        {0x9C, L"Clear"}, {0x9D, L""}, {0xA0, L""}, {0xC0, L""}, {0xE0, L""}, {0xE2, L""},
        {0xFF, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageName(c.usage, KeyLayout::Standard), c.name) << Hex(c.usage);
        // Codes the French layout leaves alone read the same in it.
        const bool renamedInFrench = c.usage == 0x04 || c.usage == 0x10 || c.usage == 0x14 ||
                                     c.usage == 0x1A || c.usage == 0x1D || c.usage == 0x33 ||
                                     (c.usage >= 0x34 && c.usage <= 0x38 && c.usage != 0x35);
        if (!renamedInFrench) {
            EXPECT_EQ(UsageName(c.usage, KeyLayout::French), c.name) << Hex(c.usage);
        }
    }
}

// The legend a key cap prints: short forms where the name is long, the name where it is short
// already, nothing for a code that is no key; the French layout's caps where they differ.
TEST(KeysKeyCapLegend, ShortLegendsForLongNamesAndTheNameOtherwise) {
    struct Case {
        KeyUsage usage;
        KeyLayout layout;
        const wchar_t* legend;
    };
    // Long names get short forms ("Insert" becomes "Ins", "1 (numeric pad)" style names become
    // "Num 7"), and short names pass through. In the French layout, usage 0x04 shows "Q" and 0x10
    // shows ",".
    const Case cases[] = {
        {0x49, KeyLayout::Standard, L"Ins"},   {0x4C, KeyLayout::Standard, L"Del"},
        {0x2D, KeyLayout::Standard, L"-"},     {0x2E, KeyLayout::Standard, L"="},
        {0x2F, KeyLayout::Standard, L"["},     {0x31, KeyLayout::Standard, L"\\"},
        {0x5F, KeyLayout::Standard, L"Num 7"}, {0x58, KeyLayout::Standard, L"Enter"},
        {0x63, KeyLayout::Standard, L"Num ."}, {0x2C, KeyLayout::Standard, L"Space"},
        {0x04, KeyLayout::Standard, L"A"},     {0x3A, KeyLayout::Standard, L"F1"},
        {0x29, KeyLayout::Standard, L"Esc"},   {0x32, KeyLayout::Standard, L""},
        {0x04, KeyLayout::French, L"Q"},       {0x10, KeyLayout::French, L","},
        {0x2D, KeyLayout::French, L")"},       {0x49, KeyLayout::French, L"Ins"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCapLegend(c.usage, c.layout), c.legend) << Hex(c.usage);
    }
    // Every key's legend fits a key cap: at most five characters, and only for codes with a name.
    for (int code = 0; code < 256; ++code) {
        for (KeyLayout layout : {KeyLayout::Standard, KeyLayout::French}) {
            const std::wstring legend = KeyCapLegend(static_cast<KeyUsage>(code), layout);
            EXPECT_EQ(legend.empty(), UsageName(static_cast<KeyUsage>(code), layout).empty()) << Hex(code);
            if (UsageName(static_cast<KeyUsage>(code), layout).size() > 5) {
                EXPECT_LE(legend.size(), 5u) << Hex(code);
            }
        }
    }
}

TEST(KeysUsageName, LettersAndDigitsRunInOrder) {
    // Usages 0x04 to 0x1D are A to Z, and 0x1E to 0x26 are the digits 1 to 9. Digit 0 comes after
    // them at 0x27, so it is outside these runs.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(UsageName(static_cast<KeyUsage>(0x04 + i), KeyLayout::Standard),
                  std::wstring(1, static_cast<wchar_t>(L'A' + i)));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(UsageName(static_cast<KeyUsage>(0x1E + i), KeyLayout::Standard),
                  std::wstring(1, static_cast<wchar_t>(L'1' + i)));
    // F1 to F12 start at 0x3A, and F13 to F24 form a separate run at 0x68.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(UsageName(static_cast<KeyUsage>(0x3A + i), KeyLayout::Standard),
                  L"F" + std::to_wstring(1 + i));
        EXPECT_EQ(UsageName(static_cast<KeyUsage>(0x68 + i), KeyLayout::Standard),
                  L"F" + std::to_wstring(13 + i));
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(UsageName(static_cast<KeyUsage>(0x59 + i), KeyLayout::Standard),
                  std::to_wstring(1 + i) + L" (numeric pad)");
}

TEST(KeysUsageName, ExactlyTheListedCodesHaveNames) {
    // 26 letters, 10 digits, 17 of 0x28..0x39, 24 function keys, 14 of 0x46..0x53, 16 of the
    // numeric pad, Applications, Help, Select, Clear, Fn, LED and eight modifier keys.
    int named = 0;
    // The expected total is 121 named codes. Naming or unnaming any other code breaks this count.
    for (unsigned u = 0; u < 256; ++u)
        if (!UsageName(static_cast<KeyUsage>(u), KeyLayout::Standard).empty()) ++named;
    EXPECT_EQ(named, 26 + 10 + 17 + 24 + 14 + 16 + 4 + 2 + 8);
}

TEST(KeysUsageName, FrenchLayoutRenamesTenCodes) {
    struct Case {
        KeyUsage usage;
        const wchar_t* standard;
        const wchar_t* french;
    };
    // The last three rows are controls: 0x35, 0x05 and the unnamed 0x32 read the same in both
    // layouts.
    const Case cases[] = {
        {0x04, L"A", L"Q"},          {0x14, L"Q", L"A"},          {0x1A, L"W", L"Z"},
        {0x1D, L"Z", L"W"},          {0x33, L"OEM_1", L"M"},      {0x10, L"M", L"OEM_COMMA"},
        {0x34, L"OEM_7", L"OEM_3"},  {0x36, L"OEM_Comma", L"OEM_Period"},
        {0x37, L"OEM_Period", L"OEM_2"}, {0x38, L"OEM_2", L"OEM_8"},
        {0x35, L"OEM_3", L"OEM_3"},  {0x05, L"B", L"B"},          {0x32, L"", L""},
    };
    TestTexts texts;
    for (const auto& c : cases) {
        EXPECT_EQ(UsageName(c.usage, KeyLayout::Standard), c.standard) << Hex(c.usage);
        EXPECT_EQ(UsageName(c.usage, KeyLayout::French), c.french) << Hex(c.usage);
        // The lookup overload picks the layout from the current selection, so switching languages
        // between calls changes the name.
        texts.SelectEnglish();
        EXPECT_EQ(UsageName(c.usage, texts.lookup), c.standard) << Hex(c.usage);
        texts.SelectFrench();
        EXPECT_EQ(UsageName(c.usage, texts.lookup), c.french) << Hex(c.usage);
    }
}

// --- French layout rule ------------------------------------------------------------------------

TEST(KeysFrenchLayoutRule, OnExactlyWhileSelectedNameEqualsText200) {
    // The layout is French only when the lookup has text "*200" and it equals the selected
    // language name exactly. A trailing space, an empty selection or a missing text 200 keeps the
    // standard layout.
    struct Case {
        const wchar_t* text200;  // nullptr: the table has no text 200
        const wchar_t* selected;
        bool on;
    };
    const Case cases[] = {
        {kFrench, kFrench, true},
        {kFrench, L"English", false},
        {kFrench, L"Fran\u00e7ais ", false},
        {kFrench, L"", false},
        {nullptr, kFrench, false},
        // A table that gives text 200 no wording does not switch the layout for "no language".
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        MapTextLookup lookup;
        // Leaving text 200 unset models a table without it.
        if (c.text200) lookup.Set(L"*200", c.text200);
        lookup.SetSelectedLanguageName(c.selected);
        EXPECT_EQ(FrenchLayoutOn(lookup), c.on);
        EXPECT_EQ(CurrentKeyLayout(lookup), c.on ? KeyLayout::French : KeyLayout::Standard);
    }
}

TEST(KeysFrenchLayoutRule, FollowsTheSelectionAsItChanges) {
    TestTexts texts;
    texts.SelectFrench();
    // The virtual key 0x41 (A) maps to usage 0x14 under French and 0x04 otherwise, re-evaluated on
    // each call.
    EXPECT_EQ(UsageFromVirtualKey(0x41, texts.lookup), 0x14);
    texts.SelectEnglish();
    EXPECT_EQ(UsageFromVirtualKey(0x41, texts.lookup), 0x04);
}

// --- virtual keys ------------------------------------------------------------------------------

TEST(KeysUsageFromVirtualKey, MapsWithAndWithoutFrenchRule) {
    struct Case {
        unsigned vk;
        KeyUsage standard;
        KeyUsage french;
    };
    // VK 0xDF has a usage (0x38) only under French, and VK 0xC0 maps to 0x35 or 0x34. The generic
    // Shift, Control and Alt codes give 0, while their left and right forms map to modifier
    // usages. Codes above 0xFF give 0 rather than wrapping: 0x141 does not act like 0x41.
    const Case cases[] = {
        // The ten French remappings.
        {0x41, 0x04, 0x14}, {0x51, 0x14, 0x04}, {0x57, 0x1A, 0x1D}, {0x5A, 0x1D, 0x1A},
        {0x4D, 0x10, 0x33}, {0xBC, 0x36, 0x10}, {0xBE, 0x37, 0x36}, {0xBF, 0x38, 0x37},
        {0xDF, 0x00, 0x38}, {0xC0, 0x35, 0x34},
        // Unchanged by the rule.
        {0x42, 0x05, 0x05}, {0x59, 0x1C, 0x1C}, {0x30, 0x27, 0x27}, {0x31, 0x1E, 0x1E},
        {0x39, 0x26, 0x26}, {0x70, 0x3A, 0x3A}, {0x7B, 0x45, 0x45}, {0x7C, 0x68, 0x68},
        {0x87, 0x73, 0x73}, {0x88, 0x00, 0x00},
        {0x60, 0x62, 0x62}, {0x61, 0x59, 0x59}, {0x69, 0x61, 0x61}, {0x6A, 0x55, 0x55},
        {0x6B, 0x57, 0x57}, {0x6C, 0x58, 0x58}, {0x6D, 0x56, 0x56}, {0x6E, 0x63, 0x63},
        {0x6F, 0x54, 0x54},
        {0x08, 0x2A, 0x2A}, {0x09, 0x2B, 0x2B}, {0x0C, 0x9C, 0x9C}, {0x0D, 0x28, 0x28},
        {0x13, 0x48, 0x48}, {0x14, 0x39, 0x39}, {0x1B, 0x29, 0x29}, {0x20, 0x2C, 0x2C},
        {0x21, 0x4B, 0x4B}, {0x22, 0x4E, 0x4E}, {0x23, 0x4D, 0x4D}, {0x24, 0x4A, 0x4A},
        {0x25, 0x50, 0x50}, {0x26, 0x52, 0x52}, {0x27, 0x4F, 0x4F}, {0x28, 0x51, 0x51},
        {0x29, 0x77, 0x77}, {0x2C, 0x46, 0x46}, {0x2D, 0x49, 0x49}, {0x2E, 0x4C, 0x4C},
        {0x2F, 0x75, 0x75}, {0x5B, 0x88, 0x88}, {0x5C, 0x98, 0x98}, {0x5D, 0x65, 0x65},
        {0x90, 0x53, 0x53}, {0x91, 0x47, 0x47},
        {0xA0, 0x82, 0x82}, {0xA1, 0x92, 0x92}, {0xA2, 0x81, 0x81}, {0xA3, 0x91, 0x91},
        {0xA4, 0x84, 0x84}, {0xA5, 0x94, 0x94},
        {0xBA, 0x33, 0x33}, {0xBB, 0x2E, 0x2E}, {0xBD, 0x2D, 0x2D}, {0xDB, 0x2F, 0x2F},
        {0xDC, 0x31, 0x31}, {0xDD, 0x30, 0x30}, {0xDE, 0x34, 0x34},
        {0xA6, 0xCA, 0xCA}, {0xA7, 0xCB, 0xCB}, {0xA8, 0xCD, 0xCD}, {0xA9, 0xCC, 0xCC},
        {0xAA, 0xC8, 0xC8}, {0xAB, 0xCE, 0xCE}, {0xAC, 0xC9, 0xC9}, {0xAD, 0xC4, 0xC4},
        {0xAE, 0xC6, 0xC6}, {0xAF, 0xC5, 0xC5}, {0xB0, 0xC0, 0xC0}, {0xB1, 0xC1, 0xC1},
        {0xB2, 0xC2, 0xC2}, {0xB3, 0xC3, 0xC3}, {0xB4, 0xC7, 0xC7}, {0xB5, 0xD1, 0xD1},
        // Without a usage: Shift and the generic Control and Alt, unlisted and out-of-range codes.
        {0x10, 0x00, 0x00}, {0x11, 0x00, 0x00}, {0x12, 0x00, 0x00}, {0x00, 0x00, 0x00},
        {0x2B, 0x00, 0x00}, {0xB6, 0x00, 0x00}, {0xE2, 0x00, 0x00}, {0xFF, 0x00, 0x00},
        {0x100, 0x00, 0x00}, {0x141, 0x00, 0x00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageFromVirtualKey(c.vk, KeyLayout::Standard), c.standard) << Hex(c.vk);
        EXPECT_EQ(UsageFromVirtualKey(c.vk, KeyLayout::French), c.french) << Hex(c.vk);
    }
}

TEST(KeysUsageFromVirtualKey, LetterDigitFunctionAndPadRuns) {
    // The letter, digit and function-key runs are contiguous in both numberings, so each run maps
    // by a fixed offset (VK 0x41 + i to usage 0x04 + i).
    for (unsigned i = 0; i < 26; ++i)
        EXPECT_EQ(UsageFromVirtualKey(0x41 + i, KeyLayout::Standard), 0x04 + i) << Hex(0x41 + i);
    for (unsigned i = 0; i < 9; ++i) {
        EXPECT_EQ(UsageFromVirtualKey(0x31 + i, KeyLayout::Standard), 0x1E + i) << Hex(0x31 + i);
        EXPECT_EQ(UsageFromVirtualKey(0x61 + i, KeyLayout::Standard), 0x59 + i) << Hex(0x61 + i);
    }
    for (unsigned i = 0; i < 12; ++i) {
        EXPECT_EQ(UsageFromVirtualKey(0x70 + i, KeyLayout::Standard), 0x3A + i) << Hex(0x70 + i);
        EXPECT_EQ(UsageFromVirtualKey(0x7C + i, KeyLayout::Standard), 0x68 + i) << Hex(0x7C + i);
    }
}

TEST(KeysUsageFromVirtualKey, EveryKeyUsageItGivesHasAName) {
    // Only the browser and media keys land on own codes without names (0xC0 .. 0xD1).
    for (KeyLayout layout : {KeyLayout::Standard, KeyLayout::French}) {
        // Tries every VK code in both layouts. A usage of 0 means no mapping and is skipped.
        for (unsigned vk = 0; vk < 256; ++vk) {
            const KeyUsage u = UsageFromVirtualKey(vk, layout);
            if (u == 0 || (u >= 0xC0 && u <= 0xD1)) continue;
            EXPECT_FALSE(UsageName(u, layout).empty()) << Hex(vk) << " -> " << Hex(u);
        }
    }
}

TEST(KeysUsageFromVirtualKey, KeyLabelledAIsShownAsAInBothLayouts) {
    // VK 0x41 becomes usage 0x14 under French, and French names 0x14 "A", so the key still reads
    // A. VK 0x4D likewise reads M through usage 0x33.
    EXPECT_EQ(UsageName(UsageFromVirtualKey(0x41, KeyLayout::French), KeyLayout::French), L"A");
    EXPECT_EQ(UsageName(UsageFromVirtualKey(0x41, KeyLayout::Standard), KeyLayout::Standard), L"A");
    EXPECT_EQ(UsageName(UsageFromVirtualKey(0x4D, KeyLayout::French), KeyLayout::French), L"M");
}

// --- modifiers ---------------------------------------------------------------------------------

TEST(KeysModifierPrefixes, ConcatenatesSetBitsInFixedOrder) {
    struct Case {
        ModifierBits bits;
        const wchar_t* text;
    };
    // Bits 1, 2, 4 and 8 add Ctrl, Shift, Alt and Win in that fixed order, whatever order they are
    // set in. The high nibble is ignored, so 0xF0 gives nothing and 0x15 gives "Ctrl+Alt+".
    const Case cases[] = {
        {0x00, L""},       {0x01, L"Ctrl+"},      {0x02, L"Shift+"}, {0x04, L"Alt+"},
        {0x08, L"Win+"},   {0x0A, L"Shift+Win+"}, {0x0C, L"Alt+Win+"},
        {0x0F, L"Ctrl+Shift+Alt+Win+"},
        {0xF0, L""},       {0x15, L"Ctrl+Alt+"},
    };
    for (const auto& c : cases) EXPECT_EQ(ModifierPrefixes(c.bits), c.text) << Hex(c.bits);
}

TEST(KeysModifierKeys, CodesCarryTheirBitInTheLowNibble) {
    struct Case {
        KeyUsage usage;
        ModifierBits bit;
    };
    // Modifier key usages are 0x8X for left and 0x9X for right, with exactly one of the four bits
    // in the low nibble. 0x80, 0x83, 0x8F and 0xA1 are not modifier keys.
    const Case cases[] = {
        {0x81, kModCtrl}, {0x82, kModShift}, {0x84, kModAlt}, {0x88, kModWin},
        {0x91, kModCtrl}, {0x92, kModShift}, {0x94, kModAlt}, {0x98, kModWin},
        {0x80, 0},        {0x83, 0},         {0x8F, 0},       {0xA1, 0},
        {0x04, 0},        {0x01, 0},         {0x00, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModifierBitOfKey(c.usage), c.bit) << Hex(c.usage);
        EXPECT_EQ(IsModifierKey(c.usage), c.bit != 0) << Hex(c.usage);
    }
}

// --- mouse buttons and consumer codes ----------------------------------------------------------

TEST(KeysMouseButtonText, OneTextPerSingleBit) {
    TestTexts texts;
    struct Case {
        std::uint8_t bit;
        std::wstring text;
    };
    // Only the single-bit button constants have texts. A two-bit value like 3, the unlisted bit
    // 32, 0 and 0xFF all show nothing.
    const Case cases[] = {
        {kMouseLeft, T(54)}, {kMouseRight, T(55)}, {kMouseMiddle, T(56)},
        {kMouseBack, T(79)}, {kMouseForward, T(78)},
        {0, L""},            {3, L""},             {32, L""},           {0xFF, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(MouseButtonText(c.bit, texts.lookup), c.text) << int(c.bit);
}

TEST(KeysConsumerText, ListedCodesOnly) {
    TestTexts texts;
    struct Case {
        ConsumerCode code;
        std::wstring text;
    };
    // The failing rows sit next to listed codes, differing in one byte or one step (0x00B8,
    // 0x01B5, 0x0222, 0x022B), so matching must use the full 16-bit code.
    const Case cases[] = {
        {0x00B5, T(19)}, {0x00B6, T(20)}, {0x00B7, T(21)}, {0x00CD, T(22)}, {0x00E2, T(23)},
        {0x00E9, T(24)}, {0x00EA, T(25)}, {0x018A, T(27)}, {0x0192, T(28)}, {0x0194, T(29)},
        {0x0221, T(30)}, {0x0223, T(31)}, {0x0224, T(32)}, {0x0225, T(33)}, {0x0226, T(34)},
        {0x0227, T(35)}, {0x022A, T(36)},
        {0x0000, L""},   {0x00B8, L""},   {0x01B5, L""},   {0x0189, L""},   {0x0222, L""},
        {0x022B, L""},   {0x02B5, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConsumerText(c.code, texts.lookup), c.text) << Hex(c.code);
}

// --- packed assignments ------------------------------------------------------------------------

TEST(KeysPackedAssignment, BigEndianByFamilyWidth) {
    struct Case {
        MouseFamily family;
        ButtonAssignment a;
        std::uint32_t packed;
        const wchar_t* text;
    };
    // Four-byte families pack type, param1, param2 and param3 from the high byte down, so A(2, 1,
    // 0, 4) becomes 0x02010004, shown in decimal as "33619972". Three-byte families pack only
    // type, param1 and param2, so A(6, 1, 0x21) becomes 0x060121, which is 393505.
    const Case cases[] = {
        {MouseFamily::Velk, A(2, 1, 0, 4), 0x02010004u, L"33619972"},
        {MouseFamily::Quill, A(16, 0xFF, 0xFF, 0xFF), 0x10FFFFFFu, L"285212671"},
        {MouseFamily::Dorn, A(0xFF, 0xFF, 0xFF, 0xFF), 0xFFFFFFFFu, L"4294967295"},
        {MouseFamily::Velk, A(0, 0, 0, 0), 0u, L"0"},
        {MouseFamily::Brisa, A(6, 1, 0x21), 0x060121u, L"393505"},
        {MouseFamily::Brisa_Driver, A(12, 7, 0), 0x0C0700u, L"788224"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackAssignment(c.family, c.a), c.packed);
        EXPECT_EQ(PackedAssignmentText(c.family, c.a), c.text);
        const ButtonAssignment back = UnpackAssignment(c.family, c.packed);
        // SameFunction is the comparison used here, because three-byte unpacking cannot restore
        // param3.
        EXPECT_TRUE(back.SameFunction(c.a)) << c.packed;
        auto parsed = ParsePackedAssignment(c.family, c.text);
        ASSERT_TRUE(parsed.has_value()) << c.packed;
        EXPECT_TRUE(parsed->SameFunction(c.a)) << c.packed;
    }
}

TEST(KeysPackedAssignment, ThreeByteFormIgnoresParam3) {
    // Packing drops param3, and unpacking ignores bits above the 24-bit form: 0xAB020104 comes
    // back as type 2 with param3 0.
    EXPECT_EQ(PackAssignment(MouseFamily::Brisa, A(2, 1, 4, 0x55)), 0x020104u);
    EXPECT_EQ(UnpackAssignment(MouseFamily::Brisa, 0xAB020104u).param3, 0);
    EXPECT_EQ(UnpackAssignment(MouseFamily::Brisa, 0xAB020104u).type, 2);
}

TEST(KeysPackedAssignment, ParseRefusesWhatIsNotAFittingDecimal) {
    struct Case {
        MouseFamily family;
        const wchar_t* text;
        bool ok;
    };
    // Surrounding spaces are trimmed. Otherwise only plain decimal digits are accepted, with no
    // sign, hex prefix, letters or inner space. The value must fit 32 bits for four-byte families
    // or 24 bits for three-byte ones (16777215 is the largest).
    const Case cases[] = {
        {MouseFamily::Velk, L" 42 ", true},
        {MouseFamily::Velk, L"4294967295", true},
        {MouseFamily::Velk, L"4294967296", false},
        {MouseFamily::Velk, L"99999999999999999999999", false},
        {MouseFamily::Brisa, L"16777215", true},
        {MouseFamily::Brisa, L"16777216", false},
        {MouseFamily::Velk, L"", false},
        {MouseFamily::Velk, L"  ", false},
        {MouseFamily::Velk, L"-1", false},
        {MouseFamily::Velk, L"+1", false},
        {MouseFamily::Velk, L"12a", false},
        {MouseFamily::Velk, L"0x10", false},
        {MouseFamily::Velk, L"FireKey", false},
        {MouseFamily::Velk, L"1 2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePackedAssignment(c.family, c.text).has_value(), c.ok)
            << std::string(c.text, c.text + std::wcslen(c.text));
    // 42 fits in the lowest byte, which unpacks to param3.
    EXPECT_EQ(ParsePackedAssignment(MouseFamily::Velk, L" 42 ")->param3, 42);
}

// --- recoil presets ----------------------------------------------------------------------------

TEST(KeysRecoilRecords, PresetsToRecordsAndBack) {
    struct Case {
        int preset;
        int recordCount;
        int first;
        int count;
    };
    // With 7 records, preset n is record n alone. With 10 records, presets 0 to 4 are single
    // records, preset 5 covers records 5 and 6, and preset 6 covers records 7 to 9. A preset out
    // of range, or 8 or 0 records, gives the empty span {0, 0}.
    const Case cases[] = {
        {0, 7, 0, 1},  {4, 7, 4, 1},  {5, 7, 5, 1},  {6, 7, 6, 1},
        {0, 10, 0, 1}, {4, 10, 4, 1}, {5, 10, 5, 2}, {6, 10, 7, 3},
        {7, 10, 0, 0}, {-1, 7, 0, 0}, {0, 8, 0, 0},  {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const RecoilRecordSpan s = RecoilRecordsOf(c.preset, c.recordCount);
        EXPECT_EQ(s.first, c.first) << c.preset << "/" << c.recordCount;
        EXPECT_EQ(s.count, c.count) << c.preset << "/" << c.recordCount;
        // Every record inside a preset's span must map back to that preset, which makes
        // RecoilPresetOfRecord the inverse of RecoilRecordsOf.
        for (int r = s.first; r < s.first + s.count; ++r)
            EXPECT_EQ(RecoilPresetOfRecord(r, c.recordCount), c.preset) << r;
    }
    // A record number outside 0 to count - 1, including -1, has no preset and gives -1.
    EXPECT_EQ(RecoilPresetOfRecord(7, 7), -1);
    EXPECT_EQ(RecoilPresetOfRecord(10, 10), -1);
    EXPECT_EQ(RecoilPresetOfRecord(-1, 10), -1);
}

}  // namespace
}  // namespace halvren::keys
