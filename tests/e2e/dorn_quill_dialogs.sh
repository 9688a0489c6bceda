#!/usr/bin/env bash
# The button assignment dialog, the recoil tab and the macro tab of the Dorn and Quill pages under
# Wine with their emulated mice (the page chosen in the device list): a click on the "Back button"
# caption opens the dialog; with the keys category, the Ctrl box and Ctrl+A typed on the virtual
# display (xdotool), OK makes the control tool show the new assignment (type 2, Ctrl, key 04); the
# recoil tab shows the device's first preset and a shot count typed there reaches the device's
# record; the macro tab lists the family's default groups. Screenshots: dorn_dialog_*.png,
# quill_dialog_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
source "$top/tests/e2e/lib/recorder.sh"
halvren_e2e_setup

for family in Tarn Brisa Brisa_Driver Velk; do emu unplug "$family" >/dev/null; done
emu plug Dorn >/dev/null
emu plug Quill >/dev/null

# No macro folder yet: each macro tab starts from the family's default groups.
macro_folder
rm -rf "$macros"

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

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
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

shot_window() { import -display "$DISPLAY" -window "$1" "png:$2" 2>/dev/null; }
# The open assignment dialog: Halvren's visible 640 x 560 pop-up.
dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 640x560' && echo "$w"
  done
  return 0
}
button4() { emu show "$1" | sed -n '/^Profile 1 buttons:/,/^Profile 2/p' | sed -n 's/^ *button  4: .*\[\(.*\)\]$/\1/p'; }
record0() { emu show "$1" | sed -n 's/^ *0: \[\([0-9A-F ]*\)\].*/\1/p'; }
# Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
text_pixels() {
  convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# Chooses entry $1 (0 Velk, 1 Dorn, 2 Quill) of the device list in the caption bar, once no
# progress box is open; the list drops below the field with rows of 28 pixels.
choose_device() {
  local i
  for i in $(seq 1 300); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
  xdotool mousemove $((MX + 720)) $((MY + 22)) click 1
  sleep 0.7
  xdotool mousemove $((MX + 720)) $((MY + 54 + 28 * $1)) click 1
  xdotool mousemove $((MX + 40)) $((MY + 700))
  sleep 0.5
}

# One family: $1 name, $2 its device-list entry, $3 its accent colour.
check_family() {
  local family="$1" entry="$2" accent="$3" lower="${1,,}" i
  choose_device "$entry"
  # The page shows its device: the accent and the first stage colour (red) in its swatch.
  local ok=""
  for i in $(seq 1 150); do
    shot_window "$main" "$work/${lower}_dialog_page.png"
    if (( $(count_colour "$work/${lower}_dialog_page.png" "#$accent") >= 100 &&
          $(count_colour "$work/${lower}_dialog_page.png" "#FF0000") >= 200 )); then ok=yes; break; fi
    (( i % 25 == 0 )) && choose_device "$entry"
    sleep 0.2
  done
  [[ -n "$ok" ]] || { echo "the $family page does not show its device"; return 1; }
  sleep 1
  echo "$family button 4 before: $(button4 "$family")"
  [[ "$(button4 "$family")" == "01 08 00 00" ]] || { echo "unexpected factory assignment of button 4"; return 1; }

  # The fourth caption ("Back button") on the right of the mouse picture opens the dialog.
  xdotool mousemove $((MX + 444)) $((MY + 300)) click 1
  local dialog=""
  for i in $(seq 1 100); do dialog="$(dialog_window | head -n 1)"; [[ -n "$dialog" ]] && break; sleep 0.1; done
  [[ -n "$dialog" ]] || { echo "no assignment dialog on the $family page"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  local DX=$X DY=$Y
  # Keys category, the Ctrl box, then Ctrl+A on the keyboard; OK.
  xdotool mousemove $((DX + 110)) $((DY + 63)) click 1
  sleep 0.3
  xdotool mousemove $((DX + 243)) $((DY + 129)) click 1
  sleep 0.3
  xdotool key ctrl+a
  sleep 0.5
  shot_window "$dialog" "$work/${lower}_dialog_keyedit.png"
  xdotool mousemove $((DX + 576)) $((DY + 532)) click 1
  for i in $(seq 1 100); do [[ -z "$(dialog_window)" ]] && break; sleep 0.1; done
  [[ -z "$(dialog_window)" ]] || { echo "the $family dialog did not close on OK"; return 1; }
  local after=""
  for i in $(seq 1 100); do
    after="$(button4 "$family")"
    [[ "$after" == "02 01 00 04" ]] && break
    sleep 0.2
  done
  echo "$family button 4 after: $after"
  [[ "$after" == "02 01 00 04" ]] || { echo "the $family device does not hold Ctrl+A on button 4"; return 1; }
  for i in $(seq 1 50); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
  sleep 0.5
  shot_window "$main" "$work/${lower}_dialog_caption.png"

  # The recoil tab: the device's first preset is shown; a typed shot count reaches record 0.
  local rec
  rec="$(record0 "$family")"
  echo "$family record 0 before: $rec"
  xdotool mousemove $((MX + 1101)) $((MY + 79)) click 1
  sleep 1
  shot_window "$main" "$work/${lower}_dialog_recoil_tab.png"
  xdotool mousemove $((MX + 756)) $((MY + 250)) click 1
  sleep 0.3
  xdotool key ctrl+a BackSpace
  xdotool type --delay 80 33
  sleep 0.5
  xdotool key Tab
  for i in $(seq 1 50); do
    rec="$(record0 "$family")"
    [[ "$rec" == "FD 21"* ]] && break
    sleep 0.2
  done
  echo "$family record 0 after: $rec"
  shot_window "$main" "$work/${lower}_dialog_recoil_edited.png"
  [[ "$rec" == "FD 21"* ]] || { echo "the shot count did not reach the $family device"; return 1; }

  # The macro tab lists the family's default groups.
  xdotool mousemove $((MX + 673)) $((MY + 79)) click 1
  local n=0
  for i in $(seq 1 30); do
    sleep 0.5
    shot_window "$main" "$work/${lower}_dialog_macro_tab.png"
    n="$(text_pixels "$work/${lower}_dialog_macro_tab.png" 276x487+620+150)"
    (( n > 200 )) && break
  done
  echo "$family macro tab text pixels: $n"
  (( n > 200 )) || { echo "the $family macro tab lists no groups"; return 1; }
}

check_family Dorn 1 FFB020 || exit 1
check_family Quill 2 8B7CFF || exit 1
echo "ok"
