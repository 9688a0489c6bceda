/*
 * Holds helpers for the mouse pages: names of controls with the page's suffix and the numbers
 * inside them, parsing of unsigned decimals, sensitivity labels, the looks of tab buttons and
 * polling-rate icons, hover swaps, ancestry checks and web-address checks. The number readers undo
 * the name builders and return 0 when nothing matches.
 */
#include "mouse/pages/MousePageParts.h"

namespace mousepage {

std::wstring PageNames::operator()(std::wstring_view base) const { return std::wstring(base) + suffix_; }

// Only the first %d is replaced: with suffix "_b", "reset_data%d" and 2 give "reset_data2_b".
std::wstring PageNames::Numbered(std::wstring_view pattern, int n) const {
  std::wstring out(pattern);
  const std::size_t at = out.find(L"%d");
  if (at != std::wstring::npos) out.replace(at, 2, std::to_wstring(n));
  return out + suffix_;
}

// The reverse of Numbered: "reset_data12_b" leaves "12" between head and tail. A result of 0 means
// no match, so low must be at least 1 for 0 to stay unambiguous.
int PageNames::NumberOf(std::wstring_view name, std::wstring_view pattern, int low, int high) const {
  const std::size_t at = pattern.find(L"%d");
  if (at == std::wstring_view::npos) return 0;
  const std::wstring_view head = pattern.substr(0, at);
  const std::wstring tail = std::wstring(pattern.substr(at + 2)) + suffix_;
  // At least one character has to lie between head and tail.
  if (name.size() <= head.size() + tail.size()) return 0;
  if (!kit::EqualsNoCase(name.substr(0, head.size()), head)) return 0;
  if (!kit::EqualsNoCase(name.substr(name.size() - tail.size()), tail)) return 0;
  int n = 0;
  if (!ParseDecimal(name.substr(head.size(), name.size() - head.size() - tail.size()), n)) return 0;
  return n >= low && n <= high ? n : 0;
}

// Builds base + suffix + "_" + n, e.g. "x_b_3".
std::wstring PageNames::Trailing(std::wstring_view base, int n) const {
  return std::wstring(base) + suffix_ + L"_" + std::to_wstring(n);
}

int PageNames::TrailingNumberOf(std::wstring_view name, std::wstring_view base, int low, int high) const {
  const std::wstring head = std::wstring(base) + suffix_ + L"_";
  if (name.size() <= head.size() || !kit::EqualsNoCase(name.substr(0, head.size()), head)) return 0;
  int n = 0;
  if (!ParseDecimal(name.substr(head.size()), n)) return 0;
  return n >= low && n <= high ? n : 0;
}

// Only pieces followed by a comma are kept, then "0" is added up to positions: "400,800," with 3
// positions gives 400, 800, 0. Extra pieces are never cut.
std::vector<std::wstring> BuildSensitivityLabels(std::wstring_view userData, int positions) {
  std::vector<std::wstring> labels;
  std::size_t start = 0;
  for (std::size_t comma = userData.find(L','); comma != std::wstring_view::npos;
       comma = userData.find(L',', start)) {
    labels.emplace_back(userData.substr(start, comma - start));
    start = comma + 1;
  }
  while (static_cast<int>(labels.size()) < positions) labels.emplace_back(L"0");
  return labels;
}

bool ParseDecimal(std::wstring_view text, int& value) {
  // At most nine digits, so the value stays below 999,999,999 and fits an int; signs and blanks
  // are refused.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + (c - L'0');
  }
  value = v;
  return true;
}

// Only a Button gives a look; otherwise known stays false and the tab look helpers do nothing.
ButtonLook RememberLook(const kit::Control* control) {
  ButtonLook look;
  if (const auto* button = dynamic_cast<const kit::Button*>(control)) {
    look.normal = button->GetNormalImage();
    look.pushed = button->GetPushedImage();
    look.known = true;
  }
  return look;
}

void TabLook::Select(kit::Control* control, const ButtonLook& look, bool keepTextColor) const {
  auto* button = dynamic_cast<kit::Button*>(control);
  if (button == nullptr || !look.known) return;
  // A selected tab shows its pushed image as the normal one.
  button->SetNormalImage(look.pushed);
  button->SetFont(kSelectedFont);
  if (!keepTextColor) button->SetTextColor(hotTextColor);
}

void TabLook::Normal(kit::Control* control, const ButtonLook& look) const {
  auto* button = dynamic_cast<kit::Button*>(control);
  if (button == nullptr || !look.known) return;
  button->SetNormalImage(look.normal);
  button->SetFont(kNormalFont);
  button->SetTextColor(textColor);
}

void PollingRateIcons::Remember(const std::array<kit::Control*, kLevels>& icons) {
  known_ = false;
  for (int i = 0; i < kLevels; ++i) {
    icons_[i] = dynamic_cast<kit::Button*>(icons[i]);
    // Any icon that is no Button leaves known_ false, and Highlight then does nothing.
    if (icons_[i] == nullptr) return;
    looks_[i] = RememberLook(icons_[i]);
  }
  known_ = true;
}

void PollingRateIcons::Highlight(int level) {
  if (!known_) return;
  // A level out of range highlights nothing, and level_ becomes -1.
  level_ = level >= 0 && level < kLevels ? level : -1;
  for (int i = 0; i < kLevels; ++i) {
    const bool on = i == level_;
    // The highlighted icon swaps its normal and pushed images; the others get their own back.
    icons_[i]->SetNormalImage(on ? looks_[i].pushed : looks_[i].normal);
    icons_[i]->SetPushedImage(on ? looks_[i].normal : looks_[i].pushed);
  }
}

void SpotHover(kit::Control* control, bool entering) {
  auto* spot = dynamic_cast<kit::Button*>(control);
  if (spot == nullptr) return;
  const wchar_t* state = entering ? L"MouseEnter" : L"MouseLeave";
  // The last state is kept in the user data, so a second enter without a leave does not swap the
  // images back.
  if (spot->GetUserData() == state) return;
  const std::wstring normal = spot->GetNormalImage();
  spot->SetNormalImage(spot->GetPushedImage());
  spot->SetPushedImage(normal);
  spot->SetUserData(state);
}

bool IsWithin(const kit::Control* control, const kit::Control* ancestor) {
  for (const kit::Control* c = control; c != nullptr; c = c->GetParent()) {
    if (c == ancestor) return true;
  }
  return false;
}

bool IsWebAddress(std::wstring_view target) {
  for (std::wstring_view scheme : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
    // The scheme is matched ignoring case and must be followed by at least one character.
    if (target.size() > scheme.size() && kit::EqualsNoCase(target.substr(0, scheme.size()), scheme)) {
      for (wchar_t c : target) {
        if (c < 0x21 || c == L'"') return false;  // no blanks, controls or quotes in an address
      }
      return true;
    }
  }
  return false;
}

}  // namespace mousepage
