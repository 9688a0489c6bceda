// The pieces the mouse pages share: label lists, numbered control names, web addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/pages/MousePageParts.h"

namespace {

using mousepage::BuildSensitivityLabels;
using mousepage::PageNames;

struct LabelCase {
  const wchar_t* userData;
  int positions;
  std::vector<std::wstring> expected;
};

TEST(MousePageParts, SensitivityLabelsAreCutAtCommasAndPadded) {
  const LabelCase cases[] = {
      // Two labels, a slider from 0 to 4: steps 2 to 4 show "0".
      {L"400,800,", 5, {L"400", L"800", L"0", L"0", L"0"}},
      // Text after the last comma is not taken.
      {L"400,800,1600", 2, {L"400", L"800"}},
      {L"400,800,1600", 4, {L"400", L"800", L"0", L"0"}},
      // A list already as long as the slider stays as it is.
      {L"a,b,c,d,", 2, {L"a", L"b", L"c", L"d"}},
      {L"", 3, {L"0", L"0", L"0"}},
      // Empty entries keep their place.
      {L",x,", 2, {L"", L"x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildSensitivityLabels(c.userData, c.positions), c.expected) << kit::ToUtf8(c.userData);
  }
}

TEST(MousePageParts, NumberedNamesOfTheFamilyOnly) {
  const PageNames velk(L"_Velk");
  EXPECT_EQ(velk.Numbered(L"result_DPI%d_slider", 3), L"result_DPI3_slider_Velk");
  EXPECT_EQ(velk(L"save_data"), L"save_data_Velk");
  struct Case {
    const wchar_t* name;
    int expected;
  };
  const Case cases[] = {
      {L"result_DPI3_slider_Velk", 3}, {L"RESULT_dpi7_SLIDER_velk", 7}, {L"result_DPI8_slider_Velk", 0},
      {L"result_DPI0_slider_Velk", 0}, {L"result_DPI3_slider_Dorn", 0}, {L"result_DPI_slider_Velk", 0},
      {L"result_DPI3x_slider_Velk", 0}, {L"result_DPI-1_slider_Velk", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velk.NumberOf(c.name, L"result_DPI%d_slider", 1, 7), c.expected) << kit::ToUtf8(c.name);
  }
  // Numbers after the suffix.
  EXPECT_EQ(velk.Trailing(L"profile_key", 12), L"profile_key_Velk_12");
  const Case trailing[] = {
      {L"profile_key_Velk_12", 12}, {L"profile_key_velk_1", 1}, {L"profile_key_Velk_13", 0},
      {L"profile_key_icon_Velk_2", 0}, {L"profile_key_Velk_", 0}, {L"profile_key_Dorn_2", 0},
  };
  for (const auto& c : trailing) {
    EXPECT_EQ(velk.TrailingNumberOf(c.name, L"profile_key", 1, 12), c.expected) << kit::ToUtf8(c.name);
  }
}

TEST(MousePageParts, OnlyWebAddressesGoToTheShell) {
  struct Case {
    const wchar_t* target;
    bool web;
  };
  const Case cases[] = {
      {L"https://www.norvela.example/", true}, {L"HTTP://norvela.example", true},
      {L"https://", false},                    {L"C:\\Windows\\system32\\cmd.exe", false},
      {L"file:///etc/passwd", false},          {L"https://a.example/ \"-x\"", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mousepage::IsWebAddress(c.target), c.web) << kit::ToUtf8(c.target);
}

}  // namespace
