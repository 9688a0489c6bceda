/*
 * Builds a throwaway setup for one mouse family's settings page in each test. SetUp makes a folder
 * under the system temp directory, named per process and per test, with a state folder for the
 * emulated devices and a program folder. The program folder links to the source skin and the built
 * default images. SetUp also resets the process-wide models and test services, so state left by an
 * earlier test does not carry over. OpenPage then creates the main window and pumps the headless
 * backend until the start-up connect is done. Tests then read the logged notifications and the
 * device images. TearDown destroys the window before dropping the backend and deleting the folder.
 */
#include "VelkPageFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <system_error>

#include "app/Localisation.h"
#include "app/MessageBoxes.h"
#include "device/Notifications.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/StateFolder.h"
#include "mouse/PointerSettings.h"
#include "mouse/VelkDevice.h"
#include "platform/FileDialogs.h"
#include "platform/PointerSystem.h"
#include "platform/ShellOpen.h"
#include "tests/support/TestPaths.h"

namespace velktest {

namespace fs = std::filesystem;
namespace emu = halvren::emu;
using halvren::device::Family;

namespace {

// A function-local static, so the manager is built once per process, over the build's binary
// folder, and every test's frame shares it.
halvren::device::DLLFunctionManager& EmulatedDevices() {
  static halvren::device::DLLFunctionManager manager{fs::path(HALVREN_BIN_DIR)};
  return manager;
}

// Copies each byte into one wide character, so a path comes through unchanged only when it is
// ASCII.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

int NotificationLog::Count(const std::wstring& type) const {
  int n = 0;
  // The match ignores case, so an entry typed "update_profile" also counts toward
  // L"Update_Profile".
  for (const auto& e : entries) n += kit::EqualsNoCase(e.type, type) ? 1 : 0;
  return n;
}

std::vector<std::intptr_t> NotificationLog::Writes() const {
  std::vector<std::intptr_t> out;
  for (const auto& e : entries) {
    // Keeps only the notifications whose type is `family`'s write notification and returns their
    // second parameters in arrival order. Tests compare this list with lists such as {1} or {1,
    // 3}.
    if (kit::EqualsNoCase(e.type, halvren::device::NotificationsOf(family).write)) out.push_back(e.lParam);
  }
  return out;
}

void VelkPageTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have '/' in their suite and test names, so each '/' is replaced to keep
  // the name a single folder component.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // The process id keeps parallel test processes apart. Clearing the folder first removes whatever
  // a previous run with the same id and name left behind.
  root = fs::temp_directory_path() / ("halvren_velk_page_" + std::to_string(::getpid())) / name;
  fs::remove_all(root);
  stateDir = root / "devices";
  programDir = root / "program";
  fs::create_directories(stateDir);
  fs::create_directories(programDir);
  // The skin is linked, not copied. UseVelkLayout later swaps this link for a real folder when a
  // test needs a patched layout.
  fs::create_directory_symlink(fs::path(HALVREN_SOURCE_DIR) / "res", programDir / "res");
  // Only the .bin files of the build folder are linked. These are the default images the page
  // reads from its program folder.
  for (const auto& entry : fs::directory_iterator(fs::path(HALVREN_BIN_DIR))) {
    if (entry.path().extension() == ".bin") fs::create_symlink(entry.path(), programDir / entry.path().filename());
  }
  ::setenv("NORVELA_EMULATOR_DIR", stateDir.c_str(), 1);
  ::setenv("NORVELA_EMULATOR_RESTART_MS", std::to_string(restartMs).c_str(), 1);
  ::setenv("NORVELA_EMULATOR_POLL_MS", "20", 1);
  for (Family family : halvren::device::kAllFamilies) {
    emu::DeviceFiles files(stateDir, static_cast<emu::Family>(static_cast<int>(family)));
    // Every family's plugged flag is written, so only the family under test is plugged. The cast
    // to the emulator's family needs both enumerations to list the families in the same order. A
    // failed ASSERT here ends SetUp.
    ASSERT_TRUE(files.SetPlugged(family == this->family));
  }
  // Writes() matches this family's write notification, so the log must carry the family under
  // test.
  log.family = family;

  // Process-wide state a previous test may have changed.
  for (Family f : {Family::Velk, Family::Dorn, Family::Quill}) halvren::mouse::ProcessModel(f) = halvren::mouse::EmptyModel(f);
  halvren::mouse::ProcessBrisaModel() = {};
  halvren::mouse::ProcessBrisaDriverModel() = {};
  // OpenPage treats the value 1 as "arrivals suspended". A 1 left over from a restart test would
  // hold back this test's connect.
  halvren::mouse::VelkResetPending().store(0);
  halvren::mouse::ProcessPointerSettings() = {};
  // The static casts reach the recording state of the test services. They hold only where those
  // test implementations are the installed system services.
  static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs()).Clear();
  static_cast<platform::RecordingShellOpen&>(platform::SystemShellOpen()).requests.clear();
  auto& pointer = static_cast<platform::InMemoryPointerSystem&>(platform::SystemPointer());
  // Assigning a fresh object clears the live log and every value an earlier test set.
  pointer = platform::InMemoryPointerSystem{};

  backend = std::make_unique<kit::headless::HeadlessBackend>();
  // The instance path ends in a separator, so the resource path and later file names can simply be
  // appended to it.
  const std::string program = programDir.string() + "/";
  kit::PaintManager::SetInstancePath(Wide(program));
  kit::PaintManager::SetResourcePath(Wide(program) + L"res\\Skin\\");
  kit::PaintManager::SetAllScale(100);
  kit::PaintManager::ClearSharedResources();
  kit::TextTable::Global().Clear();
  app::CurrentLanguage() = {};
}

void VelkPageTest::TearDown() {
  // The frame is destroyed only while it is still alive. The page pointers are then cleared, so
  // nothing uses them after the window is gone.
  if (frame != nullptr && frame->IsAlive()) frame->DestroyNow();
  frame = nullptr;
  page = nullptr;
  mouse = nullptr;
  brisa = nullptr;
  hooks = nullptr;
  // The backend is released only after the window has been destroyed with it still present.
  backend.reset();
  kit::TextTable::Global().Clear();
  // The error_code overload keeps a failed cleanup from throwing out of TearDown.
  std::error_code ec;
  fs::remove_all(root, ec);
}

bool VelkPageTest::OpenPage() {
  app::MainFrameOptions options;
  // MainFrame calls this factory for each family. It returns nullptr for every family except the
  // one under test, so the frame gets a single page. That page is stored in `mouse` or `brisa` and
  // in `hooks`. Velk, and any family not listed, takes the default branch, which also sets `page`.
  options.pages = [this](Family which, app::MainFrame* f) -> app::DevicePage* {
    if (which != family) return nullptr;
    switch (family) {
      case Family::Dorn: {
        auto* dorn = new TestDornPage(f);
        mouse = dorn;
        hooks = dorn;
        return dorn;
      }
      case Family::Quill: {
        auto* quill = new TestQuillPage(f);
        mouse = quill;
        hooks = quill;
        return quill;
      }
      case Family::Brisa: {
        auto* page = new TestBrisaPage(f);
        brisa = page;
        hooks = page;
        return page;
      }
      case Family::Brisa_Driver: {
        auto* page = new TestBrisaDriverPage(f);
        brisa = page;
        hooks = page;
        return page;
      }
      default:
        page = new TestVelkPage(f);
        mouse = page;
        hooks = page;
        return page;
    }
  };
  options.readPointerSettings = [] {};
  // Arrivals count as suspended only while the reset flag is exactly 1.
  options.arrivalsSuspended = [] { return halvren::mouse::VelkResetPending().load() == 1; };
  options.temporaryFolder = Wide((root / "Temp").string() + "/");
  options.restartTimeLimitMs = restartLimitMs;
  frame = new app::MainFrame(EmulatedDevices(), std::move(options));
  // If Create fails, its last error becomes a test failure. The frame is deleted here only if it
  // is no longer alive, and `frame` is cleared either way.
  if (frame->Create(nullptr, L"Halvren", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749}) == nullptr) {
    ADD_FAILURE() << kit::ToUtf8(frame->GetLastError());
    if (!frame->IsAlive()) delete frame;
    frame = nullptr;
    return false;
  }
  // Logging starts only here, so notifications sent during Create are not recorded.
  frame->GetPaintManager().AddNotifier(&log);
  // If the factory built no page of the family, there is nothing to wait for.
  if (mouse == nullptr && brisa == nullptr) return false;
  // The start-up connect counts as done once an Update_Profile notification has been logged and no
  // job is running, within the default 20 seconds.
  return PumpUntil([&] { return log.Count(L"Update_Profile") > 0 && !frame->JobRunning(); });
}

bool VelkPageTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return backend->PumpUntil(done, limit);
}

bool VelkPageTest::RootEnabled() const {
  // Pages from both families derive from DevicePage. `mouse` is used when set, and `brisa`
  // otherwise.
  app::DevicePage* shown = mouse != nullptr ? static_cast<app::DevicePage*>(mouse) : brisa;
  return shown != nullptr && shown->GetRoot() != nullptr && shown->GetRoot()->IsEnabled();
}

std::wstring VelkPageTest::N(std::wstring_view base) const {
  // The family's control suffix is appended to the base name, e.g. L"profile2" becomes
  // "profile2_Dorn".
  return std::wstring(base) + std::wstring(halvren::device::Info(family).controlSuffix);
}

std::wstring VelkPageTest::N(std::wstring_view base, int trailing) const { return N(base) + L"_" + std::to_wstring(trailing); }

bool VelkPageTest::Settle(std::chrono::milliseconds limit) {
  // One pump first lets a job the test just started begin before JobRunning is checked. Without
  // it, the wait could end before that job ever ran.
  backend->Pump();
  return PumpUntil([&] { return !frame->JobRunning() && RootEnabled(); }, limit);
}

void VelkPageTest::AnswerQuestions(bool ok) {
  // This script applies to every "MessageBox" the backend opens from now on. It records the
  // label's text in `questions` and then clicks OK or Cancel.
  backend->SetModalScript(L"MessageBox", [this, ok](kit::Window& box) {
    questions.push_back(box.FindControl(L"label_display")->GetText());
    EXPECT_TRUE(kit::headless::Click(box.FindControl(ok ? L"btn_ok" : L"btn_cancel")));
  });
}

std::wstring VelkPageTest::RestoreQuestion(int n) {
  // Fills text entry *410 of the current text table with the number, so the expected question
  // follows the loaded language.
  return app::FillValues(kit::TextTable::Global().Get(L"*410"), {std::to_wstring(n)});
}

kit::Control* VelkPageTest::Find(const std::wstring& name) const {
  // Returns nullptr when no frame has been opened.
  return frame != nullptr ? frame->GetPaintManager().FindControl(name) : nullptr;
}

void VelkPageTest::UseVelkLayout(const std::function<void(std::string&)>& patch) {
  const fs::path source = fs::path(HALVREN_SOURCE_DIR) / "res" / "Skin";
  const fs::path skin = programDir / "res" / "Skin";
  // Only the symbolic link is removed, not the source skin it points to.
  fs::remove(programDir / "res");
  fs::create_directories(skin / "XML");
  for (const auto& entry : fs::directory_iterator(source)) {
    // Every skin entry except the XML folder is linked back to the source, so only the layouts
    // below get a real folder.
    if (entry.path().filename() != "XML") fs::create_symlink(entry.path(), skin / entry.path().filename());
  }
  // The file name is built from the family's control suffix, e.g. Dorn gives "MousePage_Dorn.xml".
  // That layout is the one file not linked, because a patched copy is written in its place.
  const std::string file = "MousePage" + kit::ToUtf8(std::wstring(halvren::device::Info(family).controlSuffix)) + ".xml";
  for (const auto& entry : fs::directory_iterator(source / "XML")) {
    if (entry.path().filename() != file) fs::create_symlink(entry.path(), skin / "XML" / entry.path().filename());
  }
  // Reads in binary, so the patch sees the layout's bytes exactly and they are written back
  // unchanged apart from the patch.
  std::ifstream in(source / "XML" / file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  patch(text);
  std::ofstream(skin / "XML" / file, std::ios::binary) << text;
}

// Loads a fresh copy from the state folder on every call, so it reflects the device after any
// write.
emu::Image VelkPageTest::DeviceImage() const { return emu::DeviceFiles(stateDir, EmuFamily(family)).Load(); }

void VelkPageTest::StoreDeviceImage(const emu::Image& image) const {
  emu::Image sealed = image;
  // Seals a copy, so the caller's image stays as it was.
  emu::Seal(EmuFamily(family), sealed);
  ASSERT_TRUE(emu::DeviceFiles(stateDir, EmuFamily(family)).Store(sealed));
}

void VelkPageTest::SetStripVariant(bool strip) const {
  // Always switches the Velk device's variant, whatever family is under test. Tests call it before
  // OpenPage, so the connect reads the chosen variant.
  ASSERT_TRUE(emu::DeviceFiles(stateDir, emu::Family::Velk).SetVariant(strip ? emu::Variant::Strip : emu::Variant::Basic));
}

std::set<std::string> VelkPageTest::ChangedSettings(const emu::Image& before, const emu::Image& after) {
  namespace v = emu::vdq;
  std::set<std::string> out;
  // Images of different sizes are reported only as "image size", and no byte is compared.
  if (before.size() != after.size()) {
    out.insert("image size");
    return out;
  }
  // Header bytes before hdr::kEnd are never compared. Each differing byte after them is mapped to
  // a setting name by the chain below, and the set merges bytes that belong to the same setting.
  for (std::size_t i = emu::hdr::kEnd; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    std::string name = "byte " + std::to_string(i);
    if (i == v::kProfile) name = "profile";
    else if (i == v::kCpiCount) name = "cpiCount";
    else if (i == v::kCpiGear) name = "cpiGear";
    else if (i == v::kRate) name = "rate";
    else if (i == v::kLedMode) name = "ledMode";
    else if (i == v::kLedSpeed) name = "ledSpeed";
    else if (i == v::kLedBright) name = "ledBrightness";
    else if (i >= v::kStageValue && i < v::kStageValue + 14) name = "stage " + std::to_string((i - v::kStageValue) / 2 + 1) + " value";
    else if (i >= v::kStageColor && i < v::kStageColor + 21) name = "stage " + std::to_string((i - v::kStageColor) / 3 + 1) + " colour";
    else if (i >= v::kFireKeys && i < v::kFireKeys + 9) name = "fire " + std::to_string((i - v::kFireKeys) / 3 + 1);
    else if (i >= v::kKeyTables && i < v::kKeyTables + 3 * v::kButtons * 4) {
      // Each key entry is 4 bytes and each table holds kButtons entries. For example, offset
      // 4*(kButtons+4) gives at = kButtons+4, which is named "key 2 5".
      const std::size_t at = (i - v::kKeyTables) / 4;
      name = "key " + std::to_string(at / v::kButtons + 1) + " " + std::to_string(at % v::kButtons + 1);
    } else if (i >= v::kStrip && i < v::kStrip + 3 * 32) {
      // Strip effects are counted from 0, unlike the stages, keys and fire slots, which are
      // counted from 1.
      name = "strip effect " + std::to_string((i - v::kStrip) / 3);
    } else if (i >= v::kSwitchTable && i < v::kSwitchTable + 8) {
      name = "switch table";
    } else if (i >= v::kSound && i < v::kSound + 3) {
      name = "sound";
    } else if (i == v::kLedPower) {
      name = "ledPower";
    } else if (i >= v::kMacros) name = "macros";
    else if (i >= v::kRecoil && i < v::kStrip) name = "recoil";
    out.insert(name);
  }
  return out;
}

}  // namespace velktest
