// The Dorn and Quill pages against their emulated mice: what a connect shows, what only these
// families do (lighting codes, brightness kept on the page, reset buttons, Quill's press modes,
// combination groups and random delay) and the restart after which the page waits until the
// device has arrived again and has been read anew. What all three mouse pages share is in the
// tables of VelkPageTest.cpp, run for each family.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "VelkPageFixture.h"
#include "device/Notifications.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/StateFolder.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/ProfileFiles.h"
#include "mouse/QuillPressModes.h"
#include "mouse/VelkDevice.h"
#include "platform/DeviceNotifications.h"
#include "platform/PointerSystem.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
namespace emu = halvren::emu;
namespace v = emu::vdq;
using halvren::device::Family;

// A test of one family's page.
class FamilyPageTest : public VelkPageTest, public ::testing::WithParamInterface<Family> {
 public:
  // The parameter is already available in the constructor; setting family here means SetUp, which
  // GoogleTest runs after construction, already sees the family under test.
  FamilyPageTest() { family = GetParam(); }

 protected:
  // Copies a 4-byte key entry into an in-memory image at the offset KeyEntryAt gives for this
  // family, table and button. The device sees it only once the image is stored, as the Quill tests
  // do with StoreDeviceImage before opening the page.
  void Put(emu::Image& im, int table, int button, std::array<std::uint8_t, 4> entry) const {
    const std::size_t at = emu::KeyEntryAt(EmuFamily(family), table, button);
    for (std::size_t i = 0; i < 4; ++i) im[at + i] = entry[i];
  }
  // Reads the same four bytes back in order: the counterpart of Put.
  std::array<std::uint8_t, 4> Entry(const emu::Image& im, int table, int button) const {
    const std::size_t at = emu::KeyEntryAt(EmuFamily(family), table, button);
    return {im[at], im[at + 1], im[at + 2], im[at + 3]};
  }
  // The page's area is covered by the dimming fill.
  bool Dimmed() {
    // Paints the window into a recording canvas and searches its operations for one fill with
    // exactly this colour whose rectangle equals the root's position. A fill of another colour or
    // size does not count as dimmed.
    const kit::headless::RecordingCanvas canvas = hl::WindowOf(mouse)->Paint();
    for (const auto& op : canvas.ops) {
      if (op.kind == kit::headless::DrawOp::kFill && op.color == 0x9914171Cu && op.rect == mouse->GetRoot()->GetPos()) return true;
    }
    return false;
  }
};

// The emulated devices' arrivals and removals reach the main window, as the system's would.
void DeliverDeviceEvents(kit::headless::HeadlessBackend* backend) {
  // Every emulated arrival or removal becomes a device-change message posted to the window it
  // names, with the event and header passed through unchanged.
  platform::SetFakeDeviceEventSink([backend](void* window, std::uintptr_t event, std::intptr_t header) {
    backend->PostWindowMessage(window, kit::msg::kDeviceChange, event, header);
  });
}

// ---- connect ---------------------------------------------------------------------------------------

using DornQuillConnect = FamilyPageTest;

TEST_P(DornQuillConnect, ShowsTheDevicesStagesColoursButtonsAndLighting) {
  // The open and the settle are asserted, so a page that fails to start stops the test before any
  // check reads a half-built model.
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The expectations differ by family: Quill has two profiles and two filled key tables (its third
  // is empty), 7 recoil presets instead of 10, and no profile3 button.
  const bool quill = family == Family::Quill;
  const pm::MouseProfileModel& model = mouse->Model();
  EXPECT_EQ(mouse->GetConnected(), 1);
  EXPECT_EQ(model.ProfileCount(), quill ? 2 : 3);
  EXPECT_EQ(mouse->ButtonCount(), 9);
  EXPECT_EQ(model.keyTables[0].size(), 9u);
  EXPECT_EQ(model.keyTables[1].size(), 9u);
  EXPECT_EQ(model.keyTables[2].size(), quill ? 0u : 9u);
  EXPECT_EQ(model.fireMacros.size(), quill ? 7u : 10u);
  EXPECT_EQ(Find(N(L"profile3")) != nullptr, !quill);

  EXPECT_EQ(model.cpiCount, 5);
  // After connect the second stage is the one shown as current.
  EXPECT_TRUE(Selected(FindN(L"result_DPI2_check")));
  const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
  // Stage s is checked against colours[s - 1]. For example, s = 3 compares result_DPI3_color with
  // the third value, and streaming s names the failing stage.
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(FindN(L"result_DPI" + std::to_wstring(s) + L"_color")->GetBkColor(), colours[s - 1]) << s;
  }
  EXPECT_EQ(mouse->HighlightedPollingLevel(), 3);
  // Each of the nine button captions must show some text after the read.
  for (int b = 1; b <= 9; ++b) EXPECT_FALSE(Find(N(L"profile_key", b))->GetText().empty()) << b;
  // Factory lighting: Dorn's DPI colour (code 5), Quill's option whose user data is 2.
  EXPECT_TRUE(Selected(FindN(quill ? L"result_LED_mode_2" : L"result_LED_mode_DPI_Color")));
  // The model keeps the raw lighting code: 2 on Quill and 5 on Dorn, matching the option selected
  // above.
  EXPECT_EQ(model.ledMode, quill ? 2 : 5);
  EXPECT_EQ(FindAs<kit::Slider>(N(L"result_mode_speed"))->GetValue(), 3);
  // Quill reports kind 0 because its speed slider's user data names RGB. The Quill lighting test
  // empties that user data and gets 1.
  EXPECT_EQ(model.ledKind, quill ? 0 : 1) << "Quill's speed slider names the RGB kind";

  // Lighting is tab 3 and the recoil presets tab 4; the editor shows the family's presets.
  ASSERT_TRUE(hl::Click(FindN(L"led_Settings")));
  // Tab indices are checked right after each tab button is clicked: lighting is 3 and recoil is 4.
  EXPECT_EQ(FindAs<kit::TabLayout>(N(L"Setting_switch"))->GetCurSel(), 3);
  ASSERT_TRUE(hl::Click(FindN(L"fire_macro_Settings")));
  EXPECT_EQ(FindAs<kit::TabLayout>(N(L"Setting_switch"))->GetCurSel(), 4);
  ASSERT_NE(mouse->RecoilEditor(), nullptr);
  ASSERT_NE(mouse->MacroPage(), nullptr);
  EXPECT_EQ(mouse->MacroPage()->Family(), quill ? halvren::macro::MacroFamily::Quill : halvren::macro::MacroFamily::Dorn);
}

INSTANTIATE_TEST_SUITE_P(Families, DornQuillConnect, ::testing::Values(Family::Dorn, Family::Quill), FamilyName);

// Quill never takes seven recoil presets from the layout; Dorn does, as Velk.
TEST_P(DornQuillConnect, SevenPresetFlagFollowsTheFamily) {
  // The layout text is edited before the page opens. The family's recoil tab button is found by
  // its name plus control suffix, and userdata="7" is appended right after the name attribute.
  UseVelkLayout([&](std::string& layout) {
    const std::string tab = "name=\"fire_macro_Settings" + kit::ToUtf8(std::wstring(halvren::device::Info(family).controlSuffix)) + "\"";
    layout.replace(layout.find(tab), tab.size(), tab + " userdata=\"7\"");
  });
  ASSERT_TRUE(OpenPage());
  // The same layout flag is taken by Dorn and ignored by Quill.
  EXPECT_EQ(mouse->SevenRecoilPresets(), family == Family::Dorn);
}

// ---- restarts -----------------------------------------------------------------------------------------

class DornQuillRestart : public FamilyPageTest {
 protected:
  void SetUp() override {
    // The restart time is set before the base SetUp, so whatever that setup builds uses 1200 ms.
    restartMs = 1200;
    FamilyPageTest::SetUp();
    // This uses backend, so it has to come after the base SetUp.
    DeliverDeviceEvents(backend.get());
  }
  void TearDown() override {
    // The sink's lambda holds the raw backend pointer. It is cleared before the base TearDown so
    // that no later device event posts to a torn-down backend.
    platform::SetFakeDeviceEventSink(nullptr);
    FamilyPageTest::TearDown();
  }
};

// No reset callback: after the write the page stays dimmed through the restart and is enabled by
// the read that follows the device's arrival.
TEST_P(DornQuillRestart, PollingRateChangeDimsThePageUntilTheDeviceIsReadAgain) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // Dorn's brightness lives on the page: it survives the read after the restart.
  ASSERT_TRUE(hl::Click(FindN(L"led_Settings")));
  // Half brightness is chosen and settled before the rate change, so the test can show it outlives
  // the read that follows the restart.
  ASSERT_TRUE(hl::Click(FindN(L"result_LED_light_half")));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(FindN(L"profile1")));
  ASSERT_TRUE(Settle());
  // Clearing the log here leaves Writes() with only what the rate click causes: a single write
  // recorded as 7.
  log.entries.clear();
  ASSERT_TRUE(hl::Click(FindN(L"result_report_icon_rate2")));
  backend->Pump();
  // The page's state is checked only once the frame's job has finished, when the restart wait has
  // begun.
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning(); }));
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{7});
  EXPECT_FALSE(RootEnabled());
  EXPECT_TRUE(Dimmed());
  EXPECT_TRUE(mouse->AwaitingRestart());
  EXPECT_EQ(pm::VelkResetPending().load(), 0) << "only Velk waits for a reset callback";

  // Reads are counted by the family's read notification before waiting. The later greater-than
  // check then proves the page was re-enabled by a fresh read and not by an earlier one.
  const int readsBefore = log.Count(std::wstring(halvren::device::NotificationsOf(family).read));
  ASSERT_TRUE(PumpUntil([&] { return RootEnabled(); }));
  EXPECT_GT(log.Count(std::wstring(halvren::device::NotificationsOf(family).read)), readsBefore) << "enabled by a new read";
  EXPECT_FALSE(Dimmed());
  EXPECT_FALSE(mouse->AwaitingRestart());
  // Rate button 2 leaves byte 1 in the device image, and the model and the highlighted level agree
  // with it after the re-read.
  EXPECT_EQ(DeviceImage()[v::kRate], 1);
  EXPECT_EQ(mouse->Model().reportRate, 1);
  EXPECT_EQ(mouse->HighlightedPollingLevel(), 1);
  EXPECT_TRUE(Selected(FindN(L"result_LED_light_half")));
  EXPECT_EQ(mouse->Model().ledBrightness, 0);
  EXPECT_EQ(DeviceImage()[v::kLedBright], family == Family::Dorn ? 1 : 0) << "Dorn's device never gets it";
}

INSTANTIATE_TEST_SUITE_P(Families, DornQuillRestart, ::testing::Values(Family::Dorn, Family::Quill), FamilyName);

// One reset button of one family, together with the command the write log must record for it.
struct ResetCase {
  Family family;
  int button;
  std::intptr_t command;
};

class DornQuillReset : public VelkPageTest, public ::testing::WithParamInterface<ResetCase> {
 public:
  // The family comes from the case rather than from a bare Family parameter.
  DornQuillReset() { family = GetParam().family; }

 protected:
  void SetUp() override {
    // A shorter restart than in DornQuillRestart, applied before the base SetUp for the same
    // reason.
    restartMs = 800;
    VelkPageTest::SetUp();
    DeliverDeviceEvents(backend.get());
  }
  void TearDown() override {
    platform::SetFakeDeviceEventSink(nullptr);
    VelkPageTest::TearDown();
  }
};

// Each reset button writes its default image with write mode 1 (the pointer settings go back to
// their defaults first) and the page waits for the device's return.
TEST_P(DornQuillReset, WritesItsDefaultImageAndWaitsForTheDevice) {
  const ResetCase& c = GetParam();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The system pointer is cast to its in-memory form so its live log can be inspected. The log is
  // cleared first, so a non-empty log afterwards shows that the reset touched pointer settings.
  auto& pointer = static_cast<platform::InMemoryPointerSystem&>(platform::SystemPointer());
  pointer.liveLog.clear();
  log.entries.clear();
  // Reset button names follow two patterns: button 2 is reset_data2_Dorn on Dorn but
  // reset_data_Quill_2 on Quill.
  const std::wstring name = family == Family::Dorn ? L"reset_data" + std::to_wstring(c.button) + L"_Dorn"
                                                   : L"reset_data_Quill_" + std::to_wstring(c.button);
  // Questions are answered yes. Exactly one question must be asked, namely the restore question
  // for this button.
  AnswerQuestions(true);
  ASSERT_TRUE(hl::Click(Find(name)));
  EXPECT_EQ(questions, std::vector<std::wstring>{RestoreQuestion(c.button)});
  backend->Pump();
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning(); }));
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{c.command});
  EXPECT_FALSE(RootEnabled());
  // While the page waits for the device, no polling level is highlighted (-1).
  EXPECT_EQ(mouse->HighlightedPollingLevel(), -1);
  EXPECT_FALSE(pointer.liveLog.empty());
  // Default images are numbered from zero, so reset button 2 uses index 1.
  const std::filesystem::path image = pm::DefaultImagePath(family, frame->ProgramFolder(), c.button - 1);
  EXPECT_EQ(mouse->PageState().imagePath, image);

  ASSERT_TRUE(PumpUntil([&] { return RootEnabled(); }));
  std::ifstream file(image, std::ios::binary);
  // The default file is read whole as bytes. Only the bytes from hdr::kEnd onward are compared
  // with the device image, so the header may differ.
  const std::vector<std::uint8_t> defaults((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const emu::Image device = DeviceImage();
  ASSERT_EQ(defaults.size(), device.size());
  EXPECT_TRUE(std::equal(defaults.begin() + emu::hdr::kEnd, defaults.end(), device.begin() + emu::hdr::kEnd));
  // Each default image holds its own stage count (5, 4 or 6 for buttons 1, 2 and 3). Seeing that
  // count in the model shows the device was read back after the reset.
  EXPECT_EQ(mouse->Model().cpiCount, c.button == 1 ? 5 : c.button == 2 ? 4 : 6) << "read back";
}

// Dorn has reset buttons 2 and 3, both written as 9. Quill has 1, 2 and 3, written as 9, 14 and
// 15. Each instance is named by family tag followed by the button number.
INSTANTIATE_TEST_SUITE_P(Buttons, DornQuillReset,
                         ::testing::Values(ResetCase{Family::Dorn, 2, 9}, ResetCase{Family::Dorn, 3, 9},
                                           ResetCase{Family::Quill, 1, 9}, ResetCase{Family::Quill, 2, 14},
                                           ResetCase{Family::Quill, 3, 15}),
                         [](const auto& info) {
                           return std::string(halvren::device::Info(info.param.family).tag) + std::to_string(info.param.button);
                         });

// ---- the button dialog edits the table of the profile the device reports ------------------------------

struct ProfileTableCase {
  Family family;
  int reported;  // profile index the device reports
  int table;     // key table the page shows and the dialog edits
};

// Lets GoogleTest print a case in failure output as the family tag and reported profile instead of
// raw bytes.
void PrintTo(const ProfileTableCase& c, std::ostream* os) {
  *os << halvren::device::Info(c.family).tag << " profile " << c.reported;
}

class DialogEditsTheShownTable : public VelkPageTest, public ::testing::WithParamInterface<ProfileTableCase> {
 public:
  DialogEditsTheShownTable() { family = GetParam().family; }
};

// Quill has two tables: every profile index but the first names the second (it reports 2 as well as
// 1). The dialog checks the left button against that table and the choice lands there.
TEST_P(DialogEditsTheShownTable, AChoiceIsCheckedAgainstAndWrittenToTheShownTable) {
  const ProfileTableCase& c = GetParam();
  const std::wstring tag = kit::FromUtf8(std::string(halvren::device::Info(c.family).tag));
  // The profile byte is changed in the stored image before the page opens, so the first read
  // reports that profile.
  emu::Image im = DeviceImage();
  im[v::kProfile] = static_cast<std::uint8_t>(c.reported);
  StoreDeviceImage(im);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(mouse->Model().profileIndex, c.reported);
  // Real dialogs are enabled so the button dialog actually runs under the modal scripts below.
  hooks->realDialogs = true;
  int boxes = 0;
  // Any message box is counted and dismissed with OK. The test expects none, since a box would
  // mean the left-button check failed.
  backend->SetModalScript(L"MessageBox", [&](kit::Window& w) {
    ++boxes;
    EXPECT_TRUE(hl::Click(w.FindControl(L"btn_ok")));
  });
  // The script opens the standard mouse keys, picks list item 2 and confirms, pumping after each
  // step so each click is handled before the next.
  backend->SetModalScript(L"KeyEdit_" + tag, [&](kit::Window& w) {
    ASSERT_TRUE(hl::Click(w.FindControl(L"standard_mouse_keys_setting_" + tag)));
    backend->Pump();
    ASSERT_TRUE(hl::SelectListItem(dynamic_cast<kit::List*>(w.FindControl(L"result_standard_mouse_keys_value_" + tag)), 2));
    backend->Pump();
    ASSERT_TRUE(hl::Click(w.FindControl(L"btn_ok_" + tag)));
    backend->Pump();
  });
  ASSERT_TRUE(hl::Click(Find(N(L"profile_key", 2))));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(backend->ModalRuns(L"KeyEdit_" + tag), 1);
  EXPECT_EQ(boxes, 0) << "the left button is on button 1 of the shown table";
  const emu::Image after = DeviceImage();
  // Entry indices start at zero: caption 2 is entry 1 of the table the case names.
  const std::size_t at = emu::KeyEntryAt(EmuFamily(c.family), c.table, 1);
  EXPECT_EQ((std::array<std::uint8_t, 4>{after[at], after[at + 1], after[at + 2], after[at + 3]}),
            (std::array<std::uint8_t, 4>{1, 4, 0, 0}))
      << "the middle button on button 2 of table " << c.table;
}

// On Quill, reported profiles 1 and 2 both edit table 1. On Dorn, each reported profile edits its
// own table.
INSTANTIATE_TEST_SUITE_P(Families, DialogEditsTheShownTable,
                         ::testing::Values(ProfileTableCase{Family::Quill, 1, 1}, ProfileTableCase{Family::Quill, 2, 1},
                                           ProfileTableCase{Family::Dorn, 1, 1}, ProfileTableCase{Family::Dorn, 2, 2}),
                         [](const auto& info) {
                           return std::string(halvren::device::Info(info.param.family).tag) + std::to_string(info.param.reported);
                         });

// ---- Quill ----------------------------------------------------------------------------------------------

class QuillPageTest : public VelkPageTest {
 public:
  QuillPageTest() { family = Family::Quill; }

 protected:
  // Gives the Quill page class, which offers ShownPressModes. The result is null if the page is of
  // another class.
  CDialogMouseQuillSetting* Quill() { return dynamic_cast<CDialogMouseQuillSetting*>(mouse); }
  void Put(emu::Image& im, int table, int button, std::array<std::uint8_t, 4> entry) const {
    const std::size_t at = emu::KeyEntryAt(emu::Family::Quill, table, button);
    for (std::size_t i = 0; i < 4; ++i) im[at + i] = entry[i];
  }
  // Returns the fourth byte of a key entry, where these tests put the press mode.
  std::uint8_t Mode(const emu::Image& im, int table, int button) const {
    return im[emu::KeyEntryAt(emu::Family::Quill, table, button) + 3];
  }
  // Reads four bytes at an absolute image offset such as kCombo2 or kCombo4.
  std::array<std::uint8_t, 4> Group(const emu::Image& im, std::size_t at) const {
    return {im[at], im[at + 1], im[at + 2], im[at + 3]};
  }
};

TEST_F(QuillPageTest, LightingCodesComeFromTheLayoutAndTheSpeedSliderNamesTheKind) {
  // The first userdata="4" after option 4 is replaced; 12 is the length of that attribute text.
  // The first userdata="RGB" in the layout is emptied.
  UseVelkLayout([](std::string& layout) {
    const std::string option = "name=\"result_LED_mode_4_Quill\"";
    const std::size_t at = layout.find(option);
    const std::size_t data = layout.find("userdata=\"4\"", at);
    layout.replace(data, 12, "userdata=\"9\"");
    const std::string slider = "userdata=\"RGB\"";
    layout.replace(layout.find(slider), slider.size(), "userdata=\"\"");
  });
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(mouse->Model().ledKind, 1) << "an empty text is no RGB";
  ASSERT_TRUE(hl::Click(Find(L"led_Settings_Quill")));
  ASSERT_TRUE(hl::Click(Find(L"result_LED_mode_4_Quill")));
  ASSERT_TRUE(Settle());
  // The device gets the layout's code 9, not the 4 in the option's name.
  EXPECT_EQ(DeviceImage()[v::kLedMode], 9);
  EXPECT_EQ(DeviceImage()[v::kLedKind], 1);
  // Shown again from the device: the option whose user data is 9.
  ASSERT_TRUE(hl::Click(Find(L"result_LED_mode_0_Quill")));
  ASSERT_TRUE(Settle());
  // The model's code is set directly, then ShowLighting is called, so the option is chosen by
  // matching user data rather than by the last click.
  mouse->Model().ledMode = 9;
  mouse->ShowLighting();
  EXPECT_TRUE(Selected(Find(L"result_LED_mode_4_Quill")));
  EXPECT_FALSE(Selected(Find(L"result_LED_mode_0_Quill")));
}

TEST_F(QuillPageTest, BackBoxClearsTheLightingSwitchAndAppliesTheSwitchPattern) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(Find(L"advanced_Settings_Quill")));
  ASSERT_TRUE(hl::Click(Find(L"result_back_key_switch_led_Quill")));
  ASSERT_TRUE(Settle());
  emu::Image im = DeviceImage();
  EXPECT_EQ(Group(im, v::kCombo2), pm::kComboLighting);
  log.entries.clear();
  // Checking the mode box unchecks the lighting box at once, before any settle: the two exclude
  // each other.
  ASSERT_TRUE(hl::Click(Find(L"result_back_key_switch_mode_Quill")));
  EXPECT_FALSE(Selected(Find(L"result_back_key_switch_led_Quill")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{12});
  im = DeviceImage();
  EXPECT_EQ(Group(im, v::kCombo2), pm::kComboSwitch);
  EXPECT_EQ(Group(im, v::kCombo4), pm::kComboOff);
  // The back button's entries of both tables now have press mode 2 in the model; they reach the
  // device with the next write of that button.
  for (int t = 0; t < 2; ++t) EXPECT_EQ(mouse->Model().keyTables[static_cast<std::size_t>(t)][3].param3, 2) << t;
  EXPECT_TRUE(Selected(Find(L"result_back_key_switch_mode_Quill")));
  EXPECT_FALSE(Selected(Find(L"result_back_key_switch_led_Quill")));
}

TEST_F(QuillPageTest, MiddleBoxAloneSetsMiddleAndRecoilEntriesAndClearsBackAndForward) {
  emu::Image im = DeviceImage();
  // Back and forward already carry press mode 2, and a recoil preset sits in table 0 entry 6, so
  // the test can see which entries the middle box changes.
  Put(im, 0, 3, {1, 8, 0, 2});   // back, with a press mode
  Put(im, 1, 4, {1, 16, 0, 2});  // forward, with a press mode
  Put(im, 0, 6, {11, 3, 0, 0});  // a recoil preset
  StoreDeviceImage(im);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(Find(L"advanced_Settings_Quill")));
  ASSERT_TRUE(hl::Click(Find(L"result_middle_key_switch_mode_Quill")));
  ASSERT_TRUE(Settle());
  const pm::MouseProfileModel& model = mouse->Model();
  for (std::size_t t = 0; t < 2; ++t) {
    // With only the middle box set, middle entries get mode 8 and back and forward lose their
    // mode. The recoil preset also gets 8, and the two combination groups swap to switch and off.
    EXPECT_EQ(model.keyTables[t][2].param3, 8) << "middle " << t;
    EXPECT_EQ(model.keyTables[t][3].param3, 0) << "back " << t;
    EXPECT_EQ(model.keyTables[t][4].param3, 0) << "forward " << t;
  }
  EXPECT_EQ(model.keyTables[0][6].param3, 8) << "recoil preset";
  EXPECT_EQ(Group(DeviceImage(), v::kCombo4), pm::kComboSwitch);
  EXPECT_EQ(Group(DeviceImage(), v::kCombo2), pm::kComboOff);
}

TEST_F(QuillPageTest, ConnectChecksTheBoxesTheDeviceHolds) {
  emu::Image im = DeviceImage();
  // Only this entry carries mode 8, so of all the boxes only cpiUp should show checked.
  Put(im, 1, 6, {9, 1, 0, 8});  // DPI up with the mode-switch press
  const auto sw = pm::kComboSwitch;
  for (std::size_t i = 0; i < 4; ++i) im[v::kCombo4 + i] = sw[i];
  StoreDeviceImage(im);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  pm::PressModeBoxes expected;
  expected.cpiUp = true;
  EXPECT_EQ(Quill()->ShownPressModes(), expected);
  EXPECT_EQ(mouse->Model().comboGroup4, pm::kComboSwitch);
  // Showing is no request: nothing was written.
  EXPECT_TRUE(log.Writes().empty());
}

TEST_F(QuillPageTest, RandomDelayShowsTheDevicesTimeAndWritesWhatTheUserSets) {
  emu::Image im = DeviceImage();
  // A nonzero stored time shows the box checked and the edit enabled, holding that time.
  im[v::kRandomTime] = 20;
  StoreDeviceImage(im);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto* check = FindAs<kit::Option>(L"random_time_check_Quill");
  auto* edit = FindAs<kit::Edit>(L"random_time_edit_Quill");
  ASSERT_NE(check, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(check->IsSelected());
  EXPECT_TRUE(edit->IsEnabled());
  EXPECT_EQ(edit->GetText(), L"20");

  ASSERT_TRUE(hl::Click(Find(L"macro_manager_Quill")));
  log.entries.clear();
  // Unchecking writes 0 and disables the edit. Checking again writes 10, not the earlier 20.
  ASSERT_TRUE(hl::Click(check));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DeviceImage()[v::kRandomTime], 0);
  EXPECT_FALSE(edit->IsEnabled());
  ASSERT_TRUE(hl::Click(check));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DeviceImage()[v::kRandomTime], 10);
  EXPECT_EQ(edit->GetText(), L"10");
  // Typed values are held to 1 to 255.
  edit->SetText(L"");
  // The edit is emptied first so the typed text stands alone. 300 is held to 255 while typing, and
  // leaving the edit writes it.
  ASSERT_TRUE(hl::TypeText(edit, L"300"));
  EXPECT_EQ(edit->GetText(), L"255");
  ASSERT_TRUE(hl::LeaveEdit(edit));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DeviceImage()[v::kRandomTime], 255);
  // Three writes, all recorded as 13: the uncheck, the recheck and leaving the edit.
  EXPECT_EQ(log.Writes(), (std::vector<std::intptr_t>{13, 13, 13}));
}

}  // namespace
}  // namespace velktest
