// The Quill press modes: which check boxes a model calls for, and what applying the boxes does to
// the assignments of both key tables and to the two combination-key groups.
#include <gtest/gtest.h>

#include "mouse/QuillPressModes.h"

namespace halvren::mouse {
namespace {

using Entry = keys::ButtonAssignment;

// Two tables of the factory buttons: left, right, middle, back, forward, DPI cycle, up, down,
// lighting switch; a recoil preset in the second table's last place.
MouseProfileModel FactoryModel() {
  // Both tables get the same nine entries in the order given in the comment above.
  MouseProfileModel model = EmptyModel(device::Family::Quill);
  const Entry buttons[] = {{1, 1, 0, 0}, {1, 2, 0, 0}, {1, 4, 0, 0}, {1, 8, 0, 0}, {1, 16, 0, 0},
                           {9, 0, 0, 0}, {9, 1, 0, 0}, {9, 2, 0, 0}, {14, 0, 0, 0}};
  for (int t = 0; t < 2; ++t) {
    for (const Entry& e : buttons) model.keyTables[static_cast<std::size_t>(t)].push_back(e);
  }
  // Only table 1 gets the recoil preset, so table 0's last entry keeps the lighting-switch entry
  // of type 14.
  model.keyTables[1][8] = Entry{11, 2, 0, 0};
  return model;
}

// Per these cases, the third and fourth bytes are not compared, and a first byte of 0x06 fails.
TEST(QuillPressModes, SwitchPatternIsTheFirstByteAndTheMaskedSecond) {
  EXPECT_TRUE(HoldsSwitchPattern(kComboSwitch));
  EXPECT_TRUE(HoldsSwitchPattern({0x07, 0x81, 0x00, 0x00}));
  EXPECT_TRUE(HoldsSwitchPattern({0x07, 0xF9, 0x12, 0x34}));  // bits outside the mask do not count
  EXPECT_FALSE(HoldsSwitchPattern({0x07, 0x80, 0xF0, 0x18}));
  EXPECT_FALSE(HoldsSwitchPattern({0x06, 0xD1, 0xF0, 0x18}));
  EXPECT_FALSE(HoldsSwitchPattern(kComboLighting));
}

// table and button pick the FactoryModel entry to replace with entry. group2 and group4 go to the
// two combination-key groups, and boxes is what PressModesOf must return.
struct ShownCase {
  const char* name;
  int table, button;
  Entry entry;
  ComboGroup group2, group4;
  PressModeBoxes boxes;
};

// This builds a default box set with only the field behind the member pointer set to true.
PressModeBoxes Box(bool PressModeBoxes::*field) {
  PressModeBoxes b;
  b.*field = true;
  return b;
}

class QuillShownModes : public ::testing::TestWithParam<ShownCase> {};

TEST_P(QuillShownModes, ChecksTheBoxOfAMatchingEntryInEitherTable) {
  const ShownCase& c = GetParam();
  MouseProfileModel model = FactoryModel();
  model.keyTables[static_cast<std::size_t>(c.table)][static_cast<std::size_t>(c.button)] = c.entry;
  model.comboGroup2 = c.group2;
  model.comboGroup4 = c.group4;
  EXPECT_EQ(PressModesOf(model), c.boxes);
}

// param3 2 with the lighting pattern in group 2 shows backLighting, and with the switch pattern it
// shows back or forward. param3 8 needs the switch in group 4, so middle with it only in group 2
// shows nothing. Recoil shows with param3 2, and param3 0 shows no box.
INSTANTIATE_TEST_SUITE_P(
    Rules, QuillShownModes,
    ::testing::Values(
        ShownCase{"BackLighting", 1, 3, {1, 8, 0, 2}, kComboLighting, kComboOff, Box(&PressModeBoxes::backLighting)},
        ShownCase{"BackSwitch", 0, 3, {1, 8, 0, 2}, kComboSwitch, kComboOff, Box(&PressModeBoxes::back)},
        ShownCase{"ForwardSwitch", 0, 4, {1, 16, 0, 2}, kComboSwitch, kComboOff, Box(&PressModeBoxes::forward)},
        ShownCase{"Middle", 1, 2, {1, 4, 0, 8}, kComboOff, kComboSwitch, Box(&PressModeBoxes::middle)},
        ShownCase{"MiddleNeedsGroupFour", 1, 2, {1, 4, 0, 8}, kComboSwitch, kComboOff, {}},
        ShownCase{"DpiDown", 0, 7, {9, 2, 0, 8}, kComboOff, kComboSwitch, Box(&PressModeBoxes::cpiDown)},
        ShownCase{"RecoilWithEitherGroup", 1, 8, {11, 2, 0, 2}, kComboSwitch, kComboOff, Box(&PressModeBoxes::recoil)},
        ShownCase{"NoModeNoBox", 0, 3, {1, 8, 0, 0}, kComboSwitch, kComboSwitch, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// backLighting wins over back and forward. Group 2 takes the lighting pattern, the back entry gets
// param3 2 in both tables and forward gets 0.
TEST(QuillPressModes, BackLightingSwitchClearsBackAndForwardAndGivesEveryBackEntryTwo) {
  MouseProfileModel model = FactoryModel();
  PressModeBoxes boxes;
  boxes.backLighting = true;
  boxes.back = true;
  boxes.forward = true;
  const PressModeBoxes shown = ApplyPressModes(model, boxes);
  EXPECT_TRUE(shown.backLighting);
  EXPECT_FALSE(shown.back);
  EXPECT_FALSE(shown.forward);
  EXPECT_EQ(model.comboGroup2, kComboLighting);
  for (std::size_t t = 0; t < 2; ++t) {
    EXPECT_EQ(model.keyTables[t][3].param3, 2) << t;
    EXPECT_EQ(model.keyTables[t][4].param3, 0) << t;
  }
}

TEST(QuillPressModes, BackBoxGivesTheSwitchPatternToGroupTwoAndClearsGroupFour) {
  MouseProfileModel model = FactoryModel();
  // Group 4 starts with the switch pattern, so the check below shows that back clears it.
  model.comboGroup4 = kComboSwitch;
  PressModeBoxes boxes;
  boxes.back = true;
  const PressModeBoxes shown = ApplyPressModes(model, boxes);
  EXPECT_FALSE(shown.backLighting);
  EXPECT_EQ(model.comboGroup2, kComboSwitch);
  EXPECT_EQ(model.comboGroup4, kComboOff);
  for (std::size_t t = 0; t < 2; ++t) {
    EXPECT_EQ(model.keyTables[t][3].param3, 2) << "back " << t;
    EXPECT_EQ(model.keyTables[t][4].param3, 0) << "forward " << t;
    EXPECT_EQ(model.keyTables[t][2].param3, 0) << "middle " << t;
  }
  // The recoil entry in table 1 also takes param3 2.
  EXPECT_EQ(model.keyTables[1][8].param3, 2) << "recoil";
}

// cpiUp gives param3 8 to the type-9 entries 5 to 7 in both tables and to the recoil entry. Left
// and the lighting switch keep 0, and group 4 takes the switch pattern.
TEST(QuillPressModes, DpiBoxGivesEverySensitivityKeyEightAndLeavesOtherTypesAlone) {
  MouseProfileModel model = FactoryModel();
  PressModeBoxes boxes;
  boxes.cpiUp = true;
  ApplyPressModes(model, boxes);
  for (std::size_t t = 0; t < 2; ++t) {
    for (std::size_t b = 5; b < 8; ++b) EXPECT_EQ(model.keyTables[t][b].param3, 8) << t << " " << b;
    EXPECT_EQ(model.keyTables[t][0].param3, 0);
  }
  EXPECT_EQ(model.keyTables[0][8].param3, 0) << "the lighting switch is no sensitivity key";
  EXPECT_EQ(model.keyTables[1][8].param3, 8) << "recoil";
  EXPECT_EQ(model.comboGroup4, kComboSwitch);
  EXPECT_EQ(model.comboGroup2, kComboOff);
}

}  // namespace
}  // namespace halvren::mouse
