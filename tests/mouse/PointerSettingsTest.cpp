// Pointer settings: the level tables both ways, reading and applying through an in-memory system,
// and what the page's controls show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/PointerSettings.h"
#include "platform/PointerSystem.h"

namespace {

using namespace halvren::mouse;
using platform::InMemoryPointerSystem;

struct SpeedCase {
  int speed;
  int current;
  int level;
};

// Each case reads the speed with the level held beforehand. A speed between two table entries
// takes the lower level: 3 lies between 2 and 4 and gives 2, and 19 gives 10. Speed 0 reads as
// level 1. The speeds 21 and -1 fall outside 0 to 20 and leave the passed level 4 unchanged.
TEST(MousePointerLevels, WindowsSpeedReadsAsLevel) {
  const SpeedCase cases[] = {{10, 3, 6}, {1, 6, 1}, {0, 6, 1}, {2, 6, 2}, {3, 6, 2}, {19, 6, 10},
                             {20, 6, 11}, {21, 4, 4}, {-1, 4, 4}};
  for (const SpeedCase& c : cases) EXPECT_EQ(LevelOfPointerSpeed(c.speed, c.current), c.level) << c.speed;
}

// The time table falls from 900 to 200 ms. 549 ms is below level 6's 550, so the first level at or
// under it is 7 (480). 2000 ms is above every entry and still reads as level 1. 269 ms and even 0
// ms give the last level, 11.
TEST(MousePointerLevels, DoubleClickTimeReadsAsTheFirstLevelNotAboveIt) {
  const std::pair<int, int> cases[] = {{500, 7}, {480, 7}, {549, 7}, {550, 6}, {900, 1}, {2000, 1},
                                       {899, 2}, {830, 2}, {270, 10}, {269, 11}, {200, 11}, {150, 11}, {0, 11}};
  for (auto [ms, level] : cases) EXPECT_EQ(LevelOfDoubleClickTime(ms), level) << ms;
}

// The two arrays are the level tables, index level - 1. The round trip checks that reading a
// level's own time gives that level back.
TEST(MousePointerLevels, LevelsWriteTheTableValuesAndOutOfRangeLevelsAreClamped) {
  const int speeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
  const int times[] = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};
  for (int level = 1; level <= 11; ++level) {
    EXPECT_EQ(PointerSpeedOfLevel(level), speeds[level - 1]);
    EXPECT_EQ(DoubleClickTimeOfLevel(level), times[level - 1]);
    EXPECT_EQ(LevelOfDoubleClickTime(DoubleClickTimeOfLevel(level)), level) << "round trip";
  }
  // Levels below 1 write level 1's values and levels above 11 write level 11's, up to 1 << 30.
  const std::pair<int, int> clamped[] = {{0, 1}, {-7, 1}, {12, 11}, {1 << 30, 11}};
  for (auto [level, to] : clamped) {
    EXPECT_EQ(PointerSpeedOfLevel(level), speeds[to - 1]) << level;
    EXPECT_EQ(DoubleClickTimeOfLevel(level), times[to - 1]) << level;
  }
}

// Each test gets a fresh in-memory system and a default-constructed settings record.
class MousePointerSettingsTest : public ::testing::Test {
 protected:
  InMemoryPointerSystem system;
  PointerSettings settings;
};

// The third acceleration value alone is set, and it reads as enhancePrecision 1. Speed 10 reads as
// level 6 and "500" ms as level 7.
TEST_F(MousePointerSettingsTest, ReadTakesAccelerationSpeedAndTheRegistryTexts) {
  system.acceleration = {0, 0, 1};
  system.speed = 10;
  system.mouse.values[L"DoubleClickSpeed"] = L"500";
  system.desktop.values[L"WheelScrollLines"] = L"0";
  // scrollScreen starts at 1 so the read is seen to clear it when the text holds a line count.
  settings.scrollScreen = 1;
  ReadPointerSettings(settings, system);
  EXPECT_EQ(settings.enhancePrecision, 1);
  EXPECT_EQ(settings.speedLevel, 6);
  EXPECT_EQ(settings.doubleClickLevel, 7);
  EXPECT_EQ(settings.wheelLines, 3) << "0 lines reads as 3";
  EXPECT_EQ(settings.scrollScreen, 0);

  system.acceleration = {0, 0, 0};
  system.desktop.values[L"WheelScrollLines"] = L"-1";
  ReadPointerSettings(settings, system);
  EXPECT_EQ(settings.enhancePrecision, 0);
  EXPECT_EQ(settings.wheelLines, -1);
  EXPECT_EQ(settings.scrollScreen, 1);
  system.desktop.values[L"WheelScrollLines"] = L"4294967295";  // "one screen" as an unsigned number
  // wheelLines starts at 6, so a -1 afterwards can only come from the unsigned text.
  settings.wheelLines = 6;
  ReadPointerSettings(settings, system);
  EXPECT_EQ(settings.wheelLines, -1);
  const PointerControlsView view = PointerView(settings);
  // A wheel of -1 checks the screen box, disables the wheel slider and leaves the slider's
  // position alone.
  EXPECT_TRUE(view.screenChecked);
  EXPECT_FALSE(view.wheelSliderEnabled);
  EXPECT_FALSE(view.setWheelSlider);
}

// A double-click text that is no number and an absent desktop key give doubleClickLevel and
// wheelLines the default 6, though the record held 2 and 9. The failed live reads keep
// enhancePrecision and speedLevel as they were.
TEST_F(MousePointerSettingsTest, MissingOrUnreadableValuesKeepTheDefaults) {
  system.mouse.values[L"DoubleClickSpeed"] = L"fast";
  system.desktop.present = false;
  system.liveReadsFail = true;
  // In field order: enhancePrecision, scrollScreen, doubleClickLevel, speedLevel, wheelLines. The
  // apply tests below bear this order out.
  settings = {1, 1, 2, 3, 9};
  ReadPointerSettings(settings, system);
  EXPECT_EQ(settings.enhancePrecision, 1) << "live reads failed";
  EXPECT_EQ(settings.speedLevel, 3);
  EXPECT_EQ(settings.doubleClickLevel, 6);
  EXPECT_EQ(settings.wheelLines, 6);
  EXPECT_EQ(settings.scrollScreen, 1) << "the desktop key did not open";
}

TEST_F(MousePointerSettingsTest, ApplyWritesTheRegistryInOrderThenTheLiveSettings) {
  // Enhanced precision on writes MouseSpeed 1 with thresholds 6 and 10. Double-click level 7
  // writes 480, speed level 6 writes sensitivity 10, and the wheel writes 4.
  settings = {1, 0, 7, 6, 4};
  EXPECT_TRUE(ApplyPointerSettings(settings, system));
  const std::vector<std::wstring> order = {L"MouseSpeed", L"MouseThreshold1", L"MouseThreshold2", L"DoubleClickSpeed",
                                           L"MouseSensitivity"};
  EXPECT_EQ(system.mouse.writeOrder, order);
  EXPECT_EQ(system.mouse.values[L"MouseSpeed"], L"1");
  EXPECT_EQ(system.mouse.values[L"MouseThreshold1"], L"6");
  EXPECT_EQ(system.mouse.values[L"MouseThreshold2"], L"10");
  EXPECT_EQ(system.mouse.values[L"DoubleClickSpeed"], L"480");
  EXPECT_EQ(system.mouse.values[L"MouseSensitivity"], L"10");
  EXPECT_EQ(system.desktop.values[L"WheelScrollLines"], L"4");
  // The live settings follow the registry in a fixed order: speed, acceleration, double-click
  // time, wheel.
  EXPECT_EQ(system.liveLog, (std::vector<std::wstring>{L"speed 10", L"accel 6 10 1", L"double-click 480", L"wheel 4"}));
}

TEST_F(MousePointerSettingsTest, AccelerationOffAndScreenScrollingWriteZerosAndMinusOne) {
  // scrollScreen 1 overrides the wheel's 8 lines, and -1 is written to both the registry and the
  // live value.
  settings = {0, 1, 6, 6, 8};
  EXPECT_TRUE(ApplyPointerSettings(settings, system));
  for (const wchar_t* name : {L"MouseSpeed", L"MouseThreshold1", L"MouseThreshold2"}) {
    EXPECT_EQ(system.mouse.values[name], L"0") << name;
  }
  EXPECT_EQ(system.acceleration, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(system.desktop.values[L"WheelScrollLines"], L"-1");
  EXPECT_EQ(system.wheelLines, -1);
}

// The apply reports failure for the absent mouse key, yet the desktop key and all live values are
// still written. Level 2 gives speed 2 and 830 ms.
TEST_F(MousePointerSettingsTest, AMissingKeyIsSkippedButTheLiveSettingsAreApplied) {
  system.mouse.present = false;
  settings = {0, 0, 2, 2, 3};
  EXPECT_FALSE(ApplyPointerSettings(settings, system));
  EXPECT_TRUE(system.mouse.values.empty());
  EXPECT_EQ(system.desktop.values[L"WheelScrollLines"], L"3");
  EXPECT_EQ(system.speed, 2);
  EXPECT_EQ(system.doubleClickTime, 830);
}

TEST_F(MousePointerSettingsTest, OutOfRangeLevelsAreClampedWhenApplied) {
  // Double-click level 0 is written as level 1's 900 ms and speed level 40 as level 11's 20. The
  // view shows the same clamped levels on its sliders.
  settings = {0, 0, 0, 40, 3};
  ApplyPointerSettings(settings, system);
  EXPECT_EQ(system.mouse.values[L"DoubleClickSpeed"], L"900");
  EXPECT_EQ(system.mouse.values[L"MouseSensitivity"], L"20");
  const PointerControlsView view = PointerView(settings);
  EXPECT_EQ(view.doubleClickSlider, 1);
  EXPECT_EQ(view.speedSlider, 11);
}

TEST_F(MousePointerSettingsTest, ResetGivesTheDefaultsAndAppliesThem) {
  // Every field starts away from its default, so the comparison with a default record shows that
  // the reset replaced each one.
  settings = {1, 1, 2, 9, -1};
  EXPECT_TRUE(ResetPointerSettings(settings, system));
  EXPECT_EQ(settings, PointerSettings{});
  // The defaults applied are speed 10, 550 ms, 6 wheel lines and acceleration off.
  EXPECT_EQ(system.speed, 10);
  EXPECT_EQ(system.doubleClickTime, 550);
  EXPECT_EQ(system.wheelLines, 6);
  EXPECT_EQ(system.acceleration, (std::array<int, 3>{0, 0, 0}));
  const PointerControlsView view = PointerView(settings);
  EXPECT_EQ(view, (PointerControlsView{false, 6, 6, false, true, true, 6}));
}

}  // namespace
