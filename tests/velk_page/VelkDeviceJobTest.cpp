// The Velk page's device work against the emulated mouse: requests disable the page at once, the
// model is only swapped in on the UI thread, failed writes leave the page as the device is, and a
// restart that never ends gives the page up after its time limit.
#include <gtest/gtest.h>

#include "VelkPageFixture.h"
#include "emulator/core/Control.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Faults.h"
#include "emulator/core/StateFolder.h"
#include "mouse/VelkDevice.h"
#include "platform/DeviceNotifications.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
namespace emu = halvren::emu;

void InjectFaults(const std::filesystem::path& stateDir, const emu::FaultSet& faults) {
  ASSERT_TRUE(emu::StoreFaults(emu::DeviceFiles(stateDir, emu::Family::Velk), faults));
}

TEST_F(VelkPageTest, ARequestDisablesThePageAtOnceOnTheUiThread) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(Find(L"result_report_icon_rate2_Velk")));
  // Nothing pumped yet: no edit can reach the model before the command has taken it.
  EXPECT_FALSE(RootEnabled());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DeviceImage()[emu::vdq::kRate], 1);
}

TEST_F(VelkPageTest, ARestartReadsTheDeviceIntoAFreshModelThatTheUiThreadSwapsIn) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const std::size_t buttons = page->Model().keyTables[0].size();
  ASSERT_GT(buttons, 0u);
  // Every call of the device takes a little longer, so the read after the restart is watched.
  emu::FaultSet slow;
  slow.slowMs = 2;
  InjectFaults(stateDir, slow);
  AnswerQuestions(true);
  ASSERT_TRUE(hl::Click(Find(L"reset_data_Velk_2")));
  int samples = 0;
  int emptied = 0;
  ASSERT_TRUE(PumpUntil([&] {
    ++samples;
    const pm::MouseProfileModel& model = page->Model();
    if (model.keyTables[0].size() != buttons || model.cpiStages.size() != 7) ++emptied;
    return RootEnabled() && pm::VelkResetPending().load() == 0;
  }));
  EXPECT_GT(samples, 1);
  EXPECT_EQ(emptied, 0) << "the page's model was cleared while the device was read";
  InjectFaults(stateDir, {});
  EXPECT_EQ(page->GetConnected(), 1);
  EXPECT_EQ(page->Model().cpiCount, DeviceImage()[emu::vdq::kCpiCount]);
}

TEST_F(VelkPageTest, AFailedPollingRateWriteLeavesThePageUsableWithTheDevicesValues) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const emu::Image before = DeviceImage();
  emu::FaultSet faults;
  faults.fails.push_back({"Devcie_Set_Report_Rate_Velk", -1, 1});
  InjectFaults(stateDir, faults);
  ASSERT_TRUE(hl::Click(Find(L"result_report_icon_rate2_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(RootEnabled());
  EXPECT_EQ(page->GetConnected(), 1);
  EXPECT_EQ(pm::VelkResetPending().load(), 0);
  EXPECT_FALSE(page->PageState().rateChanged.load());
  EXPECT_TRUE(ChangedSettings(before, DeviceImage()).empty());
  EXPECT_EQ(page->Model().reportRate, before[emu::vdq::kRate]);
  EXPECT_EQ(page->HighlightedPollingLevel(), before[emu::vdq::kRate]);
}

// The device's own buttons pressed while it restarts after a polling-rate change: a device that
// is away cannot report the press, so what the press changed is read when the device is back.
class VelkButtonDuringRestart : public VelkPageTest, public ::testing::WithParamInterface<emu::Button> {
 protected:
  void SetUp() override {
    // A long restart: the library's thread looks at the press while the device is still away.
    restartMs = 1500;
    VelkPageTest::SetUp();
  }
};

TEST_P(VelkButtonDuringRestart, IsShownOnceTheDeviceIsBack) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(Find(L"result_report_icon_rate2_Velk")));
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && pm::VelkResetPending().load() == 1; }));
  const emu::Image before = DeviceImage();
  ASSERT_TRUE(emu::PressButton(emu::DeviceFiles(stateDir, emu::Family::Velk), GetParam()));
  const emu::Image pressed = DeviceImage();
  ASSERT_NE(before, pressed);
  ASSERT_TRUE(PumpUntil([&] { return RootEnabled() && pm::VelkResetPending().load() == 0; }));
  const pm::MouseProfileModel& model = page->Model();
  EXPECT_EQ(model.reportRate, 1);
  EXPECT_EQ(model.profileIndex, int(pressed[emu::vdq::kProfile]));
  EXPECT_EQ(model.cpiGear, int(pressed[emu::vdq::kCpiGear]));
  EXPECT_TRUE(Selected(Find(L"result_DPI" + std::to_wstring(pressed[emu::vdq::kCpiGear]) + L"_check_Velk")));
  EXPECT_EQ(Find(L"profile" + std::to_wstring(pressed[emu::vdq::kProfile] + 1) + L"_Velk")->GetFont(), 4)
      << "the active profile's look";
}

INSTANTIATE_TEST_SUITE_P(Buttons, VelkButtonDuringRestart, ::testing::Values(emu::Button::Profile, emu::Button::Dpi),
                         [](const ::testing::TestParamInfo<emu::Button>& info) {
                           return std::string(info.param == emu::Button::Profile ? "Profile" : "Dpi");
                         });

class VelkPageRestartLimit : public VelkPageTest {
 protected:
  void SetUp() override {
    restartLimitMs = 400;
    VelkPageTest::SetUp();
  }
};

TEST_F(VelkPageRestartLimit, ARestartThatNeverEndsShowsTheDeviceAbsentAndArrivalsCountAgain) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  emu::FaultSet hang;
  hang.hangRestart = true;
  InjectFaults(stateDir, hang);
  ASSERT_TRUE(hl::Click(Find(L"result_report_icon_rate2_Velk")));
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && pm::VelkResetPending().load() == 1; }));
  backend->Pump();
  EXPECT_EQ(page->GetConnected(), 1) << "waiting for the restart";
  // The time limit passes (the kit's clock of the headless backend).
  backend->AdvanceTime(restartLimitMs);
  ASSERT_TRUE(PumpUntil([&] { return page->GetConnected() == 0; }));
  EXPECT_FALSE(RootEnabled());
  EXPECT_EQ(pm::VelkResetPending().load(), 0);
  EXPECT_FALSE(page->PageState().rateChanged.load());
  // The device comes back later: its arrival connects the page.
  InjectFaults(stateDir, {});
  ASSERT_TRUE(PumpUntil([&] {
    return frame->Devices().Call(&halvren::device::VelkEntryPoints::InitMCUDevice_Velk,
                                 halvren::device::kCommonVendorId, halvren::device::kMouseProductId, 1) == 0;
  }));
  platform::DeviceBroadcastHeader header;
  frame->SendMessage(kit::msg::kDeviceChange, platform::kDeviceArrival, reinterpret_cast<std::intptr_t>(&header));
  ASSERT_TRUE(PumpUntil([&] { return RootEnabled(); }));
  EXPECT_EQ(page->GetConnected(), 1);
  EXPECT_EQ(page->Model().reportRate, 1);
}

}  // namespace
}  // namespace velktest
