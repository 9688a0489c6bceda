/*
 * Tests how a one-byte keyboard key code becomes a label text and kind. Plain keys are named
 * through the text lookup, and 0xE0–0xEF read a two-byte combination slot from the profile block
 * at offset 152. 0xC0–0xC5 ask a macro-name object, and 0xA0–0xB7 give multimedia names. A fixture
 * fills the block with 0x27 and sets all sixteen slots. A recording name source shows which codes
 * query it, and further cases cover short blocks, the French layout and the slot helpers.
 */
#include "keys/KeyboardKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "KeyTestHelpers.h"
#include "TestTexts.h"

namespace halvren::keys {
namespace {

using testing::Hex;
using testing::TestTexts;

// Answers slots 0–5 from names and records every request. Slot 1's empty name makes code 0xC1 read
// as a plain key with no text.
class SlotNames final : public KeyboardMacroNames {
public:
    std::wstring MacroSlotName(int slot) override {
        asked.push_back(slot);
        return slot >= 0 && slot < 6 ? names[static_cast<std::size_t>(slot)] : L"";
    }
    std::array<std::wstring, 6> names{L"Reload", L"", L"Three", L"Four", L"Five", L"Six"};
    std::vector<int> asked;
};

class KeysKeyboardKeyTextTest : public ::testing::Test {
protected:
    KeysKeyboardKeyTextTest() {
        texts.SelectEnglish();
        // Every byte outside the combination slots is set, so a wrong offset shows.
        block.fill(0x27);
        SetSlot(0, 0x81, 0x04);   // Ctrl+A
        SetSlot(1, 0x04, 0x05);   // A+B
        SetSlot(2, 0x83, 0x06);   // Ctrl+Shift+C
        SetSlot(3, 0x81, 0x00);   // Ctrl, no key
        SetSlot(4, 0x00, 0x00);   // unused
        // First bytes 0x81, 0x83, 0x88 and 0x8F show the low bits choosing Ctrl, Shift, Alt and
        // Win behind the 0x80 flag. This one sets all four.
        SetSlot(5, 0x8F, 0x2C);
        SetSlot(6, 0x92, 0x04);   // a modifier key code as first key
        SetSlot(7, 0x80, 0x05);   // flag without bits: not a modifier form
        SetSlot(8, 0x14, 0x1A);
        SetSlot(9, 0x88, 0x32);   // Win and a key without a name
        for (int i = 10; i < 15; ++i) SetSlot(i, 0, 0);
        SetSlot(15, 0x88, 0x07);  // Win+D in the last slot
    }
    // Slot i sits at 152 + 2·i, so slot 15 ends at byte 183.
    void SetSlot(int slot, std::uint8_t first, std::uint8_t second) {
        block[152 + 2 * slot] = first;
        block[153 + 2 * slot] = second;
    }
    KeyboardKeyLabel Label(KeyboardKeyCode code) {
        return KeyboardKeyText(code, block, texts.lookup, &slotNames);
    }

    TestTexts texts;
    std::array<std::uint8_t, kKeyboardProfileBlockSize> block{};
    SlotNames slotNames;
};

// An empty slot (0xE4) reads as a key with no text. A first byte of 0x80 leaves an empty name
// before the plus ("+B"), and an unnamed second key after Win is dropped. 0xA3's text keeps its
// trailing space.
TEST_F(KeysKeyboardKeyTextTest, CodeSpace) {
    using K = KeyboardKeyKind;
    struct Case {
        KeyboardKeyCode code;
        const wchar_t* text;
        K kind;
    };
    const Case cases[] = {
        // Keys.
        {0x04, L"A", K::Key}, {0x2C, L"Space bar", K::Key}, {0x88, L"Win", K::Key},
        {0x98, L"Win", K::Key}, {0x7E, L"UKB_Fn", K::Key}, {0x7F, L"UKB_LED", K::Key},
        {0x9C, L"Clear", K::Key},
        // Combination slots.
        {0xE0, L"Ctrl+A", K::Combination}, {0xE1, L"A+B", K::Combination},
        {0xE2, L"Ctrl+Shift+C", K::Combination}, {0xE3, L"Ctrl", K::Combination},
        {0xE4, L"", K::Key},
        {0xE5, L"Ctrl+Shift+Alt+Win+Space bar", K::Combination},
        {0xE6, L"Right Shift+A", K::Combination}, {0xE7, L"+B", K::Combination},
        {0xE8, L"Q+W", K::Combination}, {0xE9, L"Win", K::Combination},
        {0xEF, L"Win+D", K::Combination}, {0xF0, L"", K::Key},
        // Macro slots.
        {0xC0, L"Reload", K::Macro}, {0xC1, L"", K::Key}, {0xC2, L"Three", K::Macro},
        {0xC5, L"Six", K::Macro}, {0xC6, L"", K::Key},
        // Multimedia.
        {0x9F, L"", K::Key}, {0xA0, L"Scan Next Track", K::Multimedia},
        {0xA3, L"Play/Pause ", K::Multimedia}, {0xA5, L"Bass Boost", K::Multimedia},
        {0xAE, L"Mail", K::Multimedia}, {0xB0, L"My Computer", K::Multimedia},
        {0xB7, L"WWW Favorites", K::Multimedia}, {0xB8, L"", K::Key},
        // Nothing.
        {0x00, L"", K::Key}, {0x32, L"", K::Key}, {0xFF, L"", K::Key},
    };
    // Hex names the failing code in the message.
    for (const auto& c : cases) {
        const KeyboardKeyLabel label = Label(c.code);
        EXPECT_EQ(label.text, c.text) << Hex(c.code);
        EXPECT_EQ(label.kind, c.kind) << Hex(c.code);
    }
}

TEST_F(KeysKeyboardKeyTextTest, EachCombinationCodeReadsItsOwnSlot) {
    // Slot i holds the i-th letter and the (15 - i)-th letter: A+P, B+O, ..., P+A.
    auto letter = [](int i) { return std::wstring(1, static_cast<wchar_t>(L'A' + i)); };
    // Distinct pairs in every slot make a code reading its neighbour's slot fail.
    for (int slot = 0; slot < kCombinationSlotCount; ++slot)
        SetSlot(slot, static_cast<std::uint8_t>(0x04 + slot), static_cast<std::uint8_t>(0x04 + 15 - slot));
    for (int slot = 0; slot < kCombinationSlotCount; ++slot)
        EXPECT_EQ(Label(CombinationCode(slot)).text, letter(slot) + L"+" + letter(15 - slot)) << slot;
}

// Of these five codes only 0xC3 is a macro slot, so the only request is slot 3. 0xC6 lies past the
// six slots. With no name source a macro code gives empty text.
TEST_F(KeysKeyboardKeyTextTest, MacroSlotsAskOnlyForMacroCodes) {
    Label(0xC3);
    Label(0x04);
    Label(0xE0);
    Label(0xA0);
    Label(0xC6);
    EXPECT_EQ(slotNames.asked, std::vector<int>{3});
    EXPECT_EQ(KeyboardKeyText(0xC0, block, texts.lookup, nullptr).text, L"");
}

// 153 bytes stop just before slot 0's second byte at 153, so no combination is read. One more byte
// is enough. Plain keys need no block at all.
TEST_F(KeysKeyboardKeyTextTest, ShortProfileBlockReadsAsNoCombination) {
    std::vector<std::uint8_t> shortBlock(block.begin(), block.begin() + 153);
    EXPECT_EQ(KeyboardKeyText(0xE0, shortBlock, texts.lookup, nullptr).text, L"");
    shortBlock.push_back(block[153]);
    EXPECT_EQ(KeyboardKeyText(0xE0, shortBlock, texts.lookup, nullptr).text, L"Ctrl+A");
    EXPECT_EQ(KeyboardKeyText(0xE0, {}, texts.lookup, nullptr).text, L"");
    EXPECT_EQ(KeyboardKeyText(0x05, {}, texts.lookup, nullptr).text, L"B");
}

// The French setting swaps the names of 0x04 and 0x14 (A and Q). The swap also reaches combination
// text, so slot 8's (0x14, 0x1A) reads A+Z.
TEST_F(KeysKeyboardKeyTextTest, FrenchRuleAppliesToKeysAndCombinations) {
    texts.SelectFrench();
    EXPECT_EQ(Label(0x04).text, L"Q");
    EXPECT_EQ(Label(0x14).text, L"A");
    EXPECT_EQ(Label(0xE0).text, L"Ctrl+Q");
    EXPECT_EQ(Label(0xE8).text, L"A+Z");
}

// 0xEF's slot 15 starts at 152 + 2·15 = 182.
TEST(KeysKeyboardKeyCodes, SlotHelpers) {
    EXPECT_EQ(CombinationSlotOffset(0xE0), 152u);
    EXPECT_EQ(CombinationSlotOffset(0xEF), 182u);
    EXPECT_EQ(MacroSlotCode(5), 0xC5);
    EXPECT_TRUE(IsMacroSlotCode(0xC5));
    EXPECT_FALSE(IsMacroSlotCode(0xC6));
    EXPECT_TRUE(IsCombinationCode(0xEF));
    EXPECT_FALSE(IsCombinationCode(0xF0));
    EXPECT_FALSE(IsMultimediaCode(0x9F));
    EXPECT_TRUE(IsMultimediaCode(0xB7));
    EXPECT_EQ(MultimediaName(0xB8), L"");
    EXPECT_EQ(MultimediaName(0xA1), L"Scan Previous Track");
}

}  // namespace
}  // namespace halvren::keys
