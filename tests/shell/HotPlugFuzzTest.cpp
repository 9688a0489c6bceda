// Hot-plug fuzzing: a seeded random run of plugs, unplugs, failing and slow entry points, devices
// dropped in the middle of a call, restarts that hang, presses of the devices' own buttons and
// user edits, across the six emulated families with the program's pages, checked after every
// step:
//
//   - a page's device work runs one job at a time (no read or command of a page begins while
//     another of the same page is under way);
//   - once the devices are left alone (faults cleared), every page's connected state is its
//     device's, and a connected page is enabled;
//   - a connected mouse page shows the profile and sensitivity stage its device holds (the last
//     edit the page showed as written is on the device, or the page shows the device's own);
//   - after the window is gone no page is called back (AddressSanitizer / ThreadSanitizer watch,
//     and no page's counts move).
//
// The test command runs a few seeds; scripts/hotplug-fuzz.sh runs many more. A failing run prints
// the line that replays it: HALVREN_HOTPLUG_SEED=<seed> HALVREN_HOTPLUG_STEPS=<steps>.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ShellTestSupport.h"
#include "device/Families.h"
#include "emulator/core/Control.h"
#include "emulator/core/Faults.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/VelkDevice.h"
#include "platform/DeviceNotifications.h"

namespace shelltest {
namespace {

namespace emu = halvren::emu;
namespace pm = halvren::mouse;
namespace dev = halvren::device;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == 0) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end != nullptr && *end == 0 && n >= 0 ? n : fallback;
}

// The seeds of this run: HALVREN_HOTPLUG_SEED alone, else the test command's three.
std::vector<unsigned> Seeds() {
  const long seed = EnvNumber("HALVREN_HOTPLUG_SEED", -1);
  if (seed >= 0) return {static_cast<unsigned>(seed)};
  return {1, 2, 3};
}
int Steps() { return static_cast<int>(EnvNumber("HALVREN_HOTPLUG_STEPS", 100)); }

bool IsMouseWithStages(Family f) { return f == Family::Velk || f == Family::Dorn || f == Family::Quill; }

// Writes that opening the device goes through as well: the Brisa_Driver mouse's InitMCUDevice
// writes the host bytes with Device_WriteLedCPIData. Failing it fails the open, so a removal check
// rightly finds the device gone although it stays plugged, and the page shows it absent until it
// arrives again, which a device that never left does not do. That is not a write that fails.
bool OpeningCalls(std::string_view entryPoint) { return entryPoint == "Device_WriteLedCPIData_Brisa_Driver"; }

class HotPlugFuzz : public ShellTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    // Long enough for every restart of the emulated devices (200 ms, calls slowed by faults);
    // short enough that a restart that never ends (the device unplugged meanwhile) is given up
    // within one settling.
    restartLimitMs = 3000;
    ShellTest::SetUp();
    kitTime_ = std::chrono::steady_clock::now();
    kit::headless::HeadlessBackend* b = backend.get();
    platform::SetFakeDeviceEventSink([b](void* window, std::uintptr_t event, std::intptr_t header) {
      b->PostWindowMessage(window, kit::msg::kDeviceChange, event, header);
    });
    // What the user is told is kept (and answered with OK).
    backend->SetModalScript(L"MessageBox", [this](kit::Window& box) {
      if (kit::Control* text = box.FindControl(L"label_display")) Note("told: " + kit::ToUtf8(text->GetText()));
      ++told_;
      kit::headless::Click(box.FindControl(L"btn_ok"));
    });
  }
  void TearDown() override {
    platform::SetFakeDeviceEventSink(nullptr);
    ShellTest::TearDown();
  }

  emu::DeviceFiles Files(Family f) const { return emu::DeviceFiles(stateDir, static_cast<emu::Family>(static_cast<int>(f))); }
  void Note(const std::string& what) { log_.push_back(std::to_string(step_) + ": " + what); }
  std::string Replay() const {
    std::ostringstream out;
    out << "replay: HALVREN_HOTPLUG_SEED=" << GetParam() << " HALVREN_HOTPLUG_STEPS=" << Steps()
        << " build/native/bin/tests_shell --gtest_filter='Seeds/HotPlugFuzz.*'\nlast steps:\n";
    const std::size_t from = log_.size() > 40 ? log_.size() - 40 : 0;
    for (std::size_t i = from; i < log_.size(); ++i) out << "  " << log_[i] << "\n";
    return out.str();
  }
  std::string PageState(Family f) {
    app::DevicePage* page = Page(f);
    std::ostringstream out;
    out << dev::Info(f).tag << ": connected " << page->GetConnected() << ", enabled " << PageEnabled(f) << ", reading "
        << page->Connecting() << ", restart " << page->AwaitingRestart() << ", device plugged " << Files(f).Plugged();
    return out.str();
  }

  // Runs the window's queue. The kit's clock of the headless backend stands still unless it is
  // moved: here it follows the time that has passed, so that the pages' timers (the time limit of
  // a restart) run as they do in the program.
  void Run() {
    const auto now = std::chrono::steady_clock::now();
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - kitTime_);
    if (passed.count() > 0) {
      kitTime_ += passed;
      backend->AdvanceTime(static_cast<std::uint64_t>(passed.count()));
    }
    backend->Pump();
  }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      Run();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The main window shows the page of `f` (as the device selector does).
  void ShowPageOf(Family f) {
    auto* tabs = dynamic_cast<kit::TabLayout*>(frame->GetPaintManager().FindControl(L"tab_switch"));
    if (tabs == nullptr) return;
    for (kit::Control* c = Page(f); c != nullptr; c = c->GetParent()) {
      if (c->GetParent() != tabs) continue;
      for (int i = 0; i < tabs->GetCount(); ++i) {
        if (tabs->GetItemAt(i) == c) tabs->SelectItem(i);
      }
      frame->GetPaintManager().LayoutIfNeeded();
      return;
    }
  }

  // One random step.
  void Step(std::mt19937& rng) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const Family f = dev::kAllFamilies[static_cast<std::size_t>(pick(6))];
    const std::string tag(dev::Info(f).tag);
    emu::FaultSet faults = emu::LoadFaults(Files(f));
    switch (pick(10)) {
      case 0:
        Note("plug " + tag);
        SetPlugged(f, true);
        break;
      case 1:
        Note("unplug " + tag);
        SetPlugged(f, false);
        break;
      case 2: {
        // A write of the device fails a few times.
        std::vector<std::string> writes;
        for (std::size_t i = 0; i < dev::EntryPointCount(f); ++i) {
          const std::string name(dev::EntryPointName(f, i));
          if ((name.find("Set") != std::string::npos || name.find("Write") != std::string::npos) &&
              name.find("CallBack") == std::string::npos && !OpeningCalls(name))
            writes.push_back(name);
        }
        if (writes.empty()) break;
        const std::string entry = writes[static_cast<std::size_t>(pick(static_cast<int>(writes.size())))];
        faults.fails.push_back({entry, -1, 1 + pick(3)});
        Note("fail " + entry);
        ASSERT_TRUE(emu::StoreFaults(Files(f), faults));
        break;
      }
      case 3:
        faults.slowMs = 1 + pick(20);
        Note("slow " + tag + " " + std::to_string(faults.slowMs));
        ASSERT_TRUE(emu::StoreFaults(Files(f), faults));
        break;
      case 4:
        faults.dropAfter = 1 + pick(40);
        Note("drop " + tag + " after " + std::to_string(faults.dropAfter));
        ASSERT_TRUE(emu::StoreFaults(Files(f), faults));
        break;
      case 5:
        faults.hangRestart = pick(2) == 0;
        Note(std::string(faults.hangRestart ? "hang " : "unhang ") + tag);
        ASSERT_TRUE(emu::StoreFaults(Files(f), faults));
        break;
      case 6: {
        const emu::Button button = f == Family::Tarn || pick(2) == 0 ? emu::Button::Profile : emu::Button::Dpi;
        Note("press " + tag + (button == emu::Button::Dpi ? " dpi" : " profile"));
        emu::PressButton(Files(f), button);  // refused while unplugged
        break;
      }
      case 7:
      case 8: {
        // The user picks another sensitivity stage on a mouse page.
        if (!IsMouseWithStages(f)) break;
        const int stage = 1 + pick(4);
        const std::wstring name = L"result_DPI" + std::to_wstring(stage) + L"_check" + std::wstring(dev::Info(f).controlSuffix);
        ShowPageOf(f);
        const bool clicked = kit::headless::Click(frame->GetPaintManager().FindControl(name));
        Note("stage " + std::to_string(stage) + " on " + tag + (clicked ? "" : " (page not enabled)"));
        break;
      }
      case 9: {
        // The user changes the Velk polling rate: the mouse restarts.
        if (f != Family::Velk || !PageEnabled(f)) break;
        pm::VelkModel().reportRate = pick(4);
        Note("polling rate " + std::to_string(pm::VelkModel().reportRate));
        Page(f)->RequestCommand(static_cast<int>(pm::VelkCommand::CmdPollingRate));
        break;
      }
    }
  }

  // After every step: no page's device work overlaps another of its own.
  void CheckOneJobAtATime() {
    for (Family f : dev::kAllFamilies) {
      EXPECT_EQ(Counts(f).overlaps.load(), 0) << dev::Info(f).tag << " was read or written by two jobs at once\n" << Replay();
    }
  }

  // The devices are left alone: every page comes to show its device.
  void CheckPagesShowTheDevices() {
    for (Family f : dev::kAllFamilies) ASSERT_TRUE(emu::StoreFaults(Files(f), {}));
    Note("faults cleared");
    auto settled = [&] {
      if (frame->JobRunning()) return false;
      for (Family f : dev::kAllFamilies) {
        app::DevicePage* page = Page(f);
        if (page->Connecting() || page->AwaitingRestart()) return false;
        if ((page->GetConnected() == 1) != Files(f).Plugged()) return false;
        if (page->GetConnected() == 1 && !PageEnabled(f)) return false;
      }
      return true;
    };
    if (!RunUntil(settled, std::chrono::seconds(30))) {
      std::string states;
      for (Family f : dev::kAllFamilies) states += PageState(f) + "\n";
      FAIL() << "the pages do not show their devices:\n" << states << Replay();
    }
    for (Family f : dev::kAllFamilies) {
      if (!IsMouseWithStages(f) || Page(f)->GetConnected() != 1) continue;
      auto same = [&] {
        const emu::Image memory = Files(f).Load();
        const pm::MouseProfileModel& model = pm::ProcessModel(f);
        return model.cpiGear == memory[emu::vdq::kCpiGear] && model.profileIndex == memory[emu::vdq::kProfile];
      };
      EXPECT_TRUE(RunUntil(same, std::chrono::seconds(10)))
          << dev::Info(f).tag << ": the page shows stage " << pm::ProcessModel(f).cpiGear << " of profile "
          << pm::ProcessModel(f).profileIndex + 1 << ", the device holds stage " << int(Files(f).Load()[emu::vdq::kCpiGear])
          << " of profile " << int(Files(f).Load()[emu::vdq::kProfile]) + 1 << "\n"
          << Replay();
    }
  }

  std::vector<std::string> log_;
  std::chrono::steady_clock::time_point kitTime_;  // when the kit's clock was last moved
  int step_ = 0;
  int told_ = 0;
};

TEST_P(HotPlugFuzz, EveryStepKeepsThePagesAndDevicesInStep) {
  std::mt19937 rng(GetParam());
  // Half the devices plugged at the start.
  std::vector<Family> plugged;
  for (Family f : dev::kAllFamilies) {
    if (rng() % 2 == 0) plugged.push_back(f);
  }
  for (Family f : dev::kAllFamilies) SetPlugged(f, std::find(plugged.begin(), plugged.end(), f) != plugged.end());
  ASSERT_TRUE(OpenFrame());
  const int steps = Steps();
  for (step_ = 1; step_ <= steps; ++step_) {
    Step(rng);
    if (HasFatalFailure()) return;
    // Let the step's events be handled for a moment, about one look of the devices' threads
    // (workers and the libraries' threads run meanwhile, so steps overlap their work).
    for (int i = 0; i < 6; ++i) {
      Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CheckOneJobAtATime();
    if (step_ % 10 == 0 || step_ == steps) {
      CheckPagesShowTheDevices();
      if (HasFailure()) return;
    }
  }
  int reads = 0;
  int commands = 0;
  for (Family f : dev::kAllFamilies) {
    reads += Counts(f).reads.load();
    commands += Counts(f).commands.load();
  }
  std::printf("[  FUZZ    ] seed %u: %d steps, %d device reads, %d commands, %d messages to the user\n", GetParam(),
              steps, reads, commands, told_);
  // The window goes; the devices go on pressing their buttons and coming and going.
  int before[6];
  for (Family f : dev::kAllFamilies) before[static_cast<int>(f)] = Counts(f).reads.load() + Counts(f).commands.load();
  frame->DestroyNow();
  frame = nullptr;
  for (Family f : dev::kAllFamilies) {
    emu::PressButton(Files(f), emu::Button::Profile);
    SetPlugged(f, false);
    SetPlugged(f, true);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the libraries' threads look
  backend->Pump();
  for (Family f : dev::kAllFamilies) {
    EXPECT_EQ(Counts(f).reads.load() + Counts(f).commands.load(), before[static_cast<int>(f)])
        << dev::Info(f).tag << " was used after its page went\n" << Replay();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HotPlugFuzz, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

}  // namespace
}  // namespace shelltest
