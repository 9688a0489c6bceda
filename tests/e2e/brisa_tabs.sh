#!/usr/bin/env bash
# The Brisa page's other tabs and its button dialog under Wine with the emulated Brisa mouse: the
# macro, advanced and lighting tabs each show (the page changes under each tab button), and the
# "Back button" caption opens the three-byte assignment dialog, in which Ctrl+A is chosen; the
# mouse holds it only after "Write to mouse" (the control tool shows button 4 as 02 01 04).
# Screenshots: brisa_tab_*.png, brisa_dialog_keyedit.png, brisa_dialog_caption.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
for family in Tarn Velk Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Brisa >/dev/null

title="$(skin_text English.xml 088)"
program=""
cleanup() {
  kill_halvren
  local shots="${HALVREN_SHOTS:-$top/build/test-logs}"
  mkdir -p "$shots" && cp "$work"/*.png "$shots/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
MX=$X; MY=$Y
shot() { shot_main "$1"; }
away() { xdotool mousemove $((MX + 40)) $((MY + 700)); }
button4() { emu show Brisa | sed -n '/^Profile 1 buttons:/,/^Profile 2/p' | sed -n 's/^ *button  4: .*\[\(.*\)\]$/\1/p'; }
# The open assignment dialog: Halvren's visible 640 x 560 pop-up.
dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 640x560' && echo "$w"
  done
  return 0
}
# Pixels that differ between two screenshots.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//' || true; }

# The Brisa page (entry 3 of the device list), once its mouse's first stage colour (red) shows.
ok=""
for try in $(seq 1 6); do
  for i in $(seq 1 300); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
  xdotool mousemove $((MX + 720)) $((MY + 22)) sleep 0.3 click 1
  sleep 1.2
  xdotool mousemove $((MX + 720)) $((MY + 54 + 28 * 3)) click 1
  away
  for i in $(seq 1 25); do
    shot "$work/brisa_tab_page.png"
    (( $(count_colour "$work/brisa_tab_page.png" "#FF0000") >= 200 )) && { ok=yes; break 2; }
    sleep 0.2
  done
done
[[ -n "$ok" ]] || { echo "the Brisa page does not show its mouse"; exit 1; }
sleep 1
shot "$work/brisa_tab_page.png"

# Each tab button shows its tab: the settings area changes from the page's first view.
for tab in "macros 673" "advanced 810" "lighting 948"; do
  set -- $tab
  xdotool mousemove $((MX + $2)) $((MY + 79)) click 1
  sleep 1
  away
  sleep 0.3
  shot "$work/brisa_tab_$1.png"
  n="$(differing "$work/brisa_tab_page.png" "$work/brisa_tab_$1.png")"
  echo "$1 tab: ${n:-?} pixels differ from the first view"
  (( ${n:-0} > 5000 )) || { echo "the $1 tab did not show"; exit 1; }
done

# The assignment dialog from the "Back button" caption: Keys, the Ctrl box, Ctrl+A, OK.
before="$(button4)"
echo "button 4 before: $before"
xdotool mousemove $((MX + 444)) $((MY + 316)) click 1
dialog=""
for i in $(seq 1 100); do dialog="$(dialog_window | head -n 1)"; [[ -n "$dialog" ]] && break; sleep 0.1; done
[[ -n "$dialog" ]] || { echo "the Back button caption opened no dialog"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dialog")"
DX=$X; DY=$Y
xdotool mousemove $((DX + 110)) $((DY + 63)) click 1
sleep 0.3
xdotool mousemove $((DX + 243)) $((DY + 129)) click 1
sleep 0.3
xdotool key ctrl+a
sleep 0.5
import -display "$DISPLAY" -window "$dialog" "png:$work/brisa_dialog_keyedit.png" 2>/dev/null
xdotool mousemove $((DX + 576)) $((DY + 532)) click 1
for i in $(seq 1 100); do [[ -z "$(dialog_window)" ]] && break; sleep 0.1; done
[[ -z "$(dialog_window)" ]] || { echo "the dialog did not close on OK"; exit 1; }
sleep 0.5
shot "$work/brisa_dialog_caption.png"
# Nothing reaches the mouse before the write button.
[[ "$(button4)" == "$before" ]] || { echo "the mouse changed before the write button"; exit 1; }
xdotool mousemove $((MX + 693)) $((MY + 683)) click 1
away
after=""
for i in $(seq 1 100); do
  after="$(button4)"
  [[ "$after" == "02 01 04" ]] && break
  sleep 0.2
done
echo "button 4 after the write: $after"
[[ "$after" == "02 01 04" ]] || { echo "the mouse does not hold Ctrl+A on button 4"; exit 1; }
echo "ok: the Brisa tabs show, and a button set in its dialog reaches the mouse with the write button"
