#!/usr/bin/env bash
# The macro recorder in the keyboard's macro window under Wine with the emulated Tarn keyboard: the
# keyboard page is chosen in the device list, its macro button opens the macro window, the macro
# "Rec" of the keyboard library is selected and recording armed; a left click and "ab" typed into a
# console beside the windows are recorded (keys as key-usage rows, the button by its bit, delays
# between them); the record button stops the recording, the content list shows the rows, the
# library file read back with HalvrenMacroTool holds them, and the console received "ab". OK
# closes the window. Screenshots: tarn_macro_recorder_*.png in build/test-logs/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
source "$top/tests/e2e/lib/recorder.sh"
halvren_e2e_setup
macrotool="$dist/HalvrenMacroTool.exe"
[[ -f "$macrotool" ]] || fail "no $macrotool"
only_plugged Tarn

# The keyboard library with one empty macro "Rec": a 32-byte name field and 144 data bytes.
macro_folder
rm -rf "$macros"
mkdir -p "$macros"
library="$macros/MacroKeyBoardData_Brisa.hex"
empty_macro_file Rec 32 144 >"$library"
echo "macro folder: $macros"

console=""
on_cleanup '[[ -n "$console" ]] && kill "$console" 2>/dev/null'
start_console || exit 1
start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}; console ${cwidth}x${cheight} at ${cx},${cy}"
console_point "$MX" "$MY" || exit 1

# Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
text_pixels() {
  convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# The keyboard page, once the keyboard has been read (its keys labelled, no progress box).
choose_device Tarn
wait_available "A" || exit 1
wait_idle || exit 1

# The macro window ("Macros" on the keyboard page).
press "$(skin_text English.xml 980)"
wait_window_of_size 1000x560 "the macro window" || exit 1
win="$window"
window_place "$win"
WX=$X; WY=$Y
echo "macro window at ${WX},${WY}"
# The window's rows and its record and OK buttons: their places in the window.
click() { xdotool mousemove $((WX + $1)) $((WY + $2)) click 1; }
# The window has been painted (its lists filled when it was made).
_painted() { shot listed "$win" && (( $(convert "$png" -format '%k' info: 2>/dev/null || echo 0) >= 32 )); }
wait_for "the macro window painted" _painted || exit 1

# The macro "Rec", then the record button.
click 60 102
park_pointer
_selected() { shot selected "$win" && [[ "$(compare -metric AE "$work/listed.png" "$png" null: 2>&1 | sed 's/[^0-9].*//')" -gt 0 ]] 2>/dev/null; }
cp "$shots/${check}_listed.png" "$work/listed.png"
wait_for "the macro \"Rec\" selected" _selected || exit 1
before="$(text_pixels "$png" 620x260+348+104)"
click 404 429
park_pointer
shot armed "$win"

click_and_type_outside

# Back to the record button: stop. The rows are shown.
xdotool mousemove $((WX + 400)) $((WY + 425))
# (The pointer's way back is recorded too, as a person's would be: it is not waited on.)
sleep 0.3
click 404 429
park_pointer
_rows_shown() { shot rows "$win"; after="$(text_pixels "$png" 620x260+348+104)"; (( after > before + 50 )); }
wait_for "the content list to show the recorded rows" _rows_shown || { echo "content list text pixels: before $before, after $after"; exit 1; }
echo "content list text pixels: before $before, after $after"

# The library file holds the recorded events.
macro_events Tarn "$library" Rec
[[ "$events" == "press left button,release left button,press A,release A,press B,release B," ]] || {
  echo "the macro does not hold the click and the keys"; exit 1; }
[[ "$delays" == 5 ]] || { echo "the macro has $delays delays, not 5"; exit 1; }

console_received_ab || exit 1

# OK closes the window.
click 936 531
wait_no_window_of_size 1000x560 "the macro window to close on OK" || exit 1
echo "ok: in the keyboard's macro window the click and the keys typed outside are recorded, stored and reached the console"
