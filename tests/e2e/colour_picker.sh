#!/usr/bin/env bash
# The colour picker and the LED strip editor under Wine with the emulated strip mouse: a click on the
# current stage's swatch opens the picker centred over the main window; a click in its colour field
# and OK change the stage colour on the device (the control tool shows it), in the swatch and in the
# strip effect that follows the current stage; the strip tab shows the device's effects. Screenshots
# in build/test-logs/: colour_picker_picker.png (the open picker), colour_picker_strip.png (the strip tab).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup

for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null
emu variant Velk strip >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  local shots="${HALVREN_SHOTS:-$top/build/test-logs}"
  mkdir -p "$shots"
  for f in picker strip chosen; do
    [[ -f "$work/$f.png" ]] && cp "$work/$f.png" "$shots/colour_picker_$f.png"
  done
  true
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
MX=$X; MY=$Y; MW=$WIDTH; MH=$HEIGHT
echo "main window ${MW}x${MH} at ${MX},${MY}"

shot() { import -display "$DISPLAY" -window "$1" "png:$2" 2>/dev/null; }
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
# Bounding box "WxH+X+Y" of the pixels of one colour.
colour_box() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim -format '%wx%h%X%Y' info: 2>/dev/null; }
stage_colour() { emu show Velk | sed -n "s/^ *stage $1: step [0-9]*, colour #\\([0-9A-F]\\{6\\}\\).*/\\1/p"; }
# The 32 strip effects as the control tool prints them (RRGGBB each, in effect order).
strip_effects() { emu show Velk | sed -n '/^LED strip:/,/^Macros:/p' | grep -v '^LED strip:\|^Macros:' | tr -s ' ' '\n' | grep -v '^$'; }

current="$(emu show Velk | sed -n 's/^DPI stages: [0-9]* in use, current stage \([0-9]\).*/\1/p')"
old="$(stage_colour "$current")"
echo "current stage $current, colour #$old"
[[ -n "$old" ]] || { echo "no stage colour from the control tool"; exit 1; }

# The current stage's swatch: where its colour is painted (26 x 18 inside the swatch frame).
box=""
for i in $(seq 1 150); do
  shot "$main" "$work/connected.png"
  box="$(colour_box "$work/connected.png" "#$old" || true)"
  if [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && (( BASH_REMATCH[1] <= 30 && BASH_REMATCH[2] <= 22 && BASH_REMATCH[1] >= 20 )); then
    break
  fi
  box=""
  sleep 0.2
done
[[ -n "$box" ]] || { echo "no swatch painted in #$old (box $(colour_box "$work/connected.png" "#$old"))"; exit 1; }
[[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
sx=$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)); sy=$((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
echo "swatch of stage $current at $sx,$sy"

picker_window() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 460x344' && echo "$w"
  done
  return 0
}

xdotool mousemove $((MX + sx)) $((MY + sy)) click 1
picker=""
for i in $(seq 1 100); do picker="$(picker_window | head -n 1)"; [[ -n "$picker" ]] && break; sleep 0.1; done
[[ -n "$picker" ]] || { echo "no colour picker opened"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$picker")"
PX=$X; PY=$Y
echo "picker ${WIDTH}x${HEIGHT} at ${PX},${PY}"
dx=$(( (PX + WIDTH / 2) - (MX + MW / 2) )); dy=$(( (PY + HEIGHT / 2) - (MY + MH / 2) ))
(( dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 )) || { echo "the picker is not centred over the main window ($dx,$dy)"; exit 1; }
sleep 0.5
shot "$picker" "$work/picker.png"
# The picker shows the stage's colour in its preview.
(( $(count_colour "$work/picker.png" "#$old") >= 1000 )) || { echo "the preview does not show #$old"; exit 1; }

# Hue 240 at the top of the field (the field is 256 x 160 at 20,56), then OK.
xdotool mousemove $((PX + 20 + 170)) $((PY + 57)) click 1
sleep 0.3
xdotool mousemove $((PX + 392)) $((PY + 316)) click 1
for i in $(seq 1 50); do [[ -z "$(picker_window)" ]] && break; sleep 0.1; done
[[ -z "$(picker_window)" ]] || { echo "the picker did not close on OK"; exit 1; }

new=""
for i in $(seq 1 100); do
  new="$(stage_colour "$current")"
  [[ -n "$new" && "$new" != "$old" ]] && break
  sleep 0.2
done
echo "stage $current colour on the device: #$new"
[[ -n "$new" && "$new" != "$old" ]] || { echo "the chosen colour did not reach the device"; exit 1; }
# Blue: the blue channel is the largest.
(( 16#${new:4:2} > 16#${new:0:2} && 16#${new:4:2} > 16#${new:2:2} )) || { echo "#$new is not the blue that was chosen"; exit 1; }
ok=""
for i in $(seq 1 50); do
  shot "$main" "$work/chosen.png"
  (( $(count_colour "$work/chosen.png" "#$new") >= 200 )) && { ok=yes; break; }
  sleep 0.2
done
[[ -n "$ok" ]] || { echo "the swatch does not show #$new"; exit 1; }
# The strip's stage-colour effect (21) follows the current stage.
effect21=""
for i in $(seq 1 50); do
  mapfile -t effects < <(strip_effects)
  effect21="${effects[21]:-}"
  [[ "$effect21" == "$new" ]] && break
  sleep 0.2
done
echo "strip effect 21: #$effect21"
[[ "$effect21" == "$new" ]] || { echo "the strip effect did not follow the stage colour"; exit 1; }

# The strip tab: the LED tab button (third tab, x 884..1014, y 62..96 of the window).
xdotool mousemove $((MX + 949)) $((MY + 79)) click 1
sleep 1
shot "$main" "$work/strip.png"
mapfile -t effects < <(strip_effects)
table="$(emu show Velk | sed -n 's/^Lighting switch table: //p')"
mode="$(emu show Velk | sed -n 's/^Lighting: effect \([0-9]*\),.*/\1/p')"
echo "switch table $table, mode $mode"
read -r -a switches <<< "$table"
effect=$((16#${switches[$mode]}))
colour="${effects[$effect]}"
echo "effect of the active mode: $effect, bytes $colour"
# The active mode's effect is a plain colour in the factory table (effect 0): its swatch on the strip
# tab shows the device's bytes as a colour (26 x 18 inside the swatch frame), in the right column,
# where the profile tab's stage swatches no longer show.
convert "$work/strip.png" -crop $((MW - 600))x$((MH - 100))+600+100 +repage "$work/strip_area.png"
n="$(count_colour "$work/strip_area.png" "#$colour")"
echo "pixels of #$colour on the strip tab: $n"
(( n >= 200 )) || { echo "the strip tab does not show the effect's colour #$colour"; exit 1; }
echo "ok"
