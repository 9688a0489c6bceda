#!/usr/bin/env bash
# The Velk page without a mouse, under Wine with the emulated Velk mouse: Tab shows a focus ring and
# moves it through the shell and into the page, Tab goes on until the ring is on the 250 Hz polling
# icon, Space presses it and the device gets the new polling rate (the control tool reads level 1);
# Shift+Tab moves the ring back to the 125 Hz icon. The accessibility tool sees the focus move
# too. Screenshots: velk_keyboard_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
export NORVELA_EMULATOR_RESTART_MS=300
only_plugged Velk

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

ring="#3DA9FC"  # the kit's focus ring colour (the skin keeps the default)
# The bounding box (w h x y) of the ring's pixels in a screenshot, or nothing when there are none.
ring_box() {
  local box
  box="$(convert "$1" -fill black +opaque "$ring" -fill white -opaque "$ring" -format '%@' info: 2>/dev/null || true)"
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  (( BASH_REMATCH[1] > 4 && BASH_REMATCH[2] > 4 )) && echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
  return 0
}
rate250="Polling rate 250 Hz"
rate125="Polling rate 125 Hz"

# The page has read the device: the polling icons take input, no progress box.
[[ "$(polling_level Velk)" == 3 ]] || fail "unexpected polling level $(polling_level Velk)"
wait_available "$rate250" || exit 1
wait_idle || exit 1
shot before
[[ -z "$(ring_box "$png")" ]] || fail "a focus ring shows before any key"

# The keyboard goes to the main window (the pointer is parked outside it).
xdotool windowfocus "$main" 2>/dev/null || true
_has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$main" ]]; }
wait_for "the main window to have the keyboard" _has_focus || exit 1

_ring_shows() { shot first_tab && [[ -n "$(ring_box "$png")" ]]; }
xdotool key Tab
wait_for "a focus ring after the first Tab" _ring_shows || exit 1
echo "ring after the first Tab: $(ring_box "$png")"

# The 250 Hz icon's place (window pixels), from the accessibility tool; its ring is 2 pixels outside it.
element_place "$rate250" || exit 1
target_x=$((ex - MX + ew / 2)) target_y=$((ey - MY + eh / 2))
# Tab until the ring is on the icon: after each Tab the ring moves (waited for) before it is looked at.
on_target() { (( ${w:-0} > 0 && x <= target_x && target_x < x + w && y <= target_y && target_y < y + h && w <= 90 && h <= 90 )); }
_ring_moved() { shot step && box="$(ring_box "$png")" && [[ "$box" != "$last" ]]; }
last="$(ring_box "$png")" box="$last"
found=""
for i in $(seq 1 160); do
  xdotool key Tab
  wait_for "the ring to move after Tab $((i + 1))" _ring_moved || exit 1
  last="$box"
  read -r w h x y <<<"$box"
  if on_target; then found=$i; break; fi
done
[[ -n "$found" ]] || fail "Tab never reached the 250 Hz icon"
mv "$png" "$shots/${check}_focus_ring.png"
wait_state focused "$rate250" || exit 1
echo "ring on the 250 Hz icon after $((found + 1)) Tabs: $w x $h at $x,$y"

xdotool key space
wait_emu "polling level 1 after Space" Velk '^Polling rate: level 1' || exit 1
echo "polling level after Space: $(polling_level Velk)"

# The page is read again after the restart; Shift+Tab then takes the ring back to the 125 Hz icon.
wait_idle || exit 1
wait_available "$rate250" || exit 1
xdotool windowfocus "$main" 2>/dev/null || true
wait_for "the main window to have the keyboard" _has_focus || exit 1
xdotool key shift+Tab
wait_state focused "$rate125" || exit 1
_ring_moved_back() {
  shot shift_tab
  read -r w2 h2 x2 y2 <<<"$(ring_box "$png")"
  (( ${w2:-0} > 0 && x2 + w2 <= x + 4 && x2 < x ))
}
wait_for "the ring to move back after Shift+Tab" _ring_moved_back || { echo "ring: $(ring_box "$png")"; exit 1; }
echo "ring after Shift+Tab: $w2 x $h2 at $x2,$y2"
echo "ok"
