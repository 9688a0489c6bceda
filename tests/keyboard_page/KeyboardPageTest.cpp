// The keyboard page under a headless main window whose only page it is, with the emulated keyboard
// in a fresh state folder: what the page shows after the connect, what its key dialog makes of a
// key in each profile and map (the keyboard's blocks compared byte for byte), the keyboard's own
// combinations and macros kept by a write, a refused macro write, the image files, and the macro
// window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "app/Localisation.h"
#include "app/MainFrame.h"
#include "device/Notifications.h"
#include "emulator/core/Faults.h"
#include "emulator/core/Image.h"
#include "emulator/core/StateFolder.h"
#include "keyboard/CDialogKeySetting.h"
#include "keyboard/KeyEdit.h"
#include "keys/KeyboardKeys.h"
#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"
#include "macro/MacroFormat.h"
#include "macro/MacroModel.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/pages/CDialogMouseVelkSetting.h"
#include "platform/FileDialogs.h"
#include "platform/InputHook.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
namespace emu = halvren::emu;
namespace kb = halvren::keyboard;
namespace hl = kit::headless;
using halvren::device::Family;

constexpr unsigned kVkA = 0x41, kVkB = 0x42, kVkF13 = 0x7C;
constexpr std::size_t kBlocks[2] = {emu::tarn::kBlock0, emu::tarn::kBlock1};
constexpr std::size_t kSlotBytes = emu::kTarnMacroName + emu::kTarnMacroData;
const std::vector<std::uint8_t> kWaveData = {0x05, 0x00, 0x81, 0x04, 0x04, 0x00, 0x20, 0x01, 0x04, 0x06};

halvren::device::DLLFunctionManager& EmulatedDevices() {
  static halvren::device::DLLFunctionManager manager{fs::path(HALVREN_BIN_DIR)};
  return manager;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

kit::headless::HeadlessBackend* g_backend = nullptr;

// A key pressed and released anywhere on the desktop; the dialog hears it through its hook.
void Press(unsigned vk, std::uint64_t timeMs) {
  platform::KeyEvent down;
  down.virtualKey = vk;
  down.timeMs = timeMs;
  EXPECT_EQ(platform::FakeInputHook::Inject(down), 1) << "the dialog's capture hears the key";
  platform::KeyEvent up = down;
  up.down = false;
  platform::FakeInputHook::Inject(up);
  if (g_backend != nullptr) g_backend->Pump();
}

kit::Control* In(kit::Window& w, const std::wstring& name) {
  kit::Control* c = w.FindControl(name);
  EXPECT_NE(c, nullptr) << "no control " << kit::ToUtf8(name);
  return c;
}

class TestKeyboardPage : public CDialogKeySetting {
 public:
  using CDialogKeySetting::CDialogKeySetting;
  int Reads() const { return reads_; }

 protected:
  void AdoptModel(std::unique_ptr<app::FreshModel> model) override {
    ++reads_;
    CDialogKeySetting::AdoptModel(std::move(model));
  }

 private:
  int reads_ = 0;
};

class KeyboardPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root = fs::temp_directory_path() / ("halvren_keyboard_page_" + std::to_string(::getpid())) / name;
    fs::remove_all(root);
    stateDir = root / "devices";
    programDir = root / "program";
    fs::create_directories(stateDir);
    fs::create_directories(programDir);
    fs::create_directory_symlink(fs::path(HALVREN_SOURCE_DIR) / "res", programDir / "res");
    for (const auto& entry : fs::directory_iterator(fs::path(HALVREN_BIN_DIR))) {
      if (entry.path().extension() == ".bin") fs::create_symlink(entry.path(), programDir / entry.path().filename());
    }
    ::setenv("NORVELA_EMULATOR_DIR", stateDir.c_str(), 1);
    ::setenv("NORVELA_EMULATOR_POLL_MS", "20", 1);
    for (Family family : halvren::device::kAllFamilies) {
      ASSERT_TRUE(Files(family).SetPlugged(family == Family::Tarn));
    }
    static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs()).Clear();
    // The keyboard library file in the macro folder holds one macro that is not on the keyboard;
    // the page reads it from there.
    halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn).records.clear();
    ASSERT_TRUE(WriteLibraryFile({L"Wave"}));

    backend = std::make_unique<kit::headless::HeadlessBackend>();
    g_backend = backend.get();
    const std::string program = programDir.string() + "/";
    kit::PaintManager::SetInstancePath(Wide(program));
    kit::PaintManager::SetResourcePath(Wide(program) + L"res\\Skin\\");
    kit::PaintManager::SetAllScale(100);
    kit::PaintManager::ClearSharedResources();
    kit::TextTable::Global().Clear();
    app::CurrentLanguage() = {};
  }

  void TearDown() override {
    if (frame != nullptr && frame->IsAlive()) frame->DestroyNow();
    frame = nullptr;
    page = nullptr;
    g_backend = nullptr;
    backend.reset();
    kit::TextTable::Global().Clear();
    halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn).records.clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  static emu::DeviceFiles Files(Family family) {
    return emu::DeviceFiles(fs::path(std::getenv("NORVELA_EMULATOR_DIR")), static_cast<emu::Family>(static_cast<int>(family)));
  }
  emu::Image DeviceImage() const { return Files(Family::Tarn).Load(); }
  void StoreDeviceImage(emu::Image image) const {
    emu::Seal(emu::Family::Tarn, image);
    ASSERT_TRUE(Files(Family::Tarn).Store(image));
  }

  bool OpenPage() {
    app::MainFrameOptions options;
    options.pages = [this](Family family, app::MainFrame* f) -> app::DevicePage* {
      // The Velk page has controls of the same names as the keyboard page ("led_light" ...).
      if (family == Family::Velk && withVelkPage) return new CDialogMouseVelkSetting(f);
      if (family != Family::Tarn) return nullptr;
      page = new TestKeyboardPage(f);
      return page;
    };
    options.readPointerSettings = [] {};
    options.temporaryFolder = Wide((root / "Temp").string() + "/");
    frame = new app::MainFrame(EmulatedDevices(), std::move(options));
    if (frame->Create(nullptr, L"Halvren", kit::WindowKind::kOverlapped, false, {0, 0, 1310, 749}) == nullptr) {
      ADD_FAILURE() << kit::ToUtf8(frame->GetLastError());
      if (!frame->IsAlive()) delete frame;
      frame = nullptr;
      return false;
    }
    if (page == nullptr) return false;
    return Settle();
  }
  // The keyboard's library file in the macro folder: macros of these names, each holding Wave's rows.
  bool WriteLibraryFile(const std::vector<std::wstring>& names) const {
    const auto& format = halvren::macro::FormatOf(halvren::macro::MacroFamily::Tarn);
    halvren::macro::MacroList file;
    for (const std::wstring& name : names) {
      file.push_back(std::make_unique<halvren::macro::MacroRecord>(halvren::macro::MacroRecord{name, kWaveData, -1}));
    }
    fs::create_directories(root / "Norvela_MacroBin");
    return halvren::macro::SaveLibraryFile(file, root / "Norvela_MacroBin" / "MacroKeyBoardData_Brisa.hex",
                                           format.dataBytes, format.nameBytes);
  }
  bool RootEnabled() const { return page != nullptr && page->GetRoot() != nullptr && page->GetRoot()->IsEnabled(); }
  bool Settle() {
    backend->Pump();
    return backend->PumpUntil([&] { return !frame->JobRunning() && RootEnabled(); }, std::chrono::seconds(20));
  }
  // The keyboard page's control of that name.
  kit::Control* Find(const std::wstring& name) const { return page->GetRoot()->FindSubControl(name); }
  bool ClickOn(const std::wstring& name) { return hl::Click(Find(name)); }
  bool Write() {
    if (!ClickOn(L"write_data_Tarn")) return false;
    backend->Pump();
    return Settle();
  }
  // Every message box, answered with OK.
  void RecordMessages() {
    backend->SetModalScript(L"MessageBox", [this](kit::Window& box) {
      messages.push_back(box.FindControl(L"label_display")->GetText());
      EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
    });
  }
  std::wstring Text(const std::wstring& id, const std::wstring& value = {}) const {
    std::wstring text = kit::TextTable::Global().Translate(id);
    if (const auto at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, value);
    return text;
  }

  std::unique_ptr<kit::headless::HeadlessBackend> backend;
  app::MainFrame* frame = nullptr;
  TestKeyboardPage* page = nullptr;
  fs::path root, stateDir, programDir;
  std::vector<std::wstring> messages;
  bool withVelkPage = false;
};

TEST_F(KeyboardPageTest, ShowsTheKeyboardsKeysProfileAndLighting) {
  // The keyboard's own state: profile 2 active, a remapped key there, its lighting.
  emu::Image image = DeviceImage();
  image[emu::tarn::kProfile] = 1;
  image[kBlocks[1] + 0x3B] = 0xA4;               // A -> Mute
  image[kBlocks[1] + 0x01] = 0xE1;               // F1 -> combination slot 2 (Ctrl+V)
  image[emu::tarn::kLed + 4 + 1] = 2;            // speed
  image[emu::tarn::kLed + 4 + 2] = 1;            // brightness
  StoreDeviceImage(image);
  ASSERT_TRUE(OpenPage());
  EXPECT_TRUE(dynamic_cast<kit::Option*>(Find(L"profile1"))->IsSelected());
  struct Shown {
    std::wstring key, text, image;
  };
  const Shown shown[] = {
      {L"KB_00", L"Esc", L"Image\\key_normal.png"},
      {L"KB_3B", L"Mute", L"Image\\key_change.png"},
      {L"KB_01", L"Ctrl+V", L"Image\\key_change.png"},
      {L"KB_5E", L"Space", L"Image\\key_normal_Spacebar.png"},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(kit::ToUtf8(s.key));
    auto* button = dynamic_cast<kit::Button*>(Find(s.key));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), s.text);
    EXPECT_EQ(button->GetNormalImage(), s.image);
  }
  EXPECT_EQ(page->KeyButtonCount(), 104);
  EXPECT_EQ(Find(L"led_Speed_dispaly")->GetText(), L"2");
  EXPECT_EQ(Find(L"led_light_display")->GetText(), L"1");
  // Every key button shows the legend of its code's key cap in the displayed profile; the whole
  // name is its tooltip and its accessible name.
  const halvren::keys::MapTextLookup none;
  for (int i = 0; i < page->KeyButtonCount(); ++i) {
    if (i == 0x3B || i == 0x01) continue;
    const std::uint8_t code = image[kBlocks[1] + static_cast<std::size_t>(i)];
    kit::Control* key = Find(kb::KeyName(i));
    EXPECT_EQ(key->GetText(), halvren::keys::KeyCapLegend(code, halvren::keys::KeyLayout::Standard)) << i;
    EXPECT_EQ(key->GetToolTip(), halvren::keys::UsageName(code, none)) << i;
    EXPECT_EQ(key->GetAccessibleName(), halvren::keys::UsageName(code, none)) << i;
  }
  // Profile 1 shows its own keys.
  ASSERT_TRUE(ClickOn(L"profile0"));
  EXPECT_EQ(Find(L"KB_3B")->GetText(), L"A");
  EXPECT_EQ(Find(L"led_Speed_dispaly")->GetText(), L"3");
}

// One remap through the key dialog: the profile shown first, the key clicked (or the FN list's
// item chosen), what the dialog is given, and what the keyboard must hold afterwards.
struct RemapCase {
  const char* name;
  int profile;
  bool fn;
  int key;  // key index, or FN item
  std::function<void(kit::Window&)> choose;
  std::uint8_t code;           // the key's byte in its block
  std::uint16_t combination;   // the slot's two bytes, for a combination code
  const wchar_t* macro;        // the slot's name, for a macro code
};

void Capture(kit::Window&, std::initializer_list<unsigned> keys) {
  std::uint64_t t = 1000;
  for (unsigned vk : keys) Press(vk, t += 100);
}

const RemapCase kRemaps[] = {
    {"KeyInProfile1", 0, false, 0x3B, [](kit::Window& w) { Capture(w, {kVkB}); }, 0x05, 0, nullptr},
    {"TwoKeysInProfile2", 1, false, 0x01, [](kit::Window& w) { Capture(w, {kVkA, kVkB}); }, 0xE2, 0x0405, nullptr},
    {"CtrlAOnFn3InProfile1", 0, true, 2,
     [](kit::Window& w) {
       EXPECT_TRUE(hl::Click(In(w, L"ctrl_check")));
       Capture(w, {kVkA});
       EXPECT_EQ(In(w, L"result_key_value")->GetText(), L"Ctrl+A");
     },
     0xE2, 0x8104, nullptr},
    {"MultimediaOnFn12InProfile2", 1, true, 11,
     [](kit::Window& w) {
       EXPECT_TRUE(hl::Click(In(w, L"multimedia_setting")));
       EXPECT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(In(w, L"result_mulitmedia_value")), 4));
     },
     0xA4, 0, nullptr},
    {"MacroInProfile2", 1, false, 0x00,
     [](kit::Window& w) {
       EXPECT_TRUE(hl::Click(In(w, L"macro_setting")));
       EXPECT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(In(w, L"result_macro_value")), 0));
     },
     0xC2, 0, L"Wave"},
    {"F13InProfile1", 0, false, 0x10, [](kit::Window& w) { Capture(w, {kVkF13}); }, 0x68, 0, nullptr},
};

class KeyboardRemap : public KeyboardPageTest, public ::testing::WithParamInterface<RemapCase> {};

TEST_P(KeyboardRemap, EndsInTheKeyboardsBlocksByteForByte) {
  const RemapCase& c = GetParam();
  ASSERT_TRUE(OpenPage());
  const emu::Image before = DeviceImage();
  ASSERT_TRUE(ClickOn(c.profile == 0 ? L"profile0" : L"profile1"));
  int runs = 0;
  backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) {
    ++runs;
    if (c.fn) {
      EXPECT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(In(w, L"FN_key_setting")), c.key));
    }
    c.choose(w);
    EXPECT_TRUE(hl::Click(In(w, L"btn_ok")));
  });
  ASSERT_TRUE(ClickOn(c.fn ? L"FN_Setting" : kb::KeyName(c.key)));
  ASSERT_EQ(runs, 1);
  // Nothing reaches the keyboard before the write.
  EXPECT_EQ(DeviceImage(), before);
  ASSERT_TRUE(Write());
  const emu::Image after = DeviceImage();

  emu::Image expected = before;
  const std::size_t at = kBlocks[c.profile] + (c.fn ? kb::kFnCodesOffset + static_cast<std::size_t>(c.key) : static_cast<std::size_t>(c.key));
  expected[at] = c.code;
  if (halvren::keys::IsCombinationCode(c.code)) {
    for (std::size_t block : kBlocks) {
      expected[block + halvren::keys::CombinationSlotOffset(c.code)] = static_cast<std::uint8_t>(c.combination >> 8);
      expected[block + halvren::keys::CombinationSlotOffset(c.code) + 1] = static_cast<std::uint8_t>(c.combination & 0xFF);
    }
  }
  expected[emu::tarn::kProfile] = static_cast<std::uint8_t>(c.profile);
  if (c.macro != nullptr) {
    const std::size_t slot = emu::tarn::kMacros + (c.code - 0xC0u) * kSlotBytes;
    std::vector<std::uint8_t> name(emu::kTarnMacroName, 0);
    for (std::size_t i = 0; c.macro[i] != 0; ++i) name[2 * i + 1] = static_cast<std::uint8_t>(c.macro[i]);
    std::copy(name.begin(), name.end(), expected.begin() + static_cast<std::ptrdiff_t>(slot));
    std::copy(kWaveData.begin(), kWaveData.end(), expected.begin() + static_cast<std::ptrdiff_t>(slot + emu::kTarnMacroName));
  }
  for (std::size_t i = emu::hdr::kEnd; i < after.size(); ++i) {
    EXPECT_EQ(after[i], expected[i]) << "byte " << i;
  }
  // The page shows the key as changed.
  if (!c.fn) {
    EXPECT_EQ(dynamic_cast<kit::Button*>(Find(kb::KeyName(c.key)))->GetNormalImage(), L"Image\\key_change.png");
  }
}

INSTANTIATE_TEST_SUITE_P(Remaps, KeyboardRemap, ::testing::ValuesIn(kRemaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardPageTest, ResetGivesTheKeyItsDefaultAndAProfileSwitchKeepsRemaps) {
  emu::Image image = DeviceImage();
  image[kBlocks[1] + 0x05] = 0x1D;  // F5 -> Z in profile 2
  StoreDeviceImage(image);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(ClickOn(L"profile1"));
  auto* f5 = dynamic_cast<kit::Button*>(Find(L"KB_05"));
  EXPECT_EQ(f5->GetText(), L"Z");
  EXPECT_EQ(f5->GetNormalImage(), L"Image\\key_change.png");
  // Remap F6 in profile 2, look at profile 1 and come back: the remap and its look stay.
  backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) {
    Capture(w, {kVkB});
    EXPECT_TRUE(hl::Click(In(w, L"btn_ok")));
  });
  ASSERT_TRUE(ClickOn(L"KB_06"));
  ASSERT_TRUE(ClickOn(L"profile0"));
  EXPECT_EQ(Find(L"KB_06")->GetText(), L"F6");
  ASSERT_TRUE(ClickOn(L"profile1"));
  EXPECT_EQ(Find(L"KB_06")->GetText(), L"B");
  backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) { EXPECT_TRUE(hl::Click(In(w, L"btn_reset"))); });
  ASSERT_TRUE(ClickOn(L"KB_05"));
  EXPECT_EQ(f5->GetText(), L"F5");
  EXPECT_EQ(f5->GetNormalImage(), L"Image\\key_normal.png");
  ASSERT_TRUE(Write());
  EXPECT_EQ(DeviceImage()[kBlocks[1] + 0x05], 0x3E);
  EXPECT_EQ(DeviceImage()[kBlocks[1] + 0x06], 0x05);
  EXPECT_EQ(DeviceImage()[emu::tarn::kProfile], 1) << "the displayed profile becomes the active one";
}

TEST_F(KeyboardPageTest, AWriteKeepsTheKeyboardsOwnCombinationsAndMacros) {
  // The keyboard's combinations (Ctrl+C, Ctrl+V, and a third one only profile 2's FN_1 uses) and
  // its two macros, one used by a key.
  emu::Image image = DeviceImage();
  for (std::size_t block : kBlocks) {
    image[block + 156] = 0x04;
    image[block + 157] = 0x05;
  }
  image[kBlocks[1] + kb::kFnCodesOffset] = 0xE2;
  image[kBlocks[0] + 0x10] = 0xC1;
  StoreDeviceImage(image);
  withVelkPage = true;
  ASSERT_TRUE(OpenPage());
  ASSERT_NE(frame->GetPaintManager().FindControl(L"led_light"), Find(L"led_light")) << "the Velk page's slider comes first";
  // The keyboard's tab (the second of the two pages made here).
  auto* tabs = dynamic_cast<kit::TabLayout*>(frame->GetPaintManager().FindControl(L"tab_switch"));
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(tabs->SelectItem(tabs->GetItemIndex(page)));
  backend->Pump();
  const emu::Image before = DeviceImage();
  // Only the lighting changes.
  auto* light = dynamic_cast<kit::Slider*>(Find(L"led_light"));
  ASSERT_TRUE(hl::DragSlider(light, 2));
  EXPECT_EQ(Find(L"led_light_display")->GetText(), L"2");
  ASSERT_TRUE(Write());
  const emu::Image after = DeviceImage();
  std::set<std::size_t> changed;
  for (std::size_t i = emu::hdr::kEnd; i < after.size(); ++i) {
    if (before[i] != after[i]) changed.insert(i);
  }
  EXPECT_EQ(changed, (std::set<std::size_t>{emu::tarn::kLed + 2}));
  EXPECT_EQ(Find(L"KB_10")->GetText(), L"Triple click");
}

TEST_F(KeyboardPageTest, ARefusedMacroWriteLeavesTheKeyboardAndTheEditsAsTheyWere) {
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) {
    EXPECT_TRUE(hl::Click(In(w, L"macro_setting")));
    EXPECT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(In(w, L"result_macro_value")), 0));
    EXPECT_TRUE(hl::Click(In(w, L"btn_ok")));
  });
  ASSERT_TRUE(ClickOn(L"KB_3B"));
  backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) {
    Capture(w, {kVkB});
    EXPECT_TRUE(hl::Click(In(w, L"btn_ok")));
  });
  ASSERT_TRUE(ClickOn(L"KB_3C"));
  const emu::Image before = DeviceImage();
  emu::FaultSet faults;
  faults.fails.push_back({"Device_WriteMacroData", -1, 1});
  ASSERT_TRUE(emu::StoreFaults(Files(Family::Tarn), faults));
  ASSERT_TRUE(Write());
  ASSERT_TRUE(backend->PumpUntil([&] { return !messages.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(messages, (std::vector<std::wstring>{Text(L"*976", L"3")}));
  EXPECT_EQ(DeviceImage(), before) << "the keyboard keeps everything it held";
  EXPECT_EQ(Find(L"KB_3B")->GetText(), L"Wave") << "the page keeps the edits";
  EXPECT_EQ(Find(L"KB_3C")->GetText(), L"B");
  // Written again, everything arrives.
  ASSERT_TRUE(Write());
  EXPECT_EQ(DeviceImage()[kBlocks[0] + 0x3B], 0xC2);
  EXPECT_EQ(DeviceImage()[kBlocks[0] + 0x3C], 0x05);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(KeyboardPageTest, ASavedImageImportsBack) {
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  const fs::path file = root / "keyboard.bin";
  dialogs.QueueAnswer(Wide(file.string()));
  ASSERT_TRUE(ClickOn(L"save_data_Tarn"));
  const emu::Image saved = DeviceImage();
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, saved);
  // The keyboard changes (a remap written), then the file goes back to it.
  backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) {
    Capture(w, {kVkB});
    EXPECT_TRUE(hl::Click(In(w, L"btn_ok")));
  });
  ASSERT_TRUE(ClickOn(L"KB_3B"));
  ASSERT_TRUE(Write());
  ASSERT_NE(DeviceImage(), saved);
  EXPECT_EQ(Find(L"KB_3B")->GetText(), L"B");
  dialogs.QueueAnswer(Wide(file.string()));
  ASSERT_TRUE(ClickOn(L"import_data_Tarn"));
  // The read is adopted first and the view follows with the read notification, so the wait is
  // for the view itself.
  EXPECT_TRUE(backend->PumpUntil(
      [&] { return !page->Connecting() && !frame->JobRunning() && Find(L"KB_3B")->GetText() == L"A"; },
      std::chrono::seconds(20)))
      << "the page read the keyboard back";
  EXPECT_EQ(DeviceImage(), saved);
  EXPECT_TRUE(messages.empty());
}

// The keyboard takes any image of its length (another family's too) and opens with it: the page
// reads it back as it reads any import, without a question, and the reset button brings the
// default image back.
TEST_F(KeyboardPageTest, AnotherDevicesImageIsReadBackAndTheDefaultRestoresIt) {
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<std::uint8_t> velk = read(programDir / "VLDXVelkBData_Cfg2.bin");
  ASSERT_EQ(velk.size(), 2048u);
  dialogs.QueueAnswer(Wide((programDir / "VLDXVelkBData_Cfg2.bin").string()));
  const int readsBefore = page->Reads();
  ASSERT_TRUE(ClickOn(L"import_data_Tarn"));
  ASSERT_TRUE(backend->PumpUntil([&] { return page->Reads() > readsBefore && !frame->JobRunning() && RootEnabled(); },
                                 std::chrono::seconds(20)));
  EXPECT_EQ(DeviceImage(), emu::Image(velk.begin(), velk.end()));
  EXPECT_EQ(page->GetConnected(), 1);
  EXPECT_TRUE(messages.empty());

  ASSERT_TRUE(ClickOn(L"reset_data_Tarn"));
  ASSERT_TRUE(backend->PumpUntil([&] { return !frame->JobRunning() && RootEnabled() && Find(L"KB_3B")->GetText() == L"A"; },
                                 std::chrono::seconds(20)));
  EXPECT_EQ(DeviceImage(), emu::Image(read(programDir / "DefaultData_1.bin")));
  EXPECT_EQ(messages, std::vector<std::wstring>{Text(L"*411")}) << "only the reset's question";
}

// Reset replaces everything the keyboard holds: it asks first; Cancel leaves the keyboard as it
// was, OK writes the default image and the page reads the keyboard back.
TEST_F(KeyboardPageTest, ResetAsksFirstAndCancelLeavesTheKeyboard) {
  emu::Image image = DeviceImage();
  image[kBlocks[0] + 0x3B] = 0x05;  // A -> B
  StoreDeviceImage(image);
  ASSERT_TRUE(OpenPage());
  const emu::Image before = DeviceImage();
  std::vector<bool> answers = {false, true};
  backend->SetModalScript(L"MessageBox", [&](kit::Window& box) {
    messages.push_back(box.FindControl(L"label_display")->GetText());
    const bool ok = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    EXPECT_TRUE(hl::Click(box.FindControl(ok ? L"btn_ok" : L"btn_cancel")));
  });
  ASSERT_TRUE(ClickOn(L"reset_data_Tarn"));
  backend->Pump();
  ASSERT_EQ(messages, std::vector<std::wstring>{Text(L"*411")});
  EXPECT_NE(messages[0], L"*411") << "the language has the text";
  EXPECT_EQ(DeviceImage(), before);
  EXPECT_EQ(Find(L"KB_3B")->GetText(), L"B");
  ASSERT_TRUE(ClickOn(L"reset_data_Tarn"));
  EXPECT_TRUE(backend->PumpUntil(
      [&] { return !page->Connecting() && !frame->JobRunning() && Find(L"KB_3B")->GetText() == L"A"; },
      std::chrono::seconds(20)))
      << "the default image reached the keyboard and was read back";
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_NE(DeviceImage(), before);
}

// Without its keyboard the page is out of reach and looks it: dimmed like the mouse pages.
TEST_F(KeyboardPageTest, AnUnpluggedKeyboardsPageIsDimmed) {
  auto dimmed = [&] {
    const kit::headless::RecordingCanvas canvas = hl::WindowOf(page)->Paint();
    for (const auto& op : canvas.ops) {
      if (op.kind == kit::headless::DrawOp::kFill && op.color == 0x9914171Cu && op.rect == page->GetRoot()->GetPos()) return true;
    }
    return false;
  };
  ASSERT_TRUE(OpenPage());
  EXPECT_FALSE(dimmed());
  ASSERT_TRUE(Files(Family::Tarn).SetPlugged(false));
  // What the main window tells the page when it finds the keyboard gone.
  frame->GetPaintManager().SendNotify(nullptr, std::wstring(halvren::device::kTarnConnectError), 0, 0);
  backend->Pump();
  EXPECT_FALSE(RootEnabled());
  EXPECT_TRUE(dimmed());
}

TEST_F(KeyboardPageTest, ImageTransfersWithoutTheKeyboardOrAGoodFileEndInAMessage) {
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  const emu::Image before = DeviceImage();
  // A file of the wrong size never reaches the keyboard.
  const fs::path shortFile = root / "short.bin";
  std::ofstream(shortFile, std::ios::binary) << std::string(100, 'x');
  dialogs.QueueAnswer(Wide(shortFile.string()));
  ASSERT_TRUE(ClickOn(L"import_data_Tarn"));
  ASSERT_TRUE(backend->PumpUntil([&] { return messages.size() == 1; }, std::chrono::seconds(5)));
  EXPECT_EQ(DeviceImage(), before);
  // Without the keyboard: "*081" and no file.
  ASSERT_TRUE(Files(Family::Tarn).SetPlugged(false));
  const fs::path file = root / "absent.bin";
  dialogs.QueueAnswer(Wide(file.string()));
  ASSERT_TRUE(ClickOn(L"save_data_Tarn"));
  ASSERT_TRUE(backend->PumpUntil([&] { return messages.size() == 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(messages[1], Text(L"*081"));
  EXPECT_FALSE(fs::exists(file));
}

// The keyboard refusing its image (a read for a save, a write or a reload for an import or a reset)
// is told with the page's "*083", the same message wherever it happens.
TEST_F(KeyboardPageTest, AnImageTheKeyboardRefusesEndsInThePagesMessage) {
  struct Case {
    const char* entry;
    const wchar_t* button;
    bool file;  // the transfer takes a chosen file
  } const cases[] = {
      {"Device_ReadEEPromData", L"save_data_Tarn", true},
      {"Device_WriteEEpromData", L"import_data_Tarn", true},
      {"Device_ReloadDevice", L"import_data_Tarn", true},
      {"Device_WriteEEpromData", L"reset_data_Tarn", false},
  };
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  const fs::path good = root / "good.bin";
  {
    const emu::Image image = DeviceImage();
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    messages.clear();
    const fs::path target = root / "saved.bin";
    fs::remove(target);
    emu::FaultSet faults;
    faults.fails.push_back({c.entry, -1, 1});
    ASSERT_TRUE(emu::StoreFaults(Files(Family::Tarn), faults));
    if (c.file) dialogs.QueueAnswer(Wide((std::wstring_view(c.button) == L"save_data_Tarn" ? target : good).string()));
    ASSERT_TRUE(ClickOn(c.button));
    ASSERT_TRUE(backend->PumpUntil([&] { return !messages.empty(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(backend->PumpUntil([&] { return !page->Connecting() && !frame->JobRunning(); }, std::chrono::seconds(20)));
    // A reset asks first (answered OK); the refusal is the one message after it.
    std::vector<std::wstring> expected{Text(L"*083")};
    if (std::wstring_view(c.button) == L"reset_data_Tarn") expected.insert(expected.begin(), Text(L"*411"));
    EXPECT_EQ(messages, expected);
    EXPECT_FALSE(fs::exists(target)) << "a failed save leaves no file";
    ASSERT_TRUE(emu::StoreFaults(Files(Family::Tarn), {}));
    ASSERT_TRUE(Settle());
  }
}

// The names of the macros the keyboard holds, slot by slot (empty slots left out).
std::vector<std::wstring> KeyboardMacroNames(const emu::Image& image) {
  std::vector<std::wstring> names;
  for (int slot = 0; slot < emu::kTarnMacroSlots; ++slot) {
    const std::size_t at = emu::tarn::kMacros + static_cast<std::size_t>(slot) * kSlotBytes;
    const std::wstring name = halvren::macro::DecodeNameField(image.data() + at, emu::kTarnMacroName);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

TEST_F(KeyboardPageTest, TheMacroWindowOpensOnTheKeyboardLibraryWithTheKeyboardsMacros) {
  ASSERT_TRUE(OpenPage());
  const std::vector<std::wstring> onKeyboard = KeyboardMacroNames(DeviceImage());
  ASSERT_FALSE(onKeyboard.empty()) << "the keyboard holds macros";
  int runs = 0;
  backend->SetModalScript(L"MacroManagerPage", [&](kit::Window& w) {
    ++runs;
    auto* names = dynamic_cast<halvren::macro::pages::MacroListUI*>(In(w, L"listex"));
    ASSERT_NE(names, nullptr);
    // The library's macro, then the keyboard's.
    ASSERT_EQ(names->RowCount(), static_cast<int>(1 + onKeyboard.size()));
    EXPECT_EQ(names->RowText(0), L"Wave");
    for (std::size_t i = 0; i < onKeyboard.size(); ++i) EXPECT_EQ(names->RowText(static_cast<int>(i + 1)), onKeyboard[i]);
    names->SelectItem(0, true);
    g_backend->Pump();
    auto* content = dynamic_cast<halvren::macro::pages::MacroListUI*>(In(w, L"listex1"));
    ASSERT_NE(content, nullptr);
    EXPECT_GT(content->RowCount(), 0) << "the selected macro's events are shown";
    EXPECT_TRUE(hl::Click(In(w, L"okbtn")));
  });
  ASSERT_TRUE(ClickOn(L"macro_manager"));
  EXPECT_EQ(runs, 1);
  // They are in the library file too, so the window shows them again next time.
  halvren::macro::MacroLibrary saved(halvren::macro::MacroFamily::Tarn);
  halvren::macro::MacroPaths paths;
  paths.base = root / "Norvela_MacroBin";
  ASSERT_TRUE(halvren::macro::LoadLibraryFile(saved, (paths.base / "MacroKeyBoardData_Brisa.hex").wstring(), true, paths));
  EXPECT_EQ(saved.records.size(), 1 + onKeyboard.size());
}

// The window's insert menu makes the keyboard's own rows: a key press (0x81 with the key's
// usage, shown by its name), a delay (type 4) and a left click (button bit 1 pressed, 50 ms,
// released), each stored at once.
TEST_F(KeyboardPageTest, TheMacroWindowInsertsKeyboardRows) {
  ASSERT_TRUE(OpenPage());
  auto& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn);
  std::vector<std::wstring> rowTexts;
  backend->SetModalScript(L"MacroManagerPage", [&](kit::Window& w) {
    auto* names = dynamic_cast<halvren::macro::pages::MacroListUI*>(In(w, L"listex"));
    ASSERT_NE(names, nullptr);
    names->SelectItem(0, true);
    g_backend->Pump();
    auto* content = dynamic_cast<halvren::macro::pages::MacroListUI*>(In(w, L"listex1"));
    ASSERT_NE(content, nullptr);
    content->SelectItem(-1, false);  // new rows go to the end
    auto* insert = dynamic_cast<kit::Combo*>(In(w, L"macro_insert_combo"));
    ASSERT_NE(insert, nullptr);
    g_backend->SetModalScript(L"MacroEdit", [&](kit::Window& d) {
      ASSERT_TRUE(hl::PressKey(hl::WindowOf(In(d, L"btn_ok")), kVkB));
      EXPECT_EQ(In(d, L"result_value")->GetText(), L"B");
      EXPECT_TRUE(hl::Click(In(d, L"btn_ok")));
    });
    ASSERT_TRUE(hl::SelectComboItem(insert, 0));
    g_backend->Pump();
    g_backend->SetModalScript(L"MacroEdit", [&](kit::Window& d) {
      auto* edit = dynamic_cast<kit::Edit*>(In(d, L"result_value"));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->GetText(), L"50");
      edit->SetText(L"");
      hl::TypeText(edit, L"300");
      EXPECT_TRUE(hl::Click(In(d, L"btn_ok")));
    });
    ASSERT_TRUE(hl::SelectComboItem(insert, 2));
    g_backend->Pump();
    ASSERT_TRUE(hl::SelectComboItem(insert, 3));
    g_backend->Pump();
    for (int i = 0; i < content->RowCount(); ++i) rowTexts.push_back(content->RowText(i));
    EXPECT_TRUE(hl::Click(In(w, L"okbtn")));
  });
  ASSERT_TRUE(ClickOn(L"macro_manager"));
  // Wave's rows (a loop of 1, A pressed, 32 ms, A released), then the new ones, then the end.
  std::vector<std::uint8_t> expected = {0x05, 0x00, 0x81, 0x04, 0x04, 0x00, 0x20, 0x01, 0x04,
                                        0x81, 0x05, 0x04, 0x01, 0x2C, 0x82, 0x01, 0x04, 0x00, 0x32, 0x02, 0x01, 0x06};
  ASSERT_FALSE(library.records.empty());
  std::vector<std::uint8_t> stored = library.records[0]->data;
  while (!stored.empty() && stored.back() == 0 && stored.size() > expected.size()) stored.pop_back();
  EXPECT_EQ(stored, expected);
  ASSERT_GE(rowTexts.size(), 4u);
  EXPECT_EQ(rowTexts[3], L"B") << "the key row shows the key";
}

TEST_F(KeyboardPageTest, ASeventhMacroIsRefusedInTheDialog) {
  std::vector<std::wstring> names{L"Wave"};
  for (int i = 0; i < 6; ++i) names.push_back(L"M" + std::to_wstring(i));
  ASSERT_TRUE(WriteLibraryFile(names));
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  // Slots 1 and 2 hold the keyboard's two macros, which no key uses: four new macros take the
  // free slots, two more take the places of the unused ones, and a seventh is refused.
  for (int i = 0; i < 7; ++i) {
    bool refused = false;
    backend->SetModalScript(L"KeyEdit", [&](kit::Window& w) {
      EXPECT_TRUE(hl::Click(In(w, L"macro_setting")));
      EXPECT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(In(w, L"result_macro_value")), i));
      const std::size_t shown = messages.size();
      EXPECT_TRUE(hl::Click(In(w, L"btn_ok")));
      g_backend->Pump();
      refused = messages.size() > shown;
      if (refused) {
        EXPECT_TRUE(hl::Click(In(w, L"btn_cancel")));
      }
    });
    ASSERT_TRUE(ClickOn(kb::KeyName(0x20 + i)));
    EXPECT_EQ(refused, i == 6) << i;
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), Text(L"*080"));
  EXPECT_EQ(Find(kb::KeyName(0x26))->GetToolTip(), halvren::keys::UsageName(DeviceImage()[kBlocks[0] + 0x26], halvren::keys::MapTextLookup{}));
  EXPECT_EQ(Find(kb::KeyName(0x26))->GetText(),
            halvren::keys::KeyCapLegend(DeviceImage()[kBlocks[0] + 0x26], halvren::keys::KeyLayout::Standard));
  EXPECT_EQ(Find(kb::KeyName(0x25))->GetText(), L"M4");
}

// The recorder in the macro window: the keyboard's rows (every key a key-usage row, modifiers
// included; buttons by their bit; delays of type 4), and what each way of closing the window
// while recording keeps.
struct MacroWindowRecording {
  const char* name;
  const wchar_t* closeWith;  // "" when the record button ends the recording
  bool kept;
};

class KeyboardMacroRecorder : public KeyboardPageTest, public ::testing::WithParamInterface<MacroWindowRecording> {};

TEST_P(KeyboardMacroRecorder, RecordsIntoTheSelectedMacroAndRemovesTheHooks) {
  const MacroWindowRecording& c = GetParam();
  ASSERT_TRUE(OpenPage());
  auto& library = halvren::macro::ProcessMacroLibrary(halvren::macro::MacroFamily::Tarn);
  std::uint64_t now = 5000;
  auto key = [&](unsigned vk, bool down) {
    now += 10;
    platform::KeyEvent e;
    e.virtualKey = vk;
    e.down = down;
    e.timeMs = now;
    platform::FakeInputHook::Inject(e);
  };
  int runs = 0;
  backend->SetModalScript(L"MacroManagerPage", [&](kit::Window& w) {
    ++runs;
    auto* names = dynamic_cast<halvren::macro::pages::MacroListUI*>(In(w, L"listex"));
    ASSERT_NE(names, nullptr);
    names->SelectItem(0, true);
    g_backend->Pump();
    kit::Control* record = In(w, L"recordButton");
    EXPECT_FALSE(In(w, L"delay_edit")->IsEnabled());
    ASSERT_TRUE(hl::Click(record));
    g_backend->Pump();
    EXPECT_EQ(platform::FakeInputHook::RunningCount(), 1);
    EXPECT_EQ(record->GetText(), L"*043");
    for (const wchar_t* locked : {L"macro_edit_layout", L"AddMacroButton", L"DeleteMacroButton", L"listex"}) {
      EXPECT_FALSE(In(w, locked)->IsEnabled()) << kit::ToUtf8(locked);
    }
    // The pointer leaves the record button for the name list.
    for (kit::Control* over : {record, static_cast<kit::Control*>(names)}) {
      kit::MouseInput in;
      in.action = kit::MouseAction::kMove;
      in.button = kit::MouseButton::kNone;
      in.pt = over->GetPos().Center();
      hl::WindowOf(record)->InjectMouse(in);
    }
    g_backend->Pump();
    key(0xA0, true);  // Shift
    key(kVkA, true);
    key(kVkA, true);  // a repeat
    key(kVkA, false);
    key(0xA0, false);
    now += 10;
    platform::FakeInputHook::Inject(platform::MouseButtonEvent{platform::MouseButton::Left, true, false, now});
    now += 10;
    platform::FakeInputHook::Inject(platform::MouseButtonEvent{platform::MouseButton::Left, false, false, now});
    g_backend->Pump();
    // The window read the library file, which keeps a macro's whole data field.
    EXPECT_EQ(library.records[0]->data, kb::SlotData(kWaveData)) << "nothing is stored before the recording ends";
    if (*c.closeWith == 0) {
      ASSERT_TRUE(hl::Click(record));
      g_backend->Pump();
      EXPECT_EQ(platform::FakeInputHook::RunningCount(), 0);
      EXPECT_EQ(record->GetText(), L"*042");
      EXPECT_TRUE(In(w, L"AddMacroButton")->IsEnabled());
      EXPECT_TRUE(hl::Click(In(w, L"okbtn")));
    } else {
      EXPECT_TRUE(hl::Click(In(w, c.closeWith)));
    }
  });
  ASSERT_TRUE(ClickOn(L"macro_manager"));
  backend->Pump();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(platform::FakeInputHook::RunningCount(), 0) << "no hook outlives the window";
  // Shift is the keyboard's own code 0x82, A its usage 4, the left button bit 1; 10 ms apart; the
  // data ends with a 0 after the end mark, as every stored recording does.
  const std::vector<std::uint8_t> recorded = {0x05, 0x00, 0x81, 0x82, 0x04, 0x00, 0x0A, 0x81, 0x04, 0x04, 0x00, 0x14,
                                              0x01, 0x04, 0x04, 0x00, 0x0A, 0x01, 0x82, 0x04, 0x00, 0x0A, 0x82, 0x01,
                                              0x04, 0x00, 0x0A, 0x02, 0x01, 0x06, 0x00};
  // Wave, then the keyboard's own macros (which joined the library when the window opened).
  ASSERT_EQ(library.records.size(), 1u + KeyboardMacroNames(DeviceImage()).size());
  EXPECT_EQ(library.records[0]->data, c.kept ? recorded : kb::SlotData(kWaveData));
  // The library file holds what the library holds.
  const fs::path file = root / "Norvela_MacroBin" / "MacroKeyBoardData_Brisa.hex";
  if (c.kept) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto& format = halvren::macro::FormatOf(halvren::macro::MacroFamily::Tarn);
    ASSERT_EQ(bytes.size(), format.recordBytes * library.records.size());
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(format.nameBytes)));
  }
}

INSTANTIATE_TEST_SUITE_P(EndedBy, KeyboardMacroRecorder,
                         ::testing::Values(MacroWindowRecording{"RecordButton", L"", true},
                                           MacroWindowRecording{"Ok", L"okbtn", true},
                                           MacroWindowRecording{"Cancel", L"cancelbtn", false},
                                           MacroWindowRecording{"Close", L"closebtn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// After a reset the keyboard is read again: until that read is over the page takes no edit and
// no second click, which the read would replace or which would write during it.
TEST_F(KeyboardPageTest, TheReadAfterAResetKeepsThePageDisabledUntilItIsOver) {
  ASSERT_TRUE(OpenPage());
  RecordMessages();
  ASSERT_TRUE(ClickOn(L"reset_data_Tarn"));
  ASSERT_TRUE(page->Connecting());
  EXPECT_FALSE(RootEnabled());
  EXPECT_FALSE(ClickOn(L"reset_data_Tarn")) << "a second click while the keyboard is read";
  EXPECT_FALSE(ClickOn(L"KB_3B")) << "an edit the read would replace";
  EXPECT_TRUE(backend->PumpUntil([&] { return !page->Connecting() && RootEnabled(); }, std::chrono::seconds(20)));
  EXPECT_EQ(messages, std::vector<std::wstring>{Text(L"*411")}) << "only the reset's question";
}

}  // namespace
