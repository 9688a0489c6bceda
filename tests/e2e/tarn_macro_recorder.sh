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
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
macrotool="$dist/HalvrenMacroTool.exe"
for f in "$exe" "$tool" "$macrotool"; do [[ -f "$f" ]] || { echo "no $f"; exit 1; }; done
shots="${HALVREN_SHOTS:-$top/build/test-logs}"
mkdir -p "$shots"

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"
emu() { "$WINE" "$tool" "$@" 2>/dev/null </dev/null | tr -d '\r'; }
for family in Velk Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Tarn >/dev/null

# The keyboard library with one empty macro "Rec": a 32-byte name field and 144 data bytes.
macro_folder
rm -rf "$macros"
mkdir -p "$macros"
library="$macros/MacroKeyBoardData_Brisa.hex"
empty_macro_file Rec 32 144 >"$library"
echo "macro folder: $macros"

title="$(skin_text English.xml 088)"
program=""
console=""
cleanup() {
  kill_halvren
  [[ -n "$console" ]] && kill "$console" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_console || exit 1
cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
MX=$X; MY=$Y
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}; console ${cwidth}x${cheight} at ${cx},${cy}"
console_point "$MX" "$MY" || exit 1

# Halvren's visible windows of one size ("1000x560").
window_of_size() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $1" && echo "$w"
  done
  return 0
}
visible_windows() { xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null | wc -l; }
shot_window() { import -display "$DISPLAY" -window "$1" "png:$2" 2>/dev/null; }
# Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
text_pixels() {
  convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# The start-up connect ends (the progress box goes); the device selector's sixth entry is Tarn.
for i in $(seq 1 100); do [[ -z "$(window_of_size 544x394)" ]] && break; sleep 0.2; done
sleep 1
dx=$((MX + 718)); dy=$((MY + 22))
xdotool mousemove "$dx" "$dy" click 1
for i in $(seq 1 50); do (( $(visible_windows) >= 2 )) && break; sleep 0.1; done
sleep 1.5
xdotool mousemove "$dx" $((MY + 37 + 5 * 28 + 14))
sleep 0.3
xdotool click 1
for i in $(seq 1 50); do (( $(visible_windows) == 1 )) && break; sleep 0.1; done
sleep 2

# The macro window (the keyboard page's macro button), once the page is enabled.
win=""
for i in $(seq 1 20); do
  xdotool mousemove $((MX + 257)) $((MY + 420)) click 1
  for j in $(seq 1 20); do win="$(window_of_size 1000x560 | head -n 1)"; [[ -n "$win" ]] && break 2; sleep 0.1; done
  sleep 1
done
[[ -n "$win" ]] || { echo "the macro window did not open"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
WX=$X; WY=$Y
echo "macro window at ${WX},${WY}"
sleep 1
click() { xdotool mousemove $((WX + $1)) $((WY + $2)) click 1; sleep 0.3; }

# The macro "Rec", then the record button.
click 60 102
shot_window "$win" "$work/selected.png"
before="$(text_pixels "$work/selected.png" 620x260+348+104)"
click 404 429
shot_window "$win" "$shots/tarn_macro_recorder_armed.png"

click_and_type_outside

# Back to the record button: stop. The rows are shown.
xdotool mousemove $((WX + 400)) $((WY + 425))
sleep 0.3
click 404 429
sleep 1
shot_window "$win" "$shots/tarn_macro_recorder_rows.png"
after="$(text_pixels "$shots/tarn_macro_recorder_rows.png" 620x260+348+104)"
echo "content list text pixels: before $before, after $after"
(( after > before + 50 )) || { echo "the content list shows no recorded rows"; exit 1; }

# The library file holds the recorded events.
macro_events Tarn "$library" Rec
[[ "$events" == "press left button,release left button,press A,release A,press B,release B," ]] || {
  echo "the macro does not hold the click and the keys"; exit 1; }
[[ "$delays" == 5 ]] || { echo "the macro has $delays delays, not 5"; exit 1; }

console_received_ab || exit 1

# OK closes the window.
click 936 531
for i in $(seq 1 100); do [[ -z "$(window_of_size 1000x560)" ]] && break; sleep 0.1; done
[[ -z "$(window_of_size 1000x560)" ]] || { echo "the macro window did not close"; exit 1; }
echo "ok: in the keyboard's macro window the click and the keys typed outside are recorded, stored and reached the console"
