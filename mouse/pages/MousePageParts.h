// Pieces every mouse page of the Velk, Dorn and Quill kind shares: control names with the family
// suffix, the sensitivity label list, the remembered looks of tab buttons and polling-rate icons,
// and the hover look of the spots on the mouse picture.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/DevicePage.h"
#include "kit/Kit.h"

namespace mousepage {

// Control names of one family: every name ends with the family suffix ("_Velk").
class PageNames {
 public:
  explicit PageNames(std::wstring suffix) : suffix_(std::move(suffix)) {}
  const std::wstring& Suffix() const { return suffix_; }
  // base + suffix: "save_data" -> "save_data_Velk".
  std::wstring operator()(std::wstring_view base) const;
  // The pattern with its "%d" replaced by n, then the suffix: ("result_DPI%d_slider", 3) ->
  // "result_DPI3_slider_Velk".
  std::wstring Numbered(std::wstring_view pattern, int n) const;
  // n when `name` is Numbered(pattern, n) (without case) for some n in [low, high]; 0 otherwise.
  int NumberOf(std::wstring_view name, std::wstring_view pattern, int low, int high) const;
  // Names that carry their number after the suffix: ("profile_key", 3) -> "profile_key_Velk_3".
  std::wstring Trailing(std::wstring_view base, int n) const;
  // n when `name` is Trailing(base, n) (without case) for some n in [low, high]; 0 otherwise.
  int TrailingNumberOf(std::wstring_view name, std::wstring_view base, int low, int high) const;

 private:
  std::wstring suffix_;
};

// The label list of the sensitivity edits: `userData` cut at every comma (text after the last comma
// is not taken), then padded with "0" entries up to `positions` (a longer list stays as it is).
std::vector<std::wstring> BuildSensitivityLabels(std::wstring_view userData, int positions);

// A decimal number typed into an edit: digits only, at most nine of them; nothing otherwise.
bool ParseDecimal(std::wstring_view text, int& value);

// The normal and pushed images of a button as the layout gave them.
struct ButtonLook {
  std::wstring normal;
  std::wstring pushed;
  bool known = false;
};
ButtonLook RememberLook(const kit::Control* control);

// Selected and normal look of a tab button (fonts 3 and 4 of the layout, the text colours of the
// first profile button).
struct TabLook {
  kit::Color textColor = 0;
  kit::Color hotTextColor = 0;
  static constexpr int kNormalFont = 3;
  static constexpr int kSelectedFont = 4;
  // Selected: the pushed image as normal image, font 4 and (unless `keepTextColor`) the hot text colour.
  void Select(kit::Control* button, const ButtonLook& look, bool keepTextColor = false) const;
  void Normal(kit::Control* button, const ButtonLook& look) const;
};

// The four polling-rate icons: exactly the icon of the current level shows its pushed image as its
// normal image (and its normal image when pushed); the others show the layout's images.
class PollingRateIcons {
 public:
  static constexpr int kLevels = 4;
  // Remembers the looks when all four icons exist; otherwise the icons are left alone.
  void Remember(const std::array<kit::Control*, kLevels>& icons);
  bool Known() const { return known_; }
  // Highlights level 0 to 3; any other level highlights none.
  void Highlight(int level);
  int Highlighted() const { return level_; }

 private:
  std::array<kit::Button*, kLevels> icons_{};
  std::array<ButtonLook, kLevels> looks_{};
  bool known_ = false;
  int level_ = -1;
};

// Hover look of a spot on the mouse picture: entering swaps its normal and pushed images once (user
// data "MouseEnter"), leaving swaps them back once (user data "MouseLeave").
void SpotHover(kit::Control* spot, bool entering);

// True when `control` is `ancestor` or lies below it.
bool IsWithin(const kit::Control* control, const kit::Control* ancestor);

// Every device page is dimmed while its root is disabled (app/DevicePage.h).
using app::PaintDimmedWhileDisabled;

// Only web addresses are handed to the shell: "http://" or "https://" followed by something.
bool IsWebAddress(std::wstring_view target);

}  // namespace mousepage
