// User input for headless tests, delivered through the window's real input path (hit testing, hover,
// capture, focus), so a control that is hidden, disabled or covered does not receive it.
#pragma once

#include <string>
#include <string_view>

#include "kit/Controls.h"
#include "kit/headless/HeadlessBackend.h"

namespace kit::headless {

// The headless window a control lives in, or nullptr.
HeadlessWindow* WindowOf(const Control* control);

// Left press and release at the control's centre. False (nothing sent) when the control is not reachable
// there: detached, hidden, disabled or covered by another control.
bool Click(Control* control);
bool DoubleClick(Control* control);
bool RightClick(Control* control);
// The pointer moves onto the control (mouseenter) / out of its window (mouseleave).
bool Hover(Control* control);
bool LeaveWindow(Control* anyControlOfTheWindow);
// Presses the thumb, moves through every value between the current one and `value`, releases.
bool DragSlider(Slider* slider, int value);
// Clicks the edit (focus, native editor opens) and types `text` character by character.
bool TypeText(Edit* edit, std::wstring_view text);
// The focus leaves the edit (its editor closes and "killfocus" follows).
bool LeaveEdit(Edit* edit);
// Opens the combo's drop-down list with a click and clicks row `index` in it.
bool SelectComboItem(Combo* combo, int index);
// Clicks row `index` of a list or tree.
bool SelectListItem(List* list, int index);
// Clicks the element named `name` in the most recently opened menu.
bool ClickMenuItem(std::wstring_view name);

// A drag by hand: the left button goes down at a point inside `control` (offset from its top-left
// corner), the pointer moves to client points of the window, the button comes up. False when the
// control cannot be pressed there (hidden, disabled, covered, or the point lies outside it).
bool PressAt(Control* control, Point offset);
bool MoveTo(Control* anyControlOfTheWindow, Point client);
bool ReleaseAt(Control* anyControlOfTheWindow, Point client);

// A key pressed and released in the window (the key goes to the focused control first); `modifiers`
// are kit::mod flags held during it. Tab(w, true) is Shift+Tab.
bool PressKey(Control* anyControlOfTheWindow, std::uint32_t virtualKey, std::uint32_t modifiers = 0);
bool PressKey(HeadlessWindow* window, std::uint32_t virtualKey, std::uint32_t modifiers = 0);
bool Tab(Control* anyControlOfTheWindow, bool backwards = false);

}  // namespace kit::headless
