#!/usr/bin/env bash
# Looks of the kit on the Velk page with the emulated Velk mouse under Wine, as a user sees them:
#  1. the device selector's list opens dark, in the skin's look (no light system box);
#  2. choosing 3 stages in the page's stage-count list leaves stage rows 4 to 7 visibly dimmed;
#  3. at a system scale of 150 % (Wine's LogPixels = 144) the window, its fonts and pictures are
#     one and a half times their size.
# Screenshots are kept in build/test-logs/kit_looks/ (and in $HALVREN_SHOTS when set).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Velk
shots="$top/build/test-logs/kit_looks"
mkdir -p "$shots"

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

# The display scale lives in the prefix's registry; whatever it was is put back at the end.
dpi_key='HKCU\Control Panel\Desktop'
old_dpi="$("$WINE" reg query "$dpi_key" /v LogPixels 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_DWORD *0x\([0-9a-fA-F]*\).*/\1/p' || true)"
set_dpi() { "$WINE" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
restore_dpi() {
  if [[ -n "$old_dpi" ]]; then set_dpi "$((16#$old_dpi))"
  else "$WINE" reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1 || true; fi
}

program=""
cleanup() {
  kill_halvren
  restore_dpi
  if [[ -n "${HALVREN_SHOTS:-}" ]]; then cp "$shots"/*.png "$HALVREN_SHOTS/" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The whole screen, cropped to the main window (the drop-down list is a window of its own).
shot() { import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "png:$1" 2>/dev/null; }
# Mean brightness (0..1) of a part of a screenshot: WxH+X+Y.
brightness() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0; }
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
visible_windows() { xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null | wc -l; }
# A combo's list is open: its own window shows and the item $2 of combo $1 is no longer invisible.
_list_open() { (( $(visible_windows) >= 2 )) && is_available "$1" "$2" && ! has_state invisible "$1" "$2"; }
_list_closed() { (( $(visible_windows) == 1 )); }

set_dpi 96
start_program
wait_idle || exit 1
wait_available "DPI stage 1" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"
[[ "$WIDTH" == 1310 && "$HEIGHT" == 749 ]] || { echo "unexpected size at 100 %"; exit 1; }

# ---- 1. the device selector's list, open
click_role "combo box" "Device" || exit 1
wait_for "the device list to open" _list_open "Device" "Dorn" || exit 1
element_place "Device" "Dorn" || exit 1
xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2))   # over the second row: the hot look
# The list (170 wide, six rows of 28 under the selector) is dark like the window, not a light box,
# and its rows' texts are there (light pixels on the dark list).
list_area="150x160+$((718 - 75))+45"
_list_looks() {
  shot "$shots/device_list_open.png"
  list_bright="$(brightness "$shots/device_list_open.png" "$list_area")"
  light="$(convert "$shots/device_list_open.png" -crop "$list_area" +repage -colorspace Gray -threshold 70% -format '%[fx:round(mean*w*h)]' info:)"
  less_than "$list_bright" 0.3 && (( light > 150 ))
}
wait_for "the device list drawn dark with its row texts" _list_looks || {
  echo "device list brightness: $list_bright, light text pixels: $light"; exit 1; }
echo "device list brightness: $list_bright"
echo "light text pixels in the list: $light"
xdotool key Escape
wait_for "the device list to close" _list_closed || exit 1
park_pointer

# ---- 2. three stages: rows 4 to 7 dimmed
# The DPI panel: stage rows 32 high every 40 pixels from y 158; the stage-count list at 1225,134.
row_area() { echo "650x32+625+$((158 + 40 * ($1 - 1)))"; }
wait_available "DPI stage 4" || exit 1
shot "$shots/stages_before.png"
row4_before="$(brightness "$shots/stages_before.png" "$(row_area 4)")"
row1_before="$(brightness "$shots/stages_before.png" "$(row_area 1)")"
stages="$(skin_text English.xml 527)"
click_role "combo box" "$stages" || exit 1
wait_for "the stage-count list to open" _list_open "$stages" "3" || exit 1
shot "$shots/stage_count_list_open.png"
click_element "$stages" "3"
wait_for "the stage-count list to close" _list_closed || exit 1
wait_idle || exit 1
wait_unavailable "DPI stage 4" || exit 1
# Row 4 (in use before, beyond the count now) is clearly darker; row 1 stays as it was.
_row4_dimmed() {
  shot "$shots/stages_dimmed.png"
  row4_after="$(brightness "$shots/stages_dimmed.png" "$(row_area 4)")"
  row1_after="$(brightness "$shots/stages_dimmed.png" "$(row_area 1)")"
  less_than "$row4_after" "$(awk -v b="$row4_before" 'BEGIN { print b * 0.8 }')"
}
wait_for "stage row 4 to look disabled" _row4_dimmed || { echo "row 4: $row4_before -> $row4_after"; exit 1; }
echo "stage row 1 brightness: $row1_before -> $row1_after; row 4: $row4_before -> $row4_after"
awk -v a="$row1_after" -v b="$row1_before" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.02) }' \
  || { echo "stage row 1 changed its look"; exit 1; }
# Rows 5 to 7 are beyond the count too: out of reach. (Their look is not compared by brightness:
# a row's brightness also follows its slider's filled part; row 4 above shows the dimming.)
for n in 5 6 7; do
  wait_unavailable "DPI stage $n" || exit 1
done
kill_halvren
program=""

# ---- 3. the Velk page at 150 %: a display large enough for the window (1965 x 1123)
outer_display="$DISPLAY"
big_pid=""
if xvfb_launch 2560x1440x24; then
  big_pid="$xvfb_pid"
  export DISPLAY="$xvfb_display"
fi
[[ -n "$big_pid" ]] || { echo "no display for the 150 % check"; exit 1; }
# Wine's desktop keeps the display and the scale it started with: the big display gets a wine
# server of its own, and the outer display gets a fresh one back afterwards.
stop_big() {
  wine_stop
  [[ -n "$big_pid" ]] && kill "$big_pid" 2>/dev/null; wait "$big_pid" 2>/dev/null || true
  export DISPLAY="$outer_display"
  wineserver -p >/dev/null 2>&1 || true
}
trap 'kill_halvren; restore_dpi; stop_big; if [[ -n "${HALVREN_SHOTS:-}" ]]; then cp "$shots"/*.png "$HALVREN_SHOTS/" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
DISPLAY="$outer_display" wine_stop
wineserver -p >/dev/null 2>&1 || true
set_dpi 144
start_program
wait_idle || exit 1
wait_available "DPI stage 1" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window at 150 %: ${WIDTH}x${HEIGHT} at ${X},${Y}"
[[ "$WIDTH" == 1965 && "$HEIGHT" == 1123 ]] || { echo "the window is not one and a half times its size"; exit 1; }
# The selected stage (3) is drawn at 1.5 times its place: its teal disc is centred on 960,381 (640,254 at
# 100 %); 12 pixels left of the centre, beside its digit, it is teal.
_disc_teal() {
  shot "$shots/velk_page_150.png"
  px="$(convert "$shots/velk_page_150.png" -format '%[fx:int(255*p{948,381}.r)],%[fx:int(255*p{948,381}.g)],%[fx:int(255*p{948,381}.b)]' info:)"
  IFS=, read -r r g b <<<"$px"
  (( r < 90 && g > 150 && b > 150 ))
}
wait_for "the third stage's teal disc where a 150 % page puts it" _disc_teal || { echo "pixel: $px"; exit 1; }
echo "pixel at the third stage's disc: $px"
# Row 4 to 7 still dimmed at this scale.
b4="$(brightness "$shots/velk_page_150.png" "975x48+938+$((237 + 60 * 3))")"
b1="$(brightness "$shots/velk_page_150.png" "975x48+938+237")"
echo "stage rows at 150 %: row 1 $b1, row 4 $b4"
less_than "$b4" "$(awk -v x="$row4_before" 'BEGIN { print x * 0.8 }')" || { echo "row 4 is not dimmed at 150 %"; exit 1; }
echo "ok"
