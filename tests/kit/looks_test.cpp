// Looks: disabled controls drawn dimmed by default (or with their own disabled pictures and colours), and
// the drop-down lists and menus drawn in the layout's look.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "kit/Looks.h"

namespace {

using kittest::KitTest;
namespace hl = kit::headless;

bool EndsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What a paint pass drew inside one control.
struct Drawn {
  std::vector<hl::DrawOp> ops;
  const hl::DrawOp* Image(const std::wstring& file) const {
    for (const auto& op : ops) {
      if (op.kind == hl::DrawOp::kImage && EndsWith(op.text, file)) return &op;
    }
    return nullptr;
  }
  const hl::DrawOp* Text(const std::wstring& text) const {
    for (const auto& op : ops) {
      if (op.kind == hl::DrawOp::kText && op.text == text) return &op;
    }
    return nullptr;
  }
  const hl::DrawOp* Fill() const {
    for (const auto& op : ops) {
      if (op.kind == hl::DrawOp::kFill) return &op;
    }
    return nullptr;
  }
};

Drawn DrawnIn(kit::Window& w, const kit::Control* c) {
  Drawn d;
  auto* native = dynamic_cast<hl::HeadlessWindow*>(w.GetPaintManager().GetNative());
  for (const auto& op : native->Paint().ops) {
    if (!op.rect.Intersect(c->GetPos()).Empty()) d.ops.push_back(op);
  }
  return d;
}

class KitLooks : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    w = Open(L"XML\\looks.xml");
    ASSERT_TRUE(w);
  }
  void TearDown() override {
    w.reset();
    KitTest::TearDown();
  }
  kit::Control* C(const wchar_t* name) { return w->FindControl(name); }
  std::unique_ptr<kittest::TestWindow> w;
};

// One row per control kind: the picture drawn while disabled, its opacity, and the text colour.
struct DisabledCase {
  const wchar_t* control;
  const wchar_t* picture;   // file drawn while disabled
  std::uint8_t fade;        // its opacity
  const wchar_t* text;      // text drawn, or nullptr
  kit::Color textColor;
};

class KitDisabledLooks : public KitLooks, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(KitDisabledLooks, DisabledControlDrawsItsDisabledLookAndItsEnabledLookAgainWhenEnabled) {
  const DisabledCase& c = GetParam();
  kit::Control* control = C(c.control);
  ASSERT_TRUE(control);
  ASSERT_FALSE(control->IsEnabled());
  Drawn d = DrawnIn(*w, control);
  const hl::DrawOp* img = d.Image(c.picture);
  ASSERT_TRUE(img) << "no " << kit::ToUtf8(c.picture);
  EXPECT_EQ(img->fade, c.fade);
  if (c.text) {
    const hl::DrawOp* t = d.Text(c.text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->color, c.textColor);
  }
  // Enabled again: full opacity, no disabled picture, the normal text colour.
  control->SetEnabled(true);
  Drawn e = DrawnIn(*w, control);
  for (const auto& op : e.ops) {
    if (op.kind == hl::DrawOp::kImage) {
      EXPECT_EQ(op.fade, 255) << kit::ToUtf8(op.text);
      EXPECT_FALSE(EndsWith(op.text, L"_dis.png")) << kit::ToUtf8(op.text);
    }
  }
  if (c.text) {
    const hl::DrawOp* t = e.Text(c.text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->color, control->GetTextColor());
  }
}

constexpr std::uint8_t kDim = kit::kDisabledFade;
constexpr kit::Color kDimText = kit::DimColor(0xFFE0E0E0);

INSTANTIATE_TEST_SUITE_P(
    Kinds, KitDisabledLooks,
    ::testing::Values(
        DisabledCase{L"d_button", L"btn.png", kDim, L"B", kDimText},
        DisabledCase{L"d_button_own", L"btn_dis.png", 255, L"O", 0xFF123456},
        DisabledCase{L"d_swatch", L"frame.png", kDim, nullptr, 0},
        DisabledCase{L"d_option", L"opt_sel.png", kDim, nullptr, 0},
        DisabledCase{L"d_option_off", L"opt.png", kDim, nullptr, 0},
        DisabledCase{L"d_slider", L"knob.png", kDim, nullptr, 0},
        DisabledCase{L"d_slider_own", L"knob_dis.png", 255, nullptr, 0},
        DisabledCase{L"d_edit", L"edit.png", kDim, L"12", kDimText},
        DisabledCase{L"d_combo", L"combo.png", kDim, L"c", kDimText}),
    [](const ::testing::TestParamInfo<DisabledCase>& info) { return kit::ToUtf8(info.param.control); });

TEST_F(KitLooks, DisabledSliderDimsTrackAndFillOrUsesItsOwnPictures) {
  Drawn plain = DrawnIn(*w, C(L"d_slider"));
  ASSERT_TRUE(plain.Image(L"track.png") && plain.Image(L"fill.png"));
  EXPECT_EQ(plain.Image(L"track.png")->fade, kDim);
  EXPECT_EQ(plain.Image(L"fill.png")->fade, kDim);
  Drawn own = DrawnIn(*w, C(L"d_slider_own"));
  ASSERT_TRUE(own.Image(L"track_dis.png") && own.Image(L"fill_dis.png"));
  EXPECT_EQ(own.Image(L"track_dis.png")->fade, 255);
  EXPECT_FALSE(own.Image(L"track.png"));
  EXPECT_FALSE(own.Image(L"fill.png"));
}

// A track written as a band of the whole width ("dest='0,8,10000,14'") stays inside the slider, and the
// filled part of the same band ends at the thumb's middle: nothing filled at the minimum, all at the maximum.
TEST_F(KitLooks, SliderTrackStaysInsideAndItsFillFollowsTheValue) {
  auto* slider = dynamic_cast<kit::Slider*>(C(L"track_slider"));
  ASSERT_TRUE(slider);
  const kit::Rect pos = slider->GetPos();
  ASSERT_GT(pos.Width(), 100);
  for (int value : {0, 5, 10}) {
    slider->SetValue(value);
    Drawn d = DrawnIn(*w, slider);
    const hl::DrawOp* track = d.Image(L"track.png");
    ASSERT_TRUE(track) << value;
    EXPECT_EQ(track->rect, (kit::Rect{pos.left, pos.top + 8, pos.right, pos.top + 14})) << value;
    const kit::Rect thumb = slider->GetThumbRect();
    const int middle = thumb.left + thumb.Width() / 2;
    const hl::DrawOp* fill = d.Image(L"fill.png");
    if (value == 0) {
      // Up to the middle of the thumb at the far left: a sliver at most, never the whole track.
      if (fill != nullptr) {
        EXPECT_LE(fill->rect.right, middle);
      }
      continue;
    }
    ASSERT_TRUE(fill) << value;
    EXPECT_EQ(fill->rect, (kit::Rect{pos.left, pos.top + 8, middle, pos.top + 14})) << value;
  }
}

TEST_F(KitLooks, DisabledSwatchShowsItsColourDimmedAndLabelsWithoutColourStillDim) {
  Drawn swatch = DrawnIn(*w, C(L"d_swatch"));
  const hl::DrawOp* fill = swatch.Fill();
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->color, kit::DimColor(0xFFFF0000));
  EXPECT_LT(fill->color >> 24, 0xFFu);
  // A label without its own colours: black, dimmed.
  Drawn label = DrawnIn(*w, C(L"d_label"));
  const hl::DrawOp* t = label.Text(L"L");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->color, kit::DimColor(0xFF000000));
  // A disabled container does not dim itself over its children: they keep their own looks.
  C(L"disabled_row")->SetEnabled(false);
  C(L"d_button")->SetEnabled(true);
  Drawn button = DrawnIn(*w, C(L"d_button"));
  const hl::DrawOp* btn = button.Image(L"btn.png");
  ASSERT_TRUE(btn);
  EXPECT_EQ(btn->fade, 255);
}

TEST_F(KitLooks, DropListTakesTheLayoutsLook) {
  auto* combo = Find<kit::Combo>(*w, L"skin_combo");
  ASSERT_TRUE(combo);
  ASSERT_TRUE(combo->SelectItem(1, false));
  ASSERT_TRUE(combo->ShowDropDown());
  backend->Pump();
  kit::Window* drop = combo->GetDropWindow();
  ASSERT_TRUE(drop);
  auto* native = dynamic_cast<hl::HeadlessWindow*>(drop->GetPaintManager().GetNative());
  // 7 rows of 20 do not fit in 120: the box is 120 high and scrolls; with room it is the rows plus the inset.
  EXPECT_EQ(native->WindowRect().Height(), 120);
  auto* list = dynamic_cast<kit::List*>(drop->GetPaintManager().GetRoot());
  ASSERT_TRUE(list);
  EXPECT_GT(list->GetScrollRange(), 0);
  EXPECT_EQ(list->GetInset(), (kit::Rect{4, 4, 4, 4}));
  drop->GetPaintManager().LayoutIfNeeded();
  // Background colour and picture, the selected row's picture and colour, rows' text padding, thumb.
  std::vector<hl::DrawOp> ops = native->Paint().ops;
  auto find = [&](auto pred) -> const hl::DrawOp* {
    for (const auto& op : ops) {
      if (pred(op)) return &op;
    }
    return nullptr;
  };
  EXPECT_TRUE(find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kFill && op.color == 0xFF1B1F26u; }));
  EXPECT_TRUE(find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kImage && EndsWith(op.text, L"drop.png"); }));
  const hl::DrawOp* sel = find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kImage && EndsWith(op.text, L"row_sel.png"); });
  ASSERT_TRUE(sel);
  EXPECT_EQ(sel->rect, list->GetItemAt(1)->GetPos());
  const hl::DrawOp* two = find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kText && op.text == L"two"; });
  ASSERT_TRUE(two);
  EXPECT_EQ(two->color, 0xFF19D3C5u);
  EXPECT_EQ(two->rect.left, list->GetItemAt(1)->GetPos().left + 12);
  const hl::DrawOp* one = find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kText && op.text == L"one"; });
  ASSERT_TRUE(one);
  EXPECT_EQ(one->color, 0xFFE6EAF0u);
  EXPECT_TRUE(find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kImage && EndsWith(op.text, L"thumb.png"); }));
  // No light system colours anywhere in it.
  EXPECT_FALSE(find([](const hl::DrawOp& op) {
    return op.kind == hl::DrawOp::kFill && (op.color == 0xFFFFFFFFu || op.color == 0xFFE5EEF8u || op.color == 0xFFC8DCF0u);
  }));
  // The hot row: picture and colour.
  ASSERT_TRUE(hl::Hover(list->GetItemAt(0)));
  ops = native->Paint().ops;
  const hl::DrawOp* hot = find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kImage && EndsWith(op.text, L"row_hot.png"); });
  ASSERT_TRUE(hot);
  EXPECT_EQ(hot->rect, list->GetItemAt(0)->GetPos());
  one = find([](const hl::DrawOp& op) { return op.kind == hl::DrawOp::kText && op.text == L"one"; });
  ASSERT_TRUE(one);
  EXPECT_EQ(one->color, 0xFFFFFFFFu);
  combo->CloseDropDown();
  backend->Pump();
  // A combo without a look of its own keeps the plain light box: rows plus a 1-pixel frame.
  auto* plain = Find<kit::Combo>(*w, L"plain_combo");
  ASSERT_TRUE(plain->ShowDropDown());
  backend->Pump();
  auto* pnative = dynamic_cast<hl::HeadlessWindow*>(plain->GetDropWindow()->GetPaintManager().GetNative());
  EXPECT_EQ(pnative->WindowRect().Height(), 2 * 20 + 2);
  plain->CloseDropDown();
  backend->Pump();
}

// Tree nodes draw their text in the colour of their state (normal, hot, selected) without changing
// anything while drawn: a paint asks for no other paint, so a window showing them goes idle.
TEST_F(KitLooks, TreeNodeTextTakesItsStateColourAndPaintingAsksForNoFurtherPainting) {
  auto* tree = Find<kit::TreeView>(*w, L"colour_tree");
  auto* group = Find<kit::TreeNode>(*w, L"colour_group");
  auto* one = Find<kit::TreeNode>(*w, L"colour_one");
  auto* two = Find<kit::TreeNode>(*w, L"colour_two");
  ASSERT_TRUE(tree && group && one && two);
  ASSERT_TRUE(hl::SelectListItem(tree, 1));
  ASSERT_TRUE(hl::Hover(two));
  auto* native = dynamic_cast<hl::HeadlessWindow*>(w->GetPaintManager().GetNative());
  w->GetPaintManager().LayoutIfNeeded();
  const std::size_t before = native->InvalidateCount();
  std::vector<hl::DrawOp> ops;
  for (int pass = 0; pass < 3; ++pass) ops = native->Paint().ops;
  EXPECT_EQ(native->InvalidateCount(), before);
  struct Case {
    const wchar_t* text;
    kit::Color colour;
  } cases[] = {{L"Group", 0xFFE6EAF0}, {L"One", 0xFFFFFFFF}, {L"Two", 0xFF19D3C5}};
  for (const Case& c : cases) {
    const hl::DrawOp* drawn = nullptr;
    for (const auto& op : ops) {
      if (op.kind == hl::DrawOp::kText && op.text == c.text) drawn = &op;
    }
    ASSERT_TRUE(drawn) << kit::ToUtf8(c.text);
    EXPECT_EQ(drawn->color, c.colour) << kit::ToUtf8(c.text);
  }
}

TEST_F(KitLooks, MenuTakesItsLayoutsLookAndSize) {
  kit::MenuWindow* menu = kit::MenuWindow::Show(w->GetPaintManager(), {50, 50}, L"XML\\skinned_menu.xml");
  ASSERT_TRUE(menu);
  backend->Pump();
  auto* native = dynamic_cast<hl::HeadlessWindow*>(menu->GetPaintManager().GetNative());
  // Three rows of 30, two gaps of 2, inset 4 + 4.
  EXPECT_EQ(native->WindowRect().Height(), 3 * 30 + 2 * 2 + 8);
  kit::Control* one = menu->FindControl(L"menu_one");
  ASSERT_TRUE(one);
  ASSERT_TRUE(hl::Hover(one));
  std::vector<hl::DrawOp> ops = native->Paint().ops;
  bool bk = false, drop = false, hotRow = false, light = false;
  kit::Color oneColor = 0, threeColor = 0;
  for (const auto& op : ops) {
    bk = bk || (op.kind == hl::DrawOp::kFill && op.color == 0xFF1B1F26u);
    drop = drop || (op.kind == hl::DrawOp::kImage && EndsWith(op.text, L"drop.png"));
    hotRow = hotRow || (op.kind == hl::DrawOp::kImage && EndsWith(op.text, L"row_hot.png") && op.rect == one->GetPos());
    light = light || (op.kind == hl::DrawOp::kFill && op.color == 0xFFE5EEF8u);
    if (op.kind == hl::DrawOp::kText && op.text == L"One") {
      oneColor = op.color;
      EXPECT_TRUE(op.font.bold);
      EXPECT_EQ(op.font.size, 13);
    }
    if (op.kind == hl::DrawOp::kText && op.text == L"Three") threeColor = op.color;
  }
  EXPECT_TRUE(bk);
  EXPECT_TRUE(drop);
  EXPECT_TRUE(hotRow);
  EXPECT_FALSE(light);
  EXPECT_EQ(oneColor, 0xFFFFFFFFu);
  EXPECT_EQ(threeColor, kit::DimColor(0xFFE6EAF0));
  // The disabled row cannot be chosen.
  EXPECT_FALSE(hl::ClickMenuItem(L"menu_three"));
  ASSERT_TRUE(hl::ClickMenuItem(L"menu_two"));
  backend->Pump();
  EXPECT_TRUE(kit::MenuWindow::OpenMenus().empty());
}

}  // namespace
