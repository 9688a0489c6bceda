/*
 * Builds the world each shell test runs in: a per-test folder holding a program folder (the skin
 * tree and the default images linked in) and an empty state folder for the emulated devices, a
 * headless backend, and a main window whose pages are wrapped to count their device work. SetUp
 * must run before OpenFrame, which hands the frame the page factory, the hooks and the options it
 * reads from the fixture's fields. Tests then drive the frame through PumpUntil and SettleJobs,
 * watching the notification log and the per-family PageCounts. TearDown destroys the frame before
 * dropping the backend and deleting the folder.
 */
#include "ShellTestSupport.h"

#include <cstdlib>
#include <system_error>
#include <thread>

#include "app/Localisation.h"
#include "app/program/Program.h"
#include "emulator/core/StateFolder.h"
#include "keyboard/CDialogKeySetting.h"
#include "mouse/pages/CDialogMouseBrisaDriverSetting.h"
#include "mouse/pages/CDialogMouseBrisaSetting.h"
#include "mouse/pages/CDialogMouseDornSetting.h"
#include "mouse/pages/CDialogMouseQuillSetting.h"
#include "mouse/pages/CDialogMouseVelkSetting.h"
#include "mouse/VelkDevice.h"
#include "platform/DeviceNotifications.h"
#include "tests/support/TestPaths.h"

namespace shelltest {

namespace fs = std::filesystem;

namespace {

// Marks the page's device work under way; two at once count as an overlap.
class Inside {
 public:
  // fetch_add returns the count before this entry, so any non-zero value means another read or
  // command of the same page was still running.
  explicit Inside(PageCounts& counts) : counts_(counts) {
    if (counts_.inside.fetch_add(1) != 0) ++counts_.overlaps;
  }
  // Leaves on every exit path, including a throw from the wrapped call.
  ~Inside() { counts_.inside.fetch_sub(1); }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  PageCounts& counts_;
};

// A program page that counts its reads and commands.
template <class Base>
class Counting : public Base {
 public:
  // onCommand is held by reference to the fixture's member, so a test may set or clear it after
  // the frame is open and the page sees the change.
  Counting(app::MainFrame* frame, PageCounts& counts, std::function<bool(Family, int)>& onCommand)
      : Base(frame), counts_(counts), onCommand_(onCommand) {}

 protected:
  // Both hooks run inside the Inside scope, so a hook that blocks keeps the read counted as under
  // way and lets a test provoke an overlap.
  app::DeviceRead ReadFromDevice() override {
    Inside inside(counts_);
    if (counts_.onRead) counts_.onRead();
    app::DeviceRead read = Base::ReadFromDevice();
    // A read that finds no device is not counted in reads.
    if (read.outcome != app::ReadOutcome::NotPresent) ++counts_.reads;
    if (counts_.afterRead) counts_.afterRead();
    return read;
  }
  app::CommandResult RunCommand(int code) override {
    Inside inside(counts_);
    ++counts_.commands;
    counts_.lastCommand = code;
    // With no hook the page's own command runs; otherwise the hook's answer becomes
    // awaitingRestart and the page's command is not run.
    if (!onCommand_) return Base::RunCommand(code);  // the page's own command
    app::CommandResult result;
    result.awaitingRestart = onCommand_ ? onCommand_(this->GetFamily(), code) : false;
    return result;
  }

 private:
  PageCounts& counts_;
  std::function<bool(Family, int)>& onCommand_;
};

// Converts by numeric value, so the two Family enums must give each family the same number.
halvren::emu::Family EmuFamily(Family family) { return static_cast<halvren::emu::Family>(static_cast<int>(family)); }

}  // namespace

// Compares case-insensitively; a `from` at or past the end finds nothing and gives -1.
int NotificationLog::IndexOf(const std::wstring& type, std::size_t from) const {
  for (std::size_t i = from; i < types.size(); ++i)
    if (kit::EqualsNoCase(types[i], type)) return static_cast<int>(i);
  return -1;
}

// Counts case-insensitive matches across the whole log.
int NotificationLog::Count(const std::wstring& type) const {
  int n = 0;
  for (const auto& t : types) n += kit::EqualsNoCase(t, type) ? 1 : 0;
  return n;
}

// Function-local static: built on the first call and then shared by every test in the process.
halvren::device::DLLFunctionManager& EmulatedDevices() {
  static halvren::device::DLLFunctionManager manager{fs::path(HALVREN_BIN_DIR)};
  return manager;
}

void ShellTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised test names hold '/', which would make nested folders, so it is replaced by '_'.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // The process id keeps parallel test processes apart, and the test name keeps tests within one
  // process apart.
  root = fs::temp_directory_path() / ("halvren_shell_" + std::to_string(::getpid())) / name;
  // Clears anything a crashed earlier run left under the same name.
  fs::remove_all(root);
  stateDir = root / "devices";
  programDir = root / "program";
  fs::create_directories(stateDir);
  fs::create_directories(programDir);
  // The program folder: the skin of the tree and the default images the build wrote.
  fs::create_directory_symlink(fs::path(HALVREN_SOURCE_DIR) / "res", programDir / "res");
  for (const auto& entry : fs::directory_iterator(fs::path(HALVREN_BIN_DIR))) {
    // Only the .bin files of the build folder are linked into the program folder.
    if (entry.path().extension() == ".bin") fs::create_symlink(entry.path(), programDir / entry.path().filename());
  }
  ::setenv("NORVELA_EMULATOR_DIR", stateDir.c_str(), 1);
  ::setenv("NORVELA_EMULATOR_RESTART_MS", "200", 1);
  ::setenv("NORVELA_EMULATOR_POLL_MS", "20", 1);
  // The Velk emulation keeps process-wide state; resetting it keeps a pending reset or a model
  // from an earlier test out of this one, and OpenFrame's arrival gate reads the pending flag.
  halvren::mouse::VelkResetPending().store(0);
  halvren::mouse::VelkModel() = halvren::mouse::EmptyModel(Family::Velk);

  backend = std::make_unique<kit::headless::HeadlessBackend>();
  std::string program = programDir.string() + "/";
  // The narrow path is widened byte by byte, so only an ASCII temp path round-trips.
  kit::PaintManager::SetInstancePath(std::wstring(program.begin(), program.end()));
  kit::PaintManager::SetResourcePath(std::wstring(program.begin(), program.end()) + L"res\\Skin\\");
  kit::PaintManager::SetAllScale(100);
  // Shared resources and the global text table are cleared so skin and language data loaded by an
  // earlier test do not carry over.
  kit::PaintManager::ClearSharedResources();
  kit::TextTable::Global().Clear();
  app::CurrentLanguage() = {};
}

void ShellTest::TearDown() {
  // A frame that already went away has deleted itself, so DestroyNow is called only while it is
  // alive.
  if (frame != nullptr && frame->IsAlive()) {
    frame->DestroyNow();  // the frame deletes itself, joining its workers
  }
  frame = nullptr;
  backend.reset();
  kit::TextTable::Global().Clear();
  kit::PaintManager::SetAllScale(100);
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing out of TearDown.
  fs::remove_all(root, ec);
}

void ShellTest::SetPlugged(Family family, bool plugged) {
  halvren::emu::DeviceFiles files(stateDir, EmuFamily(family));
  // ASSERT_TRUE returns from this helper only, so the test is marked failed but its caller keeps
  // going.
  ASSERT_TRUE(files.SetPlugged(plugged));
}

// Every family in kAllFamilies is written, so any family not listed is unplugged;
// PlugOnly({Family::Velk}) plugs Velk and unplugs the rest, and a duplicate in the list changes
// nothing.
void ShellTest::PlugOnly(std::initializer_list<Family> plugged) {
  for (Family family : halvren::device::kAllFamilies) {
    bool on = false;
    for (Family p : plugged) on = on || p == family;
    SetPlugged(family, on);
  }
}

bool ShellTest::OpenFrame() {
  app::MainFrameOptions options;
  options.pages = [this](Family family, app::MainFrame* f) -> app::DevicePage* {
    // Each page gets the PageCounts slot indexed by its family's number, out of the fixture's six.
    PageCounts& c = counts[static_cast<int>(family)];
    switch (family) {
      case Family::Tarn: return new Counting<CDialogKeySetting>(f, c, onCommand);
      case Family::Brisa: return new Counting<CDialogMouseBrisaSetting>(f, c, onCommand);
      case Family::Brisa_Driver: return new Counting<CDialogMouseBrisaDriverSetting>(f, c, onCommand);
      case Family::Velk: return new Counting<CDialogMouseVelkSetting>(f, c, onCommand);
      case Family::Dorn: return new Counting<CDialogMouseDornSetting>(f, c, onCommand);
      case Family::Quill: return new Counting<CDialogMouseQuillSetting>(f, c, onCommand);
    }
    // A family without a case gets no page.
    return nullptr;
  };
  options.readPointerSettings = [this] { ++pointerReads; };
  // Arrivals are held back while the test asks for it or while a Velk reset is pending (the flag
  // equals 1).
  options.arrivalsSuspended = [this] { return arrivalsSuspended || halvren::mouse::VelkResetPending().load() == 1; };
  options.restartTimeLimitMs = restartLimitMs;
  const std::string temp = (root / "Temp").string() + "/";
  options.temporaryFolder = std::wstring(temp.begin(), temp.end());
  frame = new app::MainFrame(EmulatedDevices(), std::move(options));
  if (frame->Create(nullptr, L"Halvren", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749}) == nullptr) {
    ADD_FAILURE() << kit::ToUtf8(frame->GetLastError());
    // After a failed Create the frame is deleted here only if it has not already gone away itself.
    if (!frame->IsAlive()) delete frame;
    frame = nullptr;
    return false;
  }
  // The log is attached after Create, so notifications sent during Create are not recorded.
  frame->GetPaintManager().AddNotifier(&log);
  return true;
}

bool ShellTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // Workers change what `done` looks at without always posting, so it is looked at often.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    backend->Pump();
    // done is checked after each pump, so a condition already true returns at once after one pump,
    // even with a zero limit.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool ShellTest::SettleJobs(std::chrono::milliseconds limit) {
  // The count before lets completion be told apart from an Update_Profile that earlier jobs sent.
  const int before = log.Count(L"Update_Profile");
  // A job is running or about to start (the connect-all waits for "windowinit").
  const bool started = frame->JobRunning() || log.IndexOf(L"windowinit") < 0;
  // No job is running and windowinit was already seen, so there is nothing to wait for.
  if (!started) return true;
  // With before at 2, this waits until no job runs and a third Update_Profile has arrived.
  return PumpUntil([&] { return !frame->JobRunning() && log.Count(L"Update_Profile") > before; }, limit);
}

std::intptr_t ShellTest::DeviceChange(std::uintptr_t event, std::uint32_t deviceType) {
  platform::DeviceBroadcastHeader header;
  header.deviceType = deviceType;
  // Only deviceType is filled in; the header lives on this stack frame, so its address in the
  // message is valid only while this call runs.
  return frame->SendMessage(kit::msg::kDeviceChange, event, reinterpret_cast<std::intptr_t>(&header));
}

bool ShellTest::PageEnabled(Family family) const {
  app::DevicePage* page = Page(family);
  // A missing page or a page without a root counts as disabled.
  return page != nullptr && page->GetRoot() != nullptr && page->GetRoot()->IsEnabled();
}

std::wstring ShellTest::EnglishText(const std::wstring& id) {
  // A table separate from the global one, so the shell's current language plays no part.
  kit::TextTable table;
  std::string path = std::string(HALVREN_SOURCE_DIR) + "/res/Skin/Languages/English.xml";
  // When the file fails to load, the failure is recorded and the lookup runs on the empty table.
  EXPECT_TRUE(table.LoadFile(std::wstring(path.begin(), path.end())));
  return table.Get(id);
}

}  // namespace shelltest
