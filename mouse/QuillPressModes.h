// The button press modes of the Quill mouse: param3 of the mouse-button, sensitivity-key and
// recoil-preset assignments, together with the two combination-key groups that make them work.
// The page shows them as eight check boxes; what the values mean is the device's.
#pragma once

#include <array>
#include <cstdint>

#include "mouse/MouseProfileModel.h"

namespace halvren::mouse {

// The page's eight press-mode check boxes.
struct PressModeBoxes {
  bool backLighting = false;  // the back button switches the lighting
  bool middle = false;
  bool cpiCycle = false;
  bool cpiUp = false;
  bool cpiDown = false;
  bool back = false;
  bool forward = false;
  bool recoil = false;
  friend bool operator==(const PressModeBoxes&, const PressModeBoxes&) = default;
};

using ComboGroup = std::array<std::uint8_t, 4>;
inline constexpr ComboGroup kComboOff{0x00, 0x00, 0x00, 0x00};
inline constexpr ComboGroup kComboLighting{0x0E, 0x00, 0x00, 0x00};
inline constexpr ComboGroup kComboSwitch{0x07, 0xD1, 0xF0, 0x18};

// A group holds the switch pattern when its first byte is 0x07 and its second, masked with 0x87,
// is 0x81.
bool HoldsSwitchPattern(const ComboGroup& group);

// The boxes the model's first two key tables and groups call for. The page checks these and
// clears none.
PressModeBoxes PressModesOf(const MouseProfileModel& model);

// Applies the boxes to the model: the press modes of every assignment concerned in both tables and
// the two groups. Answers the boxes as the page must show them afterwards (a lighting switch of
// the back button clears the back and forward boxes, and they clear it).
PressModeBoxes ApplyPressModes(MouseProfileModel& model, PressModeBoxes boxes);

}  // namespace halvren::mouse
