// The colour picker driven as a user would: through the headless kit's input path, with the
// program's own skin and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "kit/headless/Simulate.h"
#include "mouse/picker/ColorPicker.h"
#include "tests/support/TestPaths.h"

namespace {

namespace hl = kit::headless;
using halvren::mouse::ColorPicker;

// Builds the skin folder from HALVREN_SOURCE_DIR. On Windows builds a root that starts with '/'
// gets a drive letter, so "/src" becomes "Z:/src". The result always ends in "/res/Skin/".
std::wstring SkinFolder() {
  std::string root = HALVREN_SOURCE_DIR;
#ifdef _WIN32
  if (!root.empty() && root.front() == '/') root = "Z:" + root;
#endif
  return kit::FromUtf8(root) + L"/res/Skin/";
}

// A plain window to own the picker.
class OwnerWindow : public kit::Window {
 public:
  std::wstring GetWindowClassName() const override { return L"PickerOwner"; }
  kit::Control* CreateRoot() override { return new kit::VerticalLayout(); }
};

// Each test gets a fresh headless backend, the program's skin at scale 100, and an owner window
// that is created, shown and pumped before any picker opens. TearDown undoes these in reverse
// order.
class ColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is made before the owner window and released last in TearDown, after the owner
    // is gone.
    backend_ = std::make_unique<hl::HeadlessBackend>();
    kit::PaintManager::SetInstancePath(SkinFolder());
    kit::PaintManager::SetResourcePath(SkinFolder());
    // A fixed scale of 100 keeps the rectangles that the tests compare free of any scaling factor.
    kit::PaintManager::SetAllScale(100);
    owner_ = new OwnerWindow();
    // The owner's rectangle is what the centring test measures the picker against. An ASSERT here
    // stops the test before the null owner could be used.
    ASSERT_NE(owner_->Create(nullptr, L"owner", kit::WindowKind::kOverlapped, false, {100, 60, 1410, 809}), nullptr);
    owner_->ShowWindow();
    // Pumping lets the backend handle what creating and showing the owner queued, before the
    // test's picker runs over it.
    backend_->Pump();
  }
  void TearDown() override {
    // The native window is destroyed only if it is still alive. The C++ object is deleted either
    // way.
    if (owner_->IsAlive()) owner_->DestroyNow();
    delete owner_;
    backend_.reset();
  }

  // Runs the picker over the owner with `colour`; `script` acts on it and ends it.
  std::optional<std::uint32_t> Run(std::uint32_t colour, std::function<void(kit::Window&)> script) {
    backend_->SetModalScript(L"ColorPicker", [&, script](kit::Window& w) {
      picker_ = &w;
      script(w);
    });
    return ColorPicker::Pick(owner_, colour, &cursor_);
  }

  static kit::Control* Field(kit::Window& w) { return w.FindControl(L"color_rainbow_control"); }
  // EditOf returns null when the control is missing or is not an Edit, and Channels dereferences
  // it unchecked.
  static kit::Edit* EditOf(kit::Window& w, const wchar_t* name) { return dynamic_cast<kit::Edit*>(w.FindControl(name)); }
  static std::wstring Channels(kit::Window& w) {
    // Reads the channels as "r,g,b", for example "0,255,0" for pure green.
    return EditOf(w, L"r_edit")->GetText() + L"," + EditOf(w, L"g_edit")->GetText() + L"," + EditOf(w, L"b_edit")->GetText();
  }
  // Moves carry no button and downs and ups carry the left button. Input goes to the native window
  // that hosts okbtn, which is the picker's own window, so points use the same coordinates as
  // control positions.
  static void Mouse(kit::Window& w, kit::MouseAction action, kit::Point pt) {
    kit::MouseInput in;
    in.action = action;
    in.button = action == kit::MouseAction::kMove ? kit::MouseButton::kNone : kit::MouseButton::kLeft;
    in.pt = pt;
    hl::WindowOf(w.FindControl(L"okbtn"))->InjectMouse(in);
  }
  static kit::Point MarkerCentre(kit::Window& w) { return w.FindControl(L"color_location_control")->GetPos().Center(); }
  // A failed ASSERT inside this helper only leaves the helper, not the script that called it.
  static void Ok(kit::Window& w) { ASSERT_TRUE(hl::Click(w.FindControl(L"okbtn"))); }

  std::unique_ptr<hl::HeadlessBackend> backend_;
  OwnerWindow* owner_ = nullptr;
  kit::Window* picker_ = nullptr;
  // Handed to the picker, and records each pointer placement as a screen-space (x, y) pair in
  // `placed`.
  platform::RecordingCursorPosition cursor_;
};

// The lightness slider stays inside the dialog, its track drawn no wider than the slider, and its
// gradient runs exactly along the path of the thumb's middle: at the ends of the range the thumb
// stands on the gradient's ends.
TEST_F(ColorPickerTest, TheLightnessSliderStaysInsideAndSpansItsGradient) {
  // Mid grey, so the slider starts near the middle of its range.
  Run(0xFF808080, [&](kit::Window& w) {
    auto* slider = dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider"));
    kit::Control* bar = w.FindControl(L"color_lightness_control");
    ASSERT_TRUE(slider && bar);
    const kit::Rect client = w.GetPaintManager().GetRoot()->GetPos();
    const kit::Rect track = slider->GetPos();
    EXPECT_GE(track.left, client.left);
    EXPECT_LE(track.right, client.right);
    // Only image draw operations that overlap the track are checked, and the failure message names
    // the image.
    for (const auto& op : hl::WindowOf(slider)->Paint().ops) {
      if (op.kind != hl::DrawOp::kImage || op.rect.Intersect(track).Empty()) continue;
      EXPECT_LE(op.rect.right, track.right) << kit::ToUtf8(op.text);
      EXPECT_LE(op.rect.right, client.right) << kit::ToUtf8(op.text);
    }
    const kit::Rect gradient = bar->GetPos();
    // At the minimum value the thumb's centre must sit on the gradient's left edge, and at the
    // maximum on its right edge.
    slider->SetValue(slider->GetMinValue());
    EXPECT_EQ(slider->GetThumbRect().Center().x, gradient.left);
    slider->SetValue(slider->GetMaxValue());
    EXPECT_EQ(slider->GetThumbRect().Center().x, gradient.right);
    ASSERT_TRUE(hl::Click(w.FindControl(L"cancelbtn")));
  });
}

TEST_F(ColorPickerTest, OpensCentredOverItsOwnerShowingTheCallersColour) {
  // Pure green is hue 120, saturation 1 and lightness 0.5. 0.5 × 255 = 127.5, which shows as 127
  // on the slider.
  const auto chosen = Run(0xFF00FF00, [&](kit::Window& w) {
    const kit::Rect me = w.GetWindowRect();
    const kit::Rect owner = owner_->GetWindowRect();
    EXPECT_GT(me.Width(), 0);
    // Halving integer widths can round the two centres differently, so a difference of one pixel
    // is allowed.
    EXPECT_NEAR(me.left + me.Width() / 2, owner.left + owner.Width() / 2, 1);
    EXPECT_NEAR(me.top + me.Height() / 2, owner.top + owner.Height() / 2, 1);
    EXPECT_EQ(w.GetOwner(), owner_->GetHWND());
    EXPECT_FALSE(hl::WindowOf(w.FindControl(L"okbtn"))->Params().owner == nullptr);
    EXPECT_EQ(Channels(w), L"0,255,0");
    // Hue 120 is a third of the way across, saturation 1 the top edge.
    const kit::Rect field = Field(w)->GetPos();
    EXPECT_EQ(MarkerCentre(w).x, field.left + field.Width() / 3);
    EXPECT_EQ(MarkerCentre(w).y, field.top);
    EXPECT_TRUE(w.FindControl(L"color_location_control")->IsVisible());
    EXPECT_EQ(dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider"))->GetValue(), 127);
    EXPECT_EQ(w.FindControl(L"current_color_control")->GetBkColor(), 0xFF00FF00u);
    // The lightness bar's second colour holds the pure hue at lightness 0.5, which for this colour
    // is the colour itself.
    EXPECT_EQ(w.FindControl(L"color_lightness_control")->GetBkColor2(), 0xFF00FF00u);
    ASSERT_TRUE(hl::Click(w.FindControl(L"cancelbtn")));
  });
  EXPECT_FALSE(chosen);
  // A cancelled pick gives no colour, the dialog runs exactly once, and the owner survives it.
  EXPECT_EQ(backend_->ModalRuns(L"ColorPicker"), 1);
  EXPECT_TRUE(owner_->IsAlive());
}

TEST_F(ColorPickerTest, AClickInTheFieldChoosesItsHueAndSaturationAndKeepsTheCallersAlpha) {
  // Alpha 0x80 goes in. The preview shows the colour as opaque, but the result keeps the caller's
  // 0x80 alpha.
  const auto chosen = Run(0x8000FF00, [&](kit::Window& w) {
    // Hue 180 (the middle of the field), saturation 1 at the caller's lightness 0.5.
    const kit::Rect field = Field(w)->GetPos();
    const kit::Point at{field.left + field.Width() / 2, field.top};
    // Moving first puts the pointer over the field before the button goes down.
    Mouse(w, kit::MouseAction::kMove, at);
    Mouse(w, kit::MouseAction::kDown, at);
    EXPECT_FALSE(w.FindControl(L"color_location_control")->IsVisible()) << "hidden while the button is down";
    Mouse(w, kit::MouseAction::kUp, at);
    EXPECT_TRUE(w.FindControl(L"color_location_control")->IsVisible());
    EXPECT_EQ(Channels(w), L"0,255,255");
    EXPECT_EQ(w.FindControl(L"current_color_control")->GetBkColor(), 0xFF00FFFFu);
    EXPECT_EQ(MarkerCentre(w).x, at.x);
    EXPECT_EQ(MarkerCentre(w).y, at.y);
    // No placement is recorded while the pointer stays inside the field.
    EXPECT_TRUE(cursor_.placed.empty()) << "the pointer stayed on the field";
    Ok(w);
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 0x8000FFFFu);
}

TEST_F(ColorPickerTest, ExactChannelsStayExactAtTheSlidersLightness) {
  // Green 254 is lightness 127/255 (the slider at 127): hue 180 there is exactly 0, 254, 254, and
  // the slider moved away and back to 127 gives the same.
  const auto chosen = Run(0xFF00FE00, [&](kit::Window& w) {
    auto* slider = dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider"));
    EXPECT_EQ(slider->GetValue(), 127);
    const kit::Rect field = Field(w)->GetPos();
    const kit::Point at{field.left + field.Width() / 2, field.top};
    // The field's top middle is hue 180 at saturation 1, and at lightness 127/255 that gives
    // exactly 0, 254, 254.
    Mouse(w, kit::MouseAction::kDown, at);
    Mouse(w, kit::MouseAction::kUp, at);
    EXPECT_EQ(Channels(w), L"0,254,254");
    ASSERT_TRUE(hl::DragSlider(slider, 128));
    ASSERT_TRUE(hl::DragSlider(slider, 127));
    EXPECT_EQ(Channels(w), L"0,254,254");
    Ok(w);
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 0xFF00FEFEu);
}

// dx and dy are counted in field sizes from the centre, so ±2 always lands outside the field. The
// centre row is saturation 0.5. For red at lightness 0.5, C = 0.5, so the channels are 0.75 × 255
// = 191 and 0.25 × 255 = 63.
TEST_F(ColorPickerTest, DraggingPastAnEdgeKeepsThePointerOnThatEdge) {
  struct EdgeCase {
    const char* edge;
    int dx, dy;                  // where the drag goes, from the field's centre, in field sizes
    const wchar_t* channels;     // at lightness 0.5
  };
  const EdgeCase cases[] = {
      {"right: hue 360 is red again", 2, 0, L"191,63,63"},
      {"left: hue 0", -2, 0, L"191,63,63"},
      {"top: saturation 1", 0, -2, L"0,255,255"},
      {"bottom: saturation 0", 0, 2, L"127,127,127"},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.edge);
    // cursor_ lives on the fixture across all four cases, so old placements are cleared before
    // each run.
    cursor_.placed.clear();
    kit::Point expectedClient;
    kit::Point markerExpected;
    const auto chosen = Run(0xFFFF0000, [&](kit::Window& w) {  // red at lightness 0.5
      const kit::Rect field = Field(w)->GetPos();
      const kit::Point centre{field.left + field.Width() / 2, field.top + field.Height() / 2};
      const kit::Point outside{centre.x + c.dx * field.Width(), centre.y + c.dy * field.Height()};
      // The drag point is clamped to the field, including its right and bottom edges. For dx = 2,
      // x = centre.x + 2 × width, which clamps to field.right.
      expectedClient = {std::clamp(outside.x, field.left, field.right), std::clamp(outside.y, field.top, field.bottom)};
      Mouse(w, kit::MouseAction::kDown, centre);
      // Pressing in the field takes mouse capture, and releasing it gives capture back.
      EXPECT_TRUE(hl::WindowOf(Field(w))->HasCapture());
      Mouse(w, kit::MouseAction::kMove, outside);
      EXPECT_EQ(Channels(w), c.channels);
      ASSERT_FALSE(cursor_.placed.empty());
      // Placements are recorded in screen coordinates, so the expected client point is converted
      // before the comparison.
      const kit::Point screen = w.ClientToScreen(expectedClient);
      EXPECT_EQ(cursor_.placed.back(), std::make_pair(screen.x, screen.y));
      Mouse(w, kit::MouseAction::kUp, outside);
      EXPECT_FALSE(hl::WindowOf(Field(w))->HasCapture());
      markerExpected = MarkerCentre(w);
      EXPECT_EQ(markerExpected.x, expectedClient.x) << "the marker sits on the edge";
      EXPECT_EQ(markerExpected.y, expectedClient.y);
      Ok(w);
    });
    ASSERT_TRUE(chosen);
  }
}

TEST_F(ColorPickerTest, TypedChannelsAreKeptWithinAByteAndMoveTheMarkerAndSlider) {
  // Starts from black. Typing "300" clamps to "255" at once, which makes pure red: hue 0 and
  // saturation 1 put the marker at the field's top-left, and lightness 0.5 puts the slider at 127.
  const auto chosen = Run(0xFF000000, [&](kit::Window& w) {
    kit::Edit* red = EditOf(w, L"r_edit");
    ASSERT_TRUE(hl::Click(red));
    // The edit is emptied first so its text is exactly what gets typed.
    ASSERT_TRUE(hl::WindowOf(red)->SetEditorText(L""));
    ASSERT_TRUE(hl::WindowOf(red)->TypeInEditor(L"300"));
    EXPECT_EQ(red->GetText(), L"255");
    EXPECT_EQ(w.FindControl(L"current_color_control")->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider"))->GetValue(), 127);
    const kit::Rect field = Field(w)->GetPos();
    EXPECT_EQ(MarkerCentre(w).x, field.left);
    EXPECT_EQ(MarkerCentre(w).y, field.top);
    ASSERT_TRUE(hl::LeaveEdit(red));
    Ok(w);
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 0xFFFF0000u);
}

// Colours whose exact lightness x 255 is a whole number that floating point lands a hair below: the
// slider shows that number, both when the picker opens and when the channel is typed.
TEST_F(ColorPickerTest, TheLightnessSliderShowsAnExactLightnessAsItIs) {
  // Lightness in channel units is (max + min) / 2. For example 0x41 and 0x01 give (65 + 1) / 2 =
  // 33.
  struct Case {
    std::uint32_t colour;
    const wchar_t* typedRed;  // typed into the red edit of a picker opened on the colour without red
    int slider;
  } const cases[] = {
      {0xFF410101, L"65", 33},   // (65 + 1) / 2
      {0xFF400202, L"64", 33},   // (64 + 2) / 2
      {0xFFB30101, L"179", 90},  // (179 + 1) / 2
      {0xFFB20202, L"178", 90},  // (178 + 2) / 2
      {0xFFFF0000, L"255", 127}, // 127.5 stays 127
  };
  for (const Case& c : cases) {
    // Failures are tagged with the expected slider value.
    SCOPED_TRACE(c.slider);
    Run(c.colour, [&](kit::Window& w) {
      EXPECT_EQ(dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider"))->GetValue(), c.slider) << "opened";
      ASSERT_TRUE(hl::Click(w.FindControl(L"cancelbtn")));
    });
    // Masking out red keeps alpha, green and blue. Typing red back then rebuilds the same colour,
    // so the opening path and the typing path must agree.
    Run(c.colour & 0xFF00FFFFu, [&](kit::Window& w) {
      kit::Edit* red = EditOf(w, L"r_edit");
      ASSERT_TRUE(hl::Click(red));
      ASSERT_TRUE(hl::WindowOf(red)->SetEditorText(L""));
      ASSERT_TRUE(hl::WindowOf(red)->TypeInEditor(c.typedRed));
      EXPECT_EQ(dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider"))->GetValue(), c.slider) << "typed";
      ASSERT_TRUE(hl::Click(w.FindControl(L"cancelbtn")));
    });
  }
}

TEST_F(ColorPickerTest, PastedTextAndEmptyEditsCountAsZeroAndShowIt) {
  // Green 0x20 is replaced by "1a", which counts as zero while the text is still being edited.
  // That turns 0xFF102030 into 0xFF100030 at once.
  const auto chosen = Run(0xFF102030, [&](kit::Window& w) {
    kit::Edit* green = EditOf(w, L"g_edit");
    ASSERT_TRUE(hl::Click(green));
    // This is the window hosting the edits, and it is reused for blue and red after each of them
    // is clicked.
    hl::HeadlessWindow* native = hl::WindowOf(green);
    ASSERT_TRUE(native->SetEditorText(L"1a"));
    EXPECT_EQ(w.FindControl(L"current_color_control")->GetBkColor(), 0xFF100030u);
    ASSERT_TRUE(hl::LeaveEdit(green));
    EXPECT_EQ(green->GetText(), L"0");
    kit::Edit* blue = EditOf(w, L"b_edit");
    ASSERT_TRUE(hl::Click(blue));
    ASSERT_TRUE(native->SetEditorText(L""));
    ASSERT_TRUE(hl::LeaveEdit(blue));
    EXPECT_EQ(blue->GetText(), L"0");
    kit::Edit* red = EditOf(w, L"r_edit");
    ASSERT_TRUE(hl::Click(red));
    ASSERT_TRUE(native->SetEditorText(L"999"));
    ASSERT_TRUE(hl::LeaveEdit(red));
    EXPECT_EQ(red->GetText(), L"255");
    Ok(w);
  });
  ASSERT_TRUE(chosen);
  // Red is 255 and green and blue are 0, and the opening alpha 0xFF is kept.
  EXPECT_EQ(*chosen, 0xFFFF0000u);
}

// ShowModal takes the colour in and out by reference and returns false when cancelled or closed.
// The script is registered here directly because Run only drives Pick.
TEST_F(ColorPickerTest, CancellingOrClosingAfterChangesLeavesTheCallersColour) {
  for (const wchar_t* ending : {L"cancelbtn", L"closebtn"}) {
    std::uint32_t colour = 0x7F123456;
    backend_->SetModalScript(L"ColorPicker", [&](kit::Window& w) {
      const kit::Rect field = Field(w)->GetPos();
      Mouse(w, kit::MouseAction::kDown, {field.left + 5, field.top + 5});
      Mouse(w, kit::MouseAction::kUp, {field.left + 5, field.top + 5});
      // A blue digit typed after a field click makes sure there are real changes that must then be
      // discarded.
      ASSERT_TRUE(hl::TypeText(EditOf(w, L"b_edit"), L"9"));
      ASSERT_TRUE(hl::Click(w.FindControl(ending)));
    });
    EXPECT_FALSE(ColorPicker::ShowModal(owner_, colour, &cursor_)) << kit::ToUtf8(ending);
    EXPECT_EQ(colour, 0x7F123456u);
  }
}

TEST_F(ColorPickerTest, TheLightnessSliderSetsTheLightnessOfTheChosenHue) {
  // Starts from blue. At the top of the slider the colour is white. At 51 the lightness is 0.2,
  // and 2 × 0.2 × 255 = 102 gives blue 102, while the bar's second colour stays pure blue.
  const auto chosen = Run(0xFF0000FF, [&](kit::Window& w) {
    ASSERT_TRUE(hl::DragSlider(dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider")), 255));
    EXPECT_EQ(Channels(w), L"255,255,255");
    ASSERT_TRUE(hl::DragSlider(dynamic_cast<kit::Slider*>(w.FindControl(L"color_lightness_slider")), 51));
    EXPECT_EQ(Channels(w), L"0,0,102");
    EXPECT_EQ(w.FindControl(L"color_lightness_control")->GetBkColor2(), 0xFF0000FFu) << "the hue at lightness 0.5";
    Ok(w);
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 0xFF000066u);
}

}  // namespace
