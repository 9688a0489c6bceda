#!/usr/bin/env bash
# Plugging, unplugging, a restart and a failing write of the emulated Velk mouse under Wine, with
# nobody touching the program except for the two polling-rate clicks: unplugged at start the page
# is dimmed; `norvela-emu plug Velk` makes it show the device's settings; `unplug` dims it again;
# after a polling-rate change (a restart) it comes back by itself; a write that the device refuses
# leaves the page usable and the device as it was. Screenshots: build/test-logs/velk_hotplug_*.png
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
export NORVELA_EMULATOR_RESTART_MS=3000

emu() { "$WINE" "$tool" "$@" 2>/dev/null | tr -d '\r'; }
for family in Tarn Brisa Brisa_Driver Velk Dorn Quill; do emu unplug "$family" >/dev/null; done

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  for f in "$work"/*.png; do [[ -f "$f" ]] && cp "$f" "$shots/velk_hotplug_$(basename "$f")"; done
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"

shot() { import -display "$DISPLAY" -window "$main" "png:$1" 2>/dev/null; }
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# Mean brightness of the right part of the settings area, which the progress box never covers.
brightness() { convert "$1" -crop 346x600+940+100 +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0; }
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b + 0.02) }'; }
same() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.003) }'; }
level() { emu show Velk | sed -n 's/^Polling rate: level \([0-9]\).*/\1/p'; }
# The colour of every stage in use (but white) painted in its swatch.
shows_colours() {
  local c n
  for c in "${colours[@]}"; do
    [[ "$c" == "FFFFFF" ]] && continue
    n="$(count_colour "$1" "#$c")"
    (( n >= 200 )) || return 1
  done
  return 0
}

# 1. No device: the page is dimmed.
sleep 3
shot "$work/1_absent.png"
absent="$(brightness "$work/1_absent.png")"
echo "absent: brightness $absent"

# 2. Plugged: the page shows the device within a few seconds, by itself.
emu plug Velk >/dev/null
show="$(emu show Velk)"
mapfile -t colours < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step [0-9]*, colour #\([0-9A-F]\{6\}\).*/\1/p')
[[ ${#colours[@]} -eq 7 ]] || { echo "the control tool reported ${#colours[@]} stages"; exit 1; }
# Rows beyond the stage count are dimmed: only the stages in use show their exact colour.
inuse="$(echo "$show" | sed -n 's/^ *DPI stages: \([0-9]*\) in use.*/\1/p')"
[[ "$inuse" =~ ^[1-7]$ ]] || { echo "the control tool reported no stage count"; exit 1; }
colours=("${colours[@]:0:$inuse}")
ok=""
for i in $(seq 1 50); do
  sleep 0.2
  shot "$work/2_plugged.png"
  if shows_colours "$work/2_plugged.png" && brighter "$(brightness "$work/2_plugged.png")" "$absent"; then ok=yes; break; fi
done
[[ -n "$ok" ]] || { echo "the page did not show the plugged device"; exit 1; }
sleep 1
shot "$work/2_plugged.png"
plugged="$(brightness "$work/2_plugged.png")"
echo "plugged: brightness $plugged"

# 3. Unplugged: dimmed again.
emu unplug Velk >/dev/null
ok=""
for i in $(seq 1 50); do
  sleep 0.2
  shot "$work/3_unplugged.png"
  if brighter "$plugged" "$(brightness "$work/3_unplugged.png")"; then ok=yes; break; fi
done
[[ -n "$ok" ]] || { echo "the page was not dimmed after the unplug"; exit 1; }
echo "unplugged: brightness $(brightness "$work/3_unplugged.png")"

# 4. Plugged again, then a polling-rate change: the device restarts and the page comes back.
emu plug Velk >/dev/null
ok=""
for i in $(seq 1 50); do
  sleep 0.2
  shot "$work/4_replugged.png"
  if same "$(brightness "$work/4_replugged.png")" "$plugged"; then ok=yes; break; fi
done
[[ -n "$ok" ]] || { echo "the page did not come back after the second plug"; exit 1; }
[[ "$(level)" == 3 ]] || { echo "unexpected polling level $(level)"; exit 1; }
# The 250 Hz icon: second of four 72-pixel icons in the polling-rate panel.
xdotool mousemove $((X + 740)) $((Y + 524)) click 1
xdotool mousemove $((X + 40)) $((Y + 700))
greyed=""
for i in $(seq 1 40); do
  sleep 0.1
  shot "$work/5_restarting.png"
  if brighter "$plugged" "$(brightness "$work/5_restarting.png")"; then greyed=yes; break; fi
done
[[ -n "$greyed" ]] || { echo "the page did not grey during the restart"; exit 1; }
ok=""
for i in $(seq 1 100); do
  sleep 0.2
  shot "$work/6_restarted.png"
  if same "$(brightness "$work/6_restarted.png")" "$plugged" && [[ "$(level)" == 1 ]]; then ok=yes; break; fi
done
[[ -n "$ok" ]] || { echo "the page did not come back after the restart (level $(level))"; exit 1; }
echo "restart: level 1, page back"

# 5. The device refuses the next polling-rate write: the page is usable again, the device keeps 250 Hz.
emu fail Velk Devcie_Set_Report_Rate_Velk -1 always >/dev/null
before="$(emu show Velk)"
xdotool mousemove $((X + 668)) $((Y + 524)) click 1
xdotool mousemove $((X + 40)) $((Y + 700))
sleep 1
ok=""
for i in $(seq 1 50); do
  sleep 0.2
  shot "$work/7_refused.png"
  if same "$(brightness "$work/7_refused.png")" "$plugged"; then ok=yes; break; fi
done
emu clear Velk >/dev/null
[[ -n "$ok" ]] || { echo "the page did not come back after the refused write"; exit 1; }
[[ "$(emu show Velk)" == "$before" ]] || { echo "the refused write changed the device"; exit 1; }
[[ "$(level)" == 1 ]] || { echo "the refused write changed the polling level"; exit 1; }
shows_colours "$work/7_refused.png" || { echo "the page lost the device's colours"; exit 1; }
# The page still answers: a click on 500 Hz reaches the device.
xdotool mousemove $((X + 812)) $((Y + 524)) click 1
xdotool mousemove $((X + 40)) $((Y + 700))
ok=""
for i in $(seq 1 100); do
  sleep 0.2
  [[ "$(level)" == 2 ]] && { ok=yes; break; }
done
[[ -n "$ok" ]] || { echo "the page did not take a click after the refused write"; exit 1; }
echo "ok"
