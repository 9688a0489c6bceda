// The Velk page against the emulated Velk mouse: what a connect shows, what each control writes
// to the device (the emulator's memory tells), the rapid-fire rewrite, the restart commands and
// the profile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "VelkPageFixture.h"
#include "emulator/core/Control.h"
#include "emulator/core/DeviceMemory.h"
#include "emulator/core/StateFolder.h"
#include "mouse/ProfileFiles.h"
#include "platform/DebugOutput.h"
#include "platform/FileDialogs.h"
#include "platform/PointerSystem.h"
#include "platform/ShellOpen.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
namespace emu = halvren::emu;
using halvren::device::Family;
using Settings = std::set<std::string>;

std::wstring NormalImageOf(kit::Control* control) {
  auto* button = dynamic_cast<kit::Button*>(control);
  return button != nullptr ? button->GetNormalImage() : L"<none>";
}

// ---- connect --------------------------------------------------------------------------------------

class VelkPageConnect : public VelkPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VelkPageConnect, ShowsTheDeviceInTheModelAndTheView) {
  // The variant is written before OpenPage, so the connect reads the chosen variant from the
  // emulator's state folder.
  const bool strip = GetParam();
  SetStripVariant(strip);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const pm::MouseProfileModel& model = page->Model();
  EXPECT_EQ(model.IsStripVariant(), strip);
  EXPECT_EQ(model.ProfileCount(), strip ? 2 : 3);
  // The strip mouse has two profiles: no third profile button.
  EXPECT_EQ(Find(L"profile3_Velk")->IsVisible(), !strip);
  EXPECT_EQ(model.keyTables[0].size(), 9u);
  ASSERT_EQ(model.cpiStages.size(), 7u);
  EXPECT_EQ(model.cpiCount, 5);
  EXPECT_EQ(model.cpiGear, 2);

  // Stages: rows 1 to 5 usable, stage 2 current, slider positions, labels and colours.
  EXPECT_TRUE(Selected(Find(L"result_DPI2_check_Velk")));
  // The combo's item index is the stage count minus one, so a count of 5 selects item 4.
  EXPECT_EQ(FindAs<kit::Combo>(L"result_DPI_count_setting_Velk")->GetCurSel(), 4);
  const int steps[] = {8, 16, 32, 48, 64, 96, 128};
  const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
  for (int s = 1; s <= 7; ++s) {
    const std::wstring n = std::to_wstring(s);
    EXPECT_EQ(FindAs<kit::Slider>(L"result_DPI" + n + L"_slider_Velk")->GetValue(), steps[s - 1]);
    // The edit shows the slider step times 100, e.g. step 8 shows "800".
    EXPECT_EQ(Find(L"result_DPI" + n + L"_edit_Velk")->GetText(), std::to_wstring(steps[s - 1] * 100));
    EXPECT_EQ(Find(L"result_DPI" + n + L"_color_Velk")->GetBkColor(), colours[s - 1]);
    // Sliders beyond the stage count of 5 are disabled, but every stage's edit stays enabled.
    EXPECT_EQ(Find(L"result_DPI" + n + L"_slider_Velk")->IsEnabled(), s <= 5) << s;
    EXPECT_TRUE(Find(L"result_DPI" + n + L"_edit_Velk")->IsEnabled());
  }
  // 1000 Hz: the fourth option and only the fourth icon highlighted.
  EXPECT_TRUE(Selected(Find(L"result_report_rate4_Velk")));
  // The highlighted level is counted from 0, so the fourth icon gives 3.
  EXPECT_EQ(page->HighlightedPollingLevel(), 3);
  EXPECT_EQ(NormalImageOf(Find(L"result_report_icon_rate4_Velk")), L"Image\\rate_1000_selected.png");
  EXPECT_EQ(NormalImageOf(Find(L"result_report_icon_rate1_Velk")), L"Image\\rate_125_normal.png");
  // Rapid fire: shot count = count index + 1.
  EXPECT_EQ(Find(L"result_fire_count1_Velk")->GetText(), L"3");
  EXPECT_EQ(Find(L"result_fire_time1_Velk")->GetText(), L"50");
  EXPECT_EQ(Find(L"result_fire_count3_Velk")->GetText(), L"10");
  // Lighting, the first profile's button selected, every caption of the table filled.
  EXPECT_TRUE(Selected(Find(L"result_LED_mode_DPI_color_breath_Velk")));
  EXPECT_TRUE(Selected(Find(L"result_LED_light_all_Velk")));
  EXPECT_EQ(FindAs<kit::Slider>(L"result_mode_speed_Velk")->GetValue(), 3);
  EXPECT_NE(NormalImageOf(Find(L"profile1_Velk")), NormalImageOf(Find(L"profile2_Velk")));
  // Font 4 marks the active profile's button. Other tests check font 3 on the inactive ones.
  EXPECT_EQ(Find(L"profile1_Velk")->GetFont(), 4);
  for (int b = 1; b <= 9; ++b) EXPECT_FALSE(Find(L"profile_key_Velk_" + std::to_wstring(b))->GetText().empty()) << b;

  // The lighting tab button opens the strip editor's tab on the strip mouse, the lighting tab otherwise.
  ASSERT_TRUE(hl::Click(Find(L"led_Settings_Velk")));
  // The lighting tab button leads to tab 3 on the strip variant and to tab 4 otherwise.
  EXPECT_EQ(FindAs<kit::TabLayout>(L"Setting_switch_Velk")->GetCurSel(), strip ? 3 : 4);
}

// Names the two runs Strip and Basic instead of the default parameter index.
INSTANTIATE_TEST_SUITE_P(BothVariants, VelkPageConnect, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Strip") : std::string("Basic"); });

TEST_F(VelkPageTest, PageIsDisabledWithoutDeviceAndAfterItsConnectionError) {
  // The device is unplugged before the window opens, so the start-up connect finds no Velk mouse.
  emu::DeviceFiles(stateDir, emu::Family::Velk).SetPlugged(false);
  ASSERT_TRUE(OpenPage());
  EXPECT_FALSE(RootEnabled());
  EXPECT_EQ(page->GetConnected(), 0);
  emu::DeviceFiles(stateDir, emu::Family::Velk).SetPlugged(true);
  // No pump follows, so the root's state is checked straight after the page handles each sent
  // notification.
  frame->GetPaintManager().SendNotify(nullptr, L"READ_VELKDATA");  // what the arrival ends with
  EXPECT_TRUE(RootEnabled());
  frame->GetPaintManager().SendNotify(nullptr, L"Velk_Connet_Error");
  EXPECT_FALSE(RootEnabled());
}

// ---- what each control writes ------------------------------------------------------------------------

// One table for the Velk, Dorn and Quill pages: the same control of each family's page writes the
// same settings to its device, unless the case names what differs for a family.
struct WriteCase {
  const char* name;
  // The action may change the model without writing, to show that the control writes only its own
  // settings.
  std::function<void(VelkPageTest&)> act;  // the user's action (may prepare the model first)
  // The expected second parameters of the family's write notifications, in order.
  std::vector<std::intptr_t> commands;
  // The expected names from ChangedSettings.
  Settings changed;
  std::map<Family, Settings> changedOn = {};  // where a family's device differs
};

// Gives gtest the case's name to print instead of the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

using FamilyWrite = std::tuple<Family, WriteCase>;

class VelkPageWrites : public VelkPageTest, public ::testing::WithParamInterface<FamilyWrite> {
 public:
  // The family has to be set in the constructor, because gtest builds the fixture before calling
  // SetUp and SetUp plugs only `family`.
  VelkPageWrites() { family = std::get<0>(GetParam()); }
  using VelkPageTest::Find;
  using VelkPageTest::FindAs;
  using VelkPageTest::N;
  using VelkPageTest::Settle;
  // These accessors and the using-declarations give the case lambdas, which get a VelkPageTest&, a
  // way to reach protected members through W().
  mousepage::MouseSettingPage* Page() { return mouse; }
  TestHooks* Hooks() { return hooks; }
  Family Fam() const { return family; }
};

TEST_P(VelkPageWrites, WritesExactlyItsSettings) {
  const WriteCase& c = std::get<1>(GetParam());
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const emu::Image before = DeviceImage();
  // The log is cleared after the connect has settled, so only the action's writes are compared.
  log.entries.clear();
  c.act(*this);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), c.commands);
  const auto own = c.changedOn.find(family);
  // A family listed in changedOn is checked against its own set. Every other family is checked
  // against `changed`.
  EXPECT_EQ(ChangedSettings(before, DeviceImage()), own != c.changedOn.end() ? own->second : c.changed);
}

// The cast holds because the cases only ever run inside VelkPageWrites.
VelkPageWrites& W(VelkPageTest& t) { return static_cast<VelkPageWrites&>(t); }
// Names get the family's suffix, so one case finds the same control on the Velk, Dorn or Quill
// page.
kit::Control* F(VelkPageTest& t, const wchar_t* base) { return W(t).Find(W(t).N(base)); }
kit::Control* F(VelkPageTest& t, const wchar_t* base, int trailing) { return W(t).Find(W(t).N(base, trailing)); }

// The lighting effect option of code 3 on each family's page.
const wchar_t* LightingEffectThree(Family family) {
  // The option for lighting code 3 has a different name on each page. Velk uses the default.
  switch (family) {
    case Family::Dorn: return L"result_LED_mode_Fixed_Color";
    case Family::Quill: return L"result_LED_mode_3";
    default: return L"result_LED_mode_flow_light";
  }
}

// Each entry runs once per family, for 3 × 13 = 39 tests.
const WriteCase kWriteCases[] = {
    {"ProfileButton", [](VelkPageTest& t) { ASSERT_TRUE(hl::Click(F(t, L"profile2"))); }, {1}, {"profile"}},
    // The stage check writes the current stage and the count, never a stage: the model's
    // unwritten value of stage 1 stays off the device.
    {"StageCheckWritesNoStage",
     [](VelkPageTest& t) {
       // Stage 1 is changed only in the model. The expected "cpiGear" alone shows that the stage
       // check does not write it.
       W(t).Page()->Model().cpiStages[0].value = 99;
       W(t).Page()->Model().cpiStages[0].red = 1;
       ASSERT_TRUE(hl::Click(F(t, L"result_DPI4_check")));
     },
     {2}, {"cpiGear"}},
    {"ThreeStages",
     [](VelkPageTest& t) {
       // Stage 3's model value is changed without a write. "stage 3 value" is absent from the
       // expected set, so the count change does not write stages.
       W(t).Page()->Model().cpiStages[2].value = 99;
       // Item 2 means three stages. The current stage moves to stage 3, so both the count and the
       // current stage change on the device.
       ASSERT_TRUE(hl::SelectComboItem(dynamic_cast<kit::Combo*>(F(t, L"result_DPI_count_setting")), 2));
       EXPECT_TRUE(Selected(F(t, L"result_DPI3_check")));
       for (int s = 1; s <= 7; ++s) {
         EXPECT_EQ(F(t, (L"result_DPI" + std::to_wstring(s) + L"_slider").c_str())->IsEnabled(), s <= 3) << s;
         EXPECT_EQ(F(t, (L"result_DPI" + std::to_wstring(s) + L"_color").c_str())->IsEnabled(), s <= 3) << s;
       }
     },
     {2}, {"cpiCount", "cpiGear"}},
    // A moved slider writes its stage's value and colour besides count and current stage.
    {"MovedStageSlider",
     [](VelkPageTest& t) {
       W(t).Page()->Model().cpiStages[3].blue = 7;  // changed in the model, unwritten so far
       // Position 20 shows "2000". The whole stage is written, so stage 4's model-only colour
       // change reaches the device as well.
       ASSERT_TRUE(hl::DragSlider(dynamic_cast<kit::Slider*>(F(t, L"result_DPI4_slider")), 20));
       EXPECT_EQ(F(t, L"result_DPI4_edit")->GetText(), L"2000");
     },
     {2}, {"stage 4 value", "stage 4 colour"}},
    {"LightingEffect",
     [](VelkPageTest& t) {
       ASSERT_TRUE(hl::Click(F(t, L"led_Settings")));
       ASSERT_TRUE(hl::Click(F(t, LightingEffectThree(W(t).Fam()))));
       EXPECT_EQ(W(t).Page()->Model().ledMode, 3);
     },
     {8}, {"ledMode"}},
    // Dorn keeps the brightness on the page only: the command sends speed and mode, which the
    // device already has.
    {"HalfBrightness",
     [](VelkPageTest& t) {
       ASSERT_TRUE(hl::Click(F(t, L"led_Settings")));
       ASSERT_TRUE(hl::Click(F(t, L"result_LED_light_half")));
       // The half option sets the model's brightness to 0.
       EXPECT_EQ(W(t).Page()->Model().ledBrightness, 0);
     },
     {8}, {"ledBrightness"}, {{Family::Dorn, {}}}},
    {"LightingSpeed",
     [](VelkPageTest& t) {
       ASSERT_TRUE(hl::Click(F(t, L"led_Settings")));
       ASSERT_TRUE(hl::DragSlider(dynamic_cast<kit::Slider*>(F(t, L"result_mode_speed")), 7));
     },
     {8}, {"ledSpeed"}},
    // Continuous fire of slot 1 rewrites the second profile's assignment of that slot.
    {"ContinuousFire", [](VelkPageTest& t) { ASSERT_TRUE(hl::Click(F(t, L"result_fire_continue1"))); }, {4}, {"key 2 5"}},
    {"IntervalEdit",
     [](VelkPageTest& t) {
       auto* edit = dynamic_cast<kit::Edit*>(F(t, L"result_fire_time2"));
       // The text is cleared before typing. Leaving the edit commits the value, and that commit
       // triggers write 5.
       edit->SetText(L"");
       ASSERT_TRUE(hl::TypeText(edit, L"800"));
       ASSERT_TRUE(hl::LeaveEdit(edit));
     },
     {5}, {"fire 2"}},
    // A caption opens the assignment dialog; OK writes that button of the active profile.
    {"ButtonAssignment",
     [](VelkPageTest& t) {
       W(t).Hooks()->onAssign = [](halvren::keys::ButtonAssignment& entry) {
         // The hook edits the entry and returns true, as if the dialog ended with OK.
         entry.type = 1;
         entry.param1 = 2;  // right button
         return true;
       };
       ASSERT_TRUE(hl::Click(F(t, L"profile_key", 1)));
       // The pending button is back to 0 after the dialog. Caption 1 now reads like caption 2.
       EXPECT_EQ(W(t).Page()->PageState().pendingButton, 0);
       EXPECT_EQ(F(t, L"profile_key", 1)->GetText(), F(t, L"profile_key", 2)->GetText());
     },
     {3}, {"key 1 1"}},
    // The second profile's button: its own table.
    {"ButtonOfTheSecondProfile",
     [](VelkPageTest& t) {
       ASSERT_TRUE(hl::Click(F(t, L"profile2")));
       // The profile switch is written and settled first, so the assignment afterwards goes to
       // profile 2's own table. That gives the writes {1, 3}.
       ASSERT_TRUE(W(t).Settle());
       W(t).Hooks()->onAssign = [](halvren::keys::ButtonAssignment& entry) {
         entry.type = 1;
         entry.param1 = 2;
         return true;
       };
       ASSERT_TRUE(hl::Click(F(t, L"profile_key", 3)));
     },
     {1, 3}, {"profile", "key 2 3"}},
    // A cancelled assignment and a caption beyond the table write nothing.
    {"CancelledAssignment",
     [](VelkPageTest& t) {
       int opened = 0;
       // The hook captures a local by reference. It is reset at the end of the lambda, before
       // `opened` goes out of scope.
       W(t).Hooks()->onAssign = [&opened](halvren::keys::ButtonAssignment&) { return ++opened, false; };
       ASSERT_TRUE(hl::Click(F(t, L"profile_key_icon", 3)));
       // Caption 10 lies beyond the table of nine buttons. It is made visible and the page is
       // refreshed only so the click reaches it, and the dialog counter stays at 1.
       F(t, L"profile_key", 10)->SetVisible(true);
       W(t).Page()->NeedUpdate();
       ASSERT_TRUE(hl::Click(F(t, L"profile_key", 10)));
       EXPECT_EQ(opened, 1);
       W(t).Hooks()->onAssign = nullptr;
     },
     {}, {}},
    {"CurrentPollingIcon", [](VelkPageTest& t) { ASSERT_TRUE(hl::Click(F(t, L"result_report_icon_rate4"))); }, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Controls, VelkPageWrites,
                         ::testing::Combine(::testing::Values(Family::Velk, Family::Dorn, Family::Quill),
                                            ::testing::ValuesIn(kWriteCases)),
                         [](const auto& info) {
                           // Run names are "<tag>_<case>", e.g. "Dorn_ThreeStages".
                           return std::string(halvren::device::Info(std::get<0>(info.param)).tag) + "_" +
                                  std::get<1>(info.param).name;
                         });

// ---- debugger output -------------------------------------------------------------------------------

// Each family's trace of the notifications its page hears: the sender's name, the family's mark
// (none on Dorn), the notification type and a line feed.
struct TraceCase {
  Family family;
  // A null mark means the family writes no trace at all.
  const wchar_t* mark;  // nullptr: no trace
};

class PageTrace : public VelkPageTest, public ::testing::WithParamInterface<TraceCase> {
 public:
  // The family is set in the constructor, before SetUp plugs the device.
  PageTrace() { family = GetParam().family; }
};

TEST_P(PageTrace, EveryNotificationWithASenderIsTracedWithTheFamilysMark) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto& output = static_cast<platform::RecordingDebugOutput&>(platform::SystemDebugOutput());
  // The output is cleared after the connect, so only the click's trace is checked.
  output.written.clear();
  ASSERT_TRUE(hl::Click(FindN(L"led_Settings")));
  backend->Pump();
  // The expected line is the sender's name, then the mark, then "click" and a line feed. Dorn has
  // no mark, so the empty string is used.
  const std::wstring click = N(L"led_Settings") + (GetParam().mark ? GetParam().mark : L"") + L"click\n";
  const auto traced = std::count(output.written.begin(), output.written.end(), click);
  if (GetParam().mark == nullptr) {
    EXPECT_TRUE(output.written.empty()) << kit::ToUtf8(output.written.front());
  } else {
    EXPECT_EQ(traced, 1);
    // Every traced line must carry the family's mark and end in a line feed, not just the click
    // line.
    for (const std::wstring& line : output.written) {
      EXPECT_NE(line.find(GetParam().mark), std::wstring::npos) << kit::ToUtf8(line);
      EXPECT_EQ(line.back(), L'\n');
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, PageTrace,
                         ::testing::Values(TraceCase{Family::Velk, L"----"}, TraceCase{Family::Dorn, nullptr},
                                           TraceCase{Family::Quill, L"********"}),
                         [](const auto& info) { return std::string(halvren::device::Info(info.param.family).tag); });

// ---- stage colours -------------------------------------------------------------------------------------

// One table for the three families; the strip variant (whose current stage's colour is announced
// to the strip editor) is Velk's alone.
struct ColourCase {
  const char* name;
  // Strip cases are run only for Velk.
  bool strip;
  int stage;
  // How many notifications starting with Change_DPIColor the colour choice must produce.
  int colourNotifications;
};

// Gives gtest the case's name to print instead of the raw struct.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

const ColourCase kColourCases[] = {
    {"OtherStageStrip", true, 4, 0},
    {"CurrentStageStrip", true, 2, 1},
    {"CurrentStage", false, 2, 0},
    {"OtherStage", false, 4, 0},
};

std::vector<std::tuple<Family, ColourCase>> ColourRuns() {
  std::vector<std::tuple<Family, ColourCase>> runs;
  for (Family f : {Family::Velk, Family::Dorn, Family::Quill}) {
    for (const ColourCase& c : kColourCases) {
      // Strip cases are skipped for Dorn and Quill. This gives 4 Velk runs and 2 each for Dorn and
      // Quill, 8 runs in all.
      if (!c.strip || f == Family::Velk) runs.emplace_back(f, c);
    }
  }
  return runs;
}

class PageColour : public VelkPageTest, public ::testing::WithParamInterface<std::tuple<Family, ColourCase>> {
 public:
  PageColour() { family = std::get<0>(GetParam()); }
};

TEST_P(PageColour, ChosenColourIsWrittenAndAnnouncedOnlyForTheCurrentStageOfTheStripMouse) {
  const ColourCase& c = std::get<1>(GetParam());
  if (c.strip) SetStripVariant(true);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const emu::Image before = DeviceImage();
  log.entries.clear();
  // The hook checks that the current colour arrives with alpha 0xFF and answers with a fixed
  // colour.
  hooks->onColour = [](std::uint32_t current) {
    EXPECT_EQ(current >> 24, 0xFFu);
    return std::optional<std::uint32_t>(0xFF102030);
  };
  const std::wstring swatch = N(L"result_DPI" + std::to_wstring(c.stage) + L"_color");
  ASSERT_TRUE(hl::Click(Find(swatch)));
  EXPECT_EQ(Find(swatch)->GetBkColor(), 0xFF102030u);
  ASSERT_TRUE(Settle());
  int announced = 0;
  // rfind at position 0 tests for the prefix, so any family's Change_DPIColor notification counts.
  for (const auto& e : log.entries) announced += e.type.rfind(L"Change_DPIColor", 0) == 0 ? 1 : 0;
  EXPECT_EQ(announced, c.colourNotifications);
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{2});
  EXPECT_EQ(ChangedSettings(before, DeviceImage()), Settings{"stage " + std::to_string(c.stage) + " colour"});
  const emu::Image after = DeviceImage();
  // Each stage's colour takes 3 bytes from kStageColor. Stage 4 starts 9 bytes in, and 0xFF102030
  // is stored as 0x10, 0x20, 0x30.
  const std::size_t at = emu::vdq::kStageColor + 3 * static_cast<std::size_t>(c.stage - 1);
  EXPECT_EQ(after[at], 0x10);
  EXPECT_EQ(after[at + 1], 0x20);
  EXPECT_EQ(after[at + 2], 0x30);
}

INSTANTIATE_TEST_SUITE_P(Stages, PageColour, ::testing::ValuesIn(ColourRuns()), [](const auto& info) {
  return std::string(halvren::device::Info(std::get<0>(info.param)).tag) + "_" + std::get<1>(info.param).name;
});

TEST_F(VelkPageTest, StageCheckAnnouncesTheColourBeforeItsWrite) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"result_DPI3_check_Velk")));
  // A single pump instead of Settle records the order of the two requests before the job ends.
  backend->Pump();
  std::vector<NotificationLog::Entry> requests;
  for (const auto& e : log.entries) {
    if (e.type == L"Change_DPIColor_Velk_Data" || e.type == L"WRITE_VELKDATA") requests.push_back(e);
  }
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].type, L"Change_DPIColor_Velk_Data");
  // Both the announcement and the write carry 2 as their second parameter.
  EXPECT_EQ(requests[0].lParam, 2);
  EXPECT_EQ(requests[1].type, L"WRITE_VELKDATA");
  EXPECT_EQ(requests[1].lParam, 2);
  ASSERT_TRUE(Settle());
  // After the check of stage 3, the device's current stage byte holds 3.
  EXPECT_EQ(DeviceImage()[emu::vdq::kCpiGear], 3);
}

// ---- rapid fire ------------------------------------------------------------------------------------------

// One table for the three families. Quill has two profiles: what the cases put in profile 3 is
// not there.
struct FireCase {
  const char* name;
  // Slot 2's count byte is set to slot 1's before the window opens, so the two slots share a
  // count.
  bool sameCountInSlot2;  // slot 2 gets slot 1's count before the connect
  // The slot whose count edit is changed.
  int slot;               // 1 to 3: whose count edit changes
  const wchar_t* count;
  Settings changed;
};

void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }

class PageRapidFire : public VelkPageTest, public ::testing::WithParamInterface<std::tuple<Family, FireCase>> {
 public:
  PageRapidFire() { family = std::get<0>(GetParam()); }
};

TEST_P(PageRapidFire, SlotChangeRewritesMatchingAssignmentsOfEveryProfile) {
  const FireCase& c = std::get<1>(GetParam());
  const auto emuFamily = static_cast<emu::Family>(static_cast<int>(family));
  // Quill has only two profiles, so any table index of 2 or more is skipped.
  const int profiles = family == Family::Quill ? 2 : 3;
  // Slot 1 has count index 2 and interval 50. Profile 2 button 5 uses it (factory); profile 3
  // button 7 uses it too; profile 2 button 7 has the same count but interval 0 and stays as it is.
  emu::Image im = DeviceImage();
  // Writes a 4-byte key entry: a type and three parameters. Tables and buttons are counted from 0,
  // so put(1, 4, ...) is profile 2 button 5. Tables beyond the family's profile count are skipped.
  auto put = [&](int table, int button, std::uint8_t type, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3) {
    if (table >= profiles) return;
    const std::size_t at = emu::KeyEntryAt(emuFamily, table, button);
    im[at] = type;
    im[at + 1] = p1;
    im[at + 2] = p2;
    im[at + 3] = p3;
  };
  // The value 0x12 is the marker 0x10 together with count index 2, the form the check at the end
  // expects.
  put(1, 4, 6, 0x12, 0, 50);
  put(2, 6, 6, 0x12, 0, 50);
  // This entry has the same count but interval 0, so it must not be rewritten.
  put(1, 6, 6, 0x12, 0, 0);
  // Fire slots are 3 bytes each, so kFireKeys+3 is slot 2's count byte.
  if (c.sameCountInSlot2) im[emu::vdq::kFireKeys + 3] = 2;
  StoreDeviceImage(im);
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const emu::Image before = DeviceImage();
  auto* edit = FindAs<kit::Edit>(N(L"result_fire_count" + std::to_wstring(c.slot)));
  ASSERT_NE(edit, nullptr);
  edit->SetText(L"");
  ASSERT_TRUE(hl::TypeText(edit, c.count));
  ASSERT_TRUE(hl::LeaveEdit(edit));
  ASSERT_TRUE(Settle());
  const emu::Image after = DeviceImage();
  Settings expected;
  for (const std::string& s : c.changed) {
    // s[4] is the profile digit, e.g. "key 3 7" on Quill gives 3 > 2, so it is dropped from the
    // expected set.
    if (s.rfind("key ", 0) == 0 && s[4] - '0' > profiles) continue;
    expected.insert(s);
  }
  EXPECT_EQ(ChangedSettings(before, after), expected);
  // A rewritten assignment carries the new count index with its marker bit.
  for (const auto& [table, button] : {std::pair{1, 4}, std::pair{2, 6}}) {
    const std::string key = "key " + std::to_string(table + 1) + " " + std::to_string(button + 1);
    if (expected.count(key) == 0) continue;
    // A rewritten entry's first parameter is 0x10 | (count − 1). For example, "5" gives 0x14 and
    // "6" gives 0x15.
    EXPECT_EQ(after[emu::KeyEntryAt(emuFamily, table, button) + 1], 0x10 | (std::stoi(kit::ToUtf8(c.count)) - 1)) << key;
  }
}

const FireCase kFireCases[] = {
    FireCase{"FirstSlot", false, 1, L"5", {"fire 1", "key 2 5", "key 3 7"}},
    FireCase{"OtherSlotLeavesThemAlone", false, 3, L"5", {"fire 3"}},
    // Equal counts: the assignments belong to the lower slot.
    FireCase{"EqualCountsLowerSlotRewrites", true, 1, L"6", {"fire 1", "key 2 5", "key 3 7"}},
    FireCase{"EqualCountsUpperSlotDoesNot", true, 2, L"6", {"fire 2"}},
};

INSTANTIATE_TEST_SUITE_P(Slots, PageRapidFire,
                         ::testing::Combine(::testing::Values(Family::Velk, Family::Dorn, Family::Quill),
                                            ::testing::ValuesIn(kFireCases)),
                         [](const auto& info) {
                           return std::string(halvren::device::Info(std::get<0>(info.param)).tag) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST_F(VelkPageTest, CountEditIsHeldToItsRange) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto* edit = FindAs<kit::Edit>(L"result_fire_count1_Velk");
  const emu::Image before = DeviceImage();
  log.entries.clear();

  auto enter = [&](const wchar_t* text) {
    edit->SetText(L"");
    ASSERT_TRUE(hl::TypeText(edit, text));
    ASSERT_TRUE(hl::LeaveEdit(edit));
  };
  // Leaving with 1 shows 2 and writes nothing.
  enter(L"1");
  // A count of 1 is shown as 2. Nothing is written and the device image stays byte for byte the
  // same.
  EXPECT_EQ(edit->GetText(), L"2");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(log.Writes().empty());
  EXPECT_EQ(DeviceImage(), before);

  // Nothing that is no count reaches the device either: the slot's count comes back.
  enter(L"0");
  EXPECT_EQ(edit->GetText(), L"3");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(log.Writes().empty());

  enter(L"7");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{4});
  // The slot's first byte holds the count minus one, so 7 is stored as 6.
  EXPECT_EQ(DeviceImage()[emu::vdq::kFireKeys], 6);

  // Typing above the limits shows the limit.
  edit->SetText(L"");
  ASSERT_TRUE(hl::TypeText(edit, L"20"));
  // Typing past the range already clamps the text: 15 for the count, and 4096 for the interval
  // below.
  EXPECT_EQ(edit->GetText(), L"15");
  // Leaving it writes 15; the page takes no edit until that write is over.
  ASSERT_TRUE(hl::LeaveEdit(edit));
  ASSERT_TRUE(Settle());
  auto* time = FindAs<kit::Edit>(L"result_fire_time1_Velk");
  time->SetText(L"");
  ASSERT_TRUE(hl::TypeText(time, L"5000"));
  EXPECT_EQ(time->GetText(), L"4096");
}

// ---- profiles -----------------------------------------------------------------------------------------

TEST_F(VelkPageTest, ThirdProfileShowsItsOwnCaptions) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const std::wstring first = Find(L"profile_key_Velk_5")->GetText();
  ASSERT_TRUE(hl::Click(Find(L"profile3_Velk")));
  // The third profile's fifth button plays the device's first macro.
  EXPECT_NE(Find(L"profile_key_Velk_5")->GetText(), first);
  // The third profile's fifth caption names the device's first macro, whose caption contains
  // "Copy".
  EXPECT_NE(Find(L"profile_key_Velk_5")->GetText().find(L"Copy"), std::wstring::npos)
      << kit::ToUtf8(Find(L"profile_key_Velk_5")->GetText());
  EXPECT_EQ(Find(L"profile3_Velk")->GetFont(), 4);
  EXPECT_EQ(Find(L"profile1_Velk")->GetFont(), 3);
  ASSERT_TRUE(Settle());
  // Profiles are counted from 0 on the device, so the third profile is stored as 2.
  EXPECT_EQ(DeviceImage()[emu::vdq::kProfile], 2);
}

TEST_F(VelkPageTest, SensitivityLabelsComeFromTheFirstEdit) {
  ASSERT_TRUE(OpenPage());
  // The layout's list: one label per device step from 0 to 128.
  ASSERT_EQ(page->SensitivityLabels().size(), 129u);
  EXPECT_EQ(page->SensitivityLabels()[8], L"800");
  EXPECT_EQ(page->ButtonCount(), 9);
  EXPECT_FALSE(page->SingleProfileButton());
}

// Sets an attribute of the element named `name` in a layout text.
void SetAttribute(std::string& layout, const std::string& name, const std::string& attribute, const std::string& value) {
  // The element is found by its name attribute. Its attribute is looked for only up to the tag's
  // closing '>'.
  const std::size_t at = layout.find("name=\"" + name + "\"");
  ASSERT_NE(at, std::string::npos) << name;
  const std::size_t end = layout.find('>', at);
  const std::size_t attr = layout.find(" " + attribute + "=\"", at);
  // Without the `attr < end` test, a match in a later element would be changed instead.
  if (attr != std::string::npos && attr < end) {
    // Skips the leading space, the '=' and the opening quote: for " min=\"", that is 3 + 3 = 6
    // characters.
    const std::size_t open = attr + attribute.size() + 3;
    layout.replace(open, layout.find('"', open) - open, value);
  } else {
    // The new attribute goes in front of name="...", inside the same tag.
    layout.insert(at, attribute + "=\"" + value + "\" ");
  }
}

TEST_F(VelkPageTest, TwoLabelsArePaddedToTheFirstSlidersPositions) {
  UseVelkLayout([](std::string& layout) {
    // Only two labels are given for a slider with 5 positions (0 to 4), so the page pads the list
    // with "0".
    SetAttribute(layout, "result_DPI1_edit_Velk", "userdata", "400,800,");
    SetAttribute(layout, "result_DPI1_slider_Velk", "min", "0");
    SetAttribute(layout, "result_DPI1_slider_Velk", "max", "4");
  });
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(page->SensitivityLabels(), (std::vector<std::wstring>{L"400", L"800", L"0", L"0", L"0"}));
  auto* slider = FindAs<kit::Slider>(L"result_DPI1_slider_Velk");
  ASSERT_TRUE(hl::DragSlider(slider, 3));
  EXPECT_EQ(Find(L"result_DPI1_edit_Velk")->GetText(), L"0");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::DragSlider(slider, 1));
  EXPECT_EQ(Find(L"result_DPI1_edit_Velk")->GetText(), L"800");
  ASSERT_TRUE(Settle());
  // Position 1 reaches the device as 1 in stage 1's second value byte.
  EXPECT_EQ(DeviceImage()[emu::vdq::kStageValue + 1], 1);
}

TEST_F(VelkPageTest, SingleProfileButtonLayoutSelectsProfilesByOption) {
  UseVelkLayout([](std::string& layout) {
    // Shows the single profile button and its three options, and hides the three profile buttons.
    for (const char* name : {"profile_Velk", "option_profile1_Velk", "option_profile2_Velk", "option_profile3_Velk"}) {
      SetAttribute(layout, name, "visible", "true");
    }
    for (const char* name : {"profile1_Velk", "profile2_Velk", "profile3_Velk"}) SetAttribute(layout, name, "visible", "false");
  });
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(page->SingleProfileButton());
  EXPECT_TRUE(Selected(Find(L"option_profile1_Velk")));
  // The normal image equals the pushed image, which marks the button as active.
  EXPECT_EQ(NormalImageOf(Find(L"profile_Velk")), FindAs<kit::Button>(L"profile_Velk")->GetPushedImage());
  EXPECT_EQ(Find(L"profile_Velk")->GetFont(), 4);
  const std::wstring first = Find(L"profile_key_Velk_5")->GetText();
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"option_profile3_Velk")));
  // The third option selects profile index 2 and writes command 1.
  EXPECT_EQ(page->Model().profileIndex, 2);
  EXPECT_NE(Find(L"profile_key_Velk_5")->GetText(), first);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{1});
  EXPECT_EQ(DeviceImage()[emu::vdq::kProfile], 2);

  // The profile button shows the profile tab with its pushed look and writes nothing.
  ASSERT_TRUE(hl::Click(Find(L"advanced_Settings_Velk")));
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"profile_Velk")));
  EXPECT_EQ(FindAs<kit::TabLayout>(L"Setting_switch_Velk")->GetCurSel(), 0);
  EXPECT_EQ(NormalImageOf(Find(L"profile_Velk")), FindAs<kit::Button>(L"profile_Velk")->GetPushedImage());
  EXPECT_EQ(Find(L"advanced_Settings_Velk")->GetFont(), 3);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(log.Writes().empty());
}

// ---- polling rate and restarts -------------------------------------------------------------------------

TEST_F(VelkPageTest, OtherPollingRateRestartsTheDeviceAndLeavesOneIconHighlighted) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"result_report_icon_rate2_Velk")));
  EXPECT_EQ(page->HighlightedPollingLevel(), 1);
  // Only the chosen icon has its selected image. The previously used 1000 Hz icon goes back to
  // normal.
  EXPECT_EQ(NormalImageOf(Find(L"result_report_icon_rate2_Velk")), L"Image\\rate_250_selected.png");
  EXPECT_EQ(NormalImageOf(Find(L"result_report_icon_rate4_Velk")), L"Image\\rate_1000_normal.png");
  EXPECT_TRUE(Selected(Find(L"result_report_rate2_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{7});
  EXPECT_EQ(DeviceImage()[emu::vdq::kRate], 1);
  // After the settle, no reset is pending, the highlighted level stays at 1 and the rate-changed
  // flag is cleared.
  EXPECT_EQ(pm::VelkResetPending().load(), 0);
  EXPECT_EQ(page->HighlightedPollingLevel(), 1);
  EXPECT_FALSE(page->PageState().rateChanged);
}

class VelkPageSlowRestart : public VelkPageTest {
 protected:
  // The page's area is covered by the dimming fill.
  bool Dimmed() {
    // Looks for a fill in the paint record that has exactly this colour and covers exactly the
    // root's position.
    const kit::headless::RecordingCanvas canvas = hl::WindowOf(page)->Paint();
    for (const auto& op : canvas.ops) {
      if (op.kind == kit::headless::DrawOp::kFill && op.color == 0x9914171Cu && op.rect == page->GetRoot()->GetPos()) return true;
    }
    return false;
  }
  void SetUp() override {
    // Set before the base SetUp, which writes restartMs into the emulator's environment.
    restartMs = 1500;
    VelkPageTest::SetUp();
  }
};

TEST_F(VelkPageSlowRestart, RestoringProfileTwoKeepsThePageDisabledUntilTheDeviceIsBackAndReadAgain) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto& pointer = static_cast<platform::InMemoryPointerSystem&>(platform::SystemPointer());
  pointer.liveLog.clear();
  log.entries.clear();
  AnswerQuestions(true);
  ASSERT_TRUE(hl::Click(Find(L"reset_data_Velk_2")));
  // Reset button 2 asks the question for default profile 2. The image path then uses index 1,
  // since defaults are counted from 0.
  EXPECT_EQ(questions, std::vector<std::wstring>{RestoreQuestion(2)});
  backend->Pump();
  // Waits only for the job to end. The device is still restarting, so the page stays disabled and
  // dimmed.
  ASSERT_TRUE(PumpUntil([&] { return !frame->JobRunning(); }));
  // The job is over, the device restarts: still disabled, no polling icon shown as selected.
  EXPECT_FALSE(RootEnabled());
  EXPECT_TRUE(Dimmed());
  EXPECT_EQ(pm::VelkResetPending().load(), 1);
  EXPECT_EQ(page->HighlightedPollingLevel(), -1);
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{15});
  EXPECT_EQ(page->PageState().imagePath, pm::DefaultImagePath(halvren::device::Family::Velk, frame->ProgramFolder(), 1));
  // The pointer settings went back to their defaults first.
  EXPECT_FALSE(pointer.liveLog.empty());

  // The page is enabled again only after the restarted device has arrived and been read.
  ASSERT_TRUE(PumpUntil([&] { return RootEnabled(); }));
  EXPECT_FALSE(Dimmed());
  EXPECT_EQ(pm::VelkResetPending().load(), 0);
  // Read again: the second default profile is on the device and on the page.
  std::ifstream file(page->PageState().imagePath, std::ios::binary);
  const std::vector<std::uint8_t> defaults((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const emu::Image device = DeviceImage();
  ASSERT_EQ(defaults.size(), device.size());
  // Only bytes from hdr::kEnd on are compared, so the header does not take part.
  EXPECT_TRUE(std::equal(defaults.begin() + emu::hdr::kEnd, defaults.end(), device.begin() + emu::hdr::kEnd));
  // The second default profile has 4 stages, shown as combo item 3.
  EXPECT_EQ(page->Model().cpiCount, 4);
  EXPECT_EQ(FindAs<kit::Combo>(L"result_DPI_count_setting_Velk")->GetCurSel(), 3);
  EXPECT_EQ(page->HighlightedPollingLevel(), 3);
}

// ---- profile files --------------------------------------------------------------------------------------

TEST_F(VelkPageTest, CancelledFileDialogPostsNothing) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  // Set beforehand, so the test can show that a cancelled dialog clears it.
  page->PageState().imagePath = "/somewhere/old.bin";
  // One cancel is queued for each of the two dialogs, save and import.
  dialogs.QueueCancel();
  dialogs.QueueCancel();
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"save_data_Velk")));
  ASSERT_TRUE(hl::Click(Find(L"import_data_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_TRUE(log.Writes().empty());
  EXPECT_TRUE(page->PageState().imagePath.empty());
}

TEST_F(VelkPageTest, SavedFileHoldsTheDeviceImage) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  const std::filesystem::path target = root / "saved.bin";
  dialogs.QueueAnswer(target.wstring());
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"save_data_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{10});
  std::ifstream file(target, std::ios::binary);
  const std::vector<std::uint8_t> saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Unlike ChangedSettings, this compares the whole image, header included.
  EXPECT_EQ(saved, DeviceImage());
}

// ---- pointer settings, link, hover ----------------------------------------------------------------------

TEST_F(VelkPageTest, PointerControlsApplyToWindows) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto& pointer = static_cast<platform::InMemoryPointerSystem&>(platform::SystemPointer());
  ASSERT_TRUE(hl::Click(Find(L"advanced_Settings_Velk")));
  EXPECT_EQ(FindAs<kit::TabLayout>(L"Setting_switch_Velk")->GetCurSel(), 2);

  ASSERT_TRUE(hl::Click(Find(L"result_mouse_system_iscontrol_Velk")));
  EXPECT_EQ(pointer.mouse.values[L"MouseSpeed"], L"1");
  // Turning acceleration on sets MouseSpeed to 1 and the three acceleration values shown.
  EXPECT_EQ(pointer.acceleration, (std::array<int, 3>{6, 10, 1}));
  ASSERT_TRUE(hl::DragSlider(FindAs<kit::Slider>(L"mouse_system_double_speed_Velk"), 7));
  EXPECT_EQ(pointer.mouse.values[L"DoubleClickSpeed"], L"480");
  ASSERT_TRUE(hl::Click(Find(L"result_mouse_system_isscreen_Velk")));
  EXPECT_FALSE(Find(L"mouse_system_screen_speed_Velk")->IsEnabled());
  // With the screen option on, the scroll-lines slider is disabled and WheelScrollLines becomes
  // -1.
  EXPECT_EQ(pointer.desktop.values[L"WheelScrollLines"], L"-1");

  ASSERT_TRUE(hl::Click(Find(L"result_default_mouse_system_Velk")));
  EXPECT_EQ(pointer.speed, 10);
  EXPECT_EQ(pointer.doubleClickTime, 550);
  EXPECT_EQ(pointer.acceleration, (std::array<int, 3>{0, 0, 0}));
  EXPECT_FALSE(Selected(Find(L"result_mouse_system_iscontrol_Velk")));
  EXPECT_FALSE(Selected(Find(L"result_mouse_system_isscreen_Velk")));
  EXPECT_TRUE(Find(L"mouse_system_screen_speed_Velk")->IsEnabled());
  EXPECT_EQ(FindAs<kit::Slider>(L"mouse_system_double_speed_Velk")->GetValue(), 6);
}

TEST_F(VelkPageTest, ShownPointerSettingsKeepTheirLevels) {
  // Read from Windows before the connect: acceleration on at pointer speed level 9.
  pm::ProcessPointerSettings().enhancePrecision = 1;
  pm::ProcessPointerSettings().speedLevel = 9;
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Selected(Find(L"result_mouse_system_iscontrol_Velk")));
  EXPECT_EQ(FindAs<kit::Slider>(L"mouse_system_speed_Velk")->GetValue(), 9);
  EXPECT_EQ(pm::ProcessPointerSettings().speedLevel, 9);
  // The page and ProcessPointerSettings keep level 9, while the pointer system holds 16.
  EXPECT_EQ(static_cast<platform::InMemoryPointerSystem&>(platform::SystemPointer()).speed, 16);
}

TEST_F(VelkPageTest, WebButtonOpensOnlyWebAddresses) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto& shell = static_cast<platform::RecordingShellOpen&>(platform::SystemShellOpen());
  kit::Control* web = Find(L"web_data_Velk");
  ASSERT_TRUE(hl::Click(web));
  ASSERT_EQ(shell.requests.size(), 1u);
  EXPECT_EQ(shell.requests[0].verb, L"Open");
  EXPECT_EQ(shell.requests[0].target, web->GetUserData());
  // A target that is not a web address opens nothing, so the request count stays at 1.
  web->SetUserData(L"C:\\Windows\\system32\\cmd.exe");
  ASSERT_TRUE(hl::Click(web));
  EXPECT_EQ(shell.requests.size(), 1u);
}

TEST_F(VelkPageTest, HoverOverCaptionLightsItsSpotOnceAndTheGifPlays) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  kit::Control* spot = Find(L"profile_key_icon_Velk_2");
  const std::wstring normal = NormalImageOf(spot);
  ASSERT_TRUE(hl::Hover(Find(L"profile_key_Velk_2")));
  EXPECT_EQ(NormalImageOf(spot), L"Image\\mouse_spot_hot.png");
  EXPECT_EQ(spot->GetUserData(), L"MouseEnter");
  // A second enter does not swap back.
  frame->GetPaintManager().SendNotify(Find(L"profile_key_Velk_2"), L"mouseenter");
  EXPECT_EQ(NormalImageOf(spot), L"Image\\mouse_spot_hot.png");
  ASSERT_TRUE(hl::Hover(Find(L"profile_key_Velk_3")));
  EXPECT_EQ(NormalImageOf(spot), normal);
  EXPECT_EQ(NormalImageOf(Find(L"profile_key_icon_Velk_3")), L"Image\\mouse_spot_hot.png");

  auto* gif = FindAs<kit::GifAnim>(L"mouse_led_gif_Velk");
  EXPECT_FALSE(gif->IsPlaying());
  // The animation plays only while its button is hovered, and stops once another control is
  // hovered.
  ASSERT_TRUE(hl::Hover(Find(L"mouse_led_gif_button_Velk")));
  EXPECT_TRUE(gif->IsPlaying());
  ASSERT_TRUE(hl::Hover(Find(L"save_data_Velk")));
  EXPECT_FALSE(gif->IsPlaying());
}

TEST_F(VelkPageTest, LanguageChosenByOptionRebuildsTheCaptions) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(hl::Click(Find(L"profile2_Velk")));
  ASSERT_TRUE(Settle());
  const std::wstring english = Find(L"profile_key_Velk_1")->GetText();
  // One pump after choosing the language is enough for the captions to change.
  ASSERT_TRUE(hl::Click(Find(L"language_3")));
  backend->Pump();
  EXPECT_NE(Find(L"profile_key_Velk_1")->GetText(), english);
  // Still the active profile's look after the refresh.
  EXPECT_EQ(Find(L"profile2_Velk")->GetFont(), 4);
  EXPECT_EQ(Find(L"profile1_Velk")->GetFont(), 3);
}

TEST_F(VelkPageTest, DevicesOwnDpiButtonMovesTheCurrentStage) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The emulator's own DPI button moves the device's current stage. The page follows once it has
  // read the change, so the test pumps until the model's stage is 3.
  ASSERT_TRUE(emu::PressButton(emu::DeviceFiles(stateDir, emu::Family::Velk), emu::Button::Dpi));
  ASSERT_TRUE(PumpUntil([&] { return page->Model().cpiGear == 3; }));
  EXPECT_TRUE(Selected(Find(L"result_DPI3_check_Velk")));
}

}  // namespace
}  // namespace velktest
