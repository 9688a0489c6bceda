#!/usr/bin/env bash
# The Velk page without a mouse, under Wine with the emulated Velk mouse: Tab shows a focus ring and
# moves it through the shell and into the page, Tab goes on until the ring is on the 250 Hz polling
# icon, Space presses it and the device gets the new polling rate (the control tool reads level 1);
# Shift+Tab moves the ring back. The screenshots with the ring are kept.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
export NORVELA_EMULATOR_RESTART_MS=300

for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  if [[ -n "${HALVREN_SHOTS:-}" ]]; then
    for f in "$work"/*.png; do [[ -f "$f" ]] && cp "$f" "$HALVREN_SHOTS/velk_keyboard_$(basename "$f")"; done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"

ring="#3DA9FC"  # the kit's focus ring colour (the skin keeps the default)
shot() { import -display "$DISPLAY" -window "$main" "png:$1" 2>/dev/null; }
# The bounding box (w h x y) of the ring's pixels in a screenshot, or nothing when there are none.
ring_box() {
  local box
  box="$(convert "$1" -fill black +opaque "$ring" -fill white -opaque "$ring" -format '%@' info: 2>/dev/null || true)"
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  (( BASH_REMATCH[1] > 4 && BASH_REMATCH[2] > 4 )) && echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
  return 0
}

# The page has read the device once the polling level is on screen; give the start-up connect time.
level() { emu show Velk | sed -n 's/^Polling rate: level \([0-9]\).*/\1/p'; }
[[ "$(level)" == 3 ]] || { echo "unexpected polling level $(level)"; exit 1; }
sleep 3
shot "$work/before.png"
[[ -z "$(ring_box "$work/before.png")" ]] || { echo "a focus ring shows before any key"; exit 1; }

# The keyboard goes to the main window; the pointer is parked outside it.
xdotool mousemove $((X + WIDTH + 50)) $((Y + HEIGHT + 50)) 2>/dev/null || true
xdotool windowfocus "$main" 2>/dev/null || true
sleep 0.3

xdotool key Tab
sleep 0.3
shot "$work/first_tab.png"
first="$(ring_box "$work/first_tab.png")"
[[ -n "$first" ]] || { echo "Tab shows no focus ring"; exit 1; }
echo "ring after the first Tab: $first"

# The 250 Hz icon: second of four 72-pixel icons in the polling-rate panel (the same place the
# mouse check clicks), its ring 2 pixels outside it.
target_x=740 target_y=524
found=""
for i in $(seq 1 160); do
  xdotool key Tab
  sleep 0.12
  shot "$work/step.png"
  box="$(ring_box "$work/step.png")"
  read -r w h x y <<<"${box:-0 0 0 0}"
  if (( x <= target_x && target_x < x + w && y <= target_y && target_y < y + h && w <= 90 && h <= 90 )); then
    found=$i
    break
  fi
done
[[ -n "$found" ]] || { echo "Tab never reached the 250 Hz icon"; exit 1; }
echo "ring on the 250 Hz icon after $((found + 1)) Tabs: $w x $h at $x,$y"
cp "$work/step.png" "$work/focus_ring.png"
rm -f "$work/step.png"

xdotool key space
after=""
for i in $(seq 1 100); do
  after="$(level)"
  [[ "$after" == 1 ]] && break
  sleep 0.2
done
echo "polling level after Space: $after"
[[ "$after" == 1 ]] || { echo "Space on the focused icon did not reach the device"; exit 1; }

# The page is read again after the restart; Shift+Tab then takes the ring back to the 125 Hz icon.
sleep 2
xdotool windowfocus "$main" 2>/dev/null || true
xdotool key shift+Tab
sleep 0.3
shot "$work/shift_tab.png"
box="$(ring_box "$work/shift_tab.png")"
read -r w2 h2 x2 y2 <<<"${box:-0 0 0 0}"
echo "ring after Shift+Tab: $w2 x $h2 at $x2,$y2"
(( w2 > 0 && x2 + w2 <= x + 4 && x2 < x )) || { echo "Shift+Tab did not move the ring back"; exit 1; }
echo "ok"
