// Keyboard navigation cases, shared by the headless kit tests and the Win32 kit tests so that both
// backends answer the same keys the same way. Each case starts from a fresh window built from
// XML\keynav.xml of the kit's fixture skin, with nothing focused, presses its keys in order and
// names the focused control, what the window heard and the controls' state afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/Kit.h"

namespace keynav {

// One key press to send: a kit::key code plus kit::mod flags. Modifiers default to none, so a
// brace such as {kSpace} is a plain press.
struct Stroke {
  std::uint32_t key;
  std::uint32_t modifiers = 0;  // kit::mod flags
};

// One scenario. After its keys are pressed in order, the test compares the focused control's name,
// the kept notifications and State() with the three expected fields.
struct Case {
  const char* what;
  std::vector<Stroke> keys;
  const wchar_t* focus;             // the focused control afterwards ("" for none)
  std::vector<std::wstring> heard;  // "type:sender" of the notifications Kept() keeps, in order
  const wchar_t* state;             // State() afterwards
};

// The notifications the cases look at.
inline bool Kept(const std::wstring& type) {
  // Types are compared ignoring letter case. Every other notification type the window hears is
  // left out of the comparison, including "windowinit" from opening the window.
  for (const wchar_t* k : {L"click", L"selectchanged", L"itemselect", L"itemclick", L"valuechanged", L"menu"}) {
    if (kit::EqualsNoCase(type, k)) return true;
  }
  return false;
}

// The state the keys can change, in one line.
inline std::wstring State(const kit::Window& w) {
  // dynamic_cast yields null when a control is missing or of another class. Any null makes the
  // line below return a fixed marker, so a wrong fixture shows up as a mismatch in the expected
  // text rather than a crash.
  auto* check = dynamic_cast<kit::CheckBox*>(w.FindControl(L"check"));
  auto* optB = dynamic_cast<kit::Option*>(w.FindControl(L"opt_b"));
  auto* slider = dynamic_cast<kit::Slider*>(w.FindControl(L"slider"));
  auto* combo = dynamic_cast<kit::Combo*>(w.FindControl(L"combo"));
  auto* list = dynamic_cast<kit::List*>(w.FindControl(L"list"));
  if (!check || !optB || !slider || !combo || !list) return L"layout incomplete";
  // Only opt_b is read: it prints "b" when selected and "a" otherwise. The untouched fixture gives
  // "check=0 opt=a slider=5 combo=-1 list=-1", the expected state of every case whose keys change
  // nothing.
  return L"check=" + std::to_wstring(check->GetCheck() ? 1 : 0) + L" opt=" + (optB->IsSelected() ? L"b" : L"a") +
         L" slider=" + std::to_wstring(slider->GetValue()) + L" combo=" + std::to_wstring(combo->GetCurSel()) +
         L" list=" + std::to_wstring(list->GetCurSel());
}

// The function-local static is built on the first call and the same vector is returned by
// reference every time after.
inline const std::vector<Case>& Cases() {
  using namespace kit::key;
  // Shorthand for the strokes most cases start with; S is Tab with Shift held.
  const Stroke T{kTab}, S{kTab, kit::mod::kShift};
  // Counting Tabs from nothing gives the focus order the cases rely on: 1 btn_first, 2 check, 4
  // opt_b, 5 slider, 6 combo, 7 the edit, 8 list. In the slider case, Right, Right, Up, Left takes
  // 5 to 6, 7, 8 and back to 7, with one valuechanged each. In the combo case, Down, Down, Up
  // takes -1 to 0, 1 and back to 0.
  static const std::vector<Case> cases = {
      {"Tab from nothing reaches the first control", {T}, L"btn_first", {}, L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Tab passes over a label and disabled, hidden and mouse-only buttons", {T, T}, L"check", {},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Shift+Tab from nothing reaches the last control", {S}, L"btn_cancel", {}, L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Tab wraps round from the last control to the first", {S, T}, L"btn_first", {},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Shift+Tab goes back one control", {T, T, S}, L"btn_first", {}, L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Space presses a button", {T, {kSpace}}, L"btn_first", {L"click:btn_first"},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Enter presses a button", {T, {kReturn}}, L"btn_first", {L"click:btn_first"},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Space ticks a check box and clears it again", {T, T, {kSpace}, {kSpace}}, L"check",
       {L"click:check", L"selectchanged:check", L"click:check", L"selectchanged:check"},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Enter ticks a check box", {T, T, {kReturn}}, L"check", {L"click:check", L"selectchanged:check"},
       L"check=1 opt=a slider=5 combo=-1 list=-1"},
      {"Space selects an option of a group", {T, T, T, T, {kSpace}}, L"opt_b", {L"click:opt_b", L"selectchanged:opt_b"},
       L"check=0 opt=b slider=5 combo=-1 list=-1"},
      {"Right and Up move a slider a step up, Left a step down", {T, T, T, T, T, {kRight}, {kRight}, {kUp}, {kLeft}},
       L"slider", {L"valuechanged:slider", L"valuechanged:slider", L"valuechanged:slider", L"valuechanged:slider"},
       L"check=0 opt=a slider=7 combo=-1 list=-1"},
      {"End and Home move a slider to its ends", {T, T, T, T, T, {kEnd}, {kHome}}, L"slider",
       {L"valuechanged:slider", L"valuechanged:slider"}, L"check=0 opt=a slider=0 combo=-1 list=-1"},
      {"Down and Up choose combo items without opening the list", {T, T, T, T, T, T, {kDown}, {kDown}, {kUp}}, L"combo",
       {L"itemselect:combo", L"itemselect:combo", L"itemselect:combo"}, L"check=0 opt=a slider=5 combo=0 list=-1"},
      {"Down past the last combo item stays on it", {T, T, T, T, T, T, {kEnd}, {kDown}}, L"combo", {L"itemselect:combo"},
       L"check=0 opt=a slider=5 combo=2 list=-1"},
      {"Tab reaches an edit and leaves it for the next control", {T, T, T, T, T, T, T, T}, L"list", {},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Down walks the list rows, passing a hidden row", {T, T, T, T, T, T, T, T, {kDown}, {kDown}, {kDown}, {kDown}},
       L"list", {L"itemselect:list", L"itemselect:list", L"itemselect:list"}, L"check=0 opt=a slider=5 combo=-1 list=3"},
      {"Enter on a list row takes it as a click on it", {T, T, T, T, T, T, T, T, {kDown}, {kReturn}}, L"list",
       {L"itemselect:list", L"itemclick:list"}, L"check=0 opt=a slider=5 combo=-1 list=0"},
      {"The menu key asks for a list row's menu", {T, T, T, T, T, T, T, T, {kDown}, {kApps}}, L"list",
       {L"itemselect:list", L"menu:list"}, L"check=0 opt=a slider=5 combo=-1 list=0"},
      {"Shift+Tab from the list goes back through the edit to the combo", {T, T, T, T, T, T, T, T, S, S}, L"combo", {},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
      {"Escape and Enter do nothing in a window that is not a dialog", {{kEscape}, {kReturn}}, L"", {},
       L"check=0 opt=a slider=5 combo=-1 list=-1"},
  };
  // Callers get a reference to the shared static, not a copy.
  return cases;
}

}  // namespace keynav
