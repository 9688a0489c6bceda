// Reading the device-change events the main window receives, and the folders the shell asks the
// system for. Both builds.
#include <gtest/gtest.h>

#include "platform/DeviceNotifications.h"

namespace {

struct ChangeCase {
  const char* what;
  std::uintptr_t event;
  bool withHeader;
  std::uint32_t deviceType;
  platform::DeviceChange expected;
};

class DeviceChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DeviceChangeTest, OnlyInterfaceArrivalsAndRemovalsCount) {
  const ChangeCase& c = GetParam();
  platform::DeviceBroadcastHeader header;
  header.deviceType = c.deviceType;
  const std::intptr_t lParam = c.withHeader ? reinterpret_cast<std::intptr_t>(&header) : 0;
  EXPECT_EQ(platform::ClassifyDeviceChange(c.event, lParam), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Events, DeviceChangeTest,
    ::testing::Values(
        ChangeCase{"interface arrival", 0x8000, true, 5, platform::DeviceChange::Arrival},
        ChangeCase{"interface removal", 0x8004, true, 5, platform::DeviceChange::Removal},
        ChangeCase{"volume arrival", 0x8000, true, 2, platform::DeviceChange::Other},
        ChangeCase{"port removal", 0x8004, true, 3, platform::DeviceChange::Other},
        ChangeCase{"arrival without a header", 0x8000, false, 5, platform::DeviceChange::Other},
        ChangeCase{"removal pending", 0x8003, true, 5, platform::DeviceChange::Other},
        ChangeCase{"device nodes changed", 0x0007, false, 0, platform::DeviceChange::Other}));

TEST(ShellPlatform, NoWindowNoRegistrationAndTheTemporaryFolderEndsWithASeparator) {
  const int before = platform::HidRegistrationCount();
  EXPECT_EQ(platform::RegisterHidNotifications(nullptr), nullptr);
  EXPECT_EQ(platform::HidRegistrationCount(), before);
  const std::wstring temp = platform::TemporaryFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(temp.back() == L'\\' || temp.back() == L'/');
}

}  // namespace
