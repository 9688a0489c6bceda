// Hot-plug sequences against the emulated devices, with the devices' own notifications: the
// emulated libraries tell the main window of every plug, unplug and restart through the fake
// notification source, as the system would. Each sequence ends in a page state that matches the
// device: connected flag, enabled or dimmed, the model equal to the device's memory, and the
// device's memory unchanged where a write failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestSupport.h"
#include "emulator/core/Control.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Faults.h"
#include "emulator/core/StateFolder.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/CDialogMouseVelkSetting.h"
#include "platform/DeviceNotifications.h"

namespace shelltest {
namespace {

namespace pm = halvren::mouse;
namespace emu = halvren::emu;

class HotPlugTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    kit::headless::HeadlessBackend* b = backend.get();
    platform::SetFakeDeviceEventSink([b](void* window, std::uintptr_t event, std::intptr_t header) {
      b->PostWindowMessage(window, kit::msg::kDeviceChange, event, header);
    });
  }
  void TearDown() override {
    platform::SetFakeDeviceEventSink(nullptr);
    ShellTest::TearDown();
  }

  emu::DeviceFiles Files(Family family) const {
    return emu::DeviceFiles(stateDir, static_cast<emu::Family>(static_cast<int>(family)));
  }
  void Faults(Family family, const emu::FaultSet& faults) { ASSERT_TRUE(emu::StoreFaults(Files(family), faults)); }
  emu::Image Memory(Family family) const { return Files(family).Load(); }

  // The Velk page's model against a read of the device made now.
  ::testing::AssertionResult VelkModelIsTheDevice() {
    auto device = pm::LibraryMouseDevice(EmulatedDevices(), Family::Velk);
    pm::MouseProfileModel read = pm::EmptyModel(Family::Velk);
    pm::MouseSession session;
    session.ids = EmulatedDevices().Identity().Ids(Family::Velk);
    session.buttonCount = static_cast<int>(pm::VelkModel().keyTables[0].size());
    if (pm::ConnectMouseDevice(read, *device, session).outcome != pm::ConnectOutcome::Connected)
      return ::testing::AssertionFailure() << "the device could not be read";
    const pm::MouseProfileModel& shown = pm::VelkModel();
    if (shown.profileIndex != read.profileIndex) return ::testing::AssertionFailure() << "profile";
    if (shown.cpiCount != read.cpiCount || shown.cpiGear != read.cpiGear) return ::testing::AssertionFailure() << "stages";
    if (shown.reportRate != read.reportRate) return ::testing::AssertionFailure() << "rate " << shown.reportRate << " " << read.reportRate;
    if (shown.ledMode != read.ledMode || shown.ledSpeed != read.ledSpeed) return ::testing::AssertionFailure() << "lighting";
    if (shown.cpiStages.size() != read.cpiStages.size()) return ::testing::AssertionFailure() << "stage count";
    for (std::size_t i = 0; i < read.cpiStages.size(); ++i) {
      const auto& a = shown.cpiStages[i];
      const auto& b = read.cpiStages[i];
      if (a.value != b.value || a.red != b.red || a.green != b.green || a.blue != b.blue)
        return ::testing::AssertionFailure() << "stage " << i + 1;
    }
    for (std::size_t t = 0; t < read.keyTables.size(); ++t) {
      if (shown.keyTables[t].size() != read.keyTables[t].size()) return ::testing::AssertionFailure() << "key table " << t;
      for (std::size_t b = 0; b < read.keyTables[t].size(); ++b) {
        const auto& x = shown.keyTables[t][b];
        const auto& y = read.keyTables[t][b];
        if (x.type != y.type || x.param1 != y.param1 || x.param2 != y.param2 || x.param3 != y.param3)
          return ::testing::AssertionFailure() << "key " << t << " " << b;
      }
    }
    if (shown.macros.size() != read.macros.size()) return ::testing::AssertionFailure() << "macros";
    return ::testing::AssertionSuccess();
  }

  bool VelkShowsDevice() {
    return PumpUntil([&] {
      return PageEnabled(Family::Velk) && Page(Family::Velk)->GetConnected() == 1 && !frame->JobRunning();
    });
  }
  // Only the Velk mouse, shown; a new polling rate (2) is written and the mouse's restart does
  // not end until its fault is cleared.
  void StartARestartThatHangs() {
    PlugOnly({Family::Velk});
    ASSERT_TRUE(OpenFrame());
    ASSERT_TRUE(VelkShowsDevice());
    emu::FaultSet hang;
    hang.hangRestart = true;
    Faults(Family::Velk, hang);
    pm::VelkModel().reportRate = 2;
    Page(Family::Velk)->RequestCommand(static_cast<int>(pm::VelkCommand::CmdPollingRate));
    ASSERT_TRUE(PumpUntil([&] { return pm::VelkResetPending().load() == 1 && !frame->JobRunning(); }));
  }
  bool VelkShowsAbsence() {
    return PumpUntil([&] { return !PageEnabled(Family::Velk) && Page(Family::Velk)->GetConnected() == 0; });
  }
};

TEST_F(HotPlugTest, PluggedDuringTheStartUpConnectIsShownWithoutAnyoneTouchingTheProgram) {
  PlugOnly({Family::Dorn});
  // The start-up connect is slow; the Velk mouse is plugged while it runs.
  emu::FaultSet slow;
  slow.slowMs = 30;
  Faults(Family::Dorn, slow);
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(PumpUntil([&] { return frame->JobRunning(); }));
  SetPlugged(Family::Velk, true);
  ASSERT_TRUE(VelkShowsDevice());
  Faults(Family::Dorn, {});
  EXPECT_TRUE(VelkModelIsTheDevice());
  EXPECT_TRUE(PumpUntil([&] { return PageEnabled(Family::Dorn); }));
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 1);
}

TEST_F(HotPlugTest, TwoDevicesArrivingTogetherAreEachReadOnce) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  SetPlugged(Family::Velk, true);
  SetPlugged(Family::Quill, true);
  ASSERT_TRUE(VelkShowsDevice());
  ASSERT_TRUE(PumpUntil([&] { return PageEnabled(Family::Quill); }));
  // Let every event of the two arrivals be handled.
  backend->Pump();
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 1);
  EXPECT_EQ(Counts(Family::Quill).reads.load(), 1);
  EXPECT_TRUE(VelkModelIsTheDevice());
}

TEST_F(HotPlugTest, UnpluggedAndPluggedAgainTheModelFollowsTheDevice) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  SetPlugged(Family::Velk, false);
  ASSERT_TRUE(VelkShowsAbsence());
  // Changed elsewhere while it was away.
  SetPlugged(Family::Velk, true);
  ASSERT_TRUE(emu::PressButton(Files(Family::Velk), emu::Button::Dpi));
  ASSERT_TRUE(VelkShowsDevice());
  ASSERT_TRUE(PumpUntil([&] { return VelkModelIsTheDevice(); }));
}

TEST_F(HotPlugTest, UnpluggedDuringACommandThePageStaysDimmed) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  emu::FaultSet slow;
  slow.slowMs = 150;
  Faults(Family::Velk, slow);
  Page(Family::Velk)->RequestCommand(static_cast<int>(pm::VelkCommand::CmdLighting));
  ASSERT_TRUE(PumpUntil([&] { return Counts(Family::Velk).commands.load() == 1; }));
  SetPlugged(Family::Velk, false);
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning(); }));
  Faults(Family::Velk, {});
  ASSERT_TRUE(VelkShowsAbsence());
  backend->Pump();
  EXPECT_FALSE(PageEnabled(Family::Velk));
}

TEST_F(HotPlugTest, DroppedInTheMiddleOfItsReadThePageShowsItAbsentThenReadsItOnItsReturn) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  emu::FaultSet drop;
  drop.dropAfter = 25;  // during the read sequence
  Faults(Family::Velk, drop);
  SetPlugged(Family::Velk, true);
  ASSERT_TRUE(PumpUntil([&] { return !Files(Family::Velk).Plugged(); }));
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && Counts(Family::Velk).reads.load() >= 1; }));
  // Half a read is never shown: the page counts the device as gone until it is back.
  ASSERT_TRUE(VelkShowsAbsence());
  SetPlugged(Family::Velk, true);
  ASSERT_TRUE(VelkShowsDevice());
  PumpUntil([&] { return static_cast<bool>(VelkModelIsTheDevice()); });
  EXPECT_TRUE(VelkModelIsTheDevice());
}

TEST_F(HotPlugTest, ReplugDuringARestartComesBackWithTheNewRate) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  pm::VelkModel().reportRate = 1;
  Page(Family::Velk)->RequestCommand(static_cast<int>(pm::VelkCommand::CmdPollingRate));
  // Written, and the device restarts.
  ASSERT_TRUE(PumpUntil([&] { return pm::VelkResetPending().load() == 1 && Memory(Family::Velk)[emu::vdq::kRate] == 1; }));
  SetPlugged(Family::Velk, false);
  SetPlugged(Family::Velk, true);
  ASSERT_TRUE(PumpUntil([&] { return pm::VelkResetPending().load() == 0; }));
  ASSERT_TRUE(VelkShowsDevice()) << "page: connected " << Page(Family::Velk)->GetConnected() << ", enabled "
                                 << PageEnabled(Family::Velk) << ", restart " << Page(Family::Velk)->AwaitingRestart()
                                 << ", reads " << Counts(Family::Velk).reads.load();
  EXPECT_EQ(Memory(Family::Velk)[emu::vdq::kRate], 1);
  EXPECT_TRUE(VelkModelIsTheDevice());
}

class HotPlugLimitTest : public HotPlugTest {
 protected:
  void SetUp() override {
    restartLimitMs = 400;
    HotPlugTest::SetUp();
  }
};

TEST_F(HotPlugLimitTest, ARestartThatNeverEndsIsGivenUpAndTheReturnIsAnArrival) {
  ASSERT_NO_FATAL_FAILURE(StartARestartThatHangs());
  backend->Pump();
  backend->AdvanceTime(restartLimitMs);  // the kit's clock of the headless backend
  ASSERT_TRUE(VelkShowsAbsence());
  EXPECT_EQ(pm::VelkResetPending().load(), 0);
  // Arrivals count again: another family is connected meanwhile.
  SetPlugged(Family::Quill, true);
  ASSERT_TRUE(PumpUntil([&] { return PageEnabled(Family::Quill); }));
  // The restart ends at last: the device's arrival connects the page.
  Faults(Family::Velk, {});
  ASSERT_TRUE(VelkShowsDevice());
  EXPECT_TRUE(VelkModelIsTheDevice());
  EXPECT_EQ(pm::VelkModel().reportRate, 2);
}

TEST_F(HotPlugTest, TheDevicesOwnButtonDuringAJobReachesTheModel) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  emu::FaultSet slow;
  slow.slowMs = 100;
  Faults(Family::Velk, slow);
  Page(Family::Velk)->RequestCommand(static_cast<int>(pm::VelkCommand::CmdLighting));
  ASSERT_TRUE(PumpUntil([&] { return Counts(Family::Velk).commands.load() == 1; }));
  ASSERT_TRUE(emu::PressButton(Files(Family::Velk), emu::Button::Dpi));
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning(); }));
  Faults(Family::Velk, {});
  ASSERT_TRUE(VelkShowsDevice());
  ASSERT_TRUE(PumpUntil([&] { return pm::VelkModel().cpiGear == Memory(Family::Velk)[emu::vdq::kCpiGear]; }));
}

// A failing write of every command kind: the page stays usable, the device keeps its memory and
// the model is the device's again.
struct FailingWrite {
  const char* name;
  pm::VelkCommand command;
  std::vector<const char*> entryPoints;  // each fails until cleared
  std::function<void(pm::MouseProfileModel&, pm::VelkPageState&)> edit;
};

class HotPlugFailingWrite : public HotPlugTest, public ::testing::WithParamInterface<FailingWrite> {};

TEST_P(HotPlugFailingWrite, LeavesTheDeviceUnchangedAndThePageUsable) {
  const FailingWrite& c = GetParam();
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  const emu::Image before = Memory(Family::Velk);
  emu::FaultSet faults;
  for (const char* entryPoint : c.entryPoints) faults.fails.push_back({entryPoint, -1, 0});
  Faults(Family::Velk, faults);
  auto* page = dynamic_cast<CDialogMouseVelkSetting*>(Page(Family::Velk));
  ASSERT_NE(page, nullptr);
  c.edit(pm::VelkModel(), page->PageState());
  page->RequestCommand(static_cast<int>(c.command));
  ASSERT_TRUE(PumpUntil([&] { return Counts(Family::Velk).commands.load() == 1 && !frame->JobRunning(); }));
  Faults(Family::Velk, {});
  ASSERT_TRUE(VelkShowsDevice());
  const emu::Image after = Memory(Family::Velk);
  EXPECT_TRUE(std::equal(before.begin() + emu::hdr::kEnd, before.end(), after.begin() + emu::hdr::kEnd));
  EXPECT_EQ(pm::VelkResetPending().load(), 0);
  EXPECT_TRUE(VelkModelIsTheDevice());
}

const FailingWrite kFailingWrites[] = {
    {"Profile", pm::VelkCommand::CmdProfile, {"Devcie_Set_Key_Mode_Velk"},
     [](pm::MouseProfileModel& m, pm::VelkPageState&) { m.profileIndex = 1; }},
    {"Sensitivity", pm::VelkCommand::CmdSensitivity, {"Device_Set_Current_CPI_Gear_Velk"},
     [](pm::MouseProfileModel& m, pm::VelkPageState& s) {
       m.cpiGear = 2;
       s.pendingStage = -1;
     }},
    {"Button", pm::VelkCommand::CmdButton, {"Devcie_Set_Macro_Key_Velk"},
     [](pm::MouseProfileModel& m, pm::VelkPageState& s) {
       m.keyTables[0][1].type = 1;
       m.keyTables[0][1].param1 = 4;
       s.pendingButton = static_cast<std::int32_t>(m.keyTables[0][1].buttonIndex);
     }},
    {"RapidFire", pm::VelkCommand::CmdRapidFire1, {"Devcie_Set_Macro_Key_Velk", "Device_Set_Fire_Key_Data_Velk"},
     [](pm::MouseProfileModel&, pm::VelkPageState& s) { s.rapidFire[0] = {5, 300, false}; }},
    {"PollingRate", pm::VelkCommand::CmdPollingRate, {"Devcie_Set_Report_Rate_Velk"},
     [](pm::MouseProfileModel& m, pm::VelkPageState&) { m.reportRate = 0; }},
    {"Lighting", pm::VelkCommand::CmdLighting, {"Device_Set_LED_Breath_Rate_Velk", "Device_Set_LED_Breath_Mode_Velk"},
     [](pm::MouseProfileModel& m, pm::VelkPageState&) { m.ledMode = 3; }},
    {"RestoreProfile", pm::VelkCommand::CmdRestoreProfile2, {"EEPROM_Write_Configuration_Velk"},
     [](pm::MouseProfileModel&, pm::VelkPageState&) {}},
};

INSTANTIATE_TEST_SUITE_P(EveryKind, HotPlugFailingWrite, ::testing::ValuesIn(kFailingWrites),
                         [](const ::testing::TestParamInfo<FailingWrite>& info) { return std::string(info.param.name); });

// The device's own button pressed while the page reads the device, after the read has taken the
// profile and stage: the device reports the press before the read is handed over, and the page
// shows the press once the read is in.
struct ButtonDuringARead {
  const char* name;
  bool connected;  // the page shows the device and reads it again (else the device arrives)
  emu::Button button;
};

void PrintTo(const ButtonDuringARead& c, std::ostream* out) { *out << c.name; }

class HotPlugButtonDuringARead : public HotPlugTest, public ::testing::WithParamInterface<ButtonDuringARead> {};

TEST_P(HotPlugButtonDuringARead, ReachesThePage) {
  const ButtonDuringARead& c = GetParam();
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  if (!c.connected) {
    SetPlugged(Family::Velk, false);
    ASSERT_TRUE(VelkShowsAbsence());
  }
  std::atomic<int> presses{0};  // 1: pressed, -1: the press was refused
  Counts(Family::Velk).afterRead = [&presses, files = Files(Family::Velk), button = c.button] {
    if (presses.load() != 0) return;
    presses = emu::PressButton(files, button) ? 1 : -1;
    // The library's thread looks every 20 ms: its report is on its way before the read is handed over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  if (c.connected) {
    // A failed command reads the device again.
    emu::FaultSet fail;
    fail.fails.push_back({"Device_Set_LED_Breath_Rate_Velk", -1, 1});
    Faults(Family::Velk, fail);
    Page(Family::Velk)->RequestCommand(static_cast<int>(pm::VelkCommand::CmdLighting));
  } else {
    SetPlugged(Family::Velk, true);
  }
  ASSERT_TRUE(PumpUntil([&] { return presses.load() != 0; }));
  ASSERT_EQ(presses.load(), 1);
  ASSERT_TRUE(VelkShowsDevice());
  Counts(Family::Velk).afterRead = nullptr;
  EXPECT_TRUE(VelkModelIsTheDevice());
}

const ButtonDuringARead kButtonsDuringARead[] = {
    {"ArrivalProfile", false, emu::Button::Profile},
    {"ArrivalDpi", false, emu::Button::Dpi},
    {"ReadAgainProfile", true, emu::Button::Profile},
    {"ReadAgainDpi", true, emu::Button::Dpi},
};

INSTANTIATE_TEST_SUITE_P(Reads, HotPlugButtonDuringARead, ::testing::ValuesIn(kButtonsDuringARead),
                         [](const ::testing::TestParamInfo<ButtonDuringARead>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// An arrival while a Velk restart holds arrivals back is handled once the restart is over.
TEST_F(HotPlugTest, AnArrivalDuringARestartIsHandledWhenTheRestartEnds) {
  ASSERT_NO_FATAL_FAILURE(StartARestartThatHangs());
  // The Dorn mouse arrives while the Velk mouse restarts: its arrival is held back.
  std::atomic<int> arrivals{0};
  kit::headless::HeadlessBackend* b = backend.get();
  platform::SetFakeDeviceEventSink([b, &arrivals](void* window, std::uintptr_t event, std::intptr_t header) {
    if (event == platform::kDeviceArrival) ++arrivals;
    b->PostWindowMessage(window, kit::msg::kDeviceChange, event, header);
  });
  platform::RegisterHidNotifications(frame->GetHWND());
  SetPlugged(Family::Dorn, true);
  ASSERT_TRUE(PumpUntil([&] { return arrivals.load() >= 1; }));
  backend->Pump();
  EXPECT_EQ(Counts(Family::Dorn).reads.load(), 0) << "read during the restart";
  // The restart ends: the Velk mouse is back, and the Dorn mouse is read.
  Faults(Family::Velk, {});
  ASSERT_TRUE(VelkShowsDevice());
  EXPECT_TRUE(PumpUntil([&] { return PageEnabled(Family::Dorn) && Page(Family::Dorn)->GetConnected() == 1; }));
}

// The removal check calls the library on a worker: the window goes on while a device call of
// another thread keeps the library busy, and the loss is shown once the check got through.
TEST_F(HotPlugTest, TheRemovalCheckNeverHoldsTheWindow) {
  PlugOnly({Family::Velk});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(VelkShowsDevice());
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  std::thread busy([&] {
    std::unique_lock<std::recursive_mutex> serial = EmulatedDevices().Serial(Family::Velk);
    holding = true;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!holding.load()) std::this_thread::yield();
  ASSERT_TRUE(Files(Family::Velk).SetPlugged(false));
  DeviceChange(platform::kDeviceRemoveComplete);
  backend->Pump();
  EXPECT_EQ(Page(Family::Velk)->GetConnected(), 1) << "the check waits for the library, not the window";
  release = true;
  busy.join();
  EXPECT_TRUE(VelkShowsAbsence());
}

// Settings that stay unusable: the page writes a default image twice (the mouse restarts after
// each), then gives up and says so once; later arrivals write nothing more.
TEST_F(HotPlugTest, RecoveryOfUnusableSettingsGivesUpAfterTwoDefaultImages) {
  PlugOnly({});
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  std::vector<std::wstring> told;
  backend->SetModalScript(L"MessageBox", [&told](kit::Window& box) {
    told.push_back(box.FindControl(L"label_display")->GetText());
    kit::headless::Click(box.FindControl(L"btn_ok"));
  });
  std::atomic<int> attempts{0};
  Counts(Family::Velk).onRead = [&attempts] { ++attempts; };
  emu::FaultSet unusable;
  unusable.fails.push_back({"ReadDeviceData_Velk", static_cast<std::int32_t>(0x8000FFFFu), 0});
  Faults(Family::Velk, unusable);
  SetPlugged(Family::Velk, true);
  const std::wstring gaveUp = kit::TextTable::Global().Get(L"*718");
  ASSERT_TRUE(PumpUntil([&] { return !told.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(told, std::vector<std::wstring>{gaveUp});
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 2) << "two reads ended in a default image";
  ASSERT_TRUE(VelkShowsAbsence());
  // Another arrival: read, found unusable, nothing written, nothing told again.
  const int before = attempts.load();
  DeviceChange(platform::kDeviceArrival);
  ASSERT_TRUE(PumpUntil([&] { return attempts.load() > before && !Page(Family::Velk)->Connecting(); }));
  backend->Pump();
  EXPECT_EQ(Counts(Family::Velk).reads.load(), 2);
  EXPECT_EQ(told.size(), 1u);
  Counts(Family::Velk).onRead = nullptr;
}

// The window's registration for device events ends with the window.
TEST_F(HotPlugTest, TheDeviceEventRegistrationEndsWithTheWindow) {
  PlugOnly({});
  const int live = platform::LiveHidRegistrationCount();
  ASSERT_TRUE(OpenFrame());
  ASSERT_TRUE(SettleJobs());
  EXPECT_EQ(platform::LiveHidRegistrationCount(), live + 1);
  frame->DestroyNow();
  frame = nullptr;
  EXPECT_EQ(platform::LiveHidRegistrationCount(), live);
}

}  // namespace
}  // namespace shelltest
