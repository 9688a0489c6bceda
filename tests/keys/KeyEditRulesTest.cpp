// The key capture, the per-family results of the assignment dialog and the recoil pattern fields.
#include <gtest/gtest.h>

#include "keys/AssignmentText.h"
#include "keys/FirePattern.h"
#include "keys/KeyCapture.h"
#include "keys/KeyEditRules.h"

namespace halvren::keys {
namespace {

using Bytes = std::array<std::uint8_t, 4>;
// Packs an assignment's bytes in type, param1, param2, param3 order so a whole assignment is
// compared in one EXPECT_EQ against a Bytes literal.
Bytes Of(const ButtonAssignment& a) { return {a.type, a.param1, a.param2, a.param3}; }

// A function-local static gives every capture test the same lookup; no test changes it.
MapTextLookup& Texts() {
  static MapTextLookup texts;
  return texts;
}

// With true the capture pairs keys: A then B 300 ms later give 0x0405, first key in the high byte.
// C only 100 ms after the pair starts a fresh single capture 0x06. D 500 ms after C replaces it as
// 0x07 instead of joining. Shift and right Win return false and capture nothing.
TEST(KeyCapture, TwoQuickKeysJoinAThirdStartsAgainAndModifiersAreIgnored) {
  KeyCapture capture(true);
  EXPECT_FALSE(capture.OnKeyDown(vk::kLShift, 100, Texts()));
  EXPECT_FALSE(capture.OnKeyDown(vk::kRWin, 100, Texts()));
  EXPECT_TRUE(capture.OnKeyDown(0x41, 1000, Texts()));
  EXPECT_TRUE(capture.OnKeyDown(0x42, 1300, Texts()));
  EXPECT_EQ(capture.Captured(), 0x0405u);
  EXPECT_EQ(capture.KeysText(), L"A+B");
  EXPECT_TRUE(capture.OnKeyDown(0x43, 1400, Texts()));  // a third quick key starts anew
  EXPECT_EQ(capture.Captured(), 0x06u);
  EXPECT_TRUE(capture.OnKeyDown(0x44, 1900, Texts()));  // 500 ms is not quick
  EXPECT_EQ(capture.Captured(), 0x07u);
  // For Velk the captured code goes into param3, here 0x07.
  EXPECT_EQ(KeysAssignment(MouseFamily::Velk, kModShift, capture.Captured()).param3, 0x07);
}

// With false a second quick key replaces the first instead of joining, so B alone (0x05) remains.
// For Brisa with Ctrl the assignment packs as type 2, param1 1, key 5 in param2.
TEST(KeyCapture, ThreeByteFamiliesKeepOneKeyAndRefuseKeysWithoutName) {
  KeyCapture capture(false);
  capture.OnKeyDown(0x41, 1000, Texts());
  capture.OnKeyDown(0x42, 1100, Texts());
  EXPECT_EQ(capture.Captured(), 0x05u);
  EXPECT_EQ(Of(KeysAssignment(MouseFamily::Brisa, kModCtrl, capture.Captured())), (Bytes{2, 1, 5, 0}));
  EXPECT_TRUE(capture.OnKeyDown(0xA6, 1200, Texts()));  // browser back: a code without a name
  // The unnamed key still returns true, but it sets the refused state and clears the capture to 0.
  // The next named key clears the refusal.
  EXPECT_TRUE(capture.Refused());
  EXPECT_EQ(capture.Captured(), 0u);
  capture.OnKeyDown(0x41, 1250, Texts());
  EXPECT_FALSE(capture.Refused());
}

// The two previews order the same modifiers differently: Win first in CapturePreview, Ctrl first
// in ThreeBytePreview. With an empty key name only the modifiers are joined, with no trailing
// plus. ToggleModifierInPreview adds the separator only when text already exists, and removing the
// only token leaves an empty string.
TEST(KeyCapture, PreviewsAndModifierBoxEdits) {
  ModifierBoxes all{true, true, true, true};
  EXPECT_EQ(CapturePreview(L"A", all), L"Win+Shift+Alt+Ctrl+A");
  EXPECT_EQ(ThreeBytePreview(L"A", all), L"Ctrl+Alt+Shift+Win+A");
  EXPECT_EQ(ThreeBytePreview(L"", ModifierBoxes{true, false, true, false}), L"Ctrl+Shift");
  EXPECT_EQ(all.Bits(), 0x0F);
  EXPECT_EQ(ToggleModifierInPreview(L"", L"Ctrl", false), L"Ctrl");
  EXPECT_EQ(ToggleModifierInPreview(L"A", L"Ctrl", false), L"Ctrl+A");
  EXPECT_EQ(ToggleModifierInPreview(L"Alt+Ctrl+A", L"Ctrl", true), L"Alt+A");
  EXPECT_EQ(ToggleModifierInPreview(L"Ctrl", L"Ctrl", true), L"");
}

// In these cases the third context field true adds 16 to param1 and copies the last field (0x33)
// into param3. Velk maps choice 6 to 7 unless the first context field is 1. Dorn under the strip
// context yields Velk's 7 with param2 3.
TEST(KeyEditRules, RecoilChoicesPerFamily) {
  RecoilChoiceContext basic{0, false, true, 0x33};
  EXPECT_EQ(Of(*RecoilChoice(MouseFamily::Velk, 5, basic)), (Bytes{11, 5 + 16, 2, 0x33}));
  EXPECT_EQ(Of(*RecoilChoice(MouseFamily::Velk, 6, basic)), (Bytes{11, 7 + 16, 3, 0x33}));
  RecoilChoiceContext seven{0, true, false, 0};
  EXPECT_EQ(Of(*RecoilChoice(MouseFamily::Velk, 6, seven)), (Bytes{11, 7, 1, 0}));
  RecoilChoiceContext strip{1, false, false, 0};
  EXPECT_EQ(Of(*RecoilChoice(MouseFamily::Velk, 6, strip)), (Bytes{11, 6, 1, 0}));
  EXPECT_EQ(Of(*RecoilChoice(MouseFamily::Dorn, 6, strip)), (Bytes{11, 7, 3, 0})) << "Dorn as Velk's basic mouse";
  EXPECT_EQ(Of(*RecoilChoice(MouseFamily::Quill, 6, basic)), (Bytes{11, 6 + 16, 1, 0x33}));
  // Brisa gets an empty optional rather than an assignment.
  EXPECT_FALSE(RecoilChoice(MouseFamily::Brisa, 0, basic)) << "three-byte items carry their value";
}

// Brisa and Brisa_Driver use macro types 14 and 6. Both split the 16-bit macro id into param1 high
// byte and param2 low byte (0x0121 gives 0x01, 0x21).
TEST(KeyEditRules, MacroTypesAndReleaseOnlyWhenReallyReplaced) {
  EXPECT_EQ(Of(MacroAssignment(MouseFamily::Brisa, 0x0121, 1)), (Bytes{14, 0x01, 0x21, 0}));
  EXPECT_EQ(Of(MacroAssignment(MouseFamily::Brisa_Driver, 0x0121, 0)), (Bytes{6, 0x01, 0x21, 0}));
  const ButtonAssignment macro = MacroAssignment(MouseFamily::Velk, 0x1000, 0);
  std::vector<ButtonAssignment> first = {macro, StandardAssignment(0x0100)};
  std::vector<ButtonAssignment> second = {StandardAssignment(0x0100)};
  const std::vector<const std::vector<ButtonAssignment>*> tables = {&first, &second};
  // The first table still holds the macro being replaced, yet the release is expected. Only
  // another entry holding it, as after the push_back, keeps it.
  EXPECT_TRUE(ReleasesReplacedMacro(MouseFamily::Velk, macro, StandardAssignment(0x0200), tables));
  EXPECT_FALSE(ReleasesReplacedMacro(MouseFamily::Velk, macro, macro, tables)) << "the same macro stays";
  second.push_back(macro);
  EXPECT_FALSE(ReleasesReplacedMacro(MouseFamily::Velk, macro, StandardAssignment(0x0200), tables))
      << "another button still uses it";
  // A type-16 assignment is treated as built-in, so replacing it releases nothing.
  ButtonAssignment builtin{16, 7, 0x10, 0};
  std::vector<ButtonAssignment> withBuiltin = {builtin};
  EXPECT_FALSE(ReleasesReplacedMacro(MouseFamily::Velk, builtin, StandardAssignment(0x0200), {&withBuiltin}));
}

TEST(KeyEditRules, LeftButtonStaysSomewhere) {
  std::vector<ButtonAssignment> table = {StandardAssignment(0x0100), StandardAssignment(0x0200)};
  table[1].buttonIndex = 1;
  LeftButtonCheck editFirst{MouseFamily::Velk, 0, 0, &table, 0};
  // Replacing the first entry, 0x0100, with a standard choice is refused unless the bool argument
  // is true.
  EXPECT_FALSE(ChoiceKeepsLeftButton(editFirst, KeyCategory::Standard, false, std::nullopt));
  EXPECT_TRUE(ChoiceKeepsLeftButton(editFirst, KeyCategory::Standard, true, std::nullopt));
  LeftButtonCheck editSecond{MouseFamily::Velk, 0, 0, &table, 1};
  // Editing the second entry leaves 0x0100 in the first, so any choice passes.
  EXPECT_TRUE(ChoiceKeepsLeftButton(editSecond, KeyCategory::Keys, false, std::nullopt));
  // In the second profile the built-in left-button macro counts as a left button.
  LeftButtonCheck profile2{MouseFamily::Velk, 1, 1, &table, 0};
  // Only the {16, 1, 0x22} built-in counts here; {16, 7, 0x10} does not.
  EXPECT_TRUE(ChoiceKeepsLeftButton(profile2, KeyCategory::Special, false, ButtonAssignment{16, 1, 0x22, 0xFF}));
  EXPECT_FALSE(ChoiceKeepsLeftButton(profile2, KeyCategory::Special, false, ButtonAssignment{16, 7, 0x10, 0xFF}));
}

// Count is read from index 1. x is read from index 4 as a signed byte (0xFE is -2) and y from
// index 5. Time is big-endian at 7–8 (0x01, 0x2C is 300). Writing puts values back at the same
// positions, 0x1234 as 0x12, 0x34.
TEST(FirePattern, ReadsPositionsAndWritesBackInPlace) {
  std::array<std::uint8_t, kFirePatternBytes> data{0xFD, 20, 0x21, 0x04, 0xFE, 3, 0xFE, 0x01, 0x2C, 0xFE, 0, 9, 0xFC};
  FirePatternFields f = ReadFirePattern(data);
  EXPECT_EQ(f.count, 20);
  EXPECT_EQ(f.x, -2);
  EXPECT_EQ(f.y, 3);
  EXPECT_EQ(f.time, 300) << "a shot time counts only after a movement";
  EXPECT_EQ(f.timePos, 7);
  f.count = 255;
  f.x = 5;
  f.time = 0x1234;
  WriteFirePattern(data, f);
  EXPECT_EQ(data[1], 255);
  EXPECT_EQ(data[4], 5);
  EXPECT_EQ(data[7], 0x12);
  EXPECT_EQ(data[8], 0x34);
  EXPECT_EQ(data[11], 9) << "the later time without a movement is left alone";
  std::array<std::uint8_t, kFirePatternBytes> cut{};
  cut[23] = 0xFD;  // a command cut off at the end has no position
  EXPECT_EQ(ReadFirePattern(cut).countPos, -1);
}

// An in-range value gives nullopt and an out-of-range one gives its clamp. Count is capped at 255,
// corrections at -128, and time to 1..65534. X is capped by the second argument: with 20, 120
// becomes 107, that is 127 − 20.
TEST(FirePattern, FieldLimits) {
  EXPECT_EQ(FireFieldLimit(FireField::Count, 200, 0), std::nullopt);
  EXPECT_EQ(FireFieldLimit(FireField::Count, 256, 0), 255);
  EXPECT_EQ(FireFieldLimit(FireField::XCorrection, -200, 0), -128);
  EXPECT_EQ(FireFieldLimit(FireField::X, 120, 20), 107);
  EXPECT_EQ(FireFieldLimit(FireField::YCorrection, 127, -128), std::nullopt);
  EXPECT_EQ(FireFieldLimit(FireField::Time, 0, 0), 1);
  EXPECT_EQ(FireFieldLimit(FireField::Time, 70000, 0), 65534);
}

}  // namespace
}  // namespace halvren::keys
