#!/usr/bin/env bash
# The keyboard page under Wine with the emulated Tarn keyboard: choosing "Tarn" in the device
# selector shows the page with the keyboard's keys (every key button labelled once the keyboard
# has been read); a click on the A key opens the key dialog, where the Ctrl box and Ctrl+A typed
# on the virtual display (xdotool) make "Ctrl+A"; OK and "Write to keyboard" put it on the
# keyboard (the control tool shows A's code as a combination slot holding 81 04). The FN button
# opens the dialog with the FN list, a B typed there reaches FN_1; the macro button opens the
# keyboard macro window. Screenshots: build/test-logs/tarn_page_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }
[[ -f "$tool" ]] || { echo "no $tool"; exit 1; }
shots="$top/build/test-logs"
mkdir -p "$shots"

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"

emu() { "$WINE" "$tool" "$@" 2>/dev/null | tr -d '\r'; }
for family in Velk Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Tarn >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  if [[ -n "${HALVREN_SHOTS:-}" ]]; then cp "$shots"/tarn_page_*.png "$HALVREN_SHOTS/" 2>/dev/null || true; fi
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
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# Halvren's visible windows of one size ("640x560").
window_of_size() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $1" && echo "$w"
  done
  return 0
}
visible_windows() { xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null | wc -l; }
# Byte `index` (0-based) of profile `p`'s key codes as the control tool shows them.
key_code() {
  emu show Tarn | sed -n "/^Profile $1:/,/combinations/p" | sed -n '/key codes/,/combinations/p' \
    | grep -v 'key codes\|combinations' | tr -s ' \n' ' ' | awk -v i="$2" '{ print $(i + 1) }'
}
combinations() { emu show Tarn | sed -n "/^Profile $1:/,/FN keys/p" | sed -n 's/^ *combinations: //p'; }
fn_keys() { emu show Tarn | sed -n "/^Profile $1:/,/FN keys/p" | sed -n 's/^ *FN keys: //p'; }

# The start-up connect ends (the progress box goes).
for i in $(seq 1 100); do [[ -z "$(window_of_size 544x394)" ]] && break; sleep 0.2; done
sleep 1
# The device selector: its list opens below it, one 28-pixel row per entry; Tarn is the sixth.
cx=$((MX + 718)); cy=$((MY + 22))
xdotool mousemove "$cx" "$cy" click 1
for i in $(seq 1 50); do (( $(visible_windows) >= 2 )) && break; sleep 0.1; done
sleep 1.5
xdotool mousemove "$cx" $((MY + 37 + 5 * 28 + 14))
sleep 0.3
xdotool click 1
for i in $(seq 1 50); do (( $(visible_windows) == 1 )) && break; sleep 0.1; done
xdotool mousemove $((MX + 40)) $((MY + 700))
sleep 1

# The key buttons are labelled from the keyboard read: their text colour fills the key area.
labelled=""
for i in $(seq 1 50); do
  shot_window "$main" "$shots/tarn_page_keys.png"
  convert "$shots/tarn_page_keys.png" -crop 969x286+170+104 +repage "$work/keys.png"
  n="$(count_colour "$work/keys.png" "#E6EAF0")"
  (( n >= 400 )) && { labelled=yes; break; }
  sleep 0.2
done
echo "key label pixels: $n"
[[ -n "$labelled" ]] || { echo "the page does not show the keyboard's keys"; exit 1; }
[[ "$(key_code 1 59)" == "04" ]] || { echo "unexpected factory code of the A key: $(key_code 1 59)"; exit 1; }
echo "combinations before: $(combinations 1)"

# The A key (KB_3B): fourth row, after Caps Lock.
xdotool mousemove $((MX + 275)) $((MY + 271)) click 1
dialog=""
for i in $(seq 1 100); do dialog="$(window_of_size 640x560 | head -n 1)"; [[ -n "$dialog" ]] && break; sleep 0.1; done
[[ -n "$dialog" ]] || { echo "no key dialog after a click on the A key"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog")"
DX=$X; DY=$Y
# The Ctrl box, then Ctrl+A on the keyboard.
xdotool mousemove $((DX + 243)) $((DY + 129)) click 1
sleep 0.3
xdotool key ctrl+a
sleep 0.5
shot_window "$dialog" "$shots/tarn_page_key_dialog.png"
xdotool mousemove $((DX + 576)) $((DY + 532)) click 1
for i in $(seq 1 100); do [[ -z "$(window_of_size 640x560)" ]] && break; sleep 0.1; done
[[ -z "$(window_of_size 640x560)" ]] || { echo "the key dialog did not close on OK"; exit 1; }
sleep 0.5
[[ "$(key_code 1 59)" == "04" ]] || { echo "the key reached the keyboard before the write"; exit 1; }

# "Write to keyboard".
xdotool mousemove $((MX + 1186)) $((MY + 420)) click 1
code=""
for i in $(seq 1 100); do
  code="$(key_code 1 59)"
  [[ "$code" == E* ]] && break
  sleep 0.2
done
echo "A key after the write: $code; combinations: $(combinations 1)"
[[ "$code" == E* ]] || { echo "the keyboard does not hold a combination on the A key"; exit 1; }
slot=$(( 0x${code} - 0xE0 ))
pair="$(combinations 1 | awk -v s="$slot" '{ print $(2 * s + 1) " " $(2 * s + 2) }')"
echo "slot $((slot + 1)): $pair"
[[ "$pair" == "81 04" ]] || { echo "the keyboard's slot does not hold Ctrl+A"; exit 1; }
[[ "$(combinations 1)" == "81 06 81 19"* ]] || { echo "the keyboard lost its own combinations"; exit 1; }
sleep 1
shot_window "$main" "$shots/tarn_page_written.png"

# The FN layer: the FN button opens the dialog with the FN list on FN_1; B is typed there.
xdotool mousemove $((MX + 99)) $((MY + 420)) click 1
dialog=""
for i in $(seq 1 100); do dialog="$(window_of_size 640x560 | head -n 1)"; [[ -n "$dialog" ]] && break; sleep 0.1; done
[[ -n "$dialog" ]] || { echo "no FN dialog"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog")"
DX=$X; DY=$Y
sleep 0.5
xdotool key b
sleep 0.5
shot_window "$dialog" "$shots/tarn_page_fn_dialog.png"
xdotool mousemove $((DX + 576)) $((DY + 532)) click 1
for i in $(seq 1 100); do [[ -z "$(window_of_size 640x560)" ]] && break; sleep 0.1; done
xdotool mousemove $((MX + 1186)) $((MY + 420)) click 1
fn=""
for i in $(seq 1 100); do
  fn="$(fn_keys 1)"
  [[ "$fn" == 05* ]] && break
  sleep 0.2
done
echo "FN keys after the write: $fn"
[[ "$fn" == 05* ]] || { echo "FN_1 does not hold B"; exit 1; }

# The macro window.
sleep 0.5
xdotool mousemove $((MX + 257)) $((MY + 420)) click 1
macros=""
for i in $(seq 1 100); do macros="$(window_of_size 1000x560 | head -n 1)"; [[ -n "$macros" ]] && break; sleep 0.1; done
[[ -n "$macros" ]] || { echo "the macro window did not open"; exit 1; }
sleep 1
shot_window "$macros" "$shots/tarn_page_macro_window.png"
xdotool key Escape
for i in $(seq 1 100); do [[ -z "$(window_of_size 1000x560)" ]] && break; sleep 0.1; done
[[ -z "$(window_of_size 1000x560)" ]] || { echo "the macro window did not close"; exit 1; }
echo "ok"
