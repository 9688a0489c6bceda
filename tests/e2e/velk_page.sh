#!/usr/bin/env bash
# The Velk page with the emulated Velk mouse under Wine: the page shows the device's stage colours
# (the colour of every stage in use, as the control tool reports it, is in a swatch), a click on
# the 250 Hz polling icon reaches the device (the control tool reads level 1 afterwards), and the
# page greys while the device restarts and comes back when it is read again.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
# Long enough to see the page greyed while the device is away.
export NORVELA_EMULATOR_RESTART_MS=4000

for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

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
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"

shot() { import -display "$DISPLAY" -window "$main" "png:$1" 2>/dev/null; }
# Pixels of exactly one colour (#RRGGBB) in a screenshot.
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# Mean brightness (0..1) of the right part of the settings area (stage values, colours, rapid fire),
# which the progress box centred over the window never covers.
brightness() { convert "$1" -crop 346x600+940+100 +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0; }

# The device's stage colours as the control tool reports them.
show="$(emu show Velk)"
echo "$show" | sed -n '/DPI stages/,/Polling/p'
mapfile -t colours < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step [0-9]*, colour #\([0-9A-F]\{6\}\).*/\1/p')
[[ ${#colours[@]} -eq 7 ]] || { echo "the control tool reported ${#colours[@]} stages"; exit 1; }
# Rows beyond the stage count are dimmed on purpose: only the stages in use show their exact colour.
inuse="$(echo "$show" | sed -n 's/^ *DPI stages: \([0-9]*\) in use.*/\1/p')"
[[ "$inuse" =~ ^[1-7]$ ]] || { echo "the control tool reported no stage count"; exit 1; }
colours=("${colours[@]:0:$inuse}")
echo "stages in use: $inuse"

# After the start-up connect the colour of every stage in use is painted in its swatch (26 x 18 inside the frame).
ok=""
for i in $(seq 1 150); do
  shot "$work/connected.png"
  ok=yes
  for c in "${colours[@]}"; do
    [[ "$c" == "FFFFFF" ]] && continue  # white is also the colour of text
    n="$(count_colour "$work/connected.png" "#$c")"
    (( n >= 200 )) || { ok=""; break; }
  done
  [[ -n "$ok" ]] && break
  sleep 0.2
done
for c in "${colours[@]}"; do echo "colour #$c: $(count_colour "$work/connected.png" "#$c") pixels"; done
[[ -n "$ok" ]] || { echo "the page does not show the device's stage colours"; exit 1; }
sleep 1
shot "$work/before.png"
before="$(brightness "$work/before.png")"
echo "settings area brightness, connected: $before"
rate_before="$(emu show Velk | sed -n 's/^Polling rate: level \([0-9]\).*/\1/p')"
echo "polling level before: $rate_before"
[[ "$rate_before" == 3 ]] || { echo "unexpected polling level $rate_before"; exit 1; }

progress_windows() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 544x394' && echo "$w"
  done
  return 0
}

# The 250 Hz icon: second of four 72-pixel icons in the polling-rate panel.
xdotool mousemove $((X + 740)) $((Y + 524)) click 1
xdotool mousemove $((X + 40)) $((Y + 700))
# The command job ends (its progress box goes) long before the device is back.
for i in $(seq 1 20); do [[ -n "$(progress_windows)" ]] && break; sleep 0.05; done
for i in $(seq 1 30); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
greyed=""
for i in $(seq 1 25); do
  sleep 0.1
  shot "$work/restarting.png"
  during="$(brightness "$work/restarting.png")"
  if awk -v a="$during" -v b="$before" 'BEGIN { exit !(a < b - 0.02) }'; then greyed=yes; break; fi
done
echo "settings area brightness while the device restarts: $during"
[[ -n "$greyed" ]] || { echo "the page did not grey during the restart"; exit 1; }

rate_after=""
for i in $(seq 1 100); do
  rate_after="$(emu show Velk | sed -n 's/^Polling rate: level \([0-9]\).*/\1/p')"
  [[ "$rate_after" == 1 ]] && break
  sleep 0.2
done
echo "polling level after the click: $rate_after"
[[ "$rate_after" == 1 ]] || { echo "the click did not reach the device"; exit 1; }

back=""
for i in $(seq 1 150); do
  sleep 0.2
  shot "$work/back.png"
  after="$(brightness "$work/back.png")"
  if awk -v a="$after" -v b="$before" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.003) }'; then back=yes; break; fi
done
echo "settings area brightness after the restart: $after"
[[ -n "$back" ]] || { echo "the page did not come back after the restart"; exit 1; }
# The colours are still shown after the page was read again.
for c in "${colours[@]}"; do
  [[ "$c" == "FFFFFF" ]] && continue
  n="$(count_colour "$work/back.png" "#$c")"
  (( n >= 200 )) || { echo "colour #$c missing after the restart"; exit 1; }
done
echo "ok"
