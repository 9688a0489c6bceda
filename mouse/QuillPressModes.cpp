/*
 * Reads and writes the Quill press modes. PressModesOf derives the eight boxes from the param3 of
 * assignments in both key tables, together with what combination groups 2 and 4 hold.
 * ApplyPressModes writes a set of boxes back into those same fields and groups. Both walk the
 * tables through ForBothTables.
 */
#include "mouse/QuillPressModes.h"

#include <algorithm>

namespace halvren::mouse {

namespace {

constexpr std::uint8_t kMouseButton = 1;
constexpr std::uint8_t kSensitivityKey = 9;
constexpr std::uint8_t kRecoilPreset = 11;
constexpr std::uint8_t kMiddle = 4;
constexpr std::uint8_t kBack = 8;
constexpr std::uint8_t kForward = 16;

bool IsButton(const keys::ButtonAssignment& e, std::uint8_t button, std::uint8_t mode) {
  return e.type == kMouseButton && e.param1 == button && e.param3 == mode;
}

// The entries of both tables at every button position of the first.
template <class Model, class Visit>
void ForBothTables(Model& model, Visit&& visit) {
  // Positions come from the first table. The second table is visited only where it has an entry,
  // and any extra entries it holds are skipped.
  const std::size_t buttons = model.keyTables[0].size();
  for (std::size_t b = 0; b < buttons; ++b) {
    for (std::size_t t = 0; t < 2; ++t) {
      if (b < model.keyTables[t].size()) visit(model.keyTables[t][b]);
    }
  }
}

}  // namespace

// kComboSwitch passes this test: 0xD1 & 0x87 is 0x81.
bool HoldsSwitchPattern(const ComboGroup& group) { return group[0] == 0x07 && (group[1] & 0x87) == 0x81; }

PressModeBoxes PressModesOf(const MouseProfileModel& model) {
  PressModeBoxes boxes;
  const bool switch2 = HoldsSwitchPattern(model.comboGroup2);
  const bool switch4 = HoldsSwitchPattern(model.comboGroup4);
  ForBothTables(model, [&](const keys::ButtonAssignment& e) {
    // A group 2 that starts with 0x0E cannot hold the switch pattern, so backLighting and the back
    // or forward boxes are never derived together.
    if (IsButton(e, kBack, 2) && model.comboGroup2[0] == 0x0E) boxes.backLighting = true;
    if (IsButton(e, kMiddle, 8) && switch4) boxes.middle = true;
    if (IsButton(e, kBack, 2) && switch2) boxes.back = true;
    if (IsButton(e, kForward, 2) && switch2) boxes.forward = true;
    // A sensitivity key counts only with param1 0, 1 or 2; all three need mode 8 and the switch
    // pattern in group 4.
    if (e.type == kSensitivityKey && e.param3 == 8 && switch4) {
      if (e.param1 == 0) boxes.cpiCycle = true;
      if (e.param1 == 1) boxes.cpiUp = true;
      if (e.param1 == 2) boxes.cpiDown = true;
    }
    if (e.type == kRecoilPreset && e.param3 != 0 && (switch2 || switch4)) boxes.recoil = true;
  });
  return boxes;
}

PressModeBoxes ApplyPressModes(MouseProfileModel& model, PressModeBoxes boxes) {
  const bool backLighting = boxes.backLighting;
  if (backLighting) {
    boxes.back = false;
    boxes.forward = false;
    model.comboGroup2 = kComboLighting;
    ForBothTables(model, [](keys::ButtonAssignment& e) {
      if (e.type == kMouseButton && e.param1 == kBack) e.param3 = 2;
    });
  }
  // back starts at 2 for a lighting switch, so the final pass keeps the mode set just above.
  std::uint8_t middle = 0, back = backLighting ? 2 : 0, forward = 0, sensitivity = 0, recoil = 0;
  // The blocks run in order and each overwrites the groups. With middle and back both checked,
  // group 4 ends Off and group 2 Switch, the middle button keeps mode 8, and recoil becomes 2.
  if (boxes.middle) {
    middle = 8;
    recoil = 8;
    model.comboGroup2 = kComboOff;
    model.comboGroup4 = kComboSwitch;
  }
  if (boxes.cpiCycle || boxes.cpiUp || boxes.cpiDown) {
    sensitivity = 8;
    recoil = 8;
    model.comboGroup2 = kComboOff;
    model.comboGroup4 = kComboSwitch;
  }
  if (boxes.back || boxes.forward) {
    boxes.backLighting = false;
    if (boxes.back) back = 2;
    if (boxes.forward) forward = 2;
    recoil = 2;
    model.comboGroup4 = kComboOff;
    model.comboGroup2 = kComboSwitch;
  }
  // Every sensitivity and recoil entry gets the same mode whatever its param1, and buttons whose
  // box is clear go back to 0.
  ForBothTables(model, [&](keys::ButtonAssignment& e) {
    if (e.type == kMouseButton) {
      if (e.param1 == kMiddle) e.param3 = middle;
      if (e.param1 == kBack) e.param3 = back;
      if (e.param1 == kForward) e.param3 = forward;
    } else if (e.type == kSensitivityKey) {
      e.param3 = sensitivity;
    } else if (e.type == kRecoilPreset) {
      e.param3 = recoil;
    }
  });
  return boxes;
}

}  // namespace halvren::mouse
