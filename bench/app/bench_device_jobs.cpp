// The main window's device work over the six emulated devices with their delays set to zero:
// connect-all through every page's connect path (goal: under 20 ms), one edit of the Velk page
// from its request to the redrawn page (goal: under 16 ms), and a switch of a mouse page's
// settings tab from the click on its tab button to the painted window (goal: under 16 ms, one
// frame).
//
// The Dorn mouse needs a fixed pause (500 ms) before it is opened; that pause is the device's, not
// our work, so BM_ConnectAll counts it apart (counter "settle_ms") instead of sleeping, and
// BM_ConnectAllWithSettle shows the whole wait a user sees.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/program/Program.h"
#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"
#include "mouse/VelkDevice.h"
#include "platform/ExecutableDir.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using halvren::device::Family;

// Whether connects really sleep through a device's settle pause, and the pauses asked for.
std::atomic<bool> g_sleepSettle{false};
std::atomic<long long> g_settleMs{0};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A program folder (the skin of the tree, the default images), a state folder in which every
// device is plugged, and the main window with the program's six pages, connected once.
class Program {
 public:
  Program() {
    const fs::path bin = platform::ExecutableDirectory();
    root_ = fs::temp_directory_path() / ("halvren_bench_jobs_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "devices");
    fs::create_directories(root_ / "program");
    fs::create_directory_symlink(fs::path(HALVREN_SOURCE_DIR) / "res", root_ / "program" / "res");
    for (const auto& entry : fs::directory_iterator(bin)) {
      if (entry.path().extension() == ".bin") fs::create_symlink(entry.path(), root_ / "program" / entry.path().filename());
    }
    ::setenv("NORVELA_EMULATOR_DIR", (root_ / "devices").c_str(), 1);
    ::setenv("NORVELA_EMULATOR_RESTART_MS", "0", 1);
    ::setenv("NORVELA_EMULATOR_POLL_MS", "10", 1);
    devices_ = std::make_unique<halvren::device::DLLFunctionManager>(bin);
    backend_ = std::make_unique<kit::headless::HeadlessBackend>();
    const std::string program = (root_ / "program").string() + "/";
    kit::PaintManager::SetInstancePath(Wide(program));
    kit::PaintManager::SetResourcePath(Wide(program) + L"res\\Skin\\");
    app::MainFrameOptions options = app::ProgramFrameOptions();
    options.readPointerSettings = [] {};
    options.temporaryFolder = Wide((root_ / "Temp").string() + "/");
    options.settleBeforeOpen = [](std::chrono::milliseconds pause) {
      g_settleMs += pause.count();
      if (g_sleepSettle) std::this_thread::sleep_for(pause);
    };
    frame_ = new app::MainFrame(*devices_, std::move(options));
    frame_->Create(nullptr, L"Halvren", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749});
    backend_->PumpUntil([&] { return AllConnected() && !frame_->JobRunning(); }, std::chrono::seconds(30));
  }
  ~Program() {
    if (frame_ != nullptr && frame_->IsAlive()) frame_->DestroyNow();
    backend_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  bool AllConnected() const {
    for (Family f : halvren::device::kAllFamilies) {
      app::DevicePage* page = frame_->GetPage(f);
      if (page == nullptr || page->GetConnected() != 1 || page->Connecting()) return false;
    }
    return true;
  }
  app::MainFrame& Frame() { return *frame_; }
  kit::headless::HeadlessBackend& Backend() { return *backend_; }

 private:
  fs::path root_;
  std::unique_ptr<halvren::device::DLLFunctionManager> devices_;
  std::unique_ptr<kit::headless::HeadlessBackend> backend_;
  app::MainFrame* frame_ = nullptr;
};

Program& TheProgram() {
  static Program program;
  return program;
}

void BM_ConnectAll(benchmark::State& state) {
  Program& p = TheProgram();
  if (!p.AllConnected()) {
    state.SkipWithError("the emulated devices did not connect");
    return;
  }
  std::vector<app::DevicePage*> pages;
  for (Family f : halvren::device::kAllFamilies) pages.push_back(p.Frame().GetPage(f));
  g_sleepSettle = state.range(0) != 0;
  g_settleMs = 0;
  for (auto _ : state) {
    p.Frame().ConnectPages(pages);
    p.Backend().PumpUntil([&] { return p.AllConnected(); }, std::chrono::seconds(10));
  }
  state.counters["settle_ms"] = benchmark::Counter(static_cast<double>(g_settleMs.load()) /
                                                   static_cast<double>(state.iterations()));
  g_sleepSettle = false;
}
// Our work alone: the device's settle pauses are counted, not slept.
BENCHMARK(BM_ConnectAll)->Name("BM_ConnectAll")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// What a user waits for: the same with the pauses slept.
BENCHMARK(BM_ConnectAll)->Name("BM_ConnectAllWithSettle")->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditRequestToRedraw(benchmark::State& state) {
  Program& p = TheProgram();
  app::DevicePage* velk = p.Frame().GetPage(Family::Velk);
  if (velk == nullptr || velk->GetRoot() == nullptr) {
    state.SkipWithError("no Velk page");
    return;
  }
  int mode = 0;
  for (auto _ : state) {
    halvren::mouse::VelkModel().ledMode = mode;
    mode = (mode + 1) % 6;
    velk->RequestCommand(static_cast<int>(halvren::mouse::VelkCommand::CmdLighting));
    p.Backend().PumpUntil([&] { return !p.Frame().JobRunning() && velk->GetRoot()->IsEnabled(); },
                          std::chrono::seconds(10));
    kit::headless::WindowOf(velk)->Paint();
  }
}
BENCHMARK(BM_EditRequestToRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tab switch on a mouse page: the click on the tab button, the notifications it queues and the
// paint of the window, as the user sees it. Between two switches the page goes back to its first
// tab (not timed). Arguments: the page (its place in the main window's "tab_switch": 0 Velk, 1 Dorn,
// 2 Quill, 3 Brisa, 4 Brisa_Driver) and the tab button (0 macros, 1 advanced, 2 lighting, 3 recoil).
void BM_TabSwitch(benchmark::State& state) {
  static constexpr Family kPages[] = {Family::Velk, Family::Dorn, Family::Quill, Family::Brisa, Family::Brisa_Driver};
  static constexpr const wchar_t* kTabButtons[] = {L"macro_manager", L"advanced_Settings", L"led_Settings",
                                                   L"fire_macro_Settings"};
  Program& p = TheProgram();
  const auto place = static_cast<std::size_t>(state.range(0));
  app::DevicePage* page = p.Frame().GetPage(kPages[place]);
  auto* pages = dynamic_cast<kit::TabLayout*>(p.Frame().FindControl(L"tab_switch"));
  if (page == nullptr || page->GetRoot() == nullptr || pages == nullptr || !page->GetRoot()->IsEnabled()) {
    state.SkipWithError("the page is not connected");
    return;
  }
  const std::wstring suffix(halvren::device::Info(kPages[place]).controlSuffix);
  kit::Control* button = page->GetRoot()->FindSubControl(std::wstring(kTabButtons[state.range(1)]) + suffix);
  auto* settings = dynamic_cast<kit::TabLayout*>(page->GetRoot()->FindSubControl(L"Setting_switch" + suffix));
  if (button == nullptr || settings == nullptr || !button->IsVisible()) {
    state.SkipWithError("the page has no such tab");
    return;
  }
  kit::headless::HeadlessWindow* window = kit::headless::WindowOf(page);
  pages->SelectItem(static_cast<int>(place));
  p.Backend().Pump();
  window->Paint();
  for (auto _ : state) {
    state.PauseTiming();
    settings->SelectItem(0);
    p.Backend().Pump();
    window->Paint();
    state.ResumeTiming();
    if (!kit::headless::Click(button)) {
      state.SkipWithError("the tab button took no click");
      break;
    }
    p.Backend().Pump();
    benchmark::DoNotOptimize(window->Paint());
  }
  state.SetLabel(kit::ToUtf8(button->GetName()));
}
BENCHMARK(BM_TabSwitch)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
