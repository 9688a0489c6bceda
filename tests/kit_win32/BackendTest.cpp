// The Win32 backend with real windows under a real message queue: painting read back from the
// screen, input sent through the system's input queue, the native editor, pop-ups, loops, timers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit/Strings.h"
#include "tests/kit_win32/Recorder.h"

namespace {

using namespace kitw32test;
namespace probe = kit::win32::probe;

// Colours are 32-bit with alpha in the top byte, then red, green and blue; captured pixels use the
// same layout.
constexpr kit::Color kRed = 0xFFFF0000;
constexpr kit::Color kBlue = 0xFF0000FF;
constexpr kit::Color kGreen = 0xFF00FF00;
constexpr kit::Color kWhite = 0xFFFFFFFF;

// Returns the Win32 backend directly, without installing it as the current one.
kit::Backend& B() { return kit::win32::Win32(); }

// Before the first window of the test process (see PreferUnmanagedWineWindows).
class WineDisplay : public ::testing::Environment {
 public:
  void SetUp() override { probe::PreferUnmanagedWineWindows(); }
};
// gtest takes ownership of the environment and runs its SetUp before any test; the static only
// forces the registration.
const auto* const g_wineDisplay = ::testing::AddGlobalTestEnvironment(new WineDisplay);

bool IsDark(std::uint32_t px) {
  // Dark means the sum of red, green and blue is below 384, an average under 128: black (0) is
  // dark, white (765) is not.
  return ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF) < 3 * 128;
}

// Counts dark pixels in a half-open rectangle: right and bottom are excluded.
int DarkPixels(const probe::Capture& c, const kit::Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += IsDark(c.At(x, y)) ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Painting

class Painting : public ::testing::Test {
 protected:
  void TearDown() override { CloseWindow(rec); }
  Recorder rec;
};

TEST_F(Painting, FillsBordersAndGradientReachTheScreen) {
  rec.paint = [](kit::Canvas& c, const kit::Rect&) {
    c.FillRect({0, 0, 100, 100}, kRed);
    c.FillRect({100, 0, 200, 100}, kBlue);
    c.DrawBorder({110, 5, 190, 45}, kGreen, 2, {16, 16});  // rounded
    c.DrawBorder({10, 10, 60, 60}, kGreen, 3, {});
    c.FillGradient({0, 100, 200, 140}, 0xFF000000, kWhite, false);
    // Half-transparent white over blue gives a lighter blue.
    c.FillRect({150, 50, 200, 100}, 0x80FFFFFF);
  };
  ASSERT_NE(OpenWindow(rec, {200, 200, 400, 340}), nullptr);
  // Every check runs twice: on what the screen shows and on the window printed into memory. Both
  // paths must give the same pixels.
  for (const auto& capture : {probe::CaptureScreen(rec.window->Handle()), probe::CapturePrint(rec.window->Handle())}) {
    ASSERT_EQ(capture.width, 200);
    struct Case { int x, y; std::uint32_t want; } cases[] = {
        {50, 80, 0xFFFF0000},  // inside the red fill
        {150, 20, 0xFF0000FF}, // blue half
        {10, 10, 0xFF00FF00},  // border, outer corner
        {12, 35, 0xFF00FF00},  // border, third pixel of the left band
        {13, 35, 0xFFFF0000},  // just inside the border
        {0, 120, 0xFF000000},  // gradient start
    };
    for (const auto& k : cases) EXPECT_EQ(capture.At(k.x, k.y), k.want) << k.x << "," << k.y;
    // A rounded border leaves its corner pixel alone and draws its straight parts.
    EXPECT_EQ(capture.At(110, 5), 0xFF0000FFu);
    // Only alpha and green are compared on the straight top edge, so red and blue may differ
    // there.
    EXPECT_EQ(capture.At(150, 5) & 0xFF00FF00u, 0xFF00FF00u);
    EXPECT_EQ(capture.At(150, 25), 0xFF0000FFu);
    // The gradient rises from left to right and ends near white.
    EXPECT_LT(capture.At(50, 120) & 0xFF, capture.At(150, 120) & 0xFF);
    EXPECT_GT(capture.At(199, 120) & 0xFF, 0xF0u);
    // 0x80 white over opaque blue leaves blue at 0xFF and lifts red to roughly half. The 0x60 to
    // 0xA0 window allows for rounding.
    const std::uint32_t blended = capture.At(175, 75);
    EXPECT_EQ(blended & 0xFF, 0xFFu);
    EXPECT_GT((blended >> 16) & 0xFF, 0x60u);
    EXPECT_LT((blended >> 16) & 0xFF, 0xA0u);
  }
}

TEST_F(Painting, ClipsNestAndRestore) {
  rec.paint = [](kit::Canvas& c, const kit::Rect&) {
    c.FillRect({0, 0, 100, 100}, kWhite);
    c.PushClip({10, 10, 50, 50});
    c.PushClip({30, 30, 90, 90});  // intersects with the outer clip: 30..50
    c.FillRect({0, 0, 100, 100}, kRed);
    c.PopClip();
    c.FillRect({0, 0, 100, 20}, kBlue);  // back to the outer clip: rows 10..20 of columns 10..50
    c.PopClip();
    c.FillRect({90, 90, 100, 100}, kGreen);  // no clip left
  };
  ASSERT_NE(OpenWindow(rec, {220, 220, 320, 320}), nullptr);
  const auto c = probe::CaptureScreen(rec.window->Handle());
  // (40,40) lies in the intersection 30..50 and is red. (20,40) is inside the outer clip only and
  // stays white. (20,15) is in rows 10..20 of the outer clip and turns blue. (5,15) is left of the
  // outer clip and stays white.
  struct Case { int x, y; std::uint32_t want; } cases[] = {
      {40, 40, kRed}, {20, 40, kWhite}, {60, 40, kWhite}, {40, 60, kWhite},
      {20, 15, kBlue}, {5, 15, kWhite}, {60, 15, kWhite}, {95, 95, kGreen},
  };
  for (const auto& k : cases) EXPECT_EQ(c.At(k.x, k.y), k.want) << k.x << "," << k.y;
}

TEST_F(Painting, ImagesKeepCornersTakeSourcePartsAndMaskColours) {
  const std::wstring grid = SourcePath("tests/kit_win32/fixtures/skin/ninegrid.png");  // 9x9: red ring, blue 3x3 centre
  rec.paint = [&](kit::Canvas& c, const kit::Rect&) {
    c.FillRect({0, 0, 300, 100}, kWhite);
    kit::ImageDraw stretched;
    stretched.path = grid;
    c.DrawImage({0, 0, 90, 90}, stretched);
    kit::ImageDraw nine = stretched;
    nine.corner = {3, 3, 3, 3};
    c.DrawImage({100, 0, 190, 90}, nine);
    kit::ImageDraw part = stretched;
    part.hasSource = true;
    part.source = {3, 3, 6, 6};
    c.DrawImage({200, 0, 230, 30}, part);
    kit::ImageDraw masked = stretched;
    masked.mask = 0xFFFF0000;  // red drawn transparent
    c.DrawImage({200, 40, 290, 100}, masked);
    kit::ImageDraw hole = nine;
    hole.hole = true;  // frame only
    c.DrawImage({240, 0, 290, 30}, hole);
    kit::ImageDraw tiled = stretched;
    tiled.xtiled = tiled.ytiled = true;
    c.DrawImage({0, 0, 18, 18}, tiled);  // over the plain stretch's corner
  };
  ASSERT_NE(OpenWindow(rec, {240, 240, 540, 340}), nullptr);
  const auto c = probe::CaptureScreen(rec.window->Handle());
  // The 9x9 image drawn into 90x90 scales by 10, so its 3-pixel ring becomes 30. The source part
  // 3..6 is the blue centre alone, stretched to 30x30. The 18x18 tiled area holds two copies each
  // way.
  struct Case { int x, y; std::uint32_t want; } cases[] = {
      {15, 15, kRed},    // plain stretch: the ring is 30 pixels wide
      {45, 45, kBlue},
      {101, 1, kRed},    // nine-grid corner keeps its 3 pixels
      {115, 15, kBlue},  // ... so the centre starts at 3 pixels, not 30
      {145, 1, kRed},    // top edge
      {188, 88, kRed},   // bottom-right corner
      {215, 15, kBlue},  // source part only
      {202, 42, kWhite}, // masked red shows the background
      {245, 70, kBlue},
      {265, 15, kWhite}, // hole: the middle is left out
      {241, 1, kRed},    // ... the frame is there
      {10, 10, kRed},    // tiled: second copy's ring, not a stretched centre
      {13, 13, kBlue},   // second copy's centre (9 + 4)
  };
  for (const auto& k : cases) EXPECT_EQ(c.At(k.x, k.y), k.want) << k.x << "," << k.y;
  // No seams where the nine parts meet: whole rows and columns keep their colour.
  std::string seams;
  // Collects every wrong coordinate into one string, so a single EXPECT reports all seam pixels
  // instead of one failure each.
  auto expect = [&](int x, int y, std::uint32_t want) {
    if (c.At(x, y) == want) return;
    seams += ' ';
    seams += std::to_string(x);
    seams += ',';
    seams += std::to_string(y);
  };
  // Rows 1 and 88 and columns 101 and 188 lie in the 3-pixel frame. The centre lines start 4
  // pixels in, away from where the parts meet.
  for (int x = 100; x < 190; ++x) expect(x, 1, kRed), expect(x, 88, kRed);
  for (int y = 0; y < 90; ++y) expect(101, y, kRed), expect(188, y, kRed);
  for (int x = 104; x < 186; ++x) expect(x, 45, kBlue);
  for (int y = 4; y < 86; ++y) expect(145, y, kBlue);
  EXPECT_EQ(seams, "");
  // A plain stretch keeps its outer edges too (no blending with what lies outside the image).
  seams.clear();
  // Checks the top, right and bottom edges of the plain stretch from 20 onward, past the tiled
  // copy drawn over its top-left corner.
  for (int i = 20; i < 90; ++i) expect(i, 0, kRed), expect(89, i, kRed), expect(i, 89, kRed);
  EXPECT_EQ(seams, "");
}

TEST_F(Painting, AnimatedImageReportsFramesAndDrawsTheChosenOne) {
  const std::wstring gif = SourcePath("tests/kit_win32/fixtures/skin/frames.gif");
  const kit::ImageInfo info = B().QueryImage(gif);
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.size, (kit::Size{8, 8}));
  // One delay in milliseconds for each frame, in frame order.
  EXPECT_EQ(info.frameDelaysMs, (std::vector<int>{100, 200, 300}));
  EXPECT_FALSE(B().QueryImage(SourcePath("tests/kit_win32/fixtures/skin/missing.png")).ok);

  rec.paint = [&](kit::Canvas& c, const kit::Rect&) {
    for (int frame = 0; frame < 4; ++frame) {  // frame 3 wraps around to frame 0
      kit::ImageDraw d;
      d.path = gif;
      d.frame = frame;
      c.DrawImage({frame * 20, 0, frame * 20 + 16, 16}, d);
    }
  };
  ASSERT_NE(OpenWindow(rec, {260, 260, 360, 300}), nullptr);
  const auto c = probe::CaptureScreen(rec.window->Handle());
  // Frame n is drawn at x = 20n and sampled at its centre, 20n + 8. Frame 3 wraps around to frame
  // 0 and shows red again.
  EXPECT_EQ(c.At(8, 8), kRed);
  EXPECT_EQ(c.At(28, 8), kGreen);
  EXPECT_EQ(c.At(48, 8), kBlue);
  EXPECT_EQ(c.At(68, 8), kRed);
}

TEST_F(Painting, TextDrawsInEveryFaceEvenAMissingOne) {
  // A GDI+ font whose face does not exist would draw nothing; the backend falls back.
  const std::wstring faces[] = {L"Tahoma", L"DejaVu Sans", L"No Such Face At All"};
  rec.paint = [&](kit::Canvas& c, const kit::Rect&) {
    c.FillRect({0, 0, 300, 150}, kWhite);
    int y = 0;
    for (const auto& face : faces) {
      kit::FontSpec f;
      f.face = face;
      f.size = 20;
      f.bold = true;
      c.DrawText({0, y, 300, y + 40}, L"HHHH", f, 0xFF000000, kit::text::kSingleLine | kit::text::kVCenter);
      y += 50;
    }
  };
  ASSERT_NE(OpenWindow(rec, {280, 280, 580, 430}), nullptr);
  const auto c = probe::CaptureScreen(rec.window->Handle());
  // Each 40-row band must hold more than 40 dark pixels; the face that does not exist included.
  for (int i = 0; i < 3; ++i) EXPECT_GT(DarkPixels(c, {0, i * 50, 300, i * 50 + 40}), 40) << "face " << i;
}

TEST(TextMeasure, GrowsWithTextSizeAndWeightAndWraps) {
  kit::FontSpec f;
  f.face = L"Tahoma";
  f.size = 14;
  const kit::Size one = B().MeasureText(L"MMMM", f, 0, kit::text::kSingleLine);
  const kit::Size two = B().MeasureText(L"MMMMMMMM", f, 0, kit::text::kSingleLine);
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(one.cy, 0);
  // Twice the text must be more than 1.5 times as wide, which leaves room for any fixed overhead
  // in the measurement.
  EXPECT_GT(two.cx, one.cx * 3 / 2);
  kit::FontSpec big = f;
  big.size = 28;
  EXPECT_GT(B().MeasureText(L"MMMM", big, 0, kit::text::kSingleLine).cy, one.cy);
  kit::FontSpec bold = f;
  bold.bold = true;
  EXPECT_GT(B().MeasureText(L"MMMM", bold, 0, kit::text::kSingleLine).cx, one.cx);
  kit::FontSpec missing = f;
  missing.face = L"No Such Face At All";
  EXPECT_GT(B().MeasureText(L"MMMM", missing, 0, kit::text::kSingleLine).cx, 0);
  // Wrapping at a width narrower than the text gives more lines.
  const kit::Size wrapped = B().MeasureText(L"word word word word word word", f, one.cx, kit::text::kWordBreak);
  EXPECT_LE(wrapped.cx, one.cx);
  EXPECT_GT(wrapped.cy, one.cy * 2);
  // Empty text measures zero width.
  EXPECT_EQ(B().MeasureText(L"", f, 0, 0).cx, 0);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keyboard through the system's input queue

class Input : public ::testing::Test {
 protected:
  void TearDown() override { CloseWindow(rec); }
  Recorder rec;
};

TEST_F(Input, ClickArrivesAsPressAndReleaseAtTheClientPoint) {
  ASSERT_NE(OpenWindow(rec, {300, 300, 500, 400}), nullptr);
  // Client coordinates go in and come back unchanged as the press and release points.
  ASSERT_TRUE(probe::ClickClient(rec.window->Handle(), 50, 40));
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.Count(kit::MouseAction::kUp) == 1; }));
  EXPECT_EQ(rec.Count(kit::MouseAction::kDown), 1);
  for (const auto& m : rec.mouse) {
    if (m.action == kit::MouseAction::kDown || m.action == kit::MouseAction::kUp) {
      EXPECT_EQ(m.pt, (kit::Point{50, 40}));
    }
  }
  // Right button and wheel (screen coordinates are turned into client ones).
  ASSERT_TRUE(probe::ClickClient(rec.window->Handle(), 60, 30, probe::Button::Right));
  ASSERT_TRUE(probe::WheelClient(rec.window->Handle(), 70, 20, -120));
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.Count(kit::MouseAction::kWheel) == 1; }));
  // Count filtered by button: the right click produced exactly one release.
  EXPECT_EQ(rec.Count(kit::MouseAction::kUp, kit::MouseButton::kRight), 1);
  for (const auto& m : rec.mouse) {
    if (m.action == kit::MouseAction::kWheel) {
      EXPECT_EQ(m.wheelDelta, -120);
      EXPECT_EQ(m.pt, (kit::Point{70, 20}));
    }
  }
}

TEST_F(Input, HoverEndsWithLeaveWhenThePointerGoes) {
  ASSERT_NE(OpenWindow(rec, {300, 300, 500, 400}), nullptr);
  // Two moves inside the window must produce moves but no leave; a leave arrives only after the
  // pointer goes outside.
  ASSERT_TRUE(probe::MoveToClient(rec.window->Handle(), 20, 20));
  ASSERT_TRUE(probe::MoveToClient(rec.window->Handle(), 30, 25));
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.Count(kit::MouseAction::kMove) >= 1; }));
  EXPECT_EQ(rec.Count(kit::MouseAction::kLeave), 0);
  ASSERT_TRUE(probe::MoveToClient(rec.window->Handle(), 400, 300));  // well outside the window
  EXPECT_TRUE(probe::PumpUntil([&] { return rec.Count(kit::MouseAction::kLeave) == 1; }));
}

TEST_F(Input, KeysReachTheFocusedWindow) {
  ASSERT_NE(OpenWindow(rec, {300, 300, 500, 400}), nullptr);
  rec.window->SetFocus();
  // A letter's virtual key is its uppercase code, so typing "a" produces a key-down of 'A'.
  ASSERT_TRUE(probe::TypeText(L"aB"));
  ASSERT_TRUE(probe::PumpUntil([&] {
    std::wstring chars;
    for (const auto& k : rec.keys)
      if (k.action == kit::KeyAction::kChar) chars.push_back(static_cast<wchar_t>(k.key));
    return chars == L"aB";
  }));
  EXPECT_TRUE(rec.SawKeyDown('A'));
  bool shiftSeen = false;
  // The modifiers of the 'B' character must include Shift.
  for (const auto& k : rec.keys)
    if (k.action == kit::KeyAction::kChar && k.key == L'B') shiftSeen = (k.modifiers & kit::mod::kShift) != 0;
  EXPECT_TRUE(shiftSeen);
}

TEST_F(Input, TooltipShowsBelowItsAreaAndHides) {
  ASSERT_NE(OpenWindow(rec, {300, 300, 500, 400}), nullptr);
  // Collects visible tooltip windows of this thread by class name; the poll keeps the latest list
  // in shown.
  auto tips = [] {
    std::vector<probe::WindowHandle> found;
    for (auto* w : probe::VisibleThreadWindows())
      if (probe::ClassName(w) == L"tooltips_class32") found.push_back(w);
    return found;
  };
  rec.window->ShowTooltip(L"Polling rate", {10, 10, 60, 30});
  std::vector<probe::WindowHandle> shown;
  ASSERT_TRUE(probe::PumpUntil([&] { return (shown = tips()).size() == 1; }));
  int x = 0, y = 0;
  probe::ClientOrigin(shown[0], x, y);
  int ox = 0, oy = 0;
  probe::ClientOrigin(rec.window->Handle(), ox, oy);
  // The area's bottom is 30 in window client coordinates, so the tooltip's origin must be at least
  // that far down.
  EXPECT_GE(y, oy + 30);  // below the area, not over it
  rec.window->HideTooltip();
  EXPECT_TRUE(probe::PumpUntil([&] { return tips().empty(); }));
}

TEST_F(Input, CloseCommandOnlyAsksTheCore) {
  ASSERT_NE(OpenWindow(rec, {300, 300, 500, 400}), nullptr);
  // The Recorder only counts the close request and does not destroy the window, so the handle must
  // still be alive.
  probe::RequestClose(rec.window->Handle());
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.closeRequests == 1; }));
  EXPECT_NE(rec.window, nullptr);
  EXPECT_TRUE(probe::IsWindowAlive(rec.window->Handle()));
}

// ---------------------------------------------------------------------------------------------
// The native editor over a rectangle of the window

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(OpenWindow(rec, {320, 320, 620, 420}), nullptr);
  }
  void TearDown() override { CloseWindow(rec); }
  kit::EditorRequest Request(const std::wstring& text) {
    kit::EditorRequest r;
    r.rect = {10, 10, 200, 40};
    r.text = text;
    r.font.face = L"Tahoma";
    r.font.size = 14;
    return r;
  }
  std::wstring LastText() const { return rec.editorTexts.empty() ? L"<none>" : rec.editorTexts.back(); }
  Recorder rec;
};

TEST_F(Editor, TypedTextIsReportedAndEnterClosesWithIt) {
  rec.window->ShowEditor(Request(L"old"));  // the text starts selected: typing replaces it
  auto edits = probe::ChildrenOfClass(rec.window->Handle(), L"Edit");
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(probe::Focused(), edits[0]);
  EXPECT_TRUE(rec.editorTexts.empty());  // setting the first text is not a change
  ASSERT_TRUE(probe::TypeText(L"Hi 5"));
  ASSERT_TRUE(probe::PumpUntil([&] { return LastText() == L"Hi 5"; })) << LastText().c_str();
  // One report per typed character: "H" replaces the selected "old", then "i", " " and "5" follow.
  EXPECT_EQ(rec.editorTexts.size(), 4u);
  ASSERT_TRUE(probe::PressKey(kVkReturn));
  ASSERT_TRUE(probe::PumpUntil([&] { return !rec.editorClosed.empty(); }));
  ASSERT_EQ(rec.editorClosed.size(), 1u);
  // The pair holds the final text and a flag that, in these tests, is true only when Escape ended
  // editing.
  EXPECT_EQ(rec.editorClosed[0], (std::pair<std::wstring, bool>{L"Hi 5", false}));
  EXPECT_FALSE(probe::IsVisible(edits[0]));
  EXPECT_EQ(probe::Focused(), rec.window->Handle());
}

TEST_F(Editor, EscapeCancelsAndAClickElsewhereEndsEditing) {
  rec.window->ShowEditor(Request(L"abc"));
  ASSERT_TRUE(probe::PressKey(kVkEscape));
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.editorClosed.size() == 1; }));
  EXPECT_EQ(rec.editorClosed[0], (std::pair<std::wstring, bool>{L"abc", true}));

  rec.window->ShowEditor(Request(L"xyz"));
  // The point lies outside the editor rectangle.
  ASSERT_TRUE(probe::ClickClient(rec.window->Handle(), 250, 70));  // outside the editor
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.editorClosed.size() == 2; }));
  EXPECT_EQ(rec.editorClosed[1], (std::pair<std::wstring, bool>{L"xyz", false}));
  // The click still reaches the window after the editor has closed.
  EXPECT_TRUE(probe::PumpUntil([&] { return rec.Count(kit::MouseAction::kUp) == 1; }));
  EXPECT_EQ(probe::Focused(), rec.window->Handle());
}

TEST_F(Editor, NumberOnlyMaxLengthAndReadOnlyRestrictWhatArrives) {
  struct Case {
    const char* name;
    bool numberOnly;
    int maxLength;
    bool readOnly;
    std::wstring typed;
    std::wstring want;
  } cases[] = {
      {"digits only", true, 0, false, L"1a2-3", L"123"},
      {"max length", false, 4, false, L"abcdef", L"abcd"},
      {"digits and length", true, 3, false, L"9x8y7z6", L"987"},
      {"read-only", false, 0, true, L"zz", L"keep"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    rec.editorTexts.clear();
    auto r = Request(k.readOnly ? L"keep" : L"");
    r.numberOnly = k.numberOnly;
    r.maxLength = k.maxLength;
    r.readOnly = k.readOnly;
    rec.window->ShowEditor(r);
    if (k.readOnly) probe::PressKey(0x23);  // End: no selection left to replace
    ASSERT_TRUE(probe::TypeText(k.typed));
    // A predicate that is always false simply pumps messages for 100 ms, so all typed keys are
    // handled.
    probe::PumpUntil([&] { return false; }, 100);
    auto edits = probe::ChildrenOfClass(rec.window->Handle(), L"Edit");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(probe::WindowText(edits[0]), k.want);
    if (!k.readOnly) {
      EXPECT_EQ(LastText(), k.want);
    } else {
      // Typing into a read-only editor produces no change reports.
      EXPECT_TRUE(rec.editorTexts.empty());
    }
    ASSERT_TRUE(probe::PressKey(kVkReturn));
    // Waits for this case's close report before the next case opens a new editor.
    ASSERT_TRUE(probe::PumpUntil([&] { return !rec.editorClosed.empty() && rec.editorClosed.back().first == k.want; }));
  }
}

TEST_F(Editor, ShownAgainWhileOpenKeepsTheCaretWhereTheUserTypes) {
  rec.window->ShowEditor(Request(L""));
  const auto first = probe::ChildrenOfClass(rec.window->Handle(), L"Edit");
  ASSERT_TRUE(probe::TypeText(L"abc"));
  ASSERT_TRUE(probe::PumpUntil([&] { return LastText() == L"abc"; }));
  // The control refuses the last character and shows its own text again, as a page correcting
  // the text does; the user goes on typing after it instead of replacing everything.
  rec.window->ShowEditor(Request(L"ab"));
  // Showing the editor again while open reuses the same Edit window rather than making a new one.
  EXPECT_EQ(probe::ChildrenOfClass(rec.window->Handle(), L"Edit"), first);
  ASSERT_TRUE(probe::TypeText(L"x"));
  ASSERT_TRUE(probe::PumpUntil([&] { return LastText() == L"abx"; })) << kit::ToUtf8(LastText());
  EXPECT_TRUE(rec.editorClosed.empty());
  EXPECT_EQ(rec.focusLost, 0);  // focus stayed within the window and its editor
}

TEST_F(Editor, NumberOnlyDropsNonDigitsThatArriveByPasting) {
  auto r = Request(L"");
  r.numberOnly = true;
  rec.window->ShowEditor(r);
  const auto edits = probe::ChildrenOfClass(rec.window->Handle(), L"Edit");
  ASSERT_EQ(edits.size(), 1u);
  ASSERT_TRUE(probe::PasteText(edits[0], L"12ab-34"));
  ASSERT_TRUE(probe::PumpUntil([&] { return probe::WindowText(edits[0]) == L"1234"; }))
      << kit::ToUtf8(probe::WindowText(edits[0]));
  EXPECT_EQ(LastText(), L"1234");
  // No report ever held a non-digit, not even for a moment while the paste was filtered.
  for (const auto& t : rec.editorTexts) EXPECT_EQ(t.find_first_not_of(L"0123456789"), std::wstring::npos) << kit::ToUtf8(t);
  ASSERT_TRUE(probe::TypeText(L"5"));  // the caret is at the end of what was kept
  EXPECT_TRUE(probe::PumpUntil([&] { return LastText() == L"12345"; })) << kit::ToUtf8(LastText());
}

TEST_F(Editor, HideEditorEndsWithoutAReport) {
  // HideEditor ends editing without a close report, and focus returns to the window.
  rec.window->ShowEditor(Request(L"abc"));
  rec.window->HideEditor();
  probe::PumpUntil([&] { return false; }, 100);
  EXPECT_TRUE(rec.editorClosed.empty());
  EXPECT_EQ(probe::Focused(), rec.window->Handle());
}

// ---------------------------------------------------------------------------------------------
// Transient pop-ups (combo lists, menus)

class Popups : public ::testing::Test {
 protected:
  // The owner opens first; the pop-up is owned by it. On a close request the pop-up only hides.
  void SetUp() override {
    owner.paint = [](kit::Canvas& c, const kit::Rect&) { c.FillRect({0, 0, 400, 300}, kWhite); };
    popup.paint = [](kit::Canvas& c, const kit::Rect&) { c.FillRect({0, 0, 400, 300}, kBlue); };
    ASSERT_NE(OpenWindow(owner, {100, 100, 500, 400}), nullptr);
    ASSERT_NE(OpenWindow(popup, {150, 150, 300, 250}, kit::WindowKind::kPopup, owner.window->Handle(), true), nullptr);
    // What a combo list does on a close request: go away.
    popup.onClose = [this] { popup.window->Show(kit::ShowMode::kHide); };
  }
  void TearDown() override {
    CloseWindow(popup);
    CloseWindow(owner);
  }
  Recorder owner;
  Recorder popup;
};

TEST_F(Popups, OpeningDoesNotTakeActivationOrFocus) {
  EXPECT_EQ(probe::Owner(popup.window->Handle()), owner.window->Handle());
  EXPECT_EQ(probe::Focused(), owner.window->Handle());
  // Even an explicit SetFocus on the pop-up leaves focus with the owner.
  popup.window->SetFocus();
  EXPECT_EQ(probe::Focused(), owner.window->Handle());
}

TEST_F(Popups, ClickOutsideClosesAndIsNotPassedOn) {
  ASSERT_TRUE(probe::ClickClient(owner.window->Handle(), 350, 250));
  ASSERT_TRUE(probe::PumpUntil([&] { return popup.closeRequests == 1; }));
  // Pumps another 100 ms so that a click passed on to the owner would have arrived before the
  // counts are read.
  probe::PumpUntil([&] { return false; }, 100);
  EXPECT_EQ(owner.Count(kit::MouseAction::kDown), 0);
  EXPECT_EQ(owner.Count(kit::MouseAction::kUp), 0);
  EXPECT_FALSE(probe::IsVisible(popup.window->Handle()));
  // Closed: the next click is an ordinary click again.
  ASSERT_TRUE(probe::ClickClient(owner.window->Handle(), 350, 250));
  EXPECT_TRUE(probe::PumpUntil([&] { return owner.Count(kit::MouseAction::kUp) == 1; }));
  EXPECT_EQ(popup.closeRequests, 1);
}

TEST_F(Popups, ClickInsideReachesThePopup) {
  ASSERT_TRUE(probe::ClickClient(popup.window->Handle(), 20, 20));
  ASSERT_TRUE(probe::PumpUntil([&] { return popup.Count(kit::MouseAction::kUp) == 1; }));
  EXPECT_EQ(popup.closeRequests, 0);
  EXPECT_TRUE(probe::IsVisible(popup.window->Handle()));
}

TEST_F(Popups, KeysGoToThePopupAndEscapeClosesIt) {
  ASSERT_TRUE(probe::PressKey(kVkDown));
  ASSERT_TRUE(probe::PumpUntil([&] { return popup.SawKeyDown(kVkDown); }));
  EXPECT_FALSE(owner.SawKeyDown(kVkDown));
  ASSERT_TRUE(probe::PressKey(kVkEscape));
  ASSERT_TRUE(probe::PumpUntil([&] { return popup.closeRequests == 1; }));
  // Escape turns into a close request and is not delivered to the pop-up as a key.
  EXPECT_FALSE(popup.SawKeyDown(kVkEscape));
  // With the pop-up gone the owner gets its keys back.
  ASSERT_TRUE(probe::PressKey(kVkDown));
  EXPECT_TRUE(probe::PumpUntil([&] { return owner.SawKeyDown(kVkDown); }));
}

// ---------------------------------------------------------------------------------------------
// Loops, tasks, timers and the life of a window

TEST(Loops, ModalLoopDisablesTheOwnerUntilTheDialogCloses) {
  Recorder owner, dialog;
  ASSERT_NE(OpenWindow(owner, {100, 100, 500, 400}), nullptr);
  ASSERT_NE(OpenWindow(dialog, {200, 150, 400, 300}, kit::WindowKind::kPopup, owner.window->Handle()), nullptr);
  int result = 0;
  bool ownerDisabledInside = false;
  // The dialog's "OK button": a click in it closes it with a result.
  dialog.onMouse = [&](const kit::MouseInput& in) {
    if (in.action == kit::MouseAction::kUp && in.button == kit::MouseButton::kLeft) {
      ownerDisabledInside = !probe::IsEnabled(owner.window->Handle());
      result = 1;
      dialog.window->Destroy();
    }
  };
  kit::NativeHandle dialogHandle = dialog.window->Handle();
  // A click on the disabled owner during the loop must not reach it; then the dialog's button.
  B().PostTask([&] { probe::ClickClient(owner.window->Handle(), 350, 250); });
  B().PostTask([&] { probe::ClickClient(dialogHandle, 30, 30); });
  // RunModalLoop returns true here because the predicate became true. The other loop tests show it
  // returning false on a quit and when the window is gone.
  const bool finished = B().RunModalLoop(*dialog.window, [&] { return result != 0; });
  EXPECT_TRUE(finished);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(ownerDisabledInside);
  EXPECT_EQ(dialog.destroyed, 1);
  EXPECT_EQ(owner.Count(kit::MouseAction::kDown), 0);
  EXPECT_TRUE(probe::IsEnabled(owner.window->Handle()));
  // After the loop the owner is enabled again and active.
  EXPECT_EQ(probe::ActiveWindow(), owner.window->Handle());
  CloseWindow(owner);
}

TEST(Loops, QuitDuringAModalLoopEndsItAndReachesTheMainLoop) {
  Recorder owner, dialog;
  ASSERT_NE(OpenWindow(owner, {100, 100, 500, 400}), nullptr);
  ASSERT_NE(OpenWindow(dialog, {200, 150, 400, 300}, kit::WindowKind::kPopup, owner.window->Handle()), nullptr);
  // Quit code 7 ends the modal loop with false and is posted again, so the main loop returns 7.
  B().PostTask([] { B().PostQuit(7); });
  EXPECT_FALSE(B().RunModalLoop(*dialog.window, [] { return false; }));
  EXPECT_TRUE(probe::IsEnabled(owner.window->Handle()));
  EXPECT_EQ(B().RunMessageLoop(), 7);  // the quit was handed on
  CloseWindow(dialog);
  CloseWindow(owner);
}

TEST(Loops, ModalLoopWithoutAnyWayOutEndsWhenTheWindowIsGone) {
  Recorder dialog;
  ASSERT_NE(OpenWindow(dialog, {200, 150, 400, 300}), nullptr);
  kit::NativeWindow* w = dialog.window;
  B().PostTask([w] { w->Destroy(); });
  EXPECT_FALSE(B().RunModalLoop(*w, [] { return false; }));
  EXPECT_EQ(dialog.destroyed, 1);
}

// Each of four threads posts 200 tasks. Every task must run on the UI thread, and one thread's
// tasks must keep their order; the interleaving between threads is not checked. ran is only
// touched by the tasks themselves.
TEST(Loops, TasksFromManyThreadsRunOnTheUiThreadInOrder) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::pair<int, int>> ran;
  std::atomic<int> offThread{0};
  const auto ui = std::this_thread::get_id();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        B().PostTask([&, t, i] {
          if (std::this_thread::get_id() != ui) ++offThread;
          ran.emplace_back(t, i);
        });
    });
  }
  for (auto& th : threads) th.join();
  // 4 × 200 = 800 tasks in all.
  ASSERT_TRUE(probe::PumpUntil([&] { return ran.size() == kThreads * kEach; }));
  EXPECT_EQ(offThread.load(), 0);
  // next[t] is the index expected next from thread t.
  std::vector<int> next(kThreads, 0);
  for (const auto& [t, i] : ran) {
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
}

TEST(Loops, PostedWindowMessagesArriveAndDeadWindowsRefuse) {
  Recorder rec;
  ASSERT_NE(OpenWindow(rec, {300, 300, 400, 400}), nullptr);
  kit::NativeHandle h = rec.window->Handle();
  std::thread worker([&] { EXPECT_TRUE(B().PostWindowMessage(h, 0x0010 /* close */, 0, 0)); });
  worker.join();
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.closeRequests == 1; }));
  CloseWindow(rec);
  // Once the window is closed its handle is dead and posting to it fails.
  EXPECT_FALSE(B().PostWindowMessage(h, 0x0010, 0, 0));
}

TEST(Loops, TimersTickUntilKilled) {
  Recorder rec;
  ASSERT_NE(OpenWindow(rec, {300, 300, 400, 400}), nullptr);
  rec.window->SetTimer(7, 10);
  rec.window->SetTimer(9, 10);
  ASSERT_TRUE(probe::PumpUntil([&] {
    int sevens = 0, nines = 0;
    // Ticks of timer 7 add to sevens and ticks of 9 add to nines; any other id adds 0.
    for (auto id : rec.timers) (id == 7 ? sevens : nines) += (id == 7 || id == 9) ? 1 : 0;
    return sevens >= 2 && nines >= 1;
  }));
  rec.window->KillTimer(7);
  rec.window->KillTimer(9);
  probe::PumpUntil([] { return false; }, 30);  // a tick already queued may still arrive
  // Snapshot taken after the grace period; no tick may arrive in the next 100 ms.
  const size_t after = rec.timers.size();
  probe::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(rec.timers.size(), after);
  CloseWindow(rec);
}

TEST(Lifecycle, RefusedCreationGivesNoWindowAndNoDestroyCall) {
  Recorder rec;
  // The Recorder refuses creation. The backend must then return no window and never report a
  // destroy.
  rec.acceptCreate = false;
  kit::WindowParams p;
  p.className = L"HalvrenKitTest";
  p.kind = kit::WindowKind::kPopup;
  p.rect = {0, 0, 50, 50};
  EXPECT_EQ(B().CreateNativeWindow(p, rec), nullptr);
  EXPECT_EQ(rec.destroyed, 0);
}

TEST(Lifecycle, WindowDestroyedFromItsOwnClickHandlerEndsCleanly) {
  Recorder rec;
  ASSERT_NE(OpenWindow(rec, {300, 300, 400, 400}), nullptr);
  kit::NativeHandle h = rec.window->Handle();
  rec.onMouse = [&](const kit::MouseInput& in) {
    // The window is destroyed in its own mouse-down handler, so the release never arrives and the
    // destroy is reported once.
    if (in.action == kit::MouseAction::kDown) rec.window->Destroy();
  };
  ASSERT_TRUE(probe::ClickClient(h, 10, 10));
  ASSERT_TRUE(probe::PumpUntil([&] { return rec.destroyed == 1; }));
  EXPECT_FALSE(probe::IsWindowAlive(h));
  EXPECT_EQ(rec.Count(kit::MouseAction::kUp), 0);
}

TEST(Lifecycle, ChildWindowsSitInsideTheirParent) {
  Recorder parent, child;
  ASSERT_NE(OpenWindow(parent, {300, 300, 500, 450}), nullptr);
  child.paint = [](kit::Canvas& c, const kit::Rect&) { c.FillRect({0, 0, 50, 50}, kGreen); };
  parent.paint = [](kit::Canvas& c, const kit::Rect&) { c.FillRect({0, 0, 200, 150}, kWhite); };
  int x = 0, y = 0;
  probe::ClientOrigin(parent.window->Handle(), x, y);
  // The child's rectangle is given in screen coordinates, taken from the parent's client origin.
  // The pixel (25,35) of the parent's capture therefore falls inside the green child, and (15,35)
  // lies left of it.
  ASSERT_NE(OpenWindow(child, {x + 20, y + 30, x + 70, y + 80}, kit::WindowKind::kChild, parent.window->Handle()), nullptr);
  EXPECT_EQ(child.window->WindowRect(), (kit::Rect{x + 20, y + 30, x + 70, y + 80}));
  const auto c = probe::CaptureScreen(parent.window->Handle());
  EXPECT_EQ(c.At(25, 35), kGreen);
  EXPECT_EQ(c.At(15, 35), kWhite);
  CloseWindow(parent);  // takes the child with it
  EXPECT_EQ(child.destroyed, 1);
  EXPECT_EQ(parent.destroyed, 1);
}

}  // namespace
