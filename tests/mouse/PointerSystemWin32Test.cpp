// The real pointer settings of the current user (under Wine: the prefix's): an apply reaches the
// registry and the live system parameters. The original values are put back afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "mouse/PointerSettings.h"
#include "platform/PointerSystem.h"

namespace {

using namespace halvren::mouse;
using platform::PointerKey;

// These are the mouse-key values that an apply writes. SetUp saves each of them and TearDown
// writes them back.
const wchar_t* const kMouseValues[] = {L"MouseSpeed", L"MouseThreshold1", L"MouseThreshold2", L"DoubleClickSpeed",
                                       L"MouseSensitivity"};

class MouseSystemPointerTest : public ::testing::Test {
 protected:
  // An absent value is stored as an empty optional. haveLive_ is true only when all four live
  // reads succeed, and && stops at the first read that fails.
  void SetUp() override {
    for (const wchar_t* name : kMouseValues) mouse_[name] = system_.ReadText(PointerKey::Mouse, name).value;
    wheelText_ = system_.ReadText(PointerKey::Desktop, L"WheelScrollLines").value;
    haveLive_ = system_.GetSpeed(speed_) && system_.GetAcceleration(acceleration_) &&
                system_.GetDoubleClickTime(doubleClick_) && system_.GetWheelScrollLines(wheel_);
  }
  // Only values that had a text before the test are written back. The live values are restored
  // only when all four were saved.
  void TearDown() override {
    platform::RegistryValues values;
    for (const auto& [name, text] : mouse_)
      if (text) values.emplace_back(name, *text);
    system_.WriteTexts(PointerKey::Mouse, values);
    if (wheelText_) system_.WriteTexts(PointerKey::Desktop, {{L"WheelScrollLines", *wheelText_}});
    if (haveLive_) {
      system_.SetSpeed(speed_);
      system_.SetAcceleration(acceleration_);
      system_.SetDoubleClickTime(doubleClick_);
      system_.SetWheelScrollLines(wheel_);
    }
  }

  // An absent value reads as "<missing>", so a failed comparison shows that text instead of
  // throwing on an empty optional.
  std::wstring Text(PointerKey key, const wchar_t* name) {
    return system_.ReadText(key, name).value.value_or(L"<missing>");
  }

  // This holds the process's real pointer system, so every test here changes the current user's
  // settings until TearDown runs.
  platform::PointerSystem& system_ = platform::SystemPointer();
  std::map<std::wstring, std::optional<std::wstring>> mouse_;
  std::optional<std::wstring> wheelText_;
  bool haveLive_ = false;
  int speed_ = 0, doubleClick_ = 0, wheel_ = 0;
  std::array<int, 3> acceleration_{};
};

TEST_F(MouseSystemPointerTest, ApplyReachesTheRegistryAndTheLiveSettings) {
  // Without the saved live values TearDown could not restore them, so the test stops here.
  ASSERT_TRUE(haveLive_);
  // Speed level 4 maps to system speed 6, so both MouseSensitivity and GetSpeed are expected to
  // read 6.
  PointerSettings settings{1, 0, 7, 4, 5};
  ASSERT_TRUE(ApplyPointerSettings(settings, system_));
  EXPECT_EQ(Text(PointerKey::Mouse, L"MouseSpeed"), L"1");
  EXPECT_EQ(Text(PointerKey::Mouse, L"MouseThreshold1"), L"6");
  EXPECT_EQ(Text(PointerKey::Mouse, L"MouseThreshold2"), L"10");
  EXPECT_EQ(Text(PointerKey::Mouse, L"DoubleClickSpeed"), L"480");
  EXPECT_EQ(Text(PointerKey::Mouse, L"MouseSensitivity"), L"6");
  EXPECT_EQ(Text(PointerKey::Desktop, L"WheelScrollLines"), L"5");
  int speed = 0, doubleClick = 0, wheel = 0;
  std::array<int, 3> acceleration{};
  ASSERT_TRUE(system_.GetSpeed(speed));
  ASSERT_TRUE(system_.GetAcceleration(acceleration));
  ASSERT_TRUE(system_.GetDoubleClickTime(doubleClick));
  ASSERT_TRUE(system_.GetWheelScrollLines(wheel));
  EXPECT_EQ(speed, 6);
  EXPECT_EQ(acceleration, (std::array<int, 3>{6, 10, 1}));
  EXPECT_EQ(doubleClick, 480);
  EXPECT_EQ(wheel, 5);

  // Read back into a record that starts elsewhere: the same settings come out.
  PointerSettings read{0, 1, 1, 1, 1};
  ReadPointerSettings(read, system_);
  EXPECT_EQ(read, settings);
}

TEST_F(MouseSystemPointerTest, ScreenScrollingAndAccelerationOff) {
  ASSERT_TRUE(haveLive_);
  PointerSettings settings{0, 1, 6, 6, 3};
  ASSERT_TRUE(ApplyPointerSettings(settings, system_));
  EXPECT_EQ(Text(PointerKey::Mouse, L"MouseSpeed"), L"0");
  EXPECT_EQ(Text(PointerKey::Mouse, L"MouseThreshold2"), L"0");
  // Saving the live value to the profile may store "one screen" in the system's own spelling.
  EXPECT_THAT(Text(PointerKey::Desktop, L"WheelScrollLines"), ::testing::AnyOf(L"-1", L"4294967295"));
  // The array starts non-zero, so the zeros can only come from the read.
  std::array<int, 3> acceleration{1, 1, 1};
  int wheel = 0;
  ASSERT_TRUE(system_.GetAcceleration(acceleration));
  ASSERT_TRUE(system_.GetWheelScrollLines(wheel));
  EXPECT_EQ(acceleration, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(wheel, -1);
  PointerSettings read;
  ReadPointerSettings(read, system_);
  EXPECT_EQ(read.scrollScreen, 1);
  EXPECT_EQ(read.wheelLines, -1);
  EXPECT_EQ(PointerView(read).wheelSliderEnabled, false);
}

}  // namespace
