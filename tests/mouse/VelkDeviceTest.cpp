// The Velk model, its read sequence and its device commands against the emulated Velk mouse,
// through the program's library manager. What a command wrote is read back from the emulated
// device's memory: every byte that changed must belong to what the command is meant to write.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "emulator/core/Control.h"
#include "keys/AssignmentText.h"
#include "keys/TextLookup.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/PointerSettings.h"
#include "mouse/ProfileFiles.h"
#include "mouse/VelkDevice.h"
#include "platform/FileDialogs.h"
#include "platform/PointerSystem.h"
#include "tests/emulator/EmulatorTestSupport.h"
#include "tests/mouse/ImageDiff.h"
#include "tests/mouse/RecordingDevice.h"

namespace {

namespace emu = halvren::emu;
namespace vdq = halvren::emu::vdq;
using namespace halvren::mouse;
using halvren::device::Family;
using halvren::keys::ButtonAssignment;
using mousetest::ChangedBytes;
using mousetest::RecordingDevice;

// Every key table read is expected to have this many entries. The shared-family tests use the same
// count for Dorn and Quill.
constexpr int kVelkButtons = 10;

// The default image files are also read from this folder.
std::filesystem::path ProgramFolder() { return emutest::LibraryFolder(); }

// Gives the count consecutive offsets from from, for comparing with the set that ChangedBytes
// returns.
std::set<std::size_t> Range(std::size_t from, std::size_t count) {
  std::set<std::size_t> r;
  for (std::size_t i = 0; i < count; ++i) r.insert(from + i);
  return r;
}

// Gives the image offset of an entry. The tests read its type at +0, param1 at +1 and param3 at
// +3.
std::size_t KeyAt(int table, int button) { return emu::KeyEntryAt(emu::Family::Velk, table, button); }

// The four-iterator std::equal also requires both tables to have the same length. Only the
// function and buttonIndex are compared.
bool SameTables(const std::vector<ButtonAssignment>& a, const std::vector<ButtonAssignment>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ButtonAssignment& x, const ButtonAssignment& y) {
    return x.SameFunction(y) && x.buttonIndex == y.buttonIndex;
  });
}

// The callback writes these fields and the test polls them, so both are atomic.
struct ResetProbe {
  std::atomic<int> resets{0};
  std::atomic<int> lastStatus{-1};
  // context is the probe passed in through the session. status is dereferenced, so it must not be
  // null.
  static void Reset(std::int32_t* status, void* context) {
    auto* p = static_cast<ResetProbe*>(context);
    p->lastStatus = *status;
    ++p->resets;
  }
};

class MouseVelkDeviceTest : public ::testing::Test {
 protected:
  // The two asserts stop the test when no emulated Velk library loaded. The pending-restart flag
  // is cleared so a mark from an earlier test cannot leak into this one.
  void SetUp() override {
    library_ = LibraryMouseDevice(emutest::Devices(), Family::Velk);
    ASSERT_NE(library_, nullptr);
    ASSERT_TRUE(emutest::Devices().IsLoaded(Family::Velk)) << "no emulated Velk library in " << ProgramFolder();
    device_ = std::make_unique<RecordingDevice>(*library_);
    session_.buttonCount = kVelkButtons;
    session_.programFolder = ProgramFolder();
    session_.pointer = &pointer_;
    session_.pointerSystem = &pointerSystem_;
    // Restarts are reported to the probe, and WaitForRestart waits on its counter.
    session_.resetCallback = &ResetProbe::Reset;
    session_.context = &probe_;
    model_ = EmptyModel(Family::Velk);
    VelkResetPending().store(0);
  }

  void TearDown() override {
    // A restart started here must be over before the next test; no callback may outlive its probe.
    emutest::WaitUntil([&] { return library_->InitMCUDevice(ids().vendor, ids().product, 1) == 0; });
    library_->SetResetCallback(nullptr, nullptr);
    library_->SetChangeCallback(nullptr, nullptr);
    VelkResetPending().store(0);
  }

  halvren::device::UsbIds ids() const { return session_.ids; }
  // Opens the emulated device's files in this test's state folder.
  emu::DeviceFiles Files() const { return emu::DeviceFiles(state_.path(), emu::Family::Velk); }
  emu::Image DeviceImage() const { return Files().Load(); }

  void UseStrip() { ASSERT_TRUE(Files().SetVariant(emu::Variant::Strip)); }

  // Clearing the calls leaves only those of the command under test.
  void Connect() {
    const ConnectResult r = ConnectMouseDevice(model_, *device_, session_);
    ASSERT_EQ(r.outcome, ConnectOutcome::Connected);
    device_->calls.clear();
  }

  // The command is passed as an int, the same way as the unknown numbers 0 and 17 tried below.
  CommandOutcome Run(VelkCommand command) {
    return RunVelkCommand(static_cast<int>(command), model_, page_, *device_, session_);
  }

  bool WaitForRestart() {
    return emutest::WaitUntil([&] { return probe_.resets.load() > 0; });
  }

  // Members are destroyed in reverse order. state_ goes last, after the library and the recorder,
  // and library_ outlives device_, which refers to it.
  emutest::ScopedStateDir state_{150};
  std::unique_ptr<MouseDevice> library_;
  std::unique_ptr<RecordingDevice> device_;
  MouseSession session_;
  MouseProfileModel model_;
  VelkPageState page_;
  PointerSettings pointer_;
  platform::InMemoryPointerSystem pointerSystem_;
  ResetProbe probe_;
};

// ---- Connect ----------------------------------------------------------------------------------

TEST_F(MouseVelkDeviceTest, ConnectOfTheBasicVariantFillsEveryGroupFromTheDevice) {
  const emu::Image im = DeviceImage();
  const ConnectResult r = ConnectMouseDevice(model_, *device_, session_);
  ASSERT_EQ(r.outcome, ConnectOutcome::Connected);

  EXPECT_EQ(model_.variant, 0);
  EXPECT_EQ(model_.profileIndex, im[vdq::kProfile]);
  EXPECT_EQ(model_.cpiCount, im[vdq::kCpiCount]);
  EXPECT_EQ(model_.cpiGear, im[vdq::kCpiGear]);
  // Each of the seven stages has a 16-bit value at kStageValue + 2 * s and three colour bytes at
  // kStageColor + 3 * s, with blue at +2.
  ASSERT_EQ(model_.cpiStages.size(), 7u);
  for (std::size_t s = 0; s < 7; ++s) {
    EXPECT_EQ(model_.cpiStages[s].value, emu::Get16(im, vdq::kStageValue + 2 * s)) << s;
    EXPECT_EQ(model_.cpiStages[s].red, im[vdq::kStageColor + 3 * s]) << s;
    EXPECT_EQ(model_.cpiStages[s].blue, im[vdq::kStageColor + 3 * s + 2]) << s;
  }
  EXPECT_EQ(model_.reportRate, im[vdq::kRate]);
  EXPECT_EQ(model_.ledMode, im[vdq::kLedMode]);
  EXPECT_EQ(model_.ledSpeed, im[vdq::kLedSpeed]);
  EXPECT_EQ(model_.ledBrightness, im[vdq::kLedBright]);
  for (int t = 0; t < 3; ++t) {
    ASSERT_EQ(model_.keyTables[t].size(), static_cast<std::size_t>(kVelkButtons)) << t;
    for (int b = 0; b < kVelkButtons; ++b) {
      const ButtonAssignment& e = model_.keyTables[t][b];
      EXPECT_EQ(e.buttonIndex, static_cast<std::uint32_t>(b));
      EXPECT_EQ(e.type, im[KeyAt(t, b)]);
      EXPECT_EQ(e.param1, im[KeyAt(t, b) + 1]);
      EXPECT_EQ(e.param3, im[KeyAt(t, b) + 3]);
    }
  }
  for (std::size_t s = 0; s < 3; ++s) {
    // Each fire preset takes three bytes: the count index, then a 16-bit interval.
    EXPECT_EQ(model_.firePresets[s].countIndex, im[vdq::kFireKeys + 3 * s]);
    EXPECT_EQ(model_.firePresets[s].interval, emu::Get16(im, vdq::kFireKeys + 3 * s + 1));
  }
  ASSERT_EQ(model_.fireMacros.size(), 10u);
  // Each recoil record is kRecoilBytes long: 24 data bytes, then word0 at +26.
  EXPECT_EQ(model_.fireMacros[9].word0, emu::Get16(im, vdq::kRecoil + 9 * vdq::kRecoilBytes + 26));
  EXPECT_EQ(0, std::memcmp(model_.fireMacros[3].data.data(), im.data() + vdq::kRecoil + 3 * vdq::kRecoilBytes, 24));
  EXPECT_TRUE(model_.stripLeds.empty());
  EXPECT_TRUE(std::equal(model_.ledSwitchTable.begin(), model_.ledSwitchTable.end(), im.begin() + vdq::kSwitchTable));

  const auto stored = emu::VdqMacros(emu::Family::Velk, im);
  ASSERT_EQ(model_.macros.size(), stored.size());
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(model_.macros[0].name, L"Copy");
  EXPECT_EQ(model_.macros[0].macroId, stored[0].id);
  EXPECT_EQ(model_.macros[1].data, stored[1].data);

  // Reading writes nothing, and the change callback is registered last.
  EXPECT_EQ(DeviceImage(), im);
  // A connect of the basic variant never asks for the strip or the sound.
  ASSERT_FALSE(device_->calls.empty());
  EXPECT_EQ(device_->calls.back().name, "SetChangeCallback");
  EXPECT_TRUE(device_->Named("GetStripLed").empty());
  EXPECT_TRUE(device_->Named("GetSound").empty());
}

TEST_F(MouseVelkDeviceTest, ConnectOfTheStripVariantReadsTwoTablesSevenPresetsAndTheStrip) {
  UseStrip();
  // The stale third table shows that a connect empties a table this variant does not have.
  model_.keyTables[2].assign(4, ButtonAssignment{});  // left from an earlier device
  const emu::Image im = DeviceImage();
  const ConnectResult r = ConnectMouseDevice(model_, *device_, session_);
  ASSERT_EQ(r.outcome, ConnectOutcome::Connected);

  EXPECT_NE(model_.variant, 0);
  EXPECT_EQ(model_.ProfileCount(), 2);
  EXPECT_EQ(model_.keyTables[1].size(), static_cast<std::size_t>(kVelkButtons));
  EXPECT_TRUE(model_.keyTables[2].empty());
  // The first GetButton argument must never exceed 2, as the message says.
  for (const auto& call : device_->Named("GetButton")) EXPECT_LE(call.args[0], 2) << "a third table was read";
  EXPECT_EQ(model_.fireMacros.size(), 7u);
  ASSERT_EQ(model_.stripLeds.size(), 32u);
  for (std::size_t l = 0; l < 32; ++l) {
    EXPECT_EQ(model_.stripLeds[l].enabled, 1);
    EXPECT_EQ(model_.stripLeds[l].green, im[vdq::kStrip + 3 * l + 1]) << l;
  }
  EXPECT_EQ(model_.soundSettings[0], im[vdq::kSound]);
  // The model's flag is the inverse of the device byte: a 0 in the image gives flag 1.
  EXPECT_EQ(model_.ledPowerFlag, im[vdq::kLedPower] == 0 ? 1 : 0);
}

TEST_F(MouseVelkDeviceTest, AnAbsentDeviceIsNotPresentAndTheModelStaysAsItWas) {
  // With the device unplugged only InitMCUDevice is called. The plug is put back so the wait in
  // TearDown can end.
  ASSERT_TRUE(Files().SetPlugged(false));
  model_.cpiCount = 5;
  model_.macros.push_back({L"kept", {1, 2}, 7});
  const ConnectResult r = ConnectMouseDevice(model_, *device_, session_);
  EXPECT_EQ(r.outcome, ConnectOutcome::NotPresent);
  EXPECT_EQ(model_.cpiCount, 5);
  EXPECT_EQ(model_.macros.size(), 1u);
  EXPECT_EQ(device_->Names(), std::vector<std::string>{"InitMCUDevice"});
  ASSERT_TRUE(Files().SetPlugged(true));
}

// Two pointer fields are changed from their defaults so the reset that comes with the default
// profile can be seen.
TEST_F(MouseVelkDeviceTest, AnUnusableConfigurationIsReplacedByDefaultProfileOne) {
  ASSERT_TRUE(emu::CorruptConfiguration(Files()));
  pointer_.speedLevel = 2;
  pointer_.enhancePrecision = 1;
  const ConnectResult r = ConnectMouseDevice(model_, *device_, session_);
  EXPECT_EQ(r.outcome, ConnectOutcome::RecoveredWithDefaults);
  EXPECT_EQ(r.recovery, ImageStatus::Done);

  const auto writes = device_->Named("WriteConfiguration");
  ASSERT_EQ(writes.size(), 1u);
  // Mode 1 is what the recovery write uses, and the import below uses mode 0.
  EXPECT_EQ(writes[0].args[0], 1) << "write mode of a default image";
  const auto defaults = ReadWholeFile(ProgramFolder() / "VLDXVelkBData_Cfg1.bin");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(writes[0].buffer, *defaults);
  EXPECT_EQ(DeviceImage(), *defaults);
  EXPECT_TRUE(emu::ImageUsable(emu::Family::Velk, DeviceImage()));
  // Recovery skips the read sequence entirely, so the model still holds EmptyModel's contents.
  EXPECT_EQ(pointer_, PointerSettings{}) << "the pointer settings are reset with the default profile";
  // Nothing was read into the model and no callback was registered.
  EXPECT_TRUE(device_->Named("GetProfile").empty());
  EXPECT_TRUE(device_->Named("SetChangeCallback").empty());
}

TEST_F(MouseVelkDeviceTest, ReadsThatFailKeepTheModelAndTheStagesReadSoFar) {
  Connect();
  const MouseProfileModel before = model_;
  // GetCpiColor fails only for the stage argument 3, so the sensitivity read gets partway through
  // the stages.
  device_->fail = [](const mousetest::Call& c) {
    return c.name == "GetReportRate" || c.name == "GetLedRate" || c.name == "GetProfile" ||
           (c.name == "GetCpiColor" && c.args[0] == 3);
  };
  EXPECT_FALSE(ReadPollingRate(model_, *device_));
  EXPECT_FALSE(ReadProfileIndex(model_, *device_));
  // ledSpeed is set to a value not taken from the device, so any overwrite by the failed read
  // would show.
  model_.ledSpeed = 77;
  EXPECT_FALSE(ReadLighting(model_, *device_));
  EXPECT_EQ(model_.ledSpeed, 77);
  EXPECT_EQ(model_.reportRate, before.reportRate);
  EXPECT_EQ(model_.profileIndex, before.profileIndex);

  EXPECT_FALSE(ReadSensitivity(model_, *device_));
  // The read stops at the failing stage and keeps only the three stages before it, which match the
  // values read at connect.
  ASSERT_EQ(model_.cpiStages.size(), 3u) << "stages 1 to 3 stay";
  EXPECT_EQ(model_.cpiStages[2], before.cpiStages[2]);
}

// ---- Commands ---------------------------------------------------------------------------------

struct CommandCase {
  const char* name;
  bool strip;
  VelkCommand command;
  void (*edit)(MouseProfileModel&, VelkPageState&);
  std::set<std::size_t> (*expected)();
};

const CommandCase kCommandCases[] = {
    {"profile", false, VelkCommand::CmdProfile, [](MouseProfileModel& m, VelkPageState&) { m.profileIndex = 2; },
     [] { return Range(vdq::kProfile, 1); }},
    {"sensitivity of stage 3", false, VelkCommand::CmdSensitivity,
     [](MouseProfileModel& m, VelkPageState& p) {
       // pendingStage counts from 1. Stage 3 is index 2, so its value sits at kStageValue + 4 and
       // + 5 and its colour at kStageColor + 6 to + 8.
       m.cpiCount = 3;
       m.cpiGear = 3;
       m.cpiStages[2].value = 0x1234;
       m.cpiStages[2].red = 1;
       m.cpiStages[2].green = 2;
       m.cpiStages[2].blue = 3;
       m.cpiStages[4].value = 0x0999;  // not the pending stage
       p.pendingStage = 3;
     },
     [] {
       std::set<std::size_t> s = {vdq::kCpiCount, vdq::kCpiGear, vdq::kStageValue + 4, vdq::kStageValue + 5};
       for (std::size_t i : Range(vdq::kStageColor + 6, 3)) s.insert(i);
       return s;
     }},
    {"choosing 3 stages writes count and current stage only", false, VelkCommand::CmdSensitivity,
     [](MouseProfileModel& m, VelkPageState& p) {
       // With no pending stage, changed values in every stage still leave the stage bytes alone.
       m.cpiCount = 3;
       m.cpiGear = 3;
       for (auto& s : m.cpiStages) s = CpiStage{9, 9, 9, 0x0777};
       p.pendingStage = -1;
     },
     [] { return std::set<std::size_t>{vdq::kCpiCount, vdq::kCpiGear}; }},
    {"button of the active profile", false, VelkCommand::CmdButton,
     [](MouseProfileModel& m, VelkPageState& p) {
       // profileIndex 1 selects table 1, so only the four bytes at KeyAt(1, 6) change, even though
       // table 0 changed too.
       m.profileIndex = 1;
       m.keyTables[1][6] = ButtonAssignment{2, 0x81, 0x06, 0x05, 6};
       m.keyTables[0][6] = ButtonAssignment{3, 3, 3, 3, 6};  // another profile: not written
       p.pendingButton = 6;
     },
     [] { return Range(KeyAt(1, 6), 4); }},
    {"lighting of the basic variant", false, VelkCommand::CmdLighting,
     [](MouseProfileModel& m, VelkPageState&) {
       m.ledSpeed = 9;
       m.ledBrightness = 0;
       m.ledMode = 4;
     },
     [] { return std::set<std::size_t>{vdq::kLedSpeed, vdq::kLedBright, vdq::kLedMode}; }},
    {"lighting of the strip variant writes the mode only", true, VelkCommand::CmdLighting,
     [](MouseProfileModel& m, VelkPageState&) {
       // The strip variant writes only the mode, even with speed and brightness changed.
       m.ledSpeed = 9;
       m.ledBrightness = 0;
       m.ledMode = 7;
     },
     [] { return std::set<std::size_t>{vdq::kLedMode}; }},
    {"strip LED", true, VelkCommand::CmdStripLed,
     [](MouseProfileModel& m, VelkPageState& p) {
       // LED 5 sits at kStrip + 3 * 5. Its neighbour LED 6 also changed but is not written.
       m.stripLeds[5] = StripLed{1, 0x11, 0x22, 0x33};
       m.stripLeds[6] = StripLed{1, 0x44, 0x55, 0x66};
       p.pendingStripLed = 5;
     },
     [] { return Range(vdq::kStrip + 15, 3); }},
    {"sound", true, VelkCommand::CmdSound,
     [](MouseProfileModel& m, VelkPageState&) { m.soundSettings = {9, 1, 1}; },
     [] { return Range(vdq::kSound, 3); }},
    {"LED power off", true, VelkCommand::CmdLedPower, [](MouseProfileModel& m, VelkPageState&) { m.ledPowerFlag = 0; },
     [] { return Range(vdq::kLedPower, 1); }},
};

class MouseVelkCommandTest : public MouseVelkDeviceTest, public ::testing::WithParamInterface<CommandCase> {};

// ChangedBytes sees only bytes whose value differs, so an edit equal to the device's content
// writes no byte.
TEST_P(MouseVelkCommandTest, WritesExactlyItsOwnBytes) {
  const CommandCase& c = GetParam();
  if (c.strip) UseStrip();
  Connect();
  c.edit(model_, page_);
  const emu::Image before = DeviceImage();
  const CommandOutcome out = Run(c.command);
  EXPECT_TRUE(out.known);
  EXPECT_TRUE(out.succeeded);
  EXPECT_FALSE(out.awaitingRestart);
  EXPECT_EQ(VelkResetPending().load(), 0);
  EXPECT_EQ(ChangedBytes(before, DeviceImage()), c.expected());
}

// Test names may hold only letters, digits and underscores, so every other character in a case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(MouseCommands, MouseVelkCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST_F(MouseVelkDeviceTest, TheStripPowerReadsBackAsItWasWritten) {
  UseStrip();
  Connect();
  // Each write is read back into a record whose flag was first inverted, so the read has to set
  // it.
  for (std::uint8_t flag : {0, 1, 1, 0, 0, 1}) {
    model_.ledPowerFlag = flag;
    ASSERT_TRUE(Run(VelkCommand::CmdLedPower).succeeded);
    model_.ledPowerFlag = flag == 0 ? 1 : 0;
    ASSERT_TRUE(ReadLighting(model_, *device_));
    EXPECT_EQ(model_.ledPowerFlag, flag);
    EXPECT_EQ(DeviceImage()[vdq::kLedPower], flag == 1 ? 0 : 1) << "the device keeps 0 for a lit strip";
  }
}

// With no stage the sensitivity write sends only the gear, then the count.
TEST_F(MouseVelkDeviceTest, WriteSensitivityWithoutAStageSendsNoStageValueOrColour) {
  Connect();
  EXPECT_TRUE(WriteSensitivity(model_, *device_, -1));
  EXPECT_EQ(device_->Names(), (std::vector<std::string>{"SetCpiGear", "SetCpiCount"}));
}

// Stage numbers 0 and 8, button 10 and -1, table 3, slot 3, fire macro 10 and a strip LED on the
// basic variant are all refused. Page button 40 is refused too. None of them reach the device or
// change the model.
TEST_F(MouseVelkDeviceTest, IndexesOutsideATableAreRefusedWithoutACall) {
  Connect();
  const MouseProfileModel before = model_;
  EXPECT_FALSE(WriteSensitivity(model_, *device_, 8));
  EXPECT_FALSE(WriteSensitivity(model_, *device_, 0));
  EXPECT_FALSE(WriteButton(model_, *device_, 0, kVelkButtons));
  EXPECT_FALSE(WriteButton(model_, *device_, 3, 0));
  EXPECT_FALSE(WriteButton(model_, *device_, 0, -1));
  EXPECT_FALSE(WriteRapidFireSlot(model_, *device_, 3));
  EXPECT_FALSE(WriteStripLed(model_, *device_, 0)) << "the basic variant has no strip";
  EXPECT_FALSE(WriteFireMacro(model_, *device_, 10));
  EXPECT_FALSE(ReadFireMacro(model_, *device_, 10));
  EXPECT_FALSE(ReadButtonTable(model_, *device_, 3, 4));
  page_.pendingButton = 40;
  EXPECT_FALSE(Run(VelkCommand::CmdButton).succeeded);
  EXPECT_TRUE(device_->calls.empty());
  EXPECT_EQ(model_.fireMacros, before.fireMacros);
  for (std::size_t t = 0; t < 3; ++t) EXPECT_TRUE(SameTables(model_.keyTables[t], before.keyTables[t])) << t;
  // Numbers that name no command, here 0 and 17, come back with known false.
  EXPECT_FALSE(RunVelkCommand(17, model_, page_, *device_, session_).known);
  EXPECT_FALSE(RunVelkCommand(0, model_, page_, *device_, session_).known);
}

// The rate write changes only the rate byte and leaves the page marked until the restart is
// handled.
TEST_F(MouseVelkDeviceTest, PollingRateWaitsForTheRestartThenReadsTheRateAgain) {
  Connect();
  model_.reportRate = 1;
  const emu::Image before = DeviceImage();
  const CommandOutcome out = Run(VelkCommand::CmdPollingRate);
  EXPECT_TRUE(out.succeeded);
  EXPECT_TRUE(out.awaitingRestart);
  EXPECT_TRUE(page_.rateChanged);
  EXPECT_EQ(ChangedBytes(before, DeviceImage()), Range(vdq::kRate, 1));
  ASSERT_TRUE(WaitForRestart());
  EXPECT_EQ(probe_.lastStatus.load(), 0);
  EXPECT_EQ(VelkResetPending().load(), 1) << "only the page's handling of the callback clears it";

  // The model's rate is set away from the written 1 so the re-read can be seen.
  model_.reportRate = 3;
  // A non-zero status is ignored and leaves the pending flag set.
  EXPECT_EQ(HandleVelkRestart(5, model_, page_, *device_), RestartOutcome::Ignored);
  EXPECT_EQ(VelkResetPending().load(), 1);
  // The device could not report its own buttons while it was away: profile and stage are read too.
  model_.profileIndex = 7;
  model_.cpiGear = 9;
  // Status 0 with the rate mark set reads the rate, the profile and the gear again, then clears
  // both the mark and the pending flag.
  EXPECT_EQ(HandleVelkRestart(0, model_, page_, *device_), RestartOutcome::PollingRateRead);
  EXPECT_EQ(model_.reportRate, 1);
  EXPECT_EQ(model_.profileIndex, int(DeviceImage()[vdq::kProfile]));
  EXPECT_EQ(model_.cpiGear, int(DeviceImage()[vdq::kCpiGear]));
  EXPECT_FALSE(page_.rateChanged);
  EXPECT_EQ(VelkResetPending().load(), 0);
  // With the mark gone, a second restart asks for a full reconnect.
  EXPECT_EQ(HandleVelkRestart(0, model_, page_, *device_), RestartOutcome::ReconnectNeeded);
}

TEST_F(MouseVelkDeviceTest, PollingRateIsMarkedChangedBeforeItsWriteAndUnmarkedWhenTheWriteFails) {
  Connect();
  model_.reportRate = 2;
  bool markedAtWrite = false;
  device_->fail = [&](const mousetest::Call& c) {
    if (c.name != "SetReportRate") return false;
    // This captures the mark at the moment the write is attempted, then fails the write.
    markedAtWrite = page_.rateChanged.load();
    return true;
  };
  const CommandOutcome out = Run(VelkCommand::CmdPollingRate);
  EXPECT_FALSE(out.succeeded);
  EXPECT_FALSE(out.awaitingRestart);
  EXPECT_TRUE(markedAtWrite) << "a restart reported during the write must find the mark";
  EXPECT_FALSE(page_.rateChanged.load());
  EXPECT_EQ(VelkResetPending().load(), 0);
}

// ---- Rapid fire -------------------------------------------------------------------------------

ButtonAssignment Fire(std::uint8_t countIndex, std::uint16_t interval, bool continuous, std::uint32_t button) {
  // param1 holds the count index, the 0x10 bit and 0x80 when continuous. The interval is split
  // high byte into param2 and low byte into param3. For example Fire(5, 0x0123, true, 0) gives
  // 0x95, 0x01, 0x23.
  return ButtonAssignment{6, static_cast<std::uint8_t>(countIndex | 0x10 | (continuous ? 0x80 : 0)),
                          static_cast<std::uint8_t>(interval >> 8), static_cast<std::uint8_t>(interval & 0xFF), button};
}

TEST_F(MouseVelkDeviceTest, ARapidFireSlotChangeRewritesItsAssignmentsInEveryProfile) {
  Connect();
  model_.firePresets = {FirePreset{2, 50, 0}, FirePreset{4, 80, 0}, FirePreset{9, 120, 0}};
  model_.keyTables[0][1] = Fire(2, 50, false, 1);
  model_.keyTables[1][2] = Fire(2, 300, true, 2);
  // This entry already holds slot 1's function on the device, so the assert confirms that its
  // rewrite is expected.
  ASSERT_TRUE(model_.keyTables[1][4].SameFunction(Fire(2, 50, false, 4))) << "the device's own assignment of slot 1";
  model_.keyTables[2][3] = Fire(2, 50, false, 3);
  // Entries of slot 1's count are rewritten, except the one with interval 0.
  model_.keyTables[2][5] = Fire(2, 0, false, 5);   // interval 0: left alone
  model_.keyTables[0][7] = Fire(4, 80, false, 7);  // slot 2's
  // The page count 6 is stored as count index 5, one less than the count entered.
  page_.rapidFire[0] = RapidFireFields{6, 0x0123, true};
  const emu::Image before = DeviceImage();

  const CommandOutcome out = Run(VelkCommand::CmdRapidFire1);
  EXPECT_TRUE(out.succeeded);

  // buttonIndex 0 is passed because SameFunction leaves buttonIndex out of the comparison.
  const ButtonAssignment rewritten = Fire(5, 0x0123, true, 0);
  for (auto [t, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{1, 4}, std::pair{2, 3}}) {
    EXPECT_TRUE(model_.keyTables[t][b].SameFunction(rewritten)) << t << "/" << b;
    const emu::Image im = DeviceImage();
    EXPECT_EQ(im[KeyAt(t, b) + 1], rewritten.param1);
    EXPECT_EQ(im[KeyAt(t, b) + 3], 0x23);
  }
  EXPECT_TRUE(model_.keyTables[2][5].SameFunction(Fire(2, 0, false, 5)));
  EXPECT_TRUE(model_.keyTables[0][7].SameFunction(Fire(4, 80, false, 7)));
  EXPECT_EQ(model_.firePresets[0].countIndex, 5);
  EXPECT_EQ(model_.firePresets[0].interval, 0x0123);

  std::set<std::size_t> expected = Range(vdq::kFireKeys, 3);
  for (auto [t, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{1, 4}, std::pair{2, 3}}) {
    for (std::size_t i : Range(KeyAt(t, b), 4)) expected.insert(i);
  }
  // Only the bytes that differ from the device show up; the device held other assignments there.
  const auto changed = ChangedBytes(before, DeviceImage());
  // The changed bytes must fall inside the expected set; the slot's own bytes must be among them.
  for (std::size_t at : changed) EXPECT_TRUE(expected.count(at)) << "unexpected write at " << at;
  EXPECT_TRUE(changed.count(vdq::kFireKeys));
  // The slot is written after the buttons.
  const auto names = device_->Names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "SetFireKey");
  EXPECT_EQ(device_->Named("SetButton").size(), 4u);
}

TEST_F(MouseVelkDeviceTest, TwoSlotsWithEqualCountsResolveToTheLowerSlot) {
  Connect();
  // Slots 1 and 2 share count index 3, so entries with that count belong to slot 1.
  model_.firePresets = {FirePreset{3, 50, 0}, FirePreset{3, 60, 0}, FirePreset{9, 120, 0}};
  model_.keyTables[0][2] = Fire(3, 50, false, 2);
  model_.keyTables[1][2] = Fire(3, 60, false, 2);

  page_.rapidFire[1] = RapidFireFields{8, 200, false};
  EXPECT_TRUE(Run(VelkCommand::CmdRapidFire2).succeeded);
  // Rewriting slot 2 changes only its preset, now count index 7, and rewrites no entry.
  EXPECT_TRUE(device_->Named("SetButton").empty()) << "the assignments belong to slot 1";
  EXPECT_EQ(model_.firePresets[1].countIndex, 7);

  device_->calls.clear();
  page_.rapidFire[0] = RapidFireFields{5, 90, false};
  EXPECT_TRUE(Run(VelkCommand::CmdRapidFire1).succeeded);
  EXPECT_EQ(device_->Named("SetButton").size(), 2u);
  // Slot 1 then rewrites both count-3 entries, including the one whose interval 60 matched slot 2.
  EXPECT_TRUE(model_.keyTables[1][2].SameFunction(Fire(4, 90, false, 0)));
}

TEST_F(MouseVelkDeviceTest, ARapidFireCountOutsideTheRangeWritesNothing) {
  Connect();
  model_.keyTables[0][1] = Fire(model_.firePresets[0].countIndex, 50, false, 1);
  // Counts 0 and 17 and intervals 4097 and -1 are each refused before any device call.
  for (RapidFireFields bad : {RapidFireFields{0, 50, false}, RapidFireFields{17, 50, false},
                              RapidFireFields{3, 4097, false}, RapidFireFields{3, -1, false}}) {
    page_.rapidFire[0] = bad;
    EXPECT_FALSE(Run(VelkCommand::CmdRapidFire1).succeeded);
  }
  EXPECT_TRUE(device_->calls.empty());
}

TEST_F(MouseVelkDeviceTest, AssignmentTextsTeachTheModelTheSlotAndTheRecoilParameter) {
  Connect();
  model_.firePresets[0].interval = 0;
  model_.firePresets[0].continuous = 0;
  halvren::keys::MapTextLookup texts;
  halvren::keys::ProfileModelSink<MouseProfileModel> sink(model_);
  const halvren::keys::AssignmentTextContext context{texts, &sink};
  // A fire entry with slot 1's count index updates that slot's interval and continuous flag
  // through the sink.
  halvren::keys::AssignmentText(halvren::keys::MouseFamily::Velk, Fire(model_.firePresets[0].countIndex, 0x0155, true, 0),
                                context);
  EXPECT_EQ(model_.firePresets[0].interval, 0x0155);
  EXPECT_EQ(model_.firePresets[0].continuous, 1);
  // A type-11 entry's param3 becomes recoilParam.
  halvren::keys::AssignmentText(halvren::keys::MouseFamily::Velk, ButtonAssignment{11, 0, 1, 0x2A, 0}, context);
  EXPECT_EQ(model_.recoilParam, 0x2A);
}

// ---- Macros -----------------------------------------------------------------------------------

TEST_F(MouseVelkDeviceTest, AMacroNameReachesTheLibraryHighByteFirst) {
  Connect();
  // The name bytes are 'A' and 'B' with their low byte first. The library receives each pair
  // swapped, and reading the macro back gives L"AB".
  std::array<std::uint8_t, 16> name{0x41, 0x00, 0x42, 0x00};
  std::array<std::uint8_t, 224> data{};
  // The first macro's events are copied into the front of the 224-byte buffer that the upload
  // takes.
  const std::vector<std::uint8_t> events = model_.macros.at(0).data;
  std::copy(events.begin(), events.end(), data.begin());
  ASSERT_EQ(UploadMacro(*device_, -1, name, data.data(), static_cast<std::int32_t>(events.size())), 0);
  const auto sets = device_->Named("SetMacro");
  ASSERT_EQ(sets.size(), 1u);
  const std::vector<std::uint8_t> expected = {0x00, 0x41, 0x00, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(sets[0].buffer, expected);
  ASSERT_TRUE(ReadMacros(model_, *device_));
  EXPECT_EQ(model_.macros.back().name, L"AB");
  EXPECT_EQ(model_.macros.back().data, events);
}

// ---- Image files ------------------------------------------------------------------------------

TEST_F(MouseVelkDeviceTest, ASavedImageIsExactlyTheDevicesBytes) {
  Connect();
  const std::filesystem::path file = state_.path() / "saved.bin";
  page_.imagePath = file;
  const CommandOutcome out = Run(VelkCommand::CmdSaveImage);
  EXPECT_TRUE(out.succeeded);
  EXPECT_FALSE(out.awaitingRestart);
  const auto bytes = ReadWholeFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 2048u);
  EXPECT_EQ(*bytes, DeviceImage());
}

TEST_F(MouseVelkDeviceTest, AFailedSaveWritesNoFile) {
  Connect();
  const std::filesystem::path file = state_.path() / "not-saved.bin";
  page_.imagePath = file;
  // The save reports DeviceFailed, and no file appears at the chosen path.
  device_->fail = [](const mousetest::Call& c) { return c.name == "SaveConfiguration"; };
  EXPECT_EQ(Run(VelkCommand::CmdSaveImage).image, ImageStatus::DeviceFailed);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MouseVelkDeviceTest, RestoringProfileTwoResetsThePointerThenWritesItsDefaultImage) {
  Connect();
  pointer_.speedLevel = 3;
  pointer_.scrollScreen = 1;
  std::size_t pointerCallsAtWrite = 0;
  // before runs after a call is recorded and before it is forwarded, so this captures how many
  // live pointer calls came before the image write.
  device_->before = [&](const mousetest::Call& c) {
    if (c.name == "WriteConfiguration") pointerCallsAtWrite = pointerSystem_.liveLog.size();
  };
  const CommandOutcome out = Run(VelkCommand::CmdRestoreProfile2);
  EXPECT_TRUE(out.succeeded);
  EXPECT_TRUE(out.awaitingRestart);
  EXPECT_TRUE(out.clearPollingIcons);
  EXPECT_EQ(VelkResetPending().load(), 1);
  EXPECT_EQ(page_.imagePath, ProgramFolder() / "VLDXVelkBData_Cfg2.bin");
  EXPECT_EQ(pointer_, PointerSettings{});
  // A pointer apply makes four live calls, and all four come before the write.
  EXPECT_EQ(pointerCallsAtWrite, 4u) << "the pointer settings are applied before the image is written";
  EXPECT_EQ(pointerSystem_.liveLog.front(), L"speed 10");

  const auto writes = device_->Named("WriteConfiguration");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].args[0], 1);
  const auto defaults = ReadWholeFile(ProgramFolder() / "VLDXVelkBData_Cfg2.bin");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(writes[0].buffer, *defaults);
  // The restore registers the reset callback once, and the restart that follows needs a reconnect.
  EXPECT_EQ(device_->Named("SetResetCallback").size(), 1u);
  ASSERT_TRUE(WaitForRestart());
  EXPECT_EQ(HandleVelkRestart(0, model_, page_, *device_), RestartOutcome::ReconnectNeeded);
  EXPECT_EQ(VelkResetPending().load(), 0);
  EXPECT_EQ(DeviceImage(), *defaults);
}

TEST_F(MouseVelkDeviceTest, ImportWritesTheChosenFileWithModeZero) {
  Connect();
  emu::Image image = DeviceImage();
  // A changed byte is resealed so the image stays usable for the Velk family.
  image[vdq::kLedMode] = 5;
  emu::Seal(emu::Family::Velk, image);
  const std::filesystem::path file = state_.path() / "chosen.bin";
  ASSERT_TRUE(WriteFileBytes(file, image));
  platform::ScriptedFileDialogs dialogs;
  dialogs.QueueAnswer(file.wstring());
  // The dialog's answer picks the import command, and running it writes the file with mode 0.
  const auto command = ChooseImportImage(dialogs, page_, nullptr);
  ASSERT_EQ(command, VelkCommand::CmdImportImage);
  const CommandOutcome out = Run(*command);
  EXPECT_TRUE(out.succeeded);
  EXPECT_TRUE(out.awaitingRestart);
  const auto writes = device_->Named("WriteConfiguration");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].args[0], 0);
  EXPECT_EQ(DeviceImage(), image);
  // The wait lets the restart that the import started finish before TearDown.
  ASSERT_TRUE(WaitForRestart());
}

TEST_F(MouseVelkDeviceTest, AnImportFileOfTheWrongSizeNeverReachesTheDevice) {
  Connect();
  const emu::Image before = DeviceImage();
  // Sizes 1000, 2049 and 0 are all refused as WrongSize before InitMCUDevice or any write.
  for (std::size_t size : {std::size_t{1000}, std::size_t{2049}, std::size_t{0}}) {
    const std::filesystem::path file = state_.path() / ("odd-" + std::to_string(size) + ".bin");
    ASSERT_TRUE(WriteFileBytes(file, std::vector<std::uint8_t>(size, 0x5A)));
    page_.imagePath = file;
    const CommandOutcome out = Run(VelkCommand::CmdImportImage);
    EXPECT_EQ(out.image, ImageStatus::WrongSize) << size;
    EXPECT_FALSE(out.succeeded);
    EXPECT_FALSE(out.awaitingRestart) << "nothing restarts, so the page is enabled again";
    EXPECT_EQ(VelkResetPending().load(), 0);
  }
  EXPECT_TRUE(device_->Named("InitMCUDevice").empty());
  EXPECT_TRUE(device_->Named("WriteConfiguration").empty());
  EXPECT_EQ(DeviceImage(), before);
}

TEST_F(MouseVelkDeviceTest, ACancelledDialogPostsNothingAndEmptiesThePath) {
  platform::ScriptedFileDialogs dialogs;
  page_.imagePath = "earlier.bin";
  dialogs.QueueCancel();
  // A cancel returns no command and empties the stored path.
  EXPECT_EQ(ChooseImportImage(dialogs, page_, nullptr), std::nullopt);
  EXPECT_TRUE(page_.imagePath.empty());
  page_.imagePath = "earlier.bin";
  // With nothing queued the save dialog also counts as cancelled.
  EXPECT_EQ(ChooseSaveImage(dialogs, page_, nullptr), std::nullopt) << "nothing queued is a cancel";
  EXPECT_TRUE(page_.imagePath.empty());
  // The dialogs opened in order Open, then Save, and no device call was made.
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[0].kind, platform::ScriptedFileDialogs::Kind::Open);
  EXPECT_EQ(dialogs.Calls()[1].kind, platform::ScriptedFileDialogs::Kind::Save);
  EXPECT_EQ(dialogs.Calls()[1].request.filterPattern, L"*.bin");
  EXPECT_EQ(dialogs.Calls()[1].request.title, L"Please Seleted File");
  EXPECT_TRUE(device_->calls.empty());
}

// ---- Dorn and Quill share the sequence ----------------------------------------------------------

struct FamilyCase {
  // tables is how many key tables the family fills, and presets is how many fire macros it reads.
  Family family;
  emu::Family emuFamily;
  std::size_t tables;
  std::size_t presets;
};

class MouseSharedFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(MouseSharedFamilyTest, ConnectReadsTheFamilysTablesAndPresets) {
  const FamilyCase& c = GetParam();
  // Each family gets its own state folder and library device, outside the Velk fixture.
  emutest::ScopedStateDir state(150);
  auto library = LibraryMouseDevice(emutest::Devices(), c.family);
  ASSERT_NE(library, nullptr);
  RecordingDevice device(*library);
  MouseProfileModel model = EmptyModel(c.family);
  MouseSession session;
  session.buttonCount = kVelkButtons;
  ASSERT_EQ(ConnectMouseDevice(model, device, session).outcome, ConnectOutcome::Connected);
  // The count and LED speed come from the same vdq offsets as Velk's.
  const emu::Image im = emu::DeviceFiles(state.path(), c.emuFamily).Load();
  for (std::size_t t = 0; t < 3; ++t) {
    EXPECT_EQ(model.keyTables[t].size(), t < c.tables ? static_cast<std::size_t>(kVelkButtons) : 0u) << t;
  }
  EXPECT_EQ(model.fireMacros.size(), c.presets);
  EXPECT_EQ(model.cpiCount, im[vdq::kCpiCount]);
  EXPECT_EQ(model.ledSpeed, im[vdq::kLedSpeed]);
  EXPECT_TRUE(device.Named("GetSwitchTable").empty());
  // Only Quill reads the two combination groups, and neither family reads the switch table.
  EXPECT_EQ(device.Named("GetCombo").size(), c.family == Family::Quill ? 2u : 0u);
  // There is no fixture TearDown here, so the change callback is removed by hand.
  library->SetChangeCallback(nullptr, nullptr);
}

// Dorn fills three tables and reads ten presets; Quill fills two tables and reads seven.
INSTANTIATE_TEST_SUITE_P(MouseFamilies, MouseSharedFamilyTest,
                         ::testing::Values(FamilyCase{Family::Dorn, emu::Family::Dorn, 3, 10},
                                           FamilyCase{Family::Quill, emu::Family::Quill, 2, 7}));

}  // namespace
