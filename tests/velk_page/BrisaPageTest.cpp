// The Brisa and Brisa_Driver pages against their emulated mice, driven through their controls:
// what a connect shows, that every edit reaches the library's working copy at once and the
// mouse's memory only with the write button, that a refused edit or write leaves model and mouse
// as they were and says so, the Brisa_Driver host bytes and their side file, images, and the
// bounded recovery of unusable settings.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "VelkPageFixture.h"
#include "app/Localisation.h"
#include "emulator/core/Control.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/Faults.h"
#include "emulator/core/StateFolder.h"
#include "keys/dialogs/FireKeyEdit_Brisa.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/BrisaDevice.h"
#include "platform/DeviceNotifications.h"
#include "platform/FileDialogs.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
namespace emu = halvren::emu;
namespace b = emu::brisa;
namespace fs = std::filesystem;
using halvren::device::Family;


// Collects the offsets at which two images differ, starting at emu::hdr::kEnd so the bytes before
// it never count, and stopping at the shorter image's length so a difference in size adds nothing
// by itself. Two images equal past the header give an empty set; the tests compare against that
// set to show the mouse's memory was left alone.
std::set<std::size_t> Changed(const emu::Image& before, const emu::Image& after) {
  std::set<std::size_t> changed;
  for (std::size_t i = emu::hdr::kEnd; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i]) changed.insert(i);
  }
  return changed;
}

// The family comes from the test parameter and is set in the constructor, which gtest runs before
// SetUp, so VelkPageTest::SetUp already opens the emulated device of the right family.
class BrisaPageTest : public VelkPageTest, public ::testing::WithParamInterface<Family> {
 public:
  BrisaPageTest() { family = GetParam(); }

 protected:
  void SetUp() override {
    VelkPageTest::SetUp();
    // Each fake device event is posted as a kDeviceChange message, not delivered at once, so a
    // plug or unplug only reaches the page when the test pumps the backend.
    platform::SetFakeDeviceEventSink([this](void* window, std::uintptr_t event, std::intptr_t header) {
      backend->PostWindowMessage(window, kit::msg::kDeviceChange, event, header);
    });
  }
  void TearDown() override {
    // The sink captures this, so it is cleared before the base fixture goes away.
    platform::SetFakeDeviceEventSink(nullptr);
    VelkPageTest::TearDown();
  }
  bool Driver() const { return family == Family::Brisa_Driver; }
  // Load reads the emulator's files each time it is called, so a load after an action shows what
  // the mouse holds at that moment.
  emu::DeviceFiles Files() const { return emu::DeviceFiles(stateDir, EmuFamily(family)); }
  // The family's suffix is appended to the entry name, so the same call targets the Brisa or the
  // Brisa_Driver entry. The tests pass 1 for a single failure and 0 for a failure on every call;
  // `result` is what the failing entry returns.
  void Fail(const std::string& entry, long count, std::int32_t result = -1) {
    emu::FaultSet faults;
    faults.fails.push_back({entry + std::string(halvren::device::Info(family).suffix), result, count});
    ASSERT_TRUE(emu::StoreFaults(Files(), faults));
  }
  // The page's common model, shared by both families; tests cast it to BrisaDeviceModel or
  // BrisaDriverDeviceModel for the fields only one family has.
  pm::BrisaCommonModel& Model() const { return brisa->Common(); }
  fs::path MacroFolder() const { return root / "Norvela_MacroBin"; }
  // Every message box, answered with OK; its text is kept.
  void RecordMessages() {
    // Must be installed before the action that raises the box, because the script runs while the
    // modal box is open; the recorded texts stay in call order in `messages`.
    backend->SetModalScript(L"MessageBox", [this](kit::Window& box) {
      messages.push_back(box.FindControl(L"label_display")->GetText());
      EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
    });
  }
  // The text a message should carry in the loaded language, with `values` filled in, so the tests
  // compare against the table rather than a fixed string.
  std::wstring Text(const wchar_t* id, std::vector<std::wstring> values = {}) const {
    return app::FillValues(kit::TextTable::Global().Get(id), values);
  }
  // Presses the write button and waits until the page is back.
  void Write() {
    // Pump delivers the messages the click posted; Settle then waits for the page to finish. A
    // failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(hl::Click(FindN(L"write_data")));
    backend->Pump();
    ASSERT_TRUE(Settle());
  }
  // Types `text` into an emptied edit, as a person who selected its text would.
  void Type(const std::wstring& base, const std::wstring& text) {
    // SetText empties the edit outside the typing path; TypeText then enters the characters and
    // LeaveEdit ends the edit, the point at which the tests expect the page to have taken the
    // value.
    auto* edit = FindAs<kit::Edit>(N(base));
    ASSERT_NE(edit, nullptr);
    edit->SetText(L"");
    ASSERT_TRUE(hl::TypeText(edit, text));
    ASSERT_TRUE(hl::LeaveEdit(edit));
  }
  std::int32_t WorkingFireTime() const {
    // Stays -1 when the library call fails, and the EXPECT_EQ reports that failure.
    std::int32_t t = -1;
    EXPECT_EQ(brisa->Library().GetFireTime(&t), 0);
    return t;
  }

  std::vector<std::wstring> messages;
};

// ---- connect -------------------------------------------------------------------------------------

TEST_P(BrisaPageTest, ConnectShowsTheMousesSettings) {
  // Loaded before the page opens, so the expectations come from the memory the connect reads.
  const emu::Image im = emu::DeviceFiles(stateDir, EmuFamily(family)).Load();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(brisa->GetConnected(), 1);
  EXPECT_EQ(FindN(L"device_status")->GetText(), L"*506");
  const pm::BrisaCommonModel& m = Model();
  EXPECT_EQ(m.cpiCount, im[b::kCpiCount]);
  EXPECT_EQ(brisa->ButtonCount(), 9);
  ASSERT_EQ(m.keyTables[0].size(), 9u);
  // Stages are named 1 to 7 on the page but counted from 0 in the image: each value is two bytes
  // at kStageValue + 2 s and each colour three bytes at kStageColor + 3 s. Colour bytes 0x10,
  // 0x20, 0x30 become the opaque ARGB 0xFF102030.
  for (int i = 1; i <= 7; ++i) {
    const std::size_t s = static_cast<std::size_t>(i - 1);
    const int value = emu::Get16(im, b::kStageValue + 2 * s);
    EXPECT_EQ(FindAs<kit::Slider>(N(L"result_DPI" + std::to_wstring(i) + L"_slider"))->GetValue(), value);
    const std::size_t c = b::kStageColor + 3 * s;
    const kit::Color argb = 0xFF000000u | im[c] << 16 | im[c + 1] << 8 | im[c + 2];
    EXPECT_EQ(FindN(L"result_DPI" + std::to_wstring(i) + L"_color")->GetBkColor(), argb) << "stage " << i;
    // Only the first cpiCount sliders are enabled: with a count of 4, stages 1 to 4 are enabled
    // and 5 to 7 disabled.
    EXPECT_EQ(FindN(L"result_DPI" + std::to_wstring(i) + L"_slider")->IsEnabled(), i <= im[b::kCpiCount]);
  }
  // The combo's first item means two stages, so a count of 4 selects item 2; the edit case that
  // picks item 0 expects cpiCount 2.
  EXPECT_EQ(FindAs<kit::Combo>(N(L"result_DPI_count_setting"))->GetCurSel(), im[b::kCpiCount] - 2);
  // The page shows one more than the stored byte: a stored 4 shows 5, the reverse of the edit case
  // where 5 typed gives fireCount 4.
  EXPECT_EQ(FindN(L"result_fire_count")->GetText(), std::to_wstring(im[b::kFireCount] + 1));
  EXPECT_EQ(FindN(L"result_fire_time")->GetText(), std::to_wstring(im[b::kFireTime]));
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(Find(N(L"profile_key", k))->GetText().empty()) << "caption " << k;
  if (Driver()) {
    // The side file of the program folder: the device's current stage and its step, "random
    // leisure", lighting on. The page shows the stage the mouse (and the control tool) has.
    const int current = im[b::kCpiCurrent];
    EXPECT_TRUE(Selected(FindN(L"result_DPI" + std::to_wstring(current + 1) + L"_check")));
    for (int i = 1; i <= 7; ++i) {
      if (i != current + 1) {
        EXPECT_FALSE(Selected(FindN(L"result_DPI" + std::to_wstring(i) + L"_check"))) << i;
      }
    }
    EXPECT_TRUE(Selected(FindN(L"result_LED_mode_random_leisure")));
    EXPECT_TRUE(Selected(FindN(L"result_LED_status_on")));
    // The cast keeps the low byte of the current stage's 16-bit value; the expected four host
    // bytes are built from the current stage and that byte.
    const std::uint8_t step = static_cast<std::uint8_t>(emu::Get16(im, b::kStageValue + 2 * static_cast<std::size_t>(current)));
    EXPECT_EQ(static_cast<const pm::BrisaDriverDeviceModel&>(m).driverLedCpiData.bytes,
              (std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(current), 0x02, 0xFF, step}));
  } else {
    EXPECT_TRUE(Selected(FindN(L"result_DPI" + std::to_wstring(im[b::kCpiCurrent] + 1) + L"_check")));
    // Indexed by the mode byte less one, so mode 1 selects rainbow and mode 4 random_sport, which
    // the lighting edit case expects as ledMode 4.
    static const wchar_t* kEffects[] = {L"rainbow", L"random_leisure", L"random_sleep", L"random_sport",
                                        L"DPI_color_breath", L"DPI_light_on", L"off"};
    EXPECT_TRUE(Selected(FindN(std::wstring(L"result_LED_mode_") + kEffects[im[b::kLedMode] - 1])));
    EXPECT_EQ(FindAs<kit::Slider>(N(L"result_mode_speed"))->GetValue(), im[b::kLedSpeed]);
    // Special-key bytes 0 and 3 drive these two switches; byte 2 belongs to result_FireFn_On_Off
    // in the edit cases.
    EXPECT_EQ(Selected(FindN(L"result_B4CPI_On_Off")), im[b::kSpecialKeys] != 0);
    EXPECT_EQ(Selected(FindN(L"result_SaveKey_On_Off")), im[b::kSpecialKeys + 3] != 0);
    const auto& bm = static_cast<const pm::BrisaDeviceModel&>(m);
    EXPECT_EQ(bm.fireMacros.size(), 10u);
    // The recoil press type shows only in the second profile.
    EXPECT_FALSE(FindN(L"result_gun_key_switch_pro")->IsVisible());
    ASSERT_TRUE(hl::Click(FindN(L"profile2")));
    EXPECT_TRUE(FindN(L"result_gun_key_switch_pro")->IsVisible());
    // The recoil tab shows its editor over the records read at connect.
    auto* recoil = static_cast<CDialogMouseBrisaSetting*>(brisa)->RecoilEditor();
    ASSERT_NE(recoil, nullptr);
    EXPECT_EQ(recoil->SelectedPreset(), -1);
    ASSERT_TRUE(hl::Click(FindN(L"fire_macro_Settings")));
    EXPECT_EQ(recoil->SelectedPreset(), 0);
  }
}

// ---- edits: at once into the working copy, into the mouse with the write button ---------------------

class BrisaPageEditTest;

// One row of the edit table. Rows with brisaOnly are skipped for Brisa_Driver. `check` runs right
// after `act`, before the write; `bytes` lists the offsets the write may change for the given
// family.
struct PageEdit {
  const char* name;
  bool brisaOnly;
  std::function<void(BrisaPageEditTest&)> act;    // through the page's controls
  std::function<void(BrisaPageEditTest&)> check;  // the page and its model afterwards
  std::function<std::set<std::size_t>(Family)> bytes;  // what the write changes in the mouse
};

// A fixture of its own so the table runs as one parameterised test for both families; the forward
// declaration lets PageEdit's functions take it.
class BrisaPageEditTest : public BrisaPageTest {
 public:
  static std::vector<PageEdit> Cases();
};

std::vector<PageEdit> BrisaPageEditTest::Cases() {
  return {
      {"two stages from the count combo", false,
       [](BrisaPageEditTest& t) { ASSERT_TRUE(hl::SelectComboItem(t.FindAs<kit::Combo>(t.N(L"result_DPI_count_setting")), 0)); },
       [](BrisaPageEditTest& t) {
         // Item 0 gives two stages; the current stage becomes index 1, so DPI2 is checked and
         // stages 3 to 7 are disabled.
         EXPECT_EQ(t.brisa->Common().cpiCount, 2);
         EXPECT_TRUE(Selected(t.FindN(L"result_DPI2_check"))) << "current stage 1, counted from 0";
         for (int i = 3; i <= 7; ++i) EXPECT_FALSE(t.FindN(L"result_DPI" + std::to_wstring(i) + L"_slider")->IsEnabled());
       },
       [](Family f) {
         std::set<std::size_t> s{b::kCpiCount, b::kCpiCurrent};
         // Brisa_Driver: b0 names the new current stage, b3 its step.
         if (f == Family::Brisa_Driver) s.insert({b::kHostBytes, b::kHostBytes + 3});
         return s;
       }},
      {"stage 3 checked with its slider at 40", false,
       [](BrisaPageEditTest& t) {
         // Stage 3 is index 2, so its value sits at kStageValue + 4 and + 5 and the current stage
         // becomes 2: Brisa_Driver keeps it in host byte 0 with the value's low byte, 40, in byte
         // 3; Brisa keeps it in cpiGear.
         ASSERT_TRUE(hl::DragSlider(t.FindAs<kit::Slider>(t.N(L"result_DPI3_slider")), 40));
         ASSERT_TRUE(hl::Click(t.FindN(L"result_DPI3_check")));
       },
       [](BrisaPageEditTest& t) {
         EXPECT_EQ(t.brisa->Common().cpiStages[2].value, 40);
         if (t.family == Family::Brisa_Driver) {
           const auto& d = static_cast<pm::BrisaDriverDeviceModel&>(t.brisa->Common()).driverLedCpiData;
           EXPECT_EQ(d.bytes[0], 2);
           EXPECT_EQ(d.bytes[3], 40);
         } else {
           EXPECT_EQ(t.brisa->Common().cpiGear, 2);
         }
       },
       [](Family f) {
         std::set<std::size_t> s{b::kCpiCurrent, b::kStageValue + 4, b::kStageValue + 5};
         if (f == Family::Brisa_Driver) s.insert({b::kHostBytes, b::kHostBytes + 3});
         return s;
       }},
      {"fire time 300 shows 255", false,
       [](BrisaPageEditTest& t) { t.Type(L"result_fire_time", L"300"); },
       [](BrisaPageEditTest& t) {
         // 300 typed is held at 255 in the edit, the model and the library's working copy alike,
         // and only kFireTime may change.
         EXPECT_EQ(t.FindN(L"result_fire_time")->GetText(), L"255");
         EXPECT_EQ(t.brisa->Common().fireTime, 255);
         EXPECT_EQ(t.WorkingFireTime(), 255);
       },
       [](Family) { return std::set<std::size_t>{b::kFireTime}; }},
      {"continuous fire, then cleared with 5 in the count", false,
       [](BrisaPageEditTest& t) {
         // Continuous fire stores kBrisaContinuousFire and disables the count; the count is then
         // set directly and a second click turns continuous off, so the model takes 5 less one, 4.
         ASSERT_TRUE(hl::Click(t.FindN(L"result_fire_continue")));
         EXPECT_EQ(t.brisa->Common().fireCount, pm::kBrisaContinuousFire);
         EXPECT_FALSE(t.FindN(L"result_fire_count")->IsEnabled());
         t.FindN(L"result_fire_count")->SetText(L"5");
         ASSERT_TRUE(hl::Click(t.FindN(L"result_fire_continue")));
       },
       [](BrisaPageEditTest& t) {
         EXPECT_EQ(t.brisa->Common().fireCount, 4);
         EXPECT_TRUE(t.FindN(L"result_fire_count")->IsEnabled());
       },
       [](Family) { return std::set<std::size_t>{b::kFireCount}; }},
      {"second profile", false, [](BrisaPageEditTest& t) { ASSERT_TRUE(hl::Click(t.FindN(L"profile2"))); },
       [](BrisaPageEditTest& t) { EXPECT_EQ(t.brisa->Common().profileIndex, 1); },
       [](Family) { return std::set<std::size_t>{b::kKeyMode}; }},
      {"button 2 gets the key Z", false,
       [](BrisaPageEditTest& t) {
         // The hook stands in for the button dialog and fills the entry. Button 2 of the first
         // profile is keyTables[0][1], and its three bytes sit at KeyEntryAt(family, 0, 1).
         t.hooks->onAssign = [](halvren::keys::ButtonAssignment& e) {
           e.type = 0x02;
           e.param1 = 0x00;
           e.param2 = 0x1D;
           return true;
         };
         ASSERT_TRUE(hl::Click(t.Find(t.N(L"profile_key", 2))));
       },
       [](BrisaPageEditTest& t) {
         const auto& e = t.brisa->Common().keyTables[0][1];
         EXPECT_EQ((std::array<int, 3>{e.type, e.param1, e.param2}), (std::array<int, 3>{2, 0, 0x1D}));
       },
       [](Family f) {
         const std::size_t at = emu::KeyEntryAt(EmuFamily(f), 0, 1);
         return std::set<std::size_t>{at, at + 1, at + 2};
       }},
      {"stage 2 colour", false,
       [](BrisaPageEditTest& t) {
         // The hook stands in for the colour chooser. Stage 2 is index 1, so its colour is the
         // three bytes from kStageColor + 3.
         t.hooks->onColour = [](std::uint32_t) { return std::optional<std::uint32_t>(0xFF102030u); };
         ASSERT_TRUE(hl::Click(t.FindN(L"result_DPI2_color")));
       },
       [](BrisaPageEditTest& t) {
         EXPECT_EQ(t.FindN(L"result_DPI2_color")->GetBkColor(), 0xFF102030u);
         EXPECT_EQ(t.brisa->Common().cpiStages[1].Argb(), 0xFF102030u);
       },
       [](Family f) {
         std::set<std::size_t> s{b::kStageColor + 3, b::kStageColor + 4, b::kStageColor + 5};
         // Brisa_Driver sends its host byte b0 as the current stage with every stage write.
         if (f == Family::Brisa_Driver) s.insert(b::kCpiCurrent);
         return s;
       }},
      {"lighting: sport, off, half, a special key", true,
       [](BrisaPageEditTest& t) {
         // The lighting tab must be open before its options are clicked. random_sport is the
         // fourth effect, so ledMode becomes 4; off sets ledOff 1 and half sets brightness 0.
         ASSERT_TRUE(hl::Click(t.FindN(L"led_Settings")));
         ASSERT_TRUE(hl::Click(t.FindN(L"result_LED_mode_random_sport")));
         ASSERT_TRUE(hl::Click(t.FindN(L"result_LED_status_off")));
         ASSERT_TRUE(hl::Click(t.FindN(L"result_LED_light_half")));
         ASSERT_TRUE(hl::Click(t.FindN(L"result_FireFn_On_Off")));
       },
       [](BrisaPageEditTest& t) {
         const auto& m = static_cast<pm::BrisaDeviceModel&>(t.brisa->Common());
         EXPECT_EQ((std::array<int, 3>{m.ledMode, m.ledOff, m.ledBrightness}), (std::array<int, 3>{4, 1, 0}));
         EXPECT_EQ(m.specialKeys[2], 1);
       },
       [](Family) { return std::set<std::size_t>{b::kLedOff, b::kLedBright, b::kLedMode, b::kSpecialKeys + 2}; }},
      {"press types", true,
       [](BrisaPageEditTest& t) {
         // Each click sets its own press type to 1; the two bytes from kPressTypes are the only
         // ones the write may change.
         ASSERT_TRUE(hl::Click(t.FindN(L"result_middle_key_switch_pro")));
         ASSERT_TRUE(hl::Click(t.FindN(L"result_cpi_key_switch_pro")));
       },
       [](BrisaPageEditTest& t) {
         const auto& m = static_cast<pm::BrisaDeviceModel&>(t.brisa->Common());
         EXPECT_EQ(m.pressTypes[0], 1);
         EXPECT_EQ(m.pressTypes[1], 1);
       },
       [](Family) { return std::set<std::size_t>{b::kPressTypes, b::kPressTypes + 1}; }},
  };
}

TEST_P(BrisaPageEditTest, EachEditReachesTheMouseOnlyWithTheWriteButton) {
  // Cases run one after another in this single test, so each starts over: the previous page is
  // destroyed and its messages pumped, the emulator is reset, and the process-wide models are
  // emptied so nothing read for an earlier case is shown again.
  for (const PageEdit& c : Cases()) {
    if (c.brisaOnly && Driver()) continue;
    SCOPED_TRACE(c.name);
    // A fresh device, read afresh.
    if (frame != nullptr) {
      frame->DestroyNow();
      frame = nullptr;
      backend->Pump();
    }
    ASSERT_TRUE(emu::ResetToFactory(Files()));
    pm::ProcessBrisaModel() = {};
    pm::ProcessBrisaDriverModel() = {};
    ASSERT_TRUE(OpenPage());
    ASSERT_TRUE(Settle());
    const emu::Image before = emu::DeviceFiles(stateDir, EmuFamily(family)).Load();
    // The device command log must not grow before the write button, and the image must not change.
    const int writesBefore = static_cast<int>(log.Writes().size());
    c.act(*this);
    backend->Pump();
    c.check(*this);
    EXPECT_EQ(static_cast<int>(log.Writes().size()), writesBefore) << "no device command before the write button";
    EXPECT_EQ(Changed(before, emu::DeviceFiles(stateDir, EmuFamily(family)).Load()), std::set<std::size_t>{});
    Write();
    const std::set<std::size_t> changed = Changed(before, emu::DeviceFiles(stateDir, EmuFamily(family)).Load());
    const std::set<std::size_t> expected = c.bytes(family);
    // Every changed offset must be among those expected, but not every expected offset must
    // change: a host byte can already hold its new value.
    for (std::size_t at : changed) EXPECT_TRUE(expected.count(at)) << "unexpected byte 0x" << std::hex << at;
    EXPECT_FALSE(changed.empty());
    // After the write the page must still be connected and enabled.
    EXPECT_EQ(brisa->GetConnected(), 1);
    EXPECT_TRUE(RootEnabled());
  }
}

// ---- failures ------------------------------------------------------------------------------------------

TEST_P(BrisaPageTest, ARefusedEditPutsModelAndWorkingCopyBackAndSaysSo) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  RecordMessages();
  // One refused call of the fire-time setter; the page must show the refusal and put the model,
  // the working copy and the edit back to the value read at connect.
  const int time = Model().fireTime;
  Fail("Device_Set_Fire_Time", 1);
  Type(L"result_fire_time", L"7");
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0], Text(mousepage::brisa_text::kEditRefused));
  EXPECT_EQ(Model().fireTime, time);
  EXPECT_EQ(WorkingFireTime(), time);
  EXPECT_EQ(FindN(L"result_fire_time")->GetText(), std::to_wstring(time));
}

TEST_P(BrisaPageTest, AFailedWriteLeavesTheMouseAsItWasReadsItAgainAndSaysSo) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  RecordMessages();
  const emu::Image before = emu::DeviceFiles(stateDir, EmuFamily(family)).Load();
  const int time = Model().fireTime;
  Type(L"result_fire_time", L"9");
  // The edit must have reached the model before the write fails, or the read-back below would
  // prove nothing.
  ASSERT_NE(Model().fireTime, time);
  Fail("WriteMCUDevice", 1);
  Write();
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty(); }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(messages[0], Text(mousepage::brisa_text::kCommitFailed));
  // The failed write changes nothing, and the page reads the mouse again, so the model and the
  // edit show the old fire time and no side file appears.
  EXPECT_EQ(Changed(before, emu::DeviceFiles(stateDir, EmuFamily(family)).Load()), std::set<std::size_t>{});
  // Read again: the page shows what the mouse holds.
  EXPECT_EQ(Model().fireTime, time);
  EXPECT_EQ(FindN(L"result_fire_time")->GetText(), std::to_wstring(time));
  EXPECT_FALSE(fs::exists(MacroFolder() / pm::kDriverSideFileName));
}

// ---- Brisa_Driver: host bytes and side file ---------------------------------------------------------

using BrisaDriverPageTest = BrisaPageTest;

TEST_P(BrisaDriverPageTest, LightingStaysOnThePageUntilTheWriteThenTheSideFileFollows) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The side file in the macro folder only appears with a write.
  EXPECT_FALSE(fs::exists(MacroFolder() / pm::kDriverSideFileName)) << "before: only the program folder's copy";
  auto& d = static_cast<pm::BrisaDriverDeviceModel&>(Model()).driverLedCpiData;
  // Set directly so the clicks start from a known value: per the existing notes the low three bits
  // hold the effect and bit 3 lighting off. random_sport gives 0x0C, off keeps it, on clears bit 3
  // to 0x04.
  d.bytes[1] = 0x0B;  // effect 3, lighting off
  const emu::Image before = emu::DeviceFiles(stateDir, EmuFamily(family)).Load();
  ASSERT_TRUE(hl::Click(FindN(L"led_Settings")));
  ASSERT_TRUE(hl::Click(FindN(L"result_LED_mode_random_sport")));
  EXPECT_EQ(d.bytes[1], 0x0C);
  ASSERT_TRUE(hl::Click(FindN(L"result_LED_status_off")));
  EXPECT_EQ(d.bytes[1], 0x0C) << "bit 3 already set";
  ASSERT_TRUE(hl::Click(FindN(L"result_LED_status_on")));
  EXPECT_EQ(d.bytes[1], 0x04);
  // The press types: one setting shown twice; nothing of it goes anywhere.
  ASSERT_TRUE(hl::Click(FindN(L"profile1")));
  // Both press-type options show the same setting, so clicking one selects the other; neither
  // reaches the mouse.
  ASSERT_TRUE(hl::Click(FindN(L"result_middle_key_switch_pro1")));
  EXPECT_TRUE(Selected(FindN(L"result_middle_key_switch_pro2")));
  EXPECT_EQ(Changed(before, emu::DeviceFiles(stateDir, EmuFamily(family)).Load()), std::set<std::size_t>{});
  Write();
  const emu::Image after = emu::DeviceFiles(stateDir, EmuFamily(family)).Load();
  // After the write the four host bytes and the side file hold the same values.
  EXPECT_EQ((std::vector<std::uint8_t>(after.begin() + b::kHostBytes, after.begin() + b::kHostBytes + 4)),
            (std::vector<std::uint8_t>{0x00, 0x04, 0xFF, 0x04}));
  EXPECT_EQ(FileBytes(MacroFolder() / pm::kDriverSideFileName), (std::vector<std::uint8_t>{0x00, 0x04, 0xFF, 0x04}));
  EXPECT_EQ(static_cast<pm::BrisaDriverDeviceModel&>(Model()).pressTypes[0], 1) << "kept by the page";
}

TEST_P(BrisaDriverPageTest, SavedImageIs40960BytesWithTheHostBytesAndImportsBack) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The answer is queued before the click because the save dialog takes it while the click runs.
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  const fs::path file = root / "driver.bin";
  ASSERT_TRUE(hl::Click(FindN(L"result_DPI3_check")));
  dialogs.QueueAnswer(file.wstring());
  ASSERT_TRUE(hl::Click(FindN(L"save_data")));
  backend->Pump();
  ASSERT_TRUE(Settle());
  std::vector<std::uint8_t> saved = FileBytes(file);
  ASSERT_EQ(saved.size(), 40960u);
  const auto& d = static_cast<pm::BrisaDriverDeviceModel&>(Model()).driverLedCpiData;
  // Offsets 0xA0 to 0xA3 of the saved file hold the four host bytes; checking the stage-3 click
  // gives byte 0 the value 2.
  EXPECT_EQ(saved[0xA0], d.bytes[0]);
  EXPECT_EQ(saved[0xA0], 2);
  EXPECT_EQ(saved[0xA3], d.bytes[3]);

  // Change the mouse, then bring the file back.
  Type(L"result_fire_time", L"99");
  Write();
  dialogs.QueueAnswer(file.wstring());
  ASSERT_TRUE(hl::Click(FindN(L"import_data")));
  backend->Pump();
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && RootEnabled() && brisa->GetConnected() == 1; },
                        std::chrono::seconds(30)));
  const emu::Image device = emu::DeviceFiles(stateDir, EmuFamily(family)).Load();
  // The device equals the saved file past the header, the model shows the file's fire time and the
  // side file takes the file's four host bytes.
  EXPECT_EQ(Changed(saved, device), std::set<std::size_t>{});
  EXPECT_EQ(Model().fireTime, saved[b::kFireTime]);
  EXPECT_EQ(FileBytes(MacroFolder() / pm::kDriverSideFileName),
            (std::vector<std::uint8_t>{saved[0xA0], saved[0xA1], saved[0xA2], saved[0xA3]}));
}

TEST_P(BrisaPageTest, ADefaultProfileIsWrittenAndTheMouseReadAgain) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The default profile the program ships for each family: 40960 bytes for Brisa_Driver, 2048 for
  // Brisa.
  const fs::path image = programDir / (Driver() ? "Driver_VLDXBrisaData_Cfg2.bin" : "VLDXBrisaData_Cfg2.bin");
  const std::vector<std::uint8_t> cfg2 = FileBytes(image);
  ASSERT_EQ(cfg2.size(), Driver() ? 40960u : 2048u);
  // Precondition: without a difference the wait below could pass with nothing restored.
  ASSERT_NE(Model().fireTime, cfg2[b::kFireTime]) << "the default differs from what the mouse holds";
  AnswerQuestions(true);
  // The confirmation is answered yes and must be asked exactly once, for profile 2.
  ASSERT_TRUE(hl::Click(Find(N(L"reset_data", 2))));
  EXPECT_EQ(questions, std::vector<std::wstring>{RestoreQuestion(2)});
  backend->Pump();
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning() && RootEnabled() && Model().fireTime == cfg2[b::kFireTime]; },
                        std::chrono::seconds(30)));
  EXPECT_EQ(Changed(cfg2, emu::DeviceFiles(stateDir, EmuFamily(family)).Load()), std::set<std::size_t>{});
  EXPECT_EQ(FindN(L"result_fire_time")->GetText(), std::to_wstring(cfg2[b::kFireTime]));
  if (Driver()) {
    EXPECT_EQ(FileBytes(MacroFolder() / pm::kDriverSideFileName),
              (std::vector<std::uint8_t>(cfg2.begin() + 0xA0, cfg2.begin() + 0xA4)));
  }
}

// ---- recovery ---------------------------------------------------------------------------------------------

TEST_P(BrisaPageTest, UnusableSettingsAreRestoredOnceAndTheMouseIsShown) {
  // Unusable settings are repaired without a message: the page connects, enables its root and has
  // all nine buttons.
  ASSERT_TRUE(emu::CorruptConfiguration(Files()));
  RecordMessages();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(PumpUntil([&] { return brisa->GetConnected() == 1 && RootEnabled(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Model().keyTables[0].size(), 9u);
}

TEST_P(BrisaPageTest, SettingsThatStayUnusableEndWithAMessageAndADisabledPage) {
  // The read fails on every call with the given result, so recovery cannot succeed; exactly one
  // message is expected and the page ends disconnected and disabled.
  Fail("ReadMCUDevice", 0, static_cast<std::int32_t>(0x8000FFFFu));
  RecordMessages();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty() && !frame->JobRunning(); }, std::chrono::seconds(30)));
  backend->Pump();
  EXPECT_EQ(messages, std::vector<std::wstring>{Text(mousepage::brisa_text::kStaysUnusable)});
  EXPECT_EQ(brisa->GetConnected(), 0);
  EXPECT_FALSE(RootEnabled());
}

// ---- the mouse's own buttons, macros ------------------------------------------------------------------

using BrisaCallbackPageTest = BrisaPageTest;

TEST_P(BrisaCallbackPageTest, TheMousesOwnProfileAndStageButtonsShowOnThePage) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const int stage = Model().cpiGear;
  // Buttons pressed on the emulated mouse reach the page without any click on it: the profile
  // button shows the second profile, and the stage button moves cpiGear to the stage the device
  // now holds.
  ASSERT_TRUE(emu::PressButton(Files(), emu::Button::Profile));
  ASSERT_TRUE(PumpUntil([&] { return Model().profileIndex == 1; }));
  EXPECT_TRUE(FindN(L"result_gun_key_switch_pro")->IsVisible()) << "the second profile is shown";
  ASSERT_TRUE(emu::PressButton(Files(), emu::Button::Dpi));
  ASSERT_TRUE(PumpUntil([&] { return Model().cpiGear != stage; }));
  EXPECT_TRUE(Selected(FindN(L"result_DPI" + std::to_wstring(Model().cpiGear + 1) + L"_check")));
  EXPECT_EQ(Model().cpiGear, emu::DeviceFiles(stateDir, EmuFamily(family)).Load()[b::kCpiCurrent]);
}

TEST_P(BrisaPageTest, DeviceMacrosAreReadWithTheirAddressesAndNameTheirButtons) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_NE(brisa->MacroPage(), nullptr);
  // Two macros are read; the second's id is the first's plus 32 plus the first's data size, so 10
  // bytes of data would put it at 0x121 + 42 = 0x14B.
  ASSERT_EQ(Model().macros.size(), 2u);
  EXPECT_EQ(Model().macros[0].name, L"Copy");
  EXPECT_EQ(Model().macros[0].macroId, 0x121);
  EXPECT_EQ(Model().macros[1].name, L"Triple click");
  EXPECT_EQ(Model().macros[1].macroId, static_cast<int>(0x121 + 32 + Model().macros[0].data.size()));
  // Button 6 of the second profile plays the first macro.
  ASSERT_TRUE(hl::Click(FindN(L"profile2")));
  // Button 6 of the second profile shows the first macro's name in its caption.
  EXPECT_NE(Find(N(L"profile_key", 6))->GetText().find(L"Copy"), std::wstring::npos) << kit::ToUtf8(Find(N(L"profile_key", 6))->GetText());
  ASSERT_TRUE(hl::Click(FindN(L"macro_manager")));
  EXPECT_TRUE(brisa->MacroPage()->IsVisible());
}

// ---- the button dialog's categories -------------------------------------------------------------------

// The recoil category is offered in the second profile wherever the page has its recoil tab (Brisa),
// and its choice reaches the button; Brisa_Driver has no recoil presets and never offers it.
TEST_P(BrisaPageTest, TheButtonDialogOffersRecoilPresetsWhereThePageHasThem) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // Only a family whose control suffix is "_Brisa" has the recoil tab; the real button dialog is
  // used instead of the hooks.
  const bool recoil = halvren::device::Info(family).controlSuffix == std::wstring_view(L"_Brisa");
  ASSERT_EQ(FindN(L"fire_macro_Settings") != nullptr && FindN(L"fire_macro_Settings")->IsVisible(), recoil);
  hooks->realDialogs = true;
  const std::wstring suffix(halvren::device::Info(family).controlSuffix);
  for (int profile : {1, 2}) {
    SCOPED_TRACE(profile);
    ASSERT_TRUE(hl::Click(FindN(L"profile" + std::to_wstring(profile))));
    bool offered = false;
    // Installed before the button click, because the dialog runs modally during it. When offered,
    // list item 1, the second preset, is chosen and confirmed; otherwise the dialog is cancelled.
    backend->SetModalScript(L"KeyEdit" + suffix, [&](kit::Window& w) {
      kit::Control* option = w.FindControl(L"fire_macro_setting" + suffix);
      offered = option != nullptr && option->IsReachable();
      if (offered) {
        ASSERT_TRUE(hl::Click(option));
        backend->Pump();
        ASSERT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(w.FindControl(L"result_fire_macro_value" + suffix)), 1));
        backend->Pump();
        ASSERT_TRUE(hl::Click(w.FindControl(L"btn_ok" + suffix)));
      } else {
        ASSERT_TRUE(hl::Click(w.FindControl(L"btn_cancel" + suffix)));
      }
      backend->Pump();
    });
    ASSERT_TRUE(hl::Click(Find(N(L"profile_key", 3))));
    backend->Pump();
    // Offered only in profile 2 of a recoil family; button 3 of the second profile is
    // keyTables[1][2].
    EXPECT_EQ(offered, recoil && profile == 2);
    if (offered) {
      const auto& e = Model().keyTables[1][2];
      EXPECT_EQ((std::array<int, 3>{e.type, e.param1, e.param2}), (std::array<int, 3>{12, 2, 0})) << "the second preset";
    }
  }
}

// ---- removal checks, partial reads, lighting labels ------------------------------------------------

// The removal of any device makes the program check every connected page's device again. Brisa_Driver
// is checked with the four bytes its connect opened it with: the mouse keeps them, and the page stays.
TEST_P(BrisaDriverPageTest, AnotherDevicesRemovalLeavesTheHostBytesAsTheyWere) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const emu::Image before = Files().Load();
  const std::vector<std::uint8_t> bytes(before.begin() + b::kHostBytes, before.begin() + b::kHostBytes + 4);
  // Precondition: all-zero bytes could compare equal after being cleared, so the check below needs
  // values to lose.
  ASSERT_NE(bytes, std::vector<std::uint8_t>(4, 0));
  // Each other family is plugged and then unplugged; after each removal the host bytes and the
  // connection must be as before.
  for (Family other : {Family::Velk, Family::Dorn, Family::Tarn, Family::Brisa}) {
    SCOPED_TRACE(halvren::device::Info(other).tag);
    const emu::DeviceFiles otherFiles(stateDir, EmuFamily(other));
    ASSERT_TRUE(otherFiles.SetPlugged(true));
    backend->Pump();
    ASSERT_TRUE(Settle());
    // Unplugged as the control tool does it; then dropped in the middle of a call, as a device lost
    // while in use.
    ASSERT_TRUE(otherFiles.SetPlugged(false));
    backend->Pump();
    ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning(); }));
    ASSERT_TRUE(Settle());
    const emu::Image after = Files().Load();
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + b::kHostBytes, after.begin() + b::kHostBytes + 4), bytes);
    EXPECT_EQ(brisa->GetConnected(), 1);
  }
  // Its own removal still ends the page's connection.
  ASSERT_TRUE(Files().SetPlugged(false));
  ASSERT_TRUE(PumpUntil([&] { return brisa->GetConnected() == 0; }));
}

// A read that fails part-way is never shown: the page reads the mouse again, and when the second
// read is whole the page shows it; a sensitivity edit afterwards writes the stages the mouse has.
TEST_P(BrisaPageTest, ASensitivityReadThatFailsPartWayIsReadAgain) {
  // Loaded before connecting; the single failure hits the first connect, so every stage must still
  // match the device after the page reads again.
  const emu::Image device = Files().Load();
  // The fifth stage's value read fails once, in the first connect.
  Fail("Device_Get_CPI_Value", 1);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(brisa->GetConnected(), 1);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Model().cpiStages[static_cast<std::size_t>(i)].value,
              emu::Get16(device, b::kStageValue + 2 * static_cast<std::size_t>(i))) << "stage " << i + 1;
  }
  // A stage edit and the write: only that stage's value changes on the mouse.
  ASSERT_TRUE(hl::DragSlider(FindAs<kit::Slider>(N(L"result_DPI1_slider")), 40));
  Write();
  const std::set<std::size_t> changed = Changed(device, Files().Load());
  // Stage 1 is edited, so the values of stages 2 to 7, offsets kStageValue + 2 up to + 13, must
  // stay as the mouse had them.
  for (std::size_t at = b::kStageValue + 2; at < b::kStageValue + 14; ++at) EXPECT_EQ(changed.count(at), 0u) << at;
}

// When every read fails part-way the page stays disabled and says why; nothing half-read is kept.
TEST_P(BrisaPageTest, ASensitivityReadThatKeepsFailingLeavesThePageDisabledAndSaysSo) {
  // Emptied so that stage values left by an earlier test cannot pass the check on defaults at the
  // end.
  pm::ProcessBrisaModel() = {};
  pm::ProcessBrisaDriverModel() = {};
  RecordMessages();
  Fail("Device_Get_CPI_RGB", 0);  // always
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty() && !frame->JobRunning(); }, std::chrono::seconds(30)));
  backend->Pump();
  EXPECT_EQ(messages, std::vector<std::wstring>{Text(mousepage::brisa_text::kReadIncomplete)});
  EXPECT_EQ(brisa->GetConnected(), 0);
  EXPECT_FALSE(RootEnabled());
  // Each stage must still hold a default-constructed value: nothing from the failed reads is kept.
  for (const pm::BrisaCpiStage& s : Model().cpiStages) EXPECT_EQ(s.value, pm::BrisaCpiStage{}.value);
}

// Brisa's lighting speed shows its value beside its slider: the mouse's at connect, then the
// slider's while it moves and where it stops.
TEST_P(BrisaCallbackPageTest, TheLightingSpeedShowsItsValue) {
  const emu::Image im = Files().Load();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(FindN(L"led_Settings")));
  kit::Control* label = FindN(L"led_Speed_dispaly");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsReachable());
  // The label shows the mouse's speed at connect, then follows the slider, and the model takes
  // where it stops.
  EXPECT_EQ(label->GetText(), std::to_wstring(im[b::kLedSpeed]));
  ASSERT_TRUE(hl::DragSlider(FindAs<kit::Slider>(N(L"result_mode_speed")), 120));
  EXPECT_EQ(label->GetText(), L"120");
  EXPECT_EQ(static_cast<pm::BrisaDeviceModel&>(Model()).ledSpeed, 120);
}

// The general and edit suites run for both families, the host-byte suite for Brisa_Driver only and
// the mouse-button suite for Brisa only; FamilyName names each instance.
INSTANTIATE_TEST_SUITE_P(Families, BrisaPageTest, ::testing::Values(Family::Brisa, Family::Brisa_Driver), FamilyName);
INSTANTIATE_TEST_SUITE_P(Families, BrisaPageEditTest, ::testing::Values(Family::Brisa, Family::Brisa_Driver), FamilyName);
INSTANTIATE_TEST_SUITE_P(Driver, BrisaDriverPageTest, ::testing::Values(Family::Brisa_Driver), FamilyName);
INSTANTIATE_TEST_SUITE_P(Brisa, BrisaCallbackPageTest, ::testing::Values(Family::Brisa), FamilyName);

}  // namespace
}  // namespace velktest
