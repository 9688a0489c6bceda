// The LED strip editor on tab 3 of the Velk page, against the emulated strip mouse: what it shows
// of the device, and what each of its controls writes (the emulator's memory tells).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "VelkPageFixture.h"
#include "emulator/core/Image.h"
#include "mouse/StripEffects.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
namespace pm = halvren::mouse;
namespace emu = halvren::emu;
namespace v = halvren::emu::vdq;
using Settings = std::set<std::string>;

// Effect 8 (a flow: every group but the sound type) is what mode 3 plays; the device starts in mode 3.
constexpr int kFlow = 8;
// Tracing the cases below gives the bit layout. In b0, the low three bits hold the direction, bit
// 3 holds the sound type and the upper nibble holds the speed field. In b1, the low three bits
// hold the transition colour, bit 3 switches the background on and the upper nibble holds the
// background colour. In b2, the low three bits hold the colour loops minus one and bits 3 to 7
// hold the direction loops minus one.
constexpr std::uint8_t kFlowBytes[3] = {0x21, 0x5A, 0x4A};  // direction 1, speed field 2, transition 2,
                                                              // background on with 5, loops 3 and 10

class StripEditorTest : public VelkPageTest {
 protected:
  // The image is stored before any test opens the page, because the page reads the device as it
  // opens. Every test starts with mode 3 active playing effect 8 with kFlowBytes, a sound level of
  // 100 with reaction on and test off, and a lit strip.
  void SetUp() override {
    VelkPageTest::SetUp();
    SetStripVariant(true);
    emu::Image im = DeviceImage();
    // This table is repeated in ShowsTheDevicesModesEffectAndSoundSettings, so the two copies must
    // stay equal.
    const std::uint8_t table[8] = {0, 4, kFlow, 14, 16, 21, 22, 28};
    for (int m = 0; m < 8; ++m) im[v::kSwitchTable + m] = table[m];
    // The mode index is zero-based: 2 selects mode 3, whose table entry is kFlow.
    im[v::kLedMode] = 2;
    // Each effect takes three bytes at kStrip + 3 * effect, so effect 8 starts at kStrip + 24.
    for (int b = 0; b < 3; ++b) im[v::kStrip + 3 * kFlow + b] = kFlowBytes[b];
    // The three sound bytes are the level (100), reaction on (1) and test mode off (0), as the
    // first test reads them back.
    im[v::kSound] = 100;
    im[v::kSound + 1] = 1;
    im[v::kSound + 2] = 0;
    im[v::kLedPower] = 0;  // lit
    StoreDeviceImage(im);
  }

  // The steps short-circuit: it returns false at the first step that fails, and the LED tab is
  // clicked only once the page has settled.
  bool OpenStrip() {
    if (!OpenPage() || !Settle()) return false;
    return hl::Click(Find(L"led_Settings_Velk"));
  }
  // Each call reads a fresh image, so it sees whatever the page has written since. The first field
  // is fixed at 1, so comparisons with StripLed{1, ...} test only the three bytes.
  pm::StripLed DeviceEffect(int e) const {
    const emu::Image im = DeviceImage();
    const std::size_t at = v::kStrip + 3 * static_cast<std::size_t>(e);
    return pm::StripLed{1, im[at], im[at + 1], im[at + 2]};
  }
  kit::Edit* EditOf(const wchar_t* name) const { return FindAs<kit::Edit>(name); }
};

// Every expectation here follows from the image SetUp stored.
TEST_F(StripEditorTest, ShowsTheDevicesModesEffectAndSoundSettings) {
  ASSERT_TRUE(OpenStrip());
  EXPECT_EQ(FindAs<kit::TabLayout>(L"Setting_switch_Velk")->GetCurSel(), 3);
  ASSERT_NE(page->StripEditor(), nullptr);
  EXPECT_TRUE(page->StripEditor()->IsReachable());
  // Mode 3 is active and its table entry is kFlow.
  EXPECT_EQ(page->StripEditor()->CurrentEffect(), kFlow);
  EXPECT_TRUE(Selected(Find(L"result_uart_led_mode_Velk_3")));
  const int table[8] = {0, 4, kFlow, 14, 16, 21, 22, 28};
  for (int m = 1; m <= 8; ++m) {
    auto* combo = FindAs<kit::Combo>(L"result_led_switch_Velk_" + std::to_wstring(m));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 32) << "every combo offers the 32 effects";
    // Combo names are one-based, so combo m shows table[m - 1].
    EXPECT_EQ(combo->GetCurSel(), table[m - 1]) << m;
  }
  EXPECT_EQ(Find(L"current_uart_led_mode_Velk")->GetText(), FindAs<kit::Combo>(L"result_led_switch_Velk_1")->GetItem(kFlow)->GetText());
  EXPECT_TRUE(Selected(Find(L"result_uart_LED_direction_right2left_Velk")));
  // Slider 5 corresponds to speed field 2. The Speed case drags to 7 and stores field 0, so the
  // slider runs against the stored field.
  EXPECT_EQ(FindAs<kit::Slider>(L"result_uart_mode_speed_Velk")->GetValue(), 5);
  // Shown counts are the stored counts plus one: b2 bits 0 to 2 hold 2, shown as 3, and bits 3 to
  // 7 hold 9, shown as 10.
  EXPECT_EQ(Find(L"result_uart_LED_loop_count_color_Velk")->GetText(), L"3");
  EXPECT_EQ(Find(L"result_uart_LED_loop_count_direction_Velk")->GetText(), L"10");
  // Bit 3 of b1 is set in 0x5A, its low bits give transition 2 (blue) and its upper nibble gives
  // background 5 (purple).
  EXPECT_TRUE(Selected(Find(L"result_uart_LED_transition_bg_color_enable_Velk")));
  EXPECT_TRUE(Selected(Find(L"result_uart_LED_transition_blue_Velk")));
  EXPECT_TRUE(Selected(Find(L"result_uart_LED_bg_purple_Velk")));
  EXPECT_TRUE(Find(L"uart_LED_bg_color_Velk")->IsEnabled());
  // The flow uses directions, speed, loops and the colours; not the plain or step colour.
  EXPECT_TRUE(Find(L"uart_LED_direction_Velk")->IsVisible());
  EXPECT_TRUE(Find(L"result_uart_LED_direction_loop_Velk")->IsReachable());
  EXPECT_FALSE(Find(L"result_uart_RGB_Velk")->IsReachable());
  EXPECT_FALSE(Find(L"result_uart_Step_RGB_Velk")->IsReachable());
  // Sound reaction on: the sound type shows (bit 3 of b0 clear: classic).
  EXPECT_TRUE(Find(L"uart_LED_voice_type_Velk")->IsVisible());
  // 0x21 has bit 3 clear.
  EXPECT_TRUE(Selected(Find(L"result_uart_LED_voice_classic_Velk")));
  EXPECT_EQ(FindAs<kit::Slider>(L"uart_LED_voice_level_setting_Velk")->GetValue(), 100);
  EXPECT_EQ(Find(L"uart_LED_voice_level_display_Velk")->GetText(), L"100");
  EXPECT_TRUE(Selected(Find(L"uart_LED_voice_enable_setting_Velk")));
  EXPECT_FALSE(Selected(Find(L"uart_LED_test_enable_setting_Velk")));
  // The device stores the power flag inverted, so its 0 becomes the model's ledPowerFlag of 1.
  EXPECT_TRUE(Selected(Find(L"uart_LED_power_on_off_Velk"))) << "the device's 0 is a lit strip";
  EXPECT_EQ(page->Model().ledPowerFlag, 1);
}

// act runs after the write log is cleared and before the page settles. commands must match
// log.Writes() exactly, and changed must match the names ChangedSettings reports.
struct StripCase {
  const char* name;
  std::function<void(StripEditorTest&)> act;
  std::vector<std::intptr_t> commands;  // write requests of the page
  Settings changed;
  std::vector<std::uint8_t> effectBytes;  // flow effect afterwards (empty: not checked)
};

// gtest prints a parameter through this overload, so a failure names the case instead of dumping
// its fields.
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make the fixture's protected helpers public, so the free lambdas in
// kStripCases can reach them through W().
class StripEditorWrites : public StripEditorTest, public ::testing::WithParamInterface<StripCase> {
 public:
  using StripEditorTest::EditOf;
  using StripEditorTest::Find;
  using StripEditorTest::FindAs;
  TestVelkPage* Page() { return page; }
  const NotificationLog& Log() const { return log; }
};

// The baseline image and the cleared log are taken after the page has settled, so only what act
// does shows up in the comparisons.
TEST_P(StripEditorWrites, WritesExactlyItsSettings) {
  ASSERT_TRUE(OpenStrip());
  ASSERT_TRUE(Settle());
  const emu::Image before = DeviceImage();
  log.entries.clear();
  GetParam().act(*this);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Writes(), GetParam().commands);
  EXPECT_EQ(ChangedSettings(before, DeviceImage()), GetParam().changed);
  // An empty effectBytes skips this check. The sound, power, mode and switch cases use it, and so
  // does one refused case.
  if (!GetParam().effectBytes.empty()) {
    const pm::StripLed e = DeviceEffect(kFlow);
    EXPECT_EQ((std::vector<std::uint8_t>{e.red, e.green, e.blue}), GetParam().effectBytes);
  }
}

// The downcast holds because WritesExactlyItsSettings passes its own StripEditorWrites object to
// every act.
StripEditorWrites& W(StripEditorTest& t) { return static_cast<StripEditorWrites&>(t); }
// Shown on the page: the control and every container above it are visible. (While the write a click
// started is running the whole page is disabled, so reachability is not the question there.)
bool Shown(const kit::Control* control) {
  // A null control passes, since the loop never runs. Any hidden ancestor makes the control not
  // shown.
  for (const kit::Control* c = control; c != nullptr; c = c->GetParent())
    if (!c->IsVisible()) return false;
  return true;
}

// An ASSERT in a void helper returns only from the helper, so the calling lambda goes on, but the
// test is still marked failed.
void ClickIn(StripEditorTest& t, const wchar_t* name) { ASSERT_TRUE(hl::Click(W(t).Find(name))) << kit::ToUtf8(name); }

// Each case's effect bytes differ from kFlowBytes only in the field its act changes.
const StripCase kStripCases[] = {
    {"Direction", [](StripEditorTest& t) { ClickIn(t, L"result_uart_LED_direction_loop_Velk"); }, {12}, {"strip effect 8"},
     {0x24, 0x5A, 0x4A}},
    {"Speed", [](StripEditorTest& t) { ASSERT_TRUE(hl::DragSlider(W(t).FindAs<kit::Slider>(L"result_uart_mode_speed_Velk"), 7)); },
     {12}, {"strip effect 8"}, {0x01, 0x5A, 0x4A}},
    {"TransitionColour", [](StripEditorTest& t) { ClickIn(t, L"result_uart_LED_transition_orange_Velk"); }, {12},
     {"strip effect 8"}, {0x21, 0x5F, 0x4A}},
    // The background's colour for the transition is refused while the background is in use.
    {"TransitionSameAsBackgroundRefused",
     [](StripEditorTest& t) {
       // Purple is 5, the background's colour while bit 3 is on, so the click is undone: blue
       // stays selected, nothing is written and b1 stays 0x5A.
       ClickIn(t, L"result_uart_LED_transition_purple_Velk");
       EXPECT_TRUE(Selected(W(t).Find(L"result_uart_LED_transition_blue_Velk")));
       EXPECT_FALSE(Selected(W(t).Find(L"result_uart_LED_transition_purple_Velk")));
     },
     {}, {}, {0x21, 0x5A, 0x4A}},
    {"BackgroundSameAsTransitionRefused",
     [](StripEditorTest& t) {
       // Blue is 2, the current transition colour, so purple stays selected and no request is
       // logged.
       ClickIn(t, L"result_uart_LED_bg_blue_Velk");
       EXPECT_TRUE(Selected(W(t).Find(L"result_uart_LED_bg_purple_Velk")));
     },
     {}, {}, {}},
    {"BackgroundColour", [](StripEditorTest& t) { ClickIn(t, L"result_uart_LED_bg_red_Velk"); }, {12}, {"strip effect 8"},
     {0x21, 0x0A, 0x4A}},
    {"BackgroundOff",
     [](StripEditorTest& t) {
       // Clearing bit 3 turns 0x5A into 0x52, and both colour groups are disabled with it.
       ClickIn(t, L"result_uart_LED_transition_bg_color_enable_Velk");
       EXPECT_FALSE(W(t).Find(L"uart_LED_bg_color_Velk")->IsEnabled());
       EXPECT_FALSE(W(t).Find(L"uart_LED_transition_color_Velk")->IsEnabled());
     },
     {12}, {"strip effect 8"}, {0x21, 0x52, 0x4A}},
    // Typing 40 shows 32; leaving stores 31 in bits 3 to 7 of b2.
    {"DirectionLoops",
     [](StripEditorTest& t) {
       // 40 is shown as 32 while typing. Leaving the edit stores 32 - 1 = 31 in bits 3 to 7, so
       // (31 << 3) | 2 gives 0xFA.
       kit::Edit* edit = W(t).EditOf(L"result_uart_LED_loop_count_direction_Velk");
       ASSERT_TRUE(hl::Click(edit));
       ASSERT_TRUE(hl::WindowOf(edit)->SetEditorText(L""));
       ASSERT_TRUE(hl::WindowOf(edit)->TypeInEditor(L"40"));
       EXPECT_EQ(edit->GetText(), L"32");
       EXPECT_TRUE(W(t).Log().Writes().empty()) << "typing writes nothing";
       ASSERT_TRUE(hl::LeaveEdit(edit));
     },
     {12}, {"strip effect 8"}, {0x21, 0x5A, 0xFA}},
    {"ColourLoops",
     [](StripEditorTest& t) {
       // 0 is shown as 1, which stores 0 in the low three bits, so 0x4A becomes 0x48.
       kit::Edit* edit = W(t).EditOf(L"result_uart_LED_loop_count_color_Velk");
       ASSERT_TRUE(hl::Click(edit));
       ASSERT_TRUE(hl::WindowOf(edit)->SetEditorText(L"0"));
       EXPECT_EQ(edit->GetText(), L"1");
       ASSERT_TRUE(hl::LeaveEdit(edit));
     },
     {12}, {"strip effect 8"}, {0x21, 0x5A, 0x48}},
    // Bad input never reaches the device: the edit shows the stored count again.
    {"LoopCountsBadInput",
     [](StripEditorTest& t) {
       // After each bad text the edit shows the stored 10 again. The edit is looked up afresh on
       // each pass.
       for (const wchar_t* text : {L"", L"ab", L"-3"}) {
         kit::Edit* edit = W(t).EditOf(L"result_uart_LED_loop_count_direction_Velk");
         ASSERT_TRUE(hl::Click(edit));
         ASSERT_TRUE(hl::WindowOf(edit)->SetEditorText(text));
         ASSERT_TRUE(hl::LeaveEdit(edit));
         EXPECT_EQ(edit->GetText(), L"10");
       }
       // Entering the colour count it already has (3) also logs no request, as the empty commands
       // show.
       kit::Edit* same = W(t).EditOf(L"result_uart_LED_loop_count_color_Velk");
       ASSERT_TRUE(hl::Click(same));
       ASSERT_TRUE(hl::WindowOf(same)->SetEditorText(L"3"));
       ASSERT_TRUE(hl::LeaveEdit(same));
     },
     {}, {}, {0x21, 0x5A, 0x4A}},
    {"SoundTypeRhythm", [](StripEditorTest& t) { ClickIn(t, L"result_uart_LED_voice_rhythm_Velk"); }, {12},
     {"strip effect 8"}, {0x29, 0x5A, 0x4A}},
    {"SoundOff",
     [](StripEditorTest& t) {
       // The sound setting changes as a whole (changed is "sound"), and the sound type group is
       // hidden.
       ClickIn(t, L"uart_LED_voice_enable_setting_Velk");
       EXPECT_FALSE(W(t).Find(L"uart_LED_voice_type_Velk")->IsVisible());
     },
     {13}, {"sound"}, {}},
    {"TestMode", [](StripEditorTest& t) { ClickIn(t, L"uart_LED_test_enable_setting_Velk"); }, {13}, {"sound"}, {}},
    {"SoundLevel",
     [](StripEditorTest& t) {
       // The slider is narrower than its 256 values: the drag ends at or next to 30.
       auto* slider = W(t).FindAs<kit::Slider>(L"uart_LED_voice_level_setting_Velk");
       // The result of the drag is not asserted because the drag may stop a step away from 30. The
       // checks below read the value the slider actually holds.
       hl::DragSlider(slider, 30);
       EXPECT_NEAR(slider->GetValue(), 30, 2);
       EXPECT_EQ(W(t).Find(L"uart_LED_voice_level_display_Velk")->GetText(), std::to_wstring(slider->GetValue()));
       // The model's soundSettings[0] holds the level, matching the first sound byte.
       EXPECT_EQ(W(t).Page()->Model().soundSettings[0], slider->GetValue());
     },
     {13}, {"sound"}, {}},
    {"PowerOff",
     [](StripEditorTest& t) {
       // The model's power flag goes from 1 to 0 when the strip is switched off.
       ClickIn(t, L"uart_LED_power_on_off_Velk");
       EXPECT_EQ(W(t).Page()->Model().ledPowerFlag, 0);
     },
     {14}, {"ledPower"}, {}},
    // Another mode: its effect (the table's entry) becomes the current one; the mode is written.
    {"Mode",
     [](StripEditorTest& t) {
       // Mode 6 is index 5, and table[5] = 21. The model's ledMode stays zero-based, so it becomes
       // 5.
       ClickIn(t, L"result_uart_led_mode_Velk_6");
       EXPECT_EQ(W(t).Page()->StripEditor()->CurrentEffect(), 21);
       EXPECT_EQ(W(t).Page()->Model().ledMode, 5);
       EXPECT_TRUE(Shown(W(t).Find(L"result_uart_RGB_Velk"))) << "effect 21 is a plain colour";
       EXPECT_FALSE(Shown(W(t).Find(L"result_uart_LED_direction_loop_Velk")));
     },
     {8}, {"ledMode"}, {}},
    // Effect 5 for a mode that is not active changes only the table, not the shown effect.
    {"SwitchOfAnotherMode",
     [](StripEditorTest& t) {
       // Combo 2 writes ledSwitchTable[1]. The device's table changes although log.Writes() stays
       // empty.
       ASSERT_TRUE(hl::SelectComboItem(W(t).FindAs<kit::Combo>(L"result_led_switch_Velk_2"), 5));
       EXPECT_EQ(W(t).Page()->StripEditor()->CurrentEffect(), kFlow);
       EXPECT_EQ(W(t).Page()->Model().ledSwitchTable[1], 5);
     },
     {}, {"switch table"}, {}},
    {"SwitchOfTheActiveMode",
     [](StripEditorTest& t) {
       // Combo 3 belongs to the active mode (index 2), so its new effect 2 becomes current and the
       // plain-colour control becomes reachable.
       ASSERT_TRUE(hl::SelectComboItem(W(t).FindAs<kit::Combo>(L"result_led_switch_Velk_3"), 2));
       EXPECT_EQ(W(t).Page()->StripEditor()->CurrentEffect(), 2);
       EXPECT_TRUE(W(t).Find(L"result_uart_RGB_Velk")->IsReachable());
     },
     {}, {"switch table"}, {}},
};

// The names become test names, so they must be unique and made of characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Controls, StripEditorWrites, ::testing::ValuesIn(kStripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Transition against background: refused only when the background colour is shown and enabled. The
// effects whose description keeps the transition but hides the background options (the two-way flows,
// effects 14 and 15) take any transition colour, also the hidden background's.
struct TransitionCase {
  const char* name;
  int effect;       // played by the active mode
  std::uint8_t b1;  // transition 2 (blue), background 5 (purple), bit 3: background on
  // This is compared with the visibility walk over the background group and its ancestors.
  bool backgroundShown;
  // When true, the click on purple must log no request and leave b1 as it was.
  bool refused;
};

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

class StripTransitionChoice : public StripEditorTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(StripTransitionChoice, RefusesTheBackgroundsColourOnlyWhileTheBackgroundIsShownAndOn) {
  const TransitionCase& c = GetParam();
  emu::Image im = DeviceImage();
  // Slot 2 of the table is mode 3, which SetUp made active, so the page plays c.effect on opening.
  im[v::kSwitchTable + 2] = static_cast<std::uint8_t>(c.effect);  // mode 3, the active one
  const std::size_t at = v::kStrip + 3 * static_cast<std::size_t>(c.effect);
  im[at] = kFlowBytes[0];
  im[at + 1] = c.b1;
  im[at + 2] = kFlowBytes[2];
  StoreDeviceImage(im);
  ASSERT_TRUE(OpenStrip());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(page->StripEditor()->CurrentEffect(), c.effect);
  bool shown = true;
  // This uses the same ancestor walk as Shown. Any hidden container hides the background group.
  for (const kit::Control* p = Find(L"uart_LED_bg_color_Velk"); p != nullptr; p = p->GetParent()) shown = shown && p->IsVisible();
  ASSERT_EQ(shown, c.backgroundShown);
  // The transition group must be reachable in every case, including effects 14 and 15.
  ASSERT_TRUE(Find(L"result_uart_LED_transition_purple_Velk")->IsReachable());
  log.entries.clear();
  ASSERT_TRUE(hl::Click(Find(L"result_uart_LED_transition_purple_Velk")));
  ASSERT_TRUE(Settle());
  const pm::StripLed after = DeviceEffect(c.effect);
  // When the click is accepted, only the low three bits change to purple's 5, so 0x5A becomes 0x5D
  // under a single request 12.
  if (c.refused) {
    EXPECT_TRUE(log.Writes().empty());
    EXPECT_EQ(after.green, c.b1);
    EXPECT_TRUE(Selected(Find(L"result_uart_LED_transition_blue_Velk")));
  } else {
    EXPECT_EQ(log.Writes(), std::vector<std::intptr_t>{12});
    EXPECT_EQ(after.green, (c.b1 & 0xF8) | 5);
    EXPECT_TRUE(Selected(Find(L"result_uart_LED_transition_purple_Velk")));
  }
}

// All cases share b1 = 0x5A (background on and purple), so only the effect's layout decides the
// outcome.
const TransitionCase kTransitionCases[] = {
    {"BackgroundShownAndOn", kFlow, 0x5A, true, true},
    {"BackgroundHiddenEffect14", 14, 0x5A, false, false},
    {"BackgroundHiddenEffect15", 15, 0x5A, false, false},
};

INSTANTIATE_TEST_SUITE_P(Effects, StripTransitionChoice, ::testing::ValuesIn(kTransitionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripEditorTest, PlainAndStepColoursComeFromThePicker) {
  ASSERT_TRUE(OpenStrip());
  // Mode 6 plays effect 21 (plain colour), mode 5 effect 16 (step colour).
  ASSERT_TRUE(hl::Click(Find(L"result_uart_led_mode_Velk_6")));
  ASSERT_TRUE(Settle());
  std::vector<std::uint32_t> offered;
  // The hook answers the colour dialog: it records the colour the page offers and returns its own.
  // An empty optional means Cancel.
  page->onColour = [&](std::uint32_t current) -> std::optional<std::uint32_t> {
    offered.push_back(current);
    return 0xFF123456;
  };
  emu::Image before = DeviceImage();
  // This is taken before the click, because offered[0] must equal the colour the effect held.
  const std::uint32_t plainBefore = pm::PlainColour(DeviceEffect(21));
  ASSERT_TRUE(hl::Click(Find(L"result_uart_RGB_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ChangedSettings(before, DeviceImage()), Settings{"strip effect 21"});
  // The three bytes are the picked colour's red, green and blue, with the alpha byte dropped.
  EXPECT_EQ(DeviceEffect(21), (pm::StripLed{1, 0x12, 0x34, 0x56}));
  EXPECT_EQ(Find(L"result_uart_RGB_Velk")->GetBkColor(), 0xFF123456u);

  ASSERT_TRUE(hl::Click(Find(L"result_uart_led_mode_Velk_5")));
  ASSERT_TRUE(Settle());
  before = DeviceImage();
  // The old bytes are kept to check that the step change keeps each byte's upper five bits.
  const pm::StripLed old = DeviceEffect(16);
  page->onColour = [&](std::uint32_t current) -> std::optional<std::uint32_t> {
    offered.push_back(current);
    return 0xFF6400FF;  // red 100, green 0, blue 255
  };
  ASSERT_TRUE(hl::Click(Find(L"result_uart_Step_RGB_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ChangedSettings(before, DeviceImage()).count("strip effect 21"), 0u);
  const pm::StripLed now = DeviceEffect(16);
  // Only the low three bits take levels: red 100 gives 2, green 0 gives 0 and blue 255 gives 4.
  EXPECT_EQ(now.red, (old.red & 0xF8) | 2);
  EXPECT_EQ(now.green, old.green & 0xF8);
  EXPECT_EQ(now.blue, (old.blue & 0xF8) | 4);
  // Level 2 reads back as red 0x80, so the control shows 0xFF8000FF rather than the picked colour.
  EXPECT_EQ(Find(L"result_uart_Step_RGB_Velk")->GetBkColor(), 0xFF8000FFu);

  // OK without a change keeps the levels (the shown colour reads back as the same levels).
  before = DeviceImage();
  // Returning 0xFF8000FF reads back as the same levels 2, 0 and 4, so nothing is written.
  page->onColour = [&](std::uint32_t current) -> std::optional<std::uint32_t> { return current; };
  ASSERT_TRUE(hl::Click(Find(L"result_uart_Step_RGB_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(ChangedSettings(before, DeviceImage()).empty());

  // Cancel: nothing changes.
  page->onColour = [](std::uint32_t) { return std::optional<std::uint32_t>(); };
  ASSERT_TRUE(hl::Click(Find(L"result_uart_Step_RGB_Velk")));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(ChangedSettings(before, DeviceImage()).empty());
  // Only the first two hooks record what they are offered, so the last two clicks add nothing.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], plainBefore) << "the picker opens on the effect's colour";
  // The second offer is the step colour before the change, made from the saved bytes.
  EXPECT_EQ(offered[1], pm::StepColour(old));
}

TEST_F(StripEditorTest, TheCurrentStagesColourGoesToTheTwoStageEffects) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  // The current stage picks which stage colour control is clicked.
  const int stage = page->Model().cpiGear;
  page->onColour = [](std::uint32_t) -> std::optional<std::uint32_t> { return 0xFF40C0FF; };
  const emu::Image before = DeviceImage();
  ASSERT_TRUE(hl::Click(Find(L"result_DPI" + std::to_wstring(stage) + L"_color_Velk")));
  ASSERT_TRUE(Settle());
  // The two effects are written 100 ms apart on the UI thread's timer.
  backend->AdvanceTime(100);
  backend->AdvanceTime(100);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ChangedSettings(before, DeviceImage()),
            (Settings{"stage " + std::to_string(stage) + " colour", "strip effect 16", "strip effect 21"}));
  // Effect 21 takes the colour's bytes whole.
  EXPECT_EQ(DeviceEffect(21), (pm::StripLed{1, 0x40, 0xC0, 0xFF}));
  const pm::StripLed step = DeviceEffect(16);
  // Effect 16 takes levels instead: 0x40 gives 1 in red's low bits, and 0xC0 and 0xFF give green 3
  // and blue 4.
  EXPECT_EQ(step.red & 0x07, 1);
  EXPECT_EQ(step.green, 3);
  EXPECT_EQ(step.blue, 4);
}

}  // namespace
}  // namespace velktest
