// The notification names and private message numbers agree across their tables.
#include "device/Notifications.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace halvren::device;

TEST(Notifications, EachFamilysMessagesTranslateToThatFamilysNotifications) {
  // Each row of kFamilyNotifications must be the same object that NotificationsOf returns,
  // compared by address, not a copy. Its read and lost message numbers must map to that row's read
  // and connectError names.
  for (const FamilyNotifications& n : kFamilyNotifications) {
    SCOPED_TRACE(std::string(Info(n.family).tag));
    EXPECT_EQ(&NotificationsOf(n.family), &n);
    EXPECT_EQ(NotificationForMessage(n.readMessage), n.read);
    EXPECT_EQ(NotificationForMessage(n.lostMessage), n.connectError);
  }
  // The job-end message is shared by all families and maps to kUpdateProfile.
  EXPECT_EQ(NotificationForMessage(UM_JOB_END), std::wstring_view(kUpdateProfile));
}

TEST(Notifications, MessageNumbersAreThePlainValuesInTheirTwoRanges) {
  // Job end and reads count up from 1002, and losses count up from 2000. Renumbering any constant
  // breaks this table.
  const std::pair<std::uint32_t, std::uint32_t> kExpected[] = {
      {UM_JOB_END, 1002},     {UM_READ_TARN, 1003},          {UM_READ_BRISA, 1004},
      {UM_READ_VELK, 1005},   {UM_READ_DORN, 1006},          {UM_READ_QUILL, 1007},
      {UM_READ_BRISA_DRIVER, 1008}, {UM_LOST_TARN, 2000},    {UM_LOST_BRISA, 2001},
      {UM_LOST_VELK, 2002},   {UM_LOST_DORN, 2003},          {UM_LOST_QUILL, 2004},
      {UM_LOST_BRISA_DRIVER, 2005}};
  for (const auto& [constant, value] : kExpected) EXPECT_EQ(constant, value);
}

TEST(Notifications, OtherMessagesHaveNoNotification) {
  // Zero and the numbers right next to both ranges give nullopt, so the lookup matches exact
  // values, not ranges.
  for (std::uint32_t message : {0u, 1001u, 1009u, 1999u, 2006u, 0x0400u + 1002u})
    EXPECT_FALSE(NotificationForMessage(message).has_value()) << message;
}

TEST(Notifications, AllNamesAreDistinctEvenWithoutCase) {
  std::set<std::wstring> seen;
  // Each name is lowercased with towlower before it goes into the set, so two names that differ
  // only in letter case count as a duplicate.
  auto add = [&](std::wstring_view name) {
    std::wstring lower(name);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    EXPECT_TRUE(seen.insert(lower).second) << std::string(name.begin(), name.end());
  };
  // Covers the write, read and connectError names of every family, plus the three shared names
  // added after the loop.
  for (const FamilyNotifications& n : kFamilyNotifications) {
    add(n.write);
    add(n.read);
    add(n.connectError);
  }
  add(kUpdateProfile);
  add(kChangeLanguageProfile);
  add(kChangeDpiColorVelkData);
}

}  // namespace
