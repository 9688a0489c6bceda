// The keyboard model without a window: key names, the profile block, and what a key choice makes
// of the slots.
#include <gtest/gtest.h>

#include <vector>

#include "keyboard/KeyboardModel.h"

namespace {

namespace kb = halvren::keyboard;
namespace keys = halvren::keys;

const keys::MapTextLookup kTexts;

// Keys KB_00 ... KB_07 with the codes A ... H in both profiles, FN keys with multimedia codes.
kb::KeyboardModel SmallModel() {
  std::vector<std::uint8_t> image(kb::kImageBytes, 0);
  for (std::size_t p = 0; p < 2; ++p) {
    for (int i = 0; i < 8; ++i) image[kb::kImageBlockOffsets[p] + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x04 + i);
    for (int j = 0; j < 12; ++j) image[kb::kImageBlockOffsets[p] + kb::kFnCodesOffset + static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(0xA0 + j);
  }
  kb::KeyboardModel model = kb::MapsFromImage(image, 8);
  kb::Relabel(model, kTexts);
  return model;
}

kb::KeyChoice Combination(std::uint16_t value) {
  kb::KeyChoice c;
  c.kind = kb::KeyChoice::Kind::Combination;
  c.combination = value;
  return c;
}

kb::KeyChoice Macro(const std::wstring& name) {
  kb::KeyChoice c;
  c.kind = kb::KeyChoice::Kind::Macro;
  c.macro = {name, kb::SlotData({0x05, 0x00, 0x81, 0x04, 0x01, 0x04, 0x06})};
  return c;
}

TEST(KeyboardModel, KeyAndFnNames) {
  struct Case {
    std::wstring name;
    std::optional<int> key, fn;
  };
  const Case cases[] = {
      {L"KB_00", 0, {}}, {L"KB_1A", 26, {}}, {L"kb_97", 151, {}}, {L"KB_98", {}, {}}, {L"KB_1", {}, {}},
      {L"KB_G0", {}, {}}, {L"FN_1", {}, 0}, {L"FN_12", {}, 11}, {L"FN_13", {}, {}}, {L"FN_0", {}, {}},
      {L"FN_01", {}, {}}, {L"FN_", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(kb::KeyIndexOf(c.name), c.key);
    EXPECT_EQ(kb::FnIndexOf(c.name), c.fn);
  }
  EXPECT_EQ(kb::KeyName(26), L"KB_1A");
  EXPECT_EQ(kb::FnName(11), L"FN_12");
}

TEST(KeyboardModel, BlockPacksKeysCombinationsAndFnKeysAtTheirOffsets) {
  kb::KeyboardModel model = SmallModel();
  ASSERT_EQ(kb::ApplyChoice(model, 1, kb::MapKind::Main, L"KB_03", Combination(0x8104), kTexts), kb::ApplyResult::Changed);
  ASSERT_EQ(kb::ApplyChoice(model, 1, kb::MapKind::Fn, L"FN_12", Combination(0x0405), kTexts), kb::ApplyResult::Changed);
  const kb::ProfileBlock block = kb::PackProfileBlock(model, 1);
  std::array<std::uint8_t, 216> expected{};
  for (int i = 0; i < 8; ++i) expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x04 + i);
  expected[3] = 0xE0;
  for (int j = 0; j < 12; ++j) expected[184 + static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(0xA0 + j);
  expected[195] = 0xE1;
  expected[152] = 0x81, expected[153] = 0x04, expected[154] = 0x04, expected[155] = 0x05;
  EXPECT_EQ(block, expected);
  // The same slots go into the other profile's block.
  EXPECT_EQ(kb::PackProfileBlock(model, 0)[154], 0x04);
  // And a block unpacked again gives the same keys.
  kb::KeyboardModel back = SmallModel();
  back.comboCodes = kb::CombinationSlotsOf(block);
  kb::UnpackProfileBlock(back, 1, block);
  kb::Relabel(back, kTexts);
  EXPECT_EQ(back.keys[1].at(L"KB_03").text, L"Ctrl+A");
  EXPECT_EQ(back.fn[1].at(L"FN_12").text, L"A+B");
  EXPECT_EQ(back.fn[1].at(L"FN_12").kind, keys::KeyboardKeyKind::Combination);
}

TEST(KeyboardModel, ChoicesAndTheSlotsTheyTake) {
  struct Step {
    int profile;
    kb::MapKind map;
    std::wstring key;
    kb::KeyChoice choice;
    kb::ApplyResult result;
    std::uint8_t code;    // the key's code afterwards
    std::wstring text;    // its text
  };
  kb::KeyChoice mute;
  mute.kind = kb::KeyChoice::Kind::Multimedia;
  mute.code = 0xA4;
  kb::KeyChoice keyZ;
  keyZ.kind = kb::KeyChoice::Kind::Key;
  keyZ.code = 0x1D;
  kb::KeyChoice reset;
  reset.kind = kb::KeyChoice::Kind::Reset;
  const std::vector<Step> steps = {
      {0, kb::MapKind::Main, L"KB_00", Combination(0x0405), kb::ApplyResult::Changed, 0xE0, L"A+B"},
      // The same combination on another key (other profile) shares the slot.
      {1, kb::MapKind::Main, L"KB_05", Combination(0x0405), kb::ApplyResult::Changed, 0xE0, L"A+B"},
      {0, kb::MapKind::Fn, L"FN_2", Combination(0x8A06), kb::ApplyResult::Changed, 0xE1, L"Shift+Win+C"},
      {0, kb::MapKind::Main, L"KB_01", Macro(L"One"), kb::ApplyResult::Changed, 0xC0, L"One"},
      {1, kb::MapKind::Fn, L"FN_3", Macro(L"One"), kb::ApplyResult::Changed, 0xC0, L"One"},
      {0, kb::MapKind::Main, L"KB_02", Macro(L"Two"), kb::ApplyResult::Changed, 0xC1, L"Two"},
      {0, kb::MapKind::Main, L"KB_03", mute, kb::ApplyResult::Changed, 0xA4, L"Mute"},
      {0, kb::MapKind::Main, L"KB_04", keyZ, kb::ApplyResult::Changed, 0x1D, L"Z"},
      // Back to its default: the combination's slot is kept while the keyboard has room.
      {0, kb::MapKind::Main, L"KB_00", reset, kb::ApplyResult::Changed, 0x04, L"A"},
      {1, kb::MapKind::Main, L"KB_05", reset, kb::ApplyResult::Changed, 0x09, L"F"},
      {0, kb::MapKind::Main, L"KB_06", Combination(0x0607), kb::ApplyResult::Changed, 0xE2, L"C+D"},
      // A key that does not exist, and nothing chosen, change nothing.
      {0, kb::MapKind::Main, L"KB_40", keyZ, kb::ApplyResult::Unchanged, 0, L""},
      {0, kb::MapKind::Main, L"KB_07", kb::KeyChoice{}, kb::ApplyResult::Unchanged, 0x0B, L"H"},
  };
  kb::KeyboardModel model = SmallModel();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(kb::ApplyChoice(model, s.profile, s.map, s.key, s.choice, kTexts), s.result);
    const kb::KeyboardKeyRecord* r = model.Find(s.profile, s.map, s.key);
    if (r == nullptr) continue;
    EXPECT_EQ(r->code, s.code);
    EXPECT_EQ(r->text, s.text);
  }
  EXPECT_EQ(model.comboCodes, (std::vector<std::uint16_t>{0x0405, 0x8A06, 0x0607}));
  ASSERT_EQ(model.macroSlots.size(), 2u);
  EXPECT_EQ(model.macroSlots[1].name, L"Two");
}

TEST(KeyboardModel, ASeventhMacroAndASeventeenthCombinationLeaveTheModelAsItWas) {
  kb::KeyboardModel model = SmallModel();
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(kb::ApplyChoice(model, i % 2, kb::MapKind::Fn, kb::FnName(i), Macro(L"M" + std::to_wstring(i)), kTexts),
              kb::ApplyResult::Changed);
  }
  const kb::KeyboardModel before = model;
  EXPECT_EQ(kb::ApplyChoice(model, 0, kb::MapKind::Main, L"KB_00", Macro(L"Seventh"), kTexts), kb::ApplyResult::TooManyMacros);
  EXPECT_EQ(model.macroSlots, before.macroSlots);
  EXPECT_EQ(model.keys[0].at(L"KB_00").code, 0x04);
  // A key that already uses one of the six may take another of them, and one that gives up the
  // only use of a macro frees its slot for a new one.
  EXPECT_EQ(kb::ApplyChoice(model, 0, kb::MapKind::Fn, kb::FnName(0), Macro(L"Seventh"), kTexts), kb::ApplyResult::Changed);
  EXPECT_EQ(model.fn[0].at(L"FN_1").code, 0xC0);

  for (int i = 0; i < 16; ++i) {
    const auto value = static_cast<std::uint16_t>(0x0400 | (0x04 + i));
    ASSERT_EQ(kb::ApplyChoice(model, i / 8, kb::MapKind::Main, kb::KeyName(i % 8), Combination(value), kTexts),
              kb::ApplyResult::Changed);
  }
  const std::vector<std::uint16_t> full = model.comboCodes;
  ASSERT_EQ(full.size(), 16u);
  // KB_00 of profile 1 holds the ninth combination; a new one elsewhere finds no room.
  EXPECT_EQ(kb::ApplyChoice(model, 0, kb::MapKind::Fn, L"FN_12", Combination(0x0506), kTexts),
            kb::ApplyResult::TooManyCombinations);
  EXPECT_EQ(model.comboCodes, full);
  EXPECT_EQ(model.fn[0].at(L"FN_12").code, 0xAB);
}

TEST(KeyboardModel, TheKeyboardsOwnSlotsStayWhereTheyAre) {
  kb::KeyboardModel model = SmallModel();
  // As read from a keyboard: Ctrl+C and Ctrl+V in the first slots, used by no key.
  model.comboCodes = {0x8106, 0x8119};
  model.macroSlots = {{L"Copy", kb::SlotData({1, 2, 3})}};
  ASSERT_EQ(kb::ApplyChoice(model, 0, kb::MapKind::Main, L"KB_02", Combination(0x8119), kTexts), kb::ApplyResult::Changed);
  EXPECT_EQ(model.keys[0].at(L"KB_02").code, 0xE1);
  ASSERT_EQ(kb::ApplyChoice(model, 0, kb::MapKind::Main, L"KB_03", Combination(0x0405), kTexts), kb::ApplyResult::Changed);
  EXPECT_EQ(model.keys[0].at(L"KB_03").code, 0xE2);
  EXPECT_EQ(model.comboCodes, (std::vector<std::uint16_t>{0x8106, 0x8119, 0x0405}));
  ASSERT_EQ(kb::ApplyChoice(model, 0, kb::MapKind::Main, L"KB_04", Macro(L"New"), kTexts), kb::ApplyResult::Changed);
  EXPECT_EQ(model.keys[0].at(L"KB_04").code, 0xC1);
  EXPECT_EQ(model.macroSlots[0].name, L"Copy");
}

TEST(KeyboardModel, CapturedCombinations) {
  struct Case {
    std::uint32_t captured;
    std::uint8_t modifiers;
    std::optional<std::uint16_t> combination;
  };
  const Case cases[] = {
      {0x04, 0, {}},            // one key: a plain key, no combination
      {0x0405, 0, 0x0405},      // two keys
      {0x04, 0x01, 0x8104},     // Ctrl+A
      {0x0405, 0x03, 0x8305},   // modifiers with two keys: the modifiers and the last key
      {0, 0x08, 0x8800},        // Win alone
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captured);
    EXPECT_EQ(kb::CapturedCombination(c.captured, c.modifiers), c.combination);
  }
  EXPECT_EQ(kb::CombinationValueText(0x8800, kTexts), L"Win");
  EXPECT_EQ(kb::CombinationValueText(0x8305, kTexts), L"Ctrl+Shift+B");
}

}  // namespace
