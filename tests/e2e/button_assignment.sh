#!/usr/bin/env bash
# The button assignment dialog and the recoil tab of the Velk page under Wine with the emulated
# Velk mouse: pressing the "Back button" caption opens the dialog; with the keys category, the
# Ctrl box and Ctrl+A typed on the virtual display (xdotool), OK makes the caption read "Ctrl+A"
# (on screen and to the accessibility tool) and the control tool shows the new assignment (type 2,
# Ctrl, key 04). The recoil tab shows the device's first preset (20 shots) and a shot count typed
# there reaches the device's record. Screenshots: button_assignment_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Velk
back_text="$(skin_text English.xml 079)"
[[ -n "$back_text" ]] || fail "no English *079"

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

button4() { emu show Velk | sed -n '/^Profile 1 buttons:/,/^Profile 2/p' | sed -n 's/^ *button  4: .*\[\(.*\)\]$/\1/p'; }
record0() { emu show Velk | sed -n 's/^ *0: \[\([0-9A-F ]*\)\].*/\1/p'; }
_button4_is() { [[ "$(button4)" == "$1" ]]; }
_record_is() { [[ "$(record0)" == "$1"* ]]; }

# The start-up read: the stage colours painted, the caption there, no progress box.
read_stages Velk
wait_stage_colours "the page to show the device's stage colours" page || exit 1
wait_available "$back_text" || exit 1
wait_idle || exit 1
shot page
page="$png"
echo "button 4 before: $(button4)"
[[ "$(button4)" == "01 08 00 00" ]] || fail "unexpected factory assignment of button 4"

# The fourth caption ("Back button") on the right of the mouse picture.
assign_ctrl_a "$back_text" keyedit_dialog
wait_for "the device to hold Ctrl+A on button 4" _button4_is "02 01 00 04" || { echo "button 4: $(button4)"; exit 1; }
echo "button 4 after: $(button4)"
# The caption reads "Ctrl+A": to the accessibility tool, and on screen (its pixels compared with
# the capture taken before the change).
wait_element "Ctrl+A" || exit 1
has_element "$back_text" && fail "the caption still reads \"$back_text\""
wait_idle || exit 1
shot caption_ctrl_a
convert "$page" -crop 260x36+314+282 +repage "$work/caption_before.png"
convert "$png" -crop 260x36+314+282 +repage "$work/caption_after.png"
changed="$(compare -metric AE "$work/caption_before.png" "$work/caption_after.png" null: 2>&1 || true)"
echo "caption pixels changed: $changed"
[[ "${changed%% *}" -gt 50 ]] || fail "the caption did not change"

# The recoil tab: the device's first preset is shown; a typed shot count reaches record 0.
echo "record 0 before: $(record0)"
press "$(skin_text English.xml 553)"
wait_for "the recoil tab to show the first preset" _tree_has 'radio button "AKM" [checked' || exit 1
grep -A1 -m1 -F 'text "Shots"' "$work/tree.txt" | grep -qF '= "20"' || fail "the first preset does not show 20 shots"
shot recoil_tab
type_shot_count 33
wait_for "the shot count 33 in the device's record 0" _record_is "FD 21" || { echo "record 0: $(record0)"; exit 1; }
echo "record 0 after: $(record0)"
shot recoil_edited
echo "ok"
