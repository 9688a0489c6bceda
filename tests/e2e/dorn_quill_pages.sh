#!/usr/bin/env bash
# The Dorn and Quill pages with their emulated mice under Wine: choosing Dorn and then Quill in the
# device list shows each page (its accent colour) with the stage colours its device holds (as the
# control tool reports them); on each page a click on a polling-rate icon reaches the device (the
# control tool reads the new level), the page greys while the device restarts and comes back only
# when the device has arrived again and has been read anew. Screenshots: dorn_*.png, quill_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
# Long enough to see the page greyed while the device is away.
export NORVELA_EMULATOR_RESTART_MS=8000

for family in Tarn Brisa Brisa_Driver Velk; do emu unplug "$family" >/dev/null; done
emu plug Dorn >/dev/null
emu plug Quill >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  # The screenshots stay with the test logs.
  local shots="${HALVREN_SHOTS:-$top/build/test-logs}"
  mkdir -p "$shots" && cp "$work"/*.png "$shots/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"

wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"

shot() { shot_main "$1"; }
brightness() { settings_brightness "$1"; }
level_of() { emu show "$1" | sed -n 's/^Polling rate: level \([0-9]\).*/\1/p'; }

# Chooses entry $1 (0 Velk, 1 Dorn, 2 Quill) of the device list in the caption bar, once no
# progress box is open; the list drops below the field with rows of 28 pixels.
choose_device() {
  local i
  for i in $(seq 1 300); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
  xdotool mousemove $((X + 720)) $((Y + 22)) click 1
  sleep 0.7
  xdotool mousemove $((X + 720)) $((Y + 54 + 28 * $1)) click 1
  xdotool mousemove $((X + 40)) $((Y + 700))
  sleep 0.5
}

# One family: $1 name, $2 its device-list entry, $3 its accent colour, $4 the polling icon (1-4).
check_family() {
  local family="$1" entry="$2" accent="$3" icon="$4" lower="${1,,}"
  choose_device "$entry"
  local show inuse
  show="$(emu show "$family")"
  mapfile -t colours < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step [0-9]*, colour #\([0-9A-F]\{6\}\).*/\1/p')
  inuse="$(echo "$show" | sed -n 's/^ *DPI stages: \([0-9]*\) in use.*/\1/p')"
  [[ ${#colours[@]} -eq 7 && "$inuse" =~ ^[1-7]$ ]] || { echo "$family: the control tool reported no stages"; return 1; }
  colours=("${colours[@]:0:$inuse}")
  local ok="" i c n
  for i in $(seq 1 150); do
    shot "$work/${lower}_connected.png"
    # A choice the list missed is made again.
    if (( i % 25 == 0 )) && (( $(count_colour "$work/${lower}_connected.png" "#$accent") < 100 )); then choose_device "$entry"; fi
    ok=yes
    n="$(count_colour "$work/${lower}_connected.png" "#$accent")"
    (( n >= 100 )) || ok=""
    for c in "${colours[@]}"; do
      [[ -z "$ok" ]] && break
      [[ "$c" == "FFFFFF" ]] && continue  # white is also the colour of text
      n="$(count_colour "$work/${lower}_connected.png" "#$c")"
      (( n >= 200 )) || ok=""
    done
    [[ -n "$ok" ]] && break
    sleep 0.2
  done
  echo "$family accent #$accent: $(count_colour "$work/${lower}_connected.png" "#$accent") pixels"
  for c in "${colours[@]}"; do echo "$family colour #$c: $(count_colour "$work/${lower}_connected.png" "#$c") pixels"; done
  [[ -n "$ok" ]] || { echo "the $family page does not show its device's stage colours"; return 1; }
  sleep 1
  shot "$work/${lower}_before.png"
  local before during after
  before="$(brightness "$work/${lower}_before.png")"
  local level_before
  level_before="$(level_of "$family")"
  echo "$family polling level before: $level_before"
  [[ "$level_before" == 3 ]] || { echo "unexpected polling level $level_before"; return 1; }

  # The polling icons: four of 72 pixels with 8 between them, the first at 660.
  # From the click until the device has been read again the page is disabled and greyed (first
  # for the command, then for the restart).
  xdotool mousemove $((X + 660 + 80 * (icon - 1))) $((Y + 524)) click 1
  xdotool mousemove $((X + 40)) $((Y + 700))
  local greyed=""
  for i in $(seq 1 25); do
    shot "$work/${lower}_restarting.png"
    during="$(brightness "$work/${lower}_restarting.png")"
    if awk -v a="$during" -v b="$before" 'BEGIN { exit !(a < b - 0.02) }'; then greyed=yes; break; fi
  done
  echo "$family settings area brightness while the device restarts: $during (connected: $before)"
  [[ -n "$greyed" ]] || { echo "the $family page did not grey during the restart"; return 1; }

  local level_after=""
  for i in $(seq 1 100); do
    level_after="$(level_of "$family")"
    [[ "$level_after" == $((icon - 1)) ]] && break
    sleep 0.2
  done
  echo "$family polling level after the click: $level_after"
  [[ "$level_after" == $((icon - 1)) ]] || { echo "the click did not reach the $family device"; return 1; }

  # Still grey after the device took the new rate and the command is over: it restarts for 8 s.
  for i in $(seq 1 50); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
  shot "$work/${lower}_still_restarting.png"
  during="$(brightness "$work/${lower}_still_restarting.png")"
  awk -v a="$during" -v b="$before" 'BEGIN { exit !(a < b - 0.02) }' || { echo "the $family page came back before its device"; return 1; }

  local back=""
  for i in $(seq 1 150); do
    sleep 0.2
    shot "$work/${lower}_back.png"
    after="$(brightness "$work/${lower}_back.png")"
    if awk -v a="$after" -v b="$before" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.003) }'; then back=yes; break; fi
  done
  echo "$family settings area brightness after the restart: $after"
  [[ -n "$back" ]] || { echo "the $family page did not come back after the restart"; return 1; }
  for c in "${colours[@]}"; do
    [[ "$c" == "FFFFFF" ]] && continue
    n="$(count_colour "$work/${lower}_back.png" "#$c")"
    (( n >= 200 )) || { echo "$family colour #$c missing after the restart"; return 1; }
  done
}

check_family Dorn 1 FFB020 2 || exit 1
check_family Quill 2 8B7CFF 3 || exit 1
echo "ok"
