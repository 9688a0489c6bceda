// The colour model (HSL both ways with truncated channels), the step colours of the LED strip and
// the packed fields and effect descriptions of its stored effects.
#include <gtest/gtest.h>

#include <random>

#include "mouse/ColourModel.h"
#include "mouse/StripEffects.h"

namespace {

using namespace halvren::mouse;

// Each case pairs an HSL input (hue in degrees, saturation and lightness as fractions) with the
// exact channels HslToRgb must return. Out-of-range inputs such as hue 360 or saturation 3 are
// expected to read as hue 0 and saturation 1.
struct HslCase {
  const char* name;
  Hsl hsl;
  Rgb rgb;
};

// Exact channel values must come out exact: each of these lands a hair below a whole number in
// plain floating point.
const HslCase kHslCases[] = {
    {"yellow at slider 127", {60, 1, 127 / 255.0}, {254, 254, 0}},
    {"green at slider 127", {120, 1, 127 / 255.0}, {0, 254, 0}},
    {"cyan at slider 127", {180, 1, 127 / 255.0}, {0, 254, 254}},
    {"magenta at slider 127", {300, 1, 127 / 255.0}, {254, 0, 254}},
    {"red", {0, 1, 0.5}, {255, 0, 0}},
    {"hue 360 is hue 0", {360, 1, 0.5}, {255, 0, 0}},
    {"white", {200, 0.3, 1}, {255, 255, 255}},
    {"black", {200, 0.3, 0}, {0, 0, 0}},
    {"grey truncates", {0, 0, 0.5}, {127, 127, 127}},
    {"orange", {30, 1, 0.5}, {255, 127, 0}},
    {"light blue", {210, 0.5, 0.75}, {159, 191, 223}},
    {"saturation above 1 is 1", {120, 3, 0.5}, {0, 255, 0}},
    // Points of a 256 x 160 field (hue x / 256 x 360, saturation (160 - y) / 160) at slider l / 255,
    // checked against exact fractions.
    {"field 68 145 slider 32", {68 / 256.0 * 360, 15 / 160.0, 32 / 255.0}, {31, 35, 29}},
    {"field 144 4 slider 80", {144 / 256.0 * 360, 156 / 160.0, 80 / 255.0}, {2, 99, 158}},
    {"field 57 64 slider 110", {57 / 256.0 * 360, 96 / 160.0, 110 / 255.0}, {131, 176, 44}},
    {"field 188 40 slider 104", {188 / 256.0 * 360, 120 / 160.0, 104 / 255.0}, {89, 26, 182}},
};

// Value-parameterised fixture: every entry of kHslCases becomes its own test, named by the
// generator below.
class ColourModelHslTest : public ::testing::TestWithParam<HslCase> {};

// Whole Rgb values are compared, so one wrong channel fails the case and gtest prints both
// triples.
TEST_P(ColourModelHslTest, HslGivesTheExpectedChannels) {
  const HslCase& c = GetParam();
  EXPECT_EQ(HslToRgb(c.hsl), c.rgb);
}

// gtest accepts only alphanumerics and underscores in parameter names, so every other character
// becomes '_'. For example, "hue 360 is hue 0" becomes "hue_360_is_hue_0". Names must stay unique
// within kHslCases, since gtest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, ColourModelHslTest, ::testing::ValuesIn(kHslCases), [](const auto& info) {
  std::string n;
  // The cast to unsigned char keeps std::isalnum defined for characters above 127.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// RgbOf ignores the top byte, so 0xFF00FF00 is {0, 255, 0}. Lightness 0.5 times 255 is 127.5,
// which the int cast truncates to 127, the slider position the slider-127 cases above use.
TEST(ColourModelTest, PureGreenIsHue120SaturationOneLightnessHalf) {
  const Hsl hsl = RgbToHsl(RgbOf(0xFF00FF00));
  EXPECT_DOUBLE_EQ(hsl.hue, 120);
  EXPECT_DOUBLE_EQ(hsl.saturation, 1);
  EXPECT_DOUBLE_EQ(hsl.lightness, 0.5);
  EXPECT_EQ(static_cast<int>(hsl.lightness * 255), 127) << "the lightness slider's position";
}

// With max equal to min, hue and saturation come out as exactly 0. For {255, 0, 128}, red is
// largest, so hue is 60 × (0 − 128) / 255 + 360 ≈ 329.88. For {200, 100, 50}, lightness is
// 125/255, so saturation is 150 / (200 + 50) = 0.6. For {255, 200, 150}, lightness is above 0.5,
// so saturation is 105 / (510 − 405) = 1.
TEST(ColourModelTest, GreyHasNoHueOrSaturationAndSectorsFollowTheLargestChannel) {
  const Hsl grey = RgbToHsl({90, 90, 90});
  EXPECT_EQ(grey.hue, 0);
  EXPECT_EQ(grey.saturation, 0);
  EXPECT_NEAR(RgbToHsl({255, 0, 128}).hue, 329.88, 0.01);  // red largest, blue above green
  EXPECT_NEAR(RgbToHsl({0, 0, 255}).hue, 240, 1e-9);
  EXPECT_NEAR(RgbToHsl({200, 100, 50}).saturation, 0.6, 1e-9);    // lightness below 0.5
  EXPECT_NEAR(RgbToHsl({255, 200, 150}).saturation, 1.0, 1e-9);    // above 0.5
}

// Stepping by 15 reaches 255 (15 × 17), so all eight corners of the cube are in the 18 × 18 × 18
// grid. ASSERT stops at the first failing colour instead of reporting thousands.
TEST(ColourModelTest, EveryColourSurvivesTheWayThroughHsl) {
  // A grid through the whole cube plus random colours: RGB -> HSL -> RGB is the identity.
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        const Rgb rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
        ASSERT_EQ(HslToRgb(RgbToHsl(rgb)), rgb) << r << "," << g << "," << b;
      }
    }
  }
  // The fixed seed 7 repeats the same 20000 colours every run, so a failure reproduces. Each draw
  // supplies red, green and blue from its low three bytes.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const auto v = random();
    const Rgb rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
    ASSERT_EQ(HslToRgb(RgbToHsl(rgb)), rgb) << int(rgb.red) << "," << int(rgb.green) << "," << int(rgb.blue);
  }
}

// Only the low three bytes are colour. WithRgb keeps 0x12 from 0x12345678, RgbOf drops 0x80, and
// OpaqueArgb puts 0xFF on top.
TEST(ColourModelTest, ReplacingTheChannelsKeepsTheAlphaByte) {
  EXPECT_EQ(WithRgb(0x12345678, {1, 2, 3}), 0x12010203u);
  EXPECT_EQ(RgbOf(0x80FFA501), (Rgb{255, 165, 1}));
  EXPECT_EQ(OpaqueArgb({1, 2, 3}), 0xFF010203u);
}

// ---- Step colours ---------------------------------------------------------------------------------

TEST(StepColourTest, AShownLevelReadsBackAsTheSameLevel) {
  // Every level from 0 to kMaxStepLevel survives StepChannel then StepLevel. Shown values rise 0,
  // 64, …, 192, 255, and a stored 7 still shows 255, like level 4.
  for (int level = 0; level <= kMaxStepLevel; ++level) EXPECT_EQ(StepLevel(StepChannel(level)), level) << level;
  EXPECT_EQ(StepChannel(1), 64);
  EXPECT_EQ(StepChannel(3), 192);
  EXPECT_EQ(StepChannel(4), 255);
  EXPECT_EQ(StepChannel(7), 255) << "bits above level 4";
}

TEST(StepColourTest, ChannelValuesGiveTheLevelOfTheNextShownValue) {
  // StepLevel maps a channel to the level of the first shown value at or above it. So 63 and 64
  // give 1, 65 through 128 give 2, and 193 through 255 give 4; only 0 gives 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {63, 1}, {64, 1}, {65, 2}, {100, 2}, {128, 2},
                                       {129, 3}, {192, 3}, {193, 4}, {255, 4}};
  for (const auto& [channel, level] : cases) EXPECT_EQ(StepLevel(channel), level) << channel;
}

TEST(StepColourTest, AChosenColourStoresLevelsInTheLowBitsAndShowsThem) {
  // Red, green and blue start with upper bits already set, which SetStepColour must keep. Red 100
  // is level 2, so 0xF8 becomes 0xFA. Green 0 is level 0, leaving 0x08. Blue 255 is level 4,
  // giving 0x54. StepColour then shows levels 2, 0, 4 as opaque 128, 0, 255, that is 0xFF8000FF.
  StripLed e{1, 0xF8, 0x08, 0x50};
  SetStepColour(e, {100, 0, 255});
  EXPECT_EQ(e.red, 0xF8 | 2);
  EXPECT_EQ(e.green, 0x08);
  EXPECT_EQ(e.blue, 0x50 | 4);
  EXPECT_EQ(StepColour(e), 0xFF8000FFu);
  // What the swatch shows, chosen again unchanged, stores the same levels.
  const StripLed before = e;
  // The shown 128, 0, 255 map back to levels 2, 0, 4, so choosing the swatch colour unchanged
  // rewrites identical bytes.
  SetStepColour(e, RgbOf(StepColour(e)));
  EXPECT_EQ(e, before);
}

// ---- Packed fields --------------------------------------------------------------------------------

TEST(StripFieldsTest, EachFieldChangesOnlyItsOwnBits) {
  // Each entry applies one setter to an effect with every bit set and lists the bytes expected
  // afterwards, so a setter touching any other bit shows as a wrong byte. SetDirectionLoops with
  // 32 leaves blue at 0xFF, while with 1 it gives 0x07.
  struct Field {
    const char* name;
    void (*set)(StripLed&);
    StripLed expected;  // from an effect with every bit set
  };
  const Field fields[] = {
      {"direction", [](StripLed& e) { SetDirection(e, 5); }, {1, 0xFD, 0xFF, 0xFF}},
      {"classic", [](StripLed& e) { SetRhythmReaction(e, false); }, {1, 0xF7, 0xFF, 0xFF}},
      {"speed slider 7", [](StripLed& e) { SetSpeedFromSlider(e, 7); }, {1, 0x8F, 0xFF, 0xFF}},
      {"transition", [](StripLed& e) { SetTransitionColour(e, 2); }, {1, 0xFF, 0xFA, 0xFF}},
      {"background off", [](StripLed& e) { SetBackgroundEnabled(e, false); }, {1, 0xFF, 0xF7, 0xFF}},
      {"background", [](StripLed& e) { SetBackgroundColour(e, 1); }, {1, 0xFF, 0x9F, 0xFF}},
      {"colour loops", [](StripLed& e) { SetColourLoops(e, 3); }, {1, 0xFF, 0xFF, 0xFA}},
      {"direction loops", [](StripLed& e) { SetDirectionLoops(e, 32); }, {1, 0xFF, 0xFF, 0xFF}},
      {"direction loops 1", [](StripLed& e) { SetDirectionLoops(e, 1); }, {1, 0xFF, 0xFF, 0x07}},
  };
  for (const Field& f : fields) {
    // A fresh all-ones effect per field keeps one setter's bits from leaking into the next check.
    StripLed e{1, 0xFF, 0xFF, 0xFF};
    f.set(e);
    EXPECT_EQ(e, f.expected) << f.name;
  }
  // Reading back from one mixed effect: each getter must pull its own value out of 0x35, 0x4A,
  // 0xF3. PlainColour reads the three bytes as the opaque colour 0xFF354AF3.
  StripLed e{1, 0x35, 0x4A, 0xF3};
  EXPECT_EQ(Direction(e), 5);
  EXPECT_FALSE(RhythmReaction(e));
  EXPECT_EQ(SpeedSliderValue(e), 4);
  EXPECT_EQ(TransitionColour(e), 2);
  EXPECT_TRUE(BackgroundEnabled(e));
  EXPECT_EQ(BackgroundColour(e), 4);
  EXPECT_EQ(ColourLoops(e), 4);
  EXPECT_EQ(DirectionLoops(e), 31);
  EXPECT_EQ(PlainColour(e), 0xFF354AF3u);
}

// ---- Effect descriptions --------------------------------------------------------------------------

TEST(EffectDescriptionTest, TokensDecideGroupsAndChildren) {
  // The text splits at ';' into seven tokens, one per group. Token 1 is blank and token 6 empty,
  // so those groups hide. "all-true" shows every child. "all-false" shows the group but no child,
  // not even the caption. Names before "-true" are the only children shown, and unnamed ones hide,
  // though the caption stays. Names before "-false" are the only ones hidden.
  const EffectDescription d =
      ParseEffectDescription(L"all-true; ; left2right, loop ,-true.right2left,-false;all-false;color,-false;x,-true;;");
  ASSERT_TRUE(d.valid);
  EXPECT_TRUE(ChildShown(d, 0, L"anything"));
  EXPECT_FALSE(GroupShown(d, 1));
  EXPECT_FALSE(ChildShown(d, 1, L"speed"));
  EXPECT_TRUE(ChildShown(d, 2, L"Left2Right")) << "matched without case, spaces ignored";
  EXPECT_TRUE(ChildShown(d, 2, L"loop"));
  EXPECT_FALSE(ChildShown(d, 2, L"right2left"));
  EXPECT_FALSE(ChildShown(d, 2, L"up2down")) << "unnamed while the token lists children to show";
  EXPECT_TRUE(ChildShown(d, 2, L"")) << "a caption shows with its group";
  EXPECT_TRUE(GroupShown(d, 3));
  EXPECT_FALSE(ChildShown(d, 3, L"rgb"));
  EXPECT_FALSE(ChildShown(d, 3, L""));
  EXPECT_FALSE(ChildShown(d, 4, L"color"));
  EXPECT_TRUE(ChildShown(d, 4, L"direction")) << "only hidden ones named";
  EXPECT_TRUE(ChildShown(d, 5, L"x"));
  EXPECT_FALSE(GroupShown(d, 6));
}

TEST(EffectDescriptionTest, AnythingButSevenTokensHidesEverything) {
  // Six and eight ';'-closed tokens, seven without the closing ';', and empty text are all
  // invalid. Each must leave every group and every caption hidden.
  for (const wchar_t* text : {L"all-true;all-true;all-true;all-true;all-true;all-true;",
                              L"all-true;all-true;all-true;all-true;all-true;all-true;all-true;all-true;",
                              L"all-true;all-true;all-true;all-true;all-true;all-true;all-true", L""}) {
    const EffectDescription d = ParseEffectDescription(text);
    EXPECT_FALSE(d.valid);
    for (int g = 0; g < kStripParameterGroups; ++g) {
      EXPECT_FALSE(GroupShown(d, g));
      EXPECT_FALSE(ChildShown(d, g, L""));
    }
  }
}

}  // namespace
