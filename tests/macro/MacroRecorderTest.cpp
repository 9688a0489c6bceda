// Recording into the editor's rows: event sequences per family and delay mode compared row by
// row, the repeats and keys that are skipped, the record button's hover rule, the space limit and
// the balancing at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/MacroCodec.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"

namespace halvren::macro {
namespace {

constexpr unsigned kA = 0x41, kB = 0x42, kLShift = 0xA0, kLAlt = 0xA4, kRCtrl = 0xA3, kLWin = 0x5B, kMute = 0xAD;

// One input event of a script: a key (virtual key) or a mouse button, at a time of the clock.
struct Step {
  enum Kind { Key, Button, Leave, Enter } kind;
  unsigned code = 0;  // virtual key, or the RecordedButton index
  bool down = true;
  std::uint64_t at = 0;
};
Step Down(unsigned vk, std::uint64_t at) { return {Step::Key, vk, true, at}; }
Step Up(unsigned vk, std::uint64_t at) { return {Step::Key, vk, false, at}; }
Step Press(RecordedButton b, std::uint64_t at) { return {Step::Button, static_cast<unsigned>(b), true, at}; }
Step Release(RecordedButton b, std::uint64_t at) { return {Step::Button, static_cast<unsigned>(b), false, at}; }

struct Recording {
  explicit Recording(MacroFamily family) : editor(family), recorder(editor) {}
  MacroEditor editor;
  MacroRecorder recorder;
  platform::FakeClock clock{0};
  std::vector<CaptureResult> results;

  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      clock.Set(s.at);
      switch (s.kind) {
        case Step::Key:
          results.push_back(recorder.OnKey(KeyInput{s.code, s.down, false, clock.NowMs()}));
          break;
        case Step::Button:
          results.push_back(
              recorder.OnButton(ButtonInput{static_cast<RecordedButton>(s.code), s.down, clock.NowMs()}));
          break;
        case Step::Leave: recorder.SetPointerOverRecordButton(false); break;
        case Step::Enter: recorder.SetPointerOverRecordButton(true); break;
      }
    }
  }
  std::vector<std::pair<int, int>> Rows() const {
    std::vector<std::pair<int, int>> out;
    for (const MacroRow& r : editor.Rows()) out.emplace_back(r.type, r.value);
    return out;
  }
};

// Typed A; Shift+B with B's press repeated and a mute key between; a left click; a long pause,
// then the back button. The pointer leaves the record button first.
const std::vector<Step> kScript = {
    {Step::Leave},
    Down(kA, 1000),      Up(kA, 1120),
    Down(kLShift, 1300), Down(kB, 1350), Down(kB, 1380), Down(kMute, 1390), Up(kMute, 1395),
    Up(kB, 1400),        Up(kLShift, 1500),
    Press(RecordedButton::Left, 1600),   Release(RecordedButton::Left, 1650),
    Press(RecordedButton::Back, 6700),   Release(RecordedButton::Back, 6710),
};

struct ScriptCase {
  const char* name;
  MacroFamily family;
  DelayMode mode;
  int edit;  // the delay edit's number
  std::vector<std::pair<int, int>> rows;
};

std::vector<std::pair<int, int>> WithDelays(const std::vector<std::pair<int, int>>& events, int delayType,
                                            const std::vector<int>& delays) {
  std::vector<std::pair<int, int>> out;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (i > 0 && !delays.empty()) out.emplace_back(delayType, delays[i - 1]);
    out.push_back(events[i]);
  }
  return out;
}

const std::vector<std::pair<int, int>> kMouseEvents = {
    {0x82, 0x04}, {0x02, 0x04}, {0x81, 0x02}, {0x82, 0x05}, {0x02, 0x05},
    {0x01, 0x02}, {0xA1, 0xA1}, {0x21, 0x21}, {0xA8, 0xA8}, {0x28, 0x28}};
const std::vector<std::pair<int, int>> kKeyboardEvents = {
    {0x81, 0x04}, {0x01, 0x04}, {0x81, 0x82}, {0x81, 0x05}, {0x01, 0x05},
    {0x01, 0x82}, {0x82, 0x01}, {0x02, 0x01}, {0x82, 0x08}, {0x02, 0x08}};
// The gaps of kScript between captured events (the repeat and the mute key are not events).
const std::vector<int> kGaps = {120, 180, 50, 50, 100, 100, 50, 5050, 10};

TEST(MacroRecorder, ScriptsGiveTheRowsOfEachFamilyAndDelayMode) {
  const ScriptCase cases[] = {
      {"Velk measured", MacroFamily::Velk, DelayMode::Measured, 30, WithDelays(kMouseEvents, 0xFE, kGaps)},
      {"Velk fixed", MacroFamily::Velk, DelayMode::Fixed, 30, WithDelays(kMouseEvents, 0xFE, std::vector<int>(9, 30))},
      {"Velk none", MacroFamily::Velk, DelayMode::None, 30, kMouseEvents},
      {"Quill measured", MacroFamily::Quill, DelayMode::Measured, 30, WithDelays(kMouseEvents, 0xFE, kGaps)},
      {"Dorn fixed", MacroFamily::Dorn, DelayMode::Fixed, 65534, WithDelays(kMouseEvents, 0xFE, std::vector<int>(9, 65534))},
      // Steps of 8 ms, at most 2040 ms; the fixed delay is the edit's number times 8.
      {"Brisa measured", MacroFamily::Brisa, DelayMode::Measured, 30,
       WithDelays(kMouseEvents, 0xFE, {120, 176, 48, 48, 96, 96, 48, 2040, 8})},
      {"Brisa fixed", MacroFamily::Brisa, DelayMode::Fixed, 30, WithDelays(kMouseEvents, 0xFE, std::vector<int>(9, 240))},
      {"Brisa_Driver fixed above range", MacroFamily::Brisa_Driver, DelayMode::Fixed, 999,
       WithDelays(kMouseEvents, 0xFE, std::vector<int>(9, 2040))},
      {"Brisa_Driver none", MacroFamily::Brisa_Driver, DelayMode::None, 30, kMouseEvents},
      // The keyboard: every key a key-usage row (Shift as its own code), buttons by their bit,
      // delay rows of type 4.
      {"Tarn measured", MacroFamily::Tarn, DelayMode::Measured, 30, WithDelays(kKeyboardEvents, 0x04, kGaps)},
      {"Tarn fixed", MacroFamily::Tarn, DelayMode::Fixed, 7, WithDelays(kKeyboardEvents, 0x04, std::vector<int>(9, 7))},
      {"Tarn none", MacroFamily::Tarn, DelayMode::None, 7, kKeyboardEvents},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Recording r(c.family);
    r.recorder.SetDelayMode(c.mode);
    r.recorder.SetFixedDelay(c.edit);
    r.recorder.Start();
    EXPECT_EQ(r.recorder.State(), RecordState::Armed);
    r.Play(kScript);
    EXPECT_EQ(r.recorder.State(), RecordState::Recording);
    EXPECT_EQ(r.Rows(), c.rows);
    EXPECT_TRUE(r.recorder.Stop()) << "every press has its release";
    EXPECT_EQ(r.recorder.State(), RecordState::Idle);
    EXPECT_EQ(r.Rows(), c.rows);
    // What is stored reads back as the same rows.
    const auto data = r.editor.Encode();
    const DecodedMacro back = DecodeMacroRows(c.family, data);
    std::vector<std::pair<int, int>> decoded;
    for (const MacroRow& row : back.rows) decoded.emplace_back(row.type, row.value);
    EXPECT_EQ(decoded, c.rows);
  }
}

TEST(MacroRecorder, NothingIsRecordedWhileIdleAndTheFirstEventHasNoDelay) {
  Recording r(MacroFamily::Velk);
  r.Play({Down(kA, 10), Up(kA, 20)});
  EXPECT_TRUE(r.editor.Rows().empty());
  EXPECT_EQ(r.results, (std::vector<CaptureResult>{CaptureResult::Ignored, CaptureResult::Ignored}));
  r.editor.Rows().push_back(MacroRow{L"", 0x82, 0x09});
  r.recorder.Start();
  EXPECT_TRUE(r.editor.Rows().empty()) << "a recording replaces the rows";
  r.Play({Down(kA, 5000), Up(kA, 5040)});
  EXPECT_EQ(r.Rows(), (std::vector<std::pair<int, int>>{{0x82, 0x04}, {0xFE, 40}, {0x02, 0x04}}));
  EXPECT_TRUE(r.recorder.Stop());
  r.Play({Down(kA, 5100)});
  EXPECT_EQ(r.editor.Rows().size(), 3u) << "nothing after the stop";
}

TEST(MacroRecorder, HeldKeysGiveOnePressAndPressingAgainAfterTheReleaseGivesANewOne) {
  Recording r(MacroFamily::Velk);
  r.recorder.SetDelayMode(DelayMode::None);
  r.recorder.Start();
  r.Play({Down(kA, 0), Down(kA, 30), Down(kA, 60), Up(kA, 90), Up(kA, 95), Down(kA, 120), Up(kA, 150),
          Down(kLWin, 200), Down(kRCtrl, 210), Up(kRCtrl, 220), Up(kLWin, 230)});
  EXPECT_EQ(r.Rows(), (std::vector<std::pair<int, int>>{{0x82, 4}, {0x02, 4}, {0x82, 4}, {0x02, 4},
                                                        {0x81, 0x08}, {0x81, 0x01}, {0x01, 0x01}, {0x01, 0x08}}));
}

TEST(MacroRecorder, ClicksWhileThePointerIsOverTheRecordButtonAreNotRecorded) {
  Recording r(MacroFamily::Velk);
  r.recorder.SetDelayMode(DelayMode::None);
  r.recorder.Start();
  EXPECT_TRUE(r.recorder.PointerOverRecordButton()) << "the starting click came from the button";
  r.Play({Release(RecordedButton::Left, 0), {Step::Leave}, Press(RecordedButton::Right, 10),
          Release(RecordedButton::Right, 20), {Step::Enter}, Press(RecordedButton::Left, 30),
          Release(RecordedButton::Left, 40)});
  EXPECT_EQ(r.Rows(), (std::vector<std::pair<int, int>>{{0xA2, 0xA2}, {0x22, 0x22}}));
  // Keys are recorded wherever the pointer is.
  r.Play({Down(kB, 50)});
  EXPECT_EQ(r.editor.Rows().size(), 3u);
}

struct BalanceCase {
  const char* name;
  std::vector<Step> steps;
  bool balanced;
  std::vector<std::pair<int, int>> rows;
};

TEST(MacroRecorder, StopRemovesPressesStillHeldAndKeepsReleasesOfEarlierPresses) {
  const BalanceCase cases[] = {
      // Ctrl held before the start and released during it: the release stays.
      {"earlier Ctrl", {Up(0xA2, 0), Down(kA, 10), Up(kA, 20)}, true, {{0x01, 0x01}, {0x82, 4}, {0x02, 4}}},
      // A held at the stop: its press goes.
      {"A held", {Down(kB, 0), Up(kB, 10), Down(kA, 20)}, false, {{0x82, 5}, {0x02, 5}}},
      // Alt (bit 4) and A (usage 4) are told apart: Alt held before and released during, A held
      // at the stop: A's press goes.
      {"Alt before, A held", {Up(kLAlt, 0), Down(kA, 10)}, false, {{0x01, 0x04}}},
      // Alt held at the stop after A was typed under it: Alt's press goes, A's rows stay.
      {"Alt held", {Down(kLAlt, 0), Down(kA, 10), Up(kA, 20)}, false, {{0x82, 4}, {0x02, 4}}},
      // A button pressed twice and held the second time: its last row goes.
      {"button held",
       {{Step::Leave}, Press(RecordedButton::Middle, 0), Release(RecordedButton::Middle, 10),
        Press(RecordedButton::Middle, 20), Down(kA, 30), Up(kA, 40)},
       false,
       {{0xA4, 0xA4}, {0x24, 0x24}, {0x82, 4}, {0x02, 4}}},
  };
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Recording r(MacroFamily::Velk);
    r.recorder.SetDelayMode(DelayMode::None);
    r.recorder.Start();
    r.Play(c.steps);
    EXPECT_EQ(r.recorder.Stop(), c.balanced);
    EXPECT_EQ(r.Rows(), c.rows);
  }
  // The keyboard's rows balance the same way.
  Recording t(MacroFamily::Tarn);
  t.recorder.SetDelayMode(DelayMode::None);
  t.recorder.Start();
  t.Play({Down(kLShift, 0), Down(kA, 10), Up(kA, 20), {Step::Leave}, Press(RecordedButton::Right, 30)});
  EXPECT_FALSE(t.recorder.Stop());
  EXPECT_EQ(t.Rows(), (std::vector<std::pair<int, int>>{{0x81, 4}, {0x01, 4}}));
}

TEST(MacroRecorder, TheFamilysSpaceEndsTheRecordingAndTheMacroStaysWithinIt) {
  for (MacroFamily family : kMacroFamilies) {
    for (DelayMode mode : {DelayMode::Measured, DelayMode::None}) {
      SCOPED_TRACE(std::string(FormatOf(family).tag.begin(), FormatOf(family).tag.end()) +
                   (mode == DelayMode::None ? " none" : " measured"));
      Recording r(family);
      r.editor.Loop() = MacroLoop{kLoopCount, 3};
      r.recorder.SetDelayMode(mode);
      r.recorder.Start();
      int captured = 0;
      CaptureResult last = CaptureResult::Captured;
      for (int i = 0; i < 1000 && last == CaptureResult::Captured; ++i) {
        last = r.recorder.OnKey(KeyInput{kA, i % 2 == 0, false, static_cast<std::uint64_t>(i) * 20});
        if (last == CaptureResult::Captured) ++captured;
      }
      ASSERT_EQ(last, CaptureResult::Full);
      EXPECT_GT(captured, 20);
      const std::size_t rows = r.editor.Rows().size();
      EXPECT_EQ(rows, mode == DelayMode::None ? static_cast<std::size_t>(captured)
                                              : static_cast<std::size_t>(2 * captured - 1));
      EXPECT_FALSE(r.editor.HasRoom() && EncodedSizeFits(family, r.editor.Rows(), kLoopCount, 5))
          << "the recording ended although another event fitted";
      EXPECT_LE(r.editor.Encode().size(), FormatOf(family).spaceLimit);
      // Further events change nothing.
      EXPECT_EQ(r.recorder.OnKey(KeyInput{kB, true, false, 99999}), CaptureResult::Full);
      EXPECT_EQ(r.editor.Rows().size(), rows);
    }
  }
}

TEST(MacroRecorder, DelayEditAcceptsTheFamilysRange) {
  EXPECT_EQ(DelayEditValue(MacroFamily::Velk, L"70000"), 65534);
  EXPECT_EQ(DelayEditValue(MacroFamily::Velk, L""), 0);
  EXPECT_EQ(DelayEditValue(MacroFamily::Velk, L"120ms"), 120);
  EXPECT_EQ(DelayEditValue(MacroFamily::Brisa, L"0"), 1);
  EXPECT_EQ(DelayEditValue(MacroFamily::Brisa_Driver, L"300"), 255);
  EXPECT_EQ(DelayEditValue(MacroFamily::Tarn, L"99999999999999"), 65534);
}

}  // namespace
}  // namespace halvren::macro
