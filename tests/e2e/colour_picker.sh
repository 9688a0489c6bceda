#!/usr/bin/env bash
# The colour picker and the LED strip editor under Wine with the emulated strip mouse: pressing the
# current stage's swatch opens the picker centred over the main window; a click in its colour field
# and OK change the stage colour on the device (the control tool shows it), in the swatch and in the
# strip effect that follows the current stage; the strip tab shows the device's effects. Screenshots
# in build/test-logs/: colour_picker_picker.png (the open picker), colour_picker_strip.png (the strip tab).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Velk
emu variant Velk strip >/dev/null

start_program
MW=$WIDTH; MH=$HEIGHT
echo "main window ${MW}x${MH} at ${MX},${MY}"

# Bounding box "WxH+X+Y" of the pixels of one colour.
colour_box() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim -format '%wx%h%X%Y' info: 2>/dev/null; }
stage_colour() { emu show Velk | sed -n "s/^ *stage $1: step [0-9]*, colour #\\([0-9A-F]\\{6\\}\\).*/\\1/p"; }
# The 32 strip effects as the control tool prints them (RRGGBB each, in effect order).
strip_effects() { emu show Velk | sed -n '/^LED strip:/,/^Macros:/p' | grep -v '^LED strip:\|^Macros:' | tr -s ' ' '\n' | grep -v '^$'; }

current="$(emu show Velk | sed -n 's/^DPI stages: [0-9]* in use, current stage \([0-9]\).*/\1/p')"
old="$(stage_colour "$current")"
echo "current stage $current, colour #$old"
[[ -n "$old" ]] || fail "no stage colour from the control tool"

# The current stage's swatch: where its colour is painted (26 x 18 inside the swatch frame).
_swatch_painted() {
  shot connected
  box="$(colour_box "$png" "#$old" || true)"
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && (( BASH_REMATCH[1] <= 30 && BASH_REMATCH[2] <= 22 && BASH_REMATCH[1] >= 20 ))
}
wait_for "the swatch painted in #$old" _swatch_painted || { echo "box $box"; exit 1; }
sx=$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)); sy=$((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
echo "swatch of stage $current at $sx,$sy"
wait_idle || exit 1

# The swatch painted in the stage's colour is the one pressed: the element at its place.
a11y_tree || exit 1
swatch="$(grep -E 'push button "[^"]*" .*\([0-9]+,[0-9]+ 2[0-9]x[0-9]+\)' "$work/tree.txt" | while read -r line; do
  [[ "$line" =~ \"([^\"]*)\".*\((-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+)\) ]] || continue
  l=$((BASH_REMATCH[2] - MX)) t=$((BASH_REMATCH[3] - MY))
  if (( l <= sx && sx < l + BASH_REMATCH[4] && t <= sy && sy < t + BASH_REMATCH[5] )); then echo "${BASH_REMATCH[1]}"; break; fi
done)"
[[ -n "$swatch" ]] || fail "no named element at the swatch"
echo "swatch: \"$swatch\""
press "$swatch"
wait_window_of_size 460x344 "the colour picker" || exit 1
picker="$window"
window_place "$picker"
PX=$X; PY=$Y
echo "picker ${WIDTH}x${HEIGHT} at ${PX},${PY}"
dx=$(( (PX + WIDTH / 2) - (MX + MW / 2) )); dy=$(( (PY + HEIGHT / 2) - (MY + MH / 2) ))
(( dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 )) || fail "the picker is not centred over the main window ($dx,$dy)"
# The picker shows the stage's colour in its preview.
_preview() { shot picker "$picker" && (( $(count_colour "$png" "#$old") >= 1000 )); }
wait_for "the picker's preview to show #$old" _preview || exit 1

# Hue 240 at the top of the field (the field is 256 x 160 at 20,56: a place in it, no name), then OK.
xdotool mousemove $((PX + 20 + 170)) $((PY + 57)) click 1
park_pointer
_preview_changed() { shot picker_chosen "$picker" && (( $(count_colour "$png" "#$old") < 1000 )); }
wait_for "the picker's preview to change" _preview_changed || exit 1
press "OK"
wait_no_window_of_size 460x344 "the picker to close on OK" || exit 1

_colour_changed() { new="$(stage_colour "$current")"; [[ -n "$new" && "$new" != "$old" ]]; }
wait_for "the chosen colour on the device" _colour_changed || exit 1
echo "stage $current colour on the device: #$new"
# Blue: the blue channel is the largest.
(( 16#${new:4:2} > 16#${new:0:2} && 16#${new:4:2} > 16#${new:2:2} )) || fail "#$new is not the blue that was chosen"
_swatch_new() { shot chosen && (( $(count_colour "$png" "#$new") >= 200 )); }
wait_for "the swatch to show #$new" _swatch_new || exit 1
# The strip's stage-colour effect (21) follows the current stage.
_effect_follows() { mapfile -t effects < <(strip_effects); effect21="${effects[21]:-}"; [[ "$effect21" == "$new" ]]; }
wait_for "strip effect 21 to follow the stage colour" _effect_follows || { echo "strip effect 21: #$effect21"; exit 1; }
echo "strip effect 21: #$effect21"

# The strip tab.
mapfile -t effects < <(strip_effects)
table="$(emu show Velk | sed -n 's/^Lighting switch table: //p')"
mode="$(emu show Velk | sed -n 's/^Lighting: effect \([0-9]*\),.*/\1/p')"
echo "switch table $table, mode $mode"
read -r -a switches <<< "$table"
effect=$((16#${switches[$mode]}))
colour="${effects[$effect]}"
echo "effect of the active mode: $effect, bytes $colour"
press "$(skin_text English.xml 534)"
# The active mode's effect is a plain colour in the factory table (effect 0): its swatch on the strip
# tab shows the device's bytes as a colour (26 x 18 inside the swatch frame), in the right column,
# where the profile tab's stage swatches no longer show.
_strip_shows() {
  shot strip
  convert "$png" -crop $((MW - 600))x$((MH - 100))+600+100 +repage "$work/strip_area.png"
  n="$(count_colour "$work/strip_area.png" "#$colour")"
  (( n >= 200 ))
}
wait_for "the strip tab to show the effect's colour #$colour" _strip_shows || { echo "pixels: $n"; exit 1; }
echo "pixels of #$colour on the strip tab: $n"
echo "ok"
