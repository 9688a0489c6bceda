// The Velk page and the shell around it without a mouse: every control a click, drag or typing acts
// on is a Tab stop in each settings tab, the tabs are switched with the keyboard, and a key press on
// a focused control reaches the device as a click would.
#include <gtest/gtest.h>

#include "VelkPageFixture.h"
#include "emulator/core/Image.h"

namespace {

using velktest::VelkPageTest;
namespace hl = kit::headless;
namespace emu = halvren::emu;

// Controls a user acts on with the pointer.
bool TakesInput(kit::Control* c) {
  return dynamic_cast<kit::Button*>(c) || dynamic_cast<kit::Slider*>(c) || dynamic_cast<kit::Edit*>(c) ||
         dynamic_cast<kit::Combo*>(c) || dynamic_cast<kit::List*>(c);
}

class VelkKeyboard : public VelkPageTest {
 protected:
  kit::PaintManager& Pm() { return frame->GetPaintManager(); }
  // Presses Tab until `name` has the focus (at most once round the window).
  bool TabTo(const std::wstring& name) {
    kit::Control* target = Find(name);
    if (!target) return false;
    const std::size_t stops = Pm().TabOrder().size();
    for (std::size_t i = 0; i <= stops; ++i) {
      if (Pm().GetFocus() == target) return true;
      hl::Tab(Pm().GetRoot());
      backend->Pump();
    }
    return Pm().GetFocus() == target;
  }
  // Controls a user can see and act on with the mouse that Tab never stops on.
  std::vector<std::wstring> Unreachable() {
    Pm().LayoutIfNeeded();
    std::vector<kit::Control*> order = Pm().TabOrder();
    std::vector<std::wstring> missing;
    Pm().GetRoot()->Visit([&](kit::Control* c) {
      if (TakesInput(c) && c->GetManager() == &Pm() && c->IsReachable() && c->IsMouseEnabled() &&
          !c->GetPos().Empty() && dynamic_cast<kit::ListLabelElement*>(c) == nullptr &&
          std::find(order.begin(), order.end(), c) == order.end()) {
        missing.push_back(c->GetName());
      }
      return true;
    });
    return missing;
  }
};

TEST_F(VelkKeyboard, EveryControlOfEverySettingsTabIsATabStop) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto* tabs = FindAs<kit::TabLayout>(L"Setting_switch_Velk");
  ASSERT_TRUE(tabs);
  EXPECT_EQ(Unreachable(), std::vector<std::wstring>{}) << "first settings tab";
  int tabIndex = 0;
  for (const wchar_t* tabButton : {L"macro_manager_Velk", L"advanced_Settings_Velk", L"led_Settings_Velk",
                                   L"fire_macro_Settings_Velk"}) {
    ASSERT_TRUE(TabTo(tabButton)) << kit::ToUtf8(tabButton);
    const int before = tabs->GetCurSel();
    hl::PressKey(Pm().GetRoot(), kit::key::kSpace);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Unreachable(), std::vector<std::wstring>{}) << kit::ToUtf8(tabButton);
    tabIndex += tabs->GetCurSel() != before ? 1 : 0;
  }
  EXPECT_GE(tabIndex, 3);  // the keys switched the settings tabs
}

TEST_F(VelkKeyboard, ShellControlsAreTabStops) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  std::vector<kit::Control*> order = Pm().TabOrder();
  for (const wchar_t* name : {L"device_combo", L"language_1", L"language_2", L"language_3"}) {
    kit::Control* c = Find(name);
    ASSERT_TRUE(c) << kit::ToUtf8(name);
    EXPECT_NE(std::find(order.begin(), order.end(), c), order.end()) << kit::ToUtf8(name);
  }
}

TEST_F(VelkKeyboard, SpaceOnAFocusedPollingIconReachesTheDevice) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(TabTo(L"result_report_icon_rate2_Velk"));
  EXPECT_TRUE(Pm().IsFocusRingShown());
  hl::PressKey(Pm().GetRoot(), kit::key::kSpace);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DeviceImage()[emu::vdq::kRate], 1);
  EXPECT_EQ(page->HighlightedPollingLevel(), 1);
}

TEST_F(VelkKeyboard, ArrowsOnAFocusedStageSliderChangeItsValue) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto* slider = FindAs<kit::Slider>(L"result_DPI1_slider_Velk");
  ASSERT_TRUE(slider);
  ASSERT_TRUE(TabTo(L"result_DPI1_slider_Velk"));
  const int before = slider->GetValue();
  hl::PressKey(Pm().GetRoot(), before < slider->GetMaxValue() ? kit::key::kRight : kit::key::kLeft);
  ASSERT_TRUE(Settle());
  EXPECT_NE(slider->GetValue(), before);
  EXPECT_NE(FindAs<kit::Edit>(L"result_DPI1_edit_Velk")->GetText(), L"");
}

}  // namespace
