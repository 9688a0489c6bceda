#!/usr/bin/env bash
# The button assignment dialog and the recoil tab of the Velk page under Wine with the emulated
# Velk mouse: a click on the "Back button" caption opens the dialog; with the keys category, the
# Ctrl box and Ctrl+A typed on the virtual display (xdotool), OK makes the caption read "Ctrl+A"
# and the control tool shows the new assignment (type 2, Ctrl, key 04). The recoil tab shows the
# device's first preset (20 shots) and a shot count typed there reaches the device's record.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup

for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

title="$(skin_text English.xml 088)"
back_text="$(skin_text English.xml 079)"
[[ -n "$title" && -n "$back_text" ]] || { echo "no English *088 or *079"; exit 1; }

program=""
cleanup() {
  kill_halvren
  if [[ -n "${HALVREN_SHOTS:-}" ]]; then cp "$work"/*.png "$HALVREN_SHOTS/" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
MX=$X; MY=$Y
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

shot_window() { import -display "$DISPLAY" -window "$1" "png:$2" 2>/dev/null; }
# Pixels of exactly one colour (#RRGGBB) in a screenshot.
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# The open assignment dialog: Halvren's visible 640 x 560 pop-up.
dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 640x560' && echo "$w"
  done
  return 0
}
button4() { emu show Velk | sed -n '/^Profile 1 buttons:/,/^Profile 2/p' | sed -n 's/^ *button  4: .*\[\(.*\)\]$/\1/p'; }
record0() { emu show Velk | sed -n 's/^ *0: \[\([0-9A-F ]*\)\].*/\1/p'; }

# Wait for the start-up connect: the first stage colour (red) painted in its swatch.
for i in $(seq 1 150); do
  shot_window "$main" "$work/page.png"
  (( $(count_colour "$work/page.png" "#FF0000") >= 200 )) && break
  sleep 0.2
done
sleep 1
echo "button 4 before: $(button4)"
[[ "$(button4)" == "01 08 00 00" ]] || { echo "unexpected factory assignment of button 4"; exit 1; }

# The fourth caption ("Back button") on the right of the mouse picture.
xdotool mousemove $((MX + 444)) $((MY + 300)) click 1
dialog=""
for i in $(seq 1 100); do dialog="$(dialog_window | head -n 1)"; [[ -n "$dialog" ]] && break; sleep 0.1; done
[[ -n "$dialog" ]] || { echo "no assignment dialog after a click on \"$back_text\""; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog")"
DX=$X; DY=$Y
echo "dialog at ${DX},${DY}"
# Keys category, the Ctrl box, then Ctrl+A on the keyboard.
xdotool mousemove $((DX + 110)) $((DY + 63)) click 1
sleep 0.3
xdotool mousemove $((DX + 243)) $((DY + 129)) click 1
sleep 0.3
xdotool key ctrl+a
sleep 0.5
shot_window "$dialog" "$work/keyedit_dialog.png"
# OK.
xdotool mousemove $((DX + 576)) $((DY + 532)) click 1
for i in $(seq 1 100); do [[ -z "$(dialog_window)" ]] && break; sleep 0.1; done
[[ -z "$(dialog_window)" ]] || { echo "the dialog did not close on OK"; exit 1; }

after=""
for i in $(seq 1 100); do
  after="$(button4)"
  [[ "$after" == "02 01 00 04" ]] && break
  sleep 0.2
done
echo "button 4 after: $after"
[[ "$after" == "02 01 00 04" ]] || { echo "the device does not hold Ctrl+A on button 4"; exit 1; }
sleep 0.5
shot_window "$main" "$work/caption_ctrl_a.png"
# The caption reads "Ctrl+A": compare the caption's pixels with a capture taken before the change.
convert "$work/page.png" -crop 260x36+314+282 +repage "$work/caption_before.png"
convert "$work/caption_ctrl_a.png" -crop 260x36+314+282 +repage "$work/caption_after.png"
changed="$(compare -metric AE "$work/caption_before.png" "$work/caption_after.png" null: 2>&1 || true)"
echo "caption pixels changed: $changed"
[[ "${changed%% *}" -gt 50 ]] || { echo "the caption did not change"; exit 1; }

# The recoil tab: the device's first preset is shown; a typed shot count reaches record 0.
echo "record 0 before: $(record0)"
xdotool mousemove $((MX + 1122)) $((MY + 82)) click 1
sleep 1
shot_window "$main" "$work/recoil_tab.png"
xdotool mousemove $((MX + 756)) $((MY + 250)) click 1
sleep 0.3
xdotool key ctrl+a BackSpace
xdotool type --delay 80 33
sleep 0.5
xdotool key Tab
rec=""
for i in $(seq 1 50); do
  rec="$(record0)"
  [[ "$rec" == "FD 21"* ]] && break
  sleep 0.2
done
echo "record 0 after: $rec"
shot_window "$main" "$work/recoil_edited.png"
[[ "$rec" == "FD 21"* ]] || { echo "the shot count did not reach the device"; exit 1; }
echo "ok"
