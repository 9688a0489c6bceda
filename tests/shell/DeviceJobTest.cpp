// Device jobs against arrivals, removals and connects that run at the same time: one command job
// at a time with its own progress box, one connect of a page at a time, a lost device that stays
// disabled, and library callbacks that never reach a page that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ShellTestSupport.h"
#include "app/LivePages.h"
#include "device/Notifications.h"
#include "emulator/core/Faults.h"
#include "emulator/core/StateFolder.h"
#include "platform/DeviceNotifications.h"

namespace shelltest {
namespace {

namespace dev = halvren::device;
namespace emu = halvren::emu;

void Wait(const std::atomic<bool>& release) {
  while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(ShellTest, ArrivalAndRemovalPassesDuringACommandEndNoJobAndLetNoSecondStart) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  std::atomic<bool> release{false};
  onCommand = [&](Family, int) {
    Wait(release);
    return false;
  };
  Page(Family::Velk)->RequestCommand(8);
  ASSERT_TRUE(PumpUntil([&] { return Counts(Family::Velk).commands.load() == 1; }));
  ASSERT_NE(backend->FindByClass(L"ReadProgress"), nullptr);

  // A Dorn mouse comes and a headset goes while the command runs: both passes refresh the pages.
  SetPlugged(Family::Dorn, true);
  const int updates = log.Count(dev::kUpdateProfile);
  DeviceChange(platform::kDeviceArrival);
  ASSERT_TRUE(PumpUntil([&] { return PageEnabled(Family::Dorn) && log.Count(dev::kUpdateProfile) > updates; }));
  DeviceChange(platform::kDeviceRemoveComplete);
  ASSERT_TRUE(PumpUntil([&] { return log.Count(dev::kUpdateProfile) > updates + 1; }));
  // ... but the command's job and its progress box go on, and requests are still dropped.
  EXPECT_TRUE(frame->JobRunning());
  EXPECT_NE(backend->FindByClass(L"ReadProgress"), nullptr);
  frame->GetPaintManager().SendNotify(nullptr, dev::kWriteDornData, 0, 1, true);
  frame->GetPaintManager().SendNotify(nullptr, dev::kWriteVelkData, 0, 2, true);
  backend->Pump();
  EXPECT_EQ(Counts(Family::Dorn).commands.load(), 0);
  EXPECT_EQ(Counts(Family::Velk).commands.load(), 1);
  // The dropped request's page is read again, so that it shows what the device holds.
  EXPECT_TRUE(PumpUntil([&] { return PageEnabled(Family::Dorn) && !Page(Family::Dorn)->Connecting(); }))
      << "a dropped request gives the page back";

  release = true;
  ASSERT_TRUE(SettleJobs());
  EXPECT_EQ(backend->FindByClass(L"ReadProgress"), nullptr);
  EXPECT_TRUE(PageEnabled(Family::Velk));
  EXPECT_EQ(Counts(Family::Velk).commands.load(), 1);
}

TEST_F(ShellTest, AnArrivalDuringTheStartUpConnectIsHandledAfterItAndNeverBesideIt) {
  PlugOnly({Family::Velk});
  // The start-up connect misses the device (its first open fails) and is held meanwhile.
  emu::FaultSet faults;
  faults.fails.push_back({"InitMCUDevice_Velk", -1, 1});
  ASSERT_TRUE(emu::StoreFaults(emu::DeviceFiles(stateDir, emu::Family::Velk), faults));
  std::atomic<int> entered{0};
  std::atomic<bool> release{false};
  Counts(Family::Velk).onRead = [&] {
    if (++entered == 1) Wait(release);
  };
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(PumpUntil([&] { return entered.load() == 1; }));
  DeviceChange(platform::kDeviceArrival);
  DeviceChange(platform::kDeviceArrival);
  backend->Pump();
  EXPECT_EQ(entered.load(), 1) << "the page is connected by one job at a time";
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return PageEnabled(Family::Velk); }));
  EXPECT_EQ(entered.load(), 2) << "the arrivals are handled once, after the first connect";
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 1);
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 1);
  ASSERT_TRUE(SettleJobs());
}

TEST_F(ShellTest, APageWhoseDeviceWasLostDuringItsCommandStaysDisabled) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  std::atomic<bool> release{false};
  onCommand = [&](Family, int) {
    Wait(release);
    return false;
  };
  Page(Family::Velk)->RequestCommand(1);
  ASSERT_TRUE(PumpUntil([&] { return Counts(Family::Velk).commands.load() == 1; }));
  SetPlugged(Family::Velk, false);
  const std::size_t mark = log.types.size();
  DeviceChange(platform::kDeviceRemoveComplete);
  // The device is not called between the calls of its command: the removal is checked once the
  // command is over.
  backend->Pump();
  EXPECT_EQ(log.IndexOf(dev::kVelkConnectError, mark), -1);
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return log.IndexOf(dev::kVelkConnectError, mark) >= 0; }));
  ASSERT_TRUE(SettleJobs());
  backend->Pump();
  EXPECT_FALSE(PageEnabled(Family::Velk));
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 0);
}

TEST(LivePagesTest, ACallbackRunsOnlyForALivePageAndLeavingWaitsForARunningOne) {
  int page = 0;
  app::LivePages::Add(&page);
  std::atomic<bool> inside{false};
  std::atomic<bool> done{false};
  std::thread library([&] {
    app::LivePages::With(&page, [&] {
      inside = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      done = true;
    });
  });
  while (!inside.load()) std::this_thread::yield();
  app::LivePages::Remove(&page);
  EXPECT_TRUE(done.load()) << "Remove returned while a callback of the page was running";
  library.join();
  bool ran = false;
  EXPECT_FALSE(app::LivePages::With(&page, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace shelltest
