/*
 * Packs the effect parameters of a strip LED into bit fields of its red, green and blue bytes. It
 * also parses the text that decides which parameter groups and controls a page shows. The same
 * three bytes hold either a plain colour or the packed fields, so setting one view rewrites the
 * other.
 */
#include "mouse/StripEffects.h"

#include <algorithm>
#include <cwctype>

namespace halvren::mouse {

namespace {

// Takes `bits` bits upward from `shift`: byte 0xB5 with shift 4 and bits 3 gives 0xB & 7 = 3.
std::uint8_t Field(std::uint8_t byte, int shift, int bits) {
  return static_cast<std::uint8_t>(byte >> shift & ((1 << bits) - 1));
}

void SetField(std::uint8_t& byte, int shift, int bits, int value) {
  const int mask = ((1 << bits) - 1) << shift;
  // The value is masked to the field, so higher bits are dropped (9 in a 3-bit field stores 1),
  // and the rest of the byte is kept.
  byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

bool SameNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           // Compares character by character with towlower, so the result follows the current C
           // locale.
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

bool EndsWith(std::wstring_view s, std::wstring_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::vector<std::wstring> Split(std::wstring_view s, wchar_t sep) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(sep, start);
    // Always yields at least one piece: "" gives one empty string, and "a;" gives "a" and "".
    out.emplace_back(s.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start));
    if (at == std::wstring_view::npos) return out;
    start = at + 1;
  }
}

bool Named(const std::vector<std::wstring>& names, std::wstring_view data) {
  return std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return SameNoCase(n, data); });
}

GroupRule ParseToken(const std::wstring& token) {
  GroupRule rule;
  // An empty token keeps GroupRule's defaults.
  if (token.empty()) return rule;
  // "all-" anywhere in the token decides the whole group: ShowAll when "-true" also appears,
  // otherwise HideAll.
  if (token.find(L"all-") != std::wstring::npos) {
    rule.kind = token.find(L"-true") != std::wstring::npos ? GroupRule::Kind::ShowAll : GroupRule::Kind::HideAll;
    return rule;
  }
  rule.kind = GroupRule::Kind::Listed;
  // Parts are separated by "." and must end in "-true" or "-false". For example,
  // "speed,loops-true.dir-false" shows speed and loops and hides dir; a part with neither ending
  // is ignored.
  for (const std::wstring& part : Split(token, L'.')) {
    const bool show = EndsWith(part, L"-true");
    if (!show && !EndsWith(part, L"-false")) continue;
    const std::wstring_view names = std::wstring_view(part).substr(0, part.size() - (show ? 5 : 6));
    for (std::wstring& name : Split(names, L',')) {
      if (!name.empty()) (show ? rule.shown : rule.hidden).push_back(std::move(name));
    }
  }
  return rule;
}

}  // namespace

int Direction(const StripLed& e) { return Field(e.red, 0, 3); }
void SetDirection(StripLed& e, int direction) { SetField(e.red, 0, 3, direction); }
bool RhythmReaction(const StripLed& e) { return Field(e.red, 3, 1) != 0; }
void SetRhythmReaction(StripLed& e, bool rhythm) { SetField(e.red, 3, 1, rhythm ? 1 : 0); }
// Red bits 4 to 6 store the speed reversed, so slider 0 stores kMaxStripSpeed and the slider's top
// value stores 0.
int SpeedSliderValue(const StripLed& e) { return kMaxStripSpeed - Field(e.red, 4, 3); }
void SetSpeedFromSlider(StripLed& e, int sliderValue) {
  SetField(e.red, 4, 3, kMaxStripSpeed - std::clamp(sliderValue, 0, kMaxStripSpeed));
}
int TransitionColour(const StripLed& e) { return Field(e.green, 0, 3); }
void SetTransitionColour(StripLed& e, int index) { SetField(e.green, 0, 3, index); }
bool BackgroundEnabled(const StripLed& e) { return Field(e.green, 3, 1) != 0; }
void SetBackgroundEnabled(StripLed& e, bool enabled) { SetField(e.green, 3, 1, enabled ? 1 : 0); }
int BackgroundColour(const StripLed& e) { return Field(e.green, 4, 3); }
void SetBackgroundColour(StripLed& e, int index) { SetField(e.green, 4, 3, index); }
// Stored minus one, so this 3-bit field reads 1 to 8 loops and the 5-bit direction field reads 1
// to 32.
int ColourLoops(const StripLed& e) { return Field(e.blue, 0, 3) + 1; }
void SetColourLoops(StripLed& e, int loops) { SetField(e.blue, 0, 3, std::clamp(loops, 1, kMaxColourLoops) - 1); }
int DirectionLoops(const StripLed& e) { return Field(e.blue, 3, 5) + 1; }
void SetDirectionLoops(StripLed& e, int loops) {
  SetField(e.blue, 3, 5, std::clamp(loops, 1, kMaxDirectionLoops) - 1);
}

std::uint32_t PlainColour(const StripLed& e) { return OpaqueArgb({e.red, e.green, e.blue}); }

void SetPlainColour(StripLed& e, Rgb rgb) {
  e.red = rgb.red;
  e.green = rgb.green;
  e.blue = rgb.blue;
}

std::uint32_t StepColour(const StripLed& e) {
  // Only the low three bits of each channel make the step colour; these are the same bits that
  // hold direction, transition colour and colour loops.
  auto shown = [](std::uint8_t byte) { return static_cast<std::uint8_t>(StepChannel(Field(byte, 0, 3))); };
  return OpaqueArgb({shown(e.red), shown(e.green), shown(e.blue)});
}

void SetStepColour(StripLed& e, Rgb rgb) {
  // The upper bits are kept, but direction, transition colour and colour loops are overwritten by
  // the levels.
  SetField(e.red, 0, 3, StepLevel(rgb.red));
  SetField(e.green, 0, 3, StepLevel(rgb.green));
  SetField(e.blue, 0, 3, StepLevel(rgb.blue));
}

EffectDescription ParseEffectDescription(std::wstring_view text) {
  std::wstring compact;
  for (wchar_t c : text) {
    // Only spaces are removed; tabs and other blanks stay in the tokens.
    if (c != L' ') compact.push_back(c);
  }
  EffectDescription out;
  std::vector<std::wstring> tokens = Split(compact, L';');
  // Seven tokens each followed by ";" leave one empty piece after the last separator.
  if (tokens.size() != kStripParameterGroups + 1 || !tokens.back().empty()) return out;
  out.valid = true;
  // Groups are parsed only for a valid description. Otherwise every group keeps its default, and
  // GroupShown answers false for all of them.
  for (int g = 0; g < kStripParameterGroups; ++g) out.groups[static_cast<std::size_t>(g)] = ParseToken(tokens[static_cast<std::size_t>(g)]);
  return out;
}

bool GroupShown(const EffectDescription& description, int group) {
  if (!description.valid || group < 0 || group >= kStripParameterGroups) return false;
  return description.groups[static_cast<std::size_t>(group)].kind != GroupRule::Kind::HideGroup;
}

bool ChildShown(const EffectDescription& description, int group, std::wstring_view childData) {
  if (!GroupShown(description, group)) return false;
  const GroupRule& rule = description.groups[static_cast<std::size_t>(group)];
  switch (rule.kind) {
    case GroupRule::Kind::ShowAll: return true;
    case GroupRule::Kind::HideAll: return false;
    case GroupRule::Kind::HideGroup: return false;
    case GroupRule::Kind::Listed: break;
  }
  // An empty child name is shown. A name in both lists is shown because the shown list is checked
  // first. A name in neither is shown only when the shown list is empty, so "dir-false" alone
  // leaves every other child visible.
  if (childData.empty()) return true;
  if (Named(rule.shown, childData)) return true;
  if (Named(rule.hidden, childData)) return false;
  return rule.shown.empty();
}

}  // namespace halvren::mouse
