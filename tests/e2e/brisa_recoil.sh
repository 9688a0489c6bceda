#!/usr/bin/env bash
# The recoil tab of the Brisa page under Wine with the emulated Brisa mouse (the page chosen in the
# device list): the tab shows the AKM preset from the mouse's first record, a shot count typed
# there reaches that record (stored minus 1, as the control tool shows its pattern), and the 762mm
# preset shows three columns. Screenshots: brisa_recoil_*.png.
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
# The pattern bytes of recoil record $1 (from 1) as the control tool shows them.
pattern() { emu show Brisa | sed -n "s/^ *recoil $1: .* pattern \(.*\)$/\1/p"; }

# The Brisa page (entry 3 of the device list), once its mouse's first stage colour (red) shows.
ok=""
for try in $(seq 1 6); do
  for i in $(seq 1 300); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
  xdotool mousemove $((MX + 720)) $((MY + 22)) sleep 0.3 click 1
  sleep 1.2
  xdotool mousemove $((MX + 720)) $((MY + 54 + 28 * 3)) click 1
  xdotool mousemove $((MX + 40)) $((MY + 700))
  for i in $(seq 1 25); do
    shot "$work/brisa_recoil_page.png"
    (( $(count_colour "$work/brisa_recoil_page.png" "#FF0000") >= 200 )) && { ok=yes; break 2; }
    sleep 0.2
  done
done
[[ -n "$ok" ]] || { echo "the Brisa page does not show its mouse"; exit 1; }
sleep 1
before="$(pattern 1)"
echo "record 1 before: $before"

# The recoil tab shows AKM: its colour swatch is the record's colour (red, the first stage's too).
xdotool mousemove $((MX + 1101)) $((MY + 79)) click 1
sleep 1.5
xdotool mousemove $((MX + 40)) $((MY + 700))
sleep 0.3
shot "$work/brisa_recoil_tab.png"
swatch="$(convert "$work/brisa_recoil_tab.png" -crop 56x24+766+378 +repage -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)"
echo "AKM colour swatch red pixels: $swatch"
(( swatch > 800 )) || { echo "the recoil tab does not show the AKM record's colour"; exit 1; }

# Shots: the factory's 3 becomes 33 with a 3 typed at its end (an emptied count edit would read
# as 1 at once), stored as 32 (0x20) in the record's second pattern byte.
[[ "$(echo "$before" | awk '{ print $2 }')" == 02 ]] || { echo "unexpected factory shot count"; exit 1; }
xdotool mousemove $((MX + 793)) $((MY + 246)) click 1
sleep 0.3
xdotool key End
xdotool type --delay 80 3
sleep 0.5
xdotool key Tab
after=""
for i in $(seq 1 50); do
  after="$(pattern 1)"
  [[ "$(echo "$after" | awk '{ print $2 }')" == 20 ]] && break
  sleep 0.2
done
echo "record 1 after: $after"
shot "$work/brisa_recoil_edited.png"
[[ "$(echo "$after" | awk '{ print $2 }')" == 20 ]] || { echo "the shot count did not reach the mouse"; exit 1; }
[[ "$(echo "$after" | cut -d' ' -f3-)" == "$(echo "$before" | cut -d' ' -f3-)" ]] || { echo "other bytes of the record changed"; exit 1; }

# 762mm: three columns (records 8, 9 and 10), the third swatch blue.
xdotool mousemove $((MX + 1205)) $((MY + 169)) click 1
sleep 1
xdotool mousemove $((MX + 40)) $((MY + 700))
sleep 0.3
shot "$work/brisa_recoil_762mm.png"
blue="$(count_colour "$work/brisa_recoil_762mm.png" "#0000FF")"
echo "762mm blue swatch pixels: $blue"
(( blue > 800 )) || { echo "the 762mm preset does not show its third record"; exit 1; }
echo "ok"
