// Family x feature: for every mouse family, every tab its page has opens from its tab button and
// shows its content, the button dialog opens from a button caption, and a stage's swatch asks for a
// colour. The tabs a page has come from its layout and its description (Velk, Dorn, Quill) or the
// Brisa pages' fixed order; nothing here is written for one family alone.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "VelkPageFixture.h"
#include "macro/pages/MacroManagerPage.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
using halvren::device::Family;

class FamilyFeatures : public VelkPageTest, public ::testing::WithParamInterface<Family> {
 public:
  FamilyFeatures() { family = GetParam(); }

 protected:
  std::wstring Tag() const { return kit::FromUtf8(std::string(halvren::device::Info(family).tag)); }
  app::DevicePage* Page() const { return mouse != nullptr ? static_cast<app::DevicePage*>(mouse) : brisa; }
};

struct TabButton {
  const wchar_t* base;
  int brisaTab;  // the Brisa pages' tab of this button
};
constexpr TabButton kTabButtons[] = {
    {L"macro_manager", 1}, {L"advanced_Settings", 2}, {L"led_Settings", 3}, {L"fire_macro_Settings", 4}};

TEST_P(FamilyFeatures, EveryTabOfThePageOpensFromItsButton) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  auto* tabs = FindAs<kit::TabLayout>(N(L"Setting_switch"));
  ASSERT_NE(tabs, nullptr);
  int opened = 0;
  for (std::size_t t = 0; t < std::size(kTabButtons); ++t) {
    const TabButton& b = kTabButtons[t];
    kit::Control* button = FindN(b.base);
    if (button == nullptr || !button->IsVisible()) continue;
    SCOPED_TRACE(kit::ToUtf8(N(b.base)));
    int expected = b.brisaTab;
    if (mouse != nullptr) {
      const mousepage::MousePageTabs& d = mouse->Description().tabs;
      const int fromDescription[] = {1, 2, d.lighting, d.recoil};
      expected = fromDescription[t];
    }
    ASSERT_GE(expected, 0) << "a visible tab button whose tab the description does not know";
    ASSERT_TRUE(hl::Click(button));
    backend->Pump();
    EXPECT_EQ(tabs->GetCurSel(), expected);
    kit::Control* content = tabs->GetItemAt(expected);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->IsReachable()) << "the tab's content shows";
    ++opened;
  }
  // Every family has at least its macro, advanced and lighting tabs.
  EXPECT_GE(opened, 3);
  // The macro tab holds the family's macro page.
  ASSERT_TRUE(hl::Click(FindN(L"macro_manager")));
  backend->Pump();
  halvren::macro::pages::MacroManagerPage* macros = mouse != nullptr ? mouse->MacroPage() : brisa->MacroPage();
  ASSERT_NE(macros, nullptr);
  EXPECT_TRUE(macros->IsReachable());
}

TEST_P(FamilyFeatures, TheButtonDialogAndTheColourPickerOpenFromThePage) {
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  hooks->realDialogs = true;
  int dialogs = 0;
  backend->SetModalScript(L"KeyEdit_" + Tag(), [&](kit::Window& w) {
    ++dialogs;
    EXPECT_NE(w.FindControl(L"btn_ok_" + Tag()), nullptr);
    EXPECT_TRUE(hl::Click(w.FindControl(L"btn_cancel_" + Tag())));
  });
  ASSERT_TRUE(hl::Click(Find(N(L"profile_key", 1))));
  backend->Pump();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(backend->ModalRuns(L"KeyEdit_" + Tag()), 1);
  int asked = 0;
  hooks->onColour = [&](std::uint32_t) -> std::optional<std::uint32_t> {
    ++asked;
    return std::nullopt;
  };
  ASSERT_TRUE(hl::Click(FindN(L"result_DPI1_color")));
  backend->Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(RootEnabled());
}

INSTANTIATE_TEST_SUITE_P(Mice, FamilyFeatures,
                         ::testing::Values(Family::Velk, Family::Dorn, Family::Quill, Family::Brisa, Family::Brisa_Driver),
                         [](const auto& info) { return std::string(halvren::device::Info(info.param).tag); });

}  // namespace
}  // namespace velktest
