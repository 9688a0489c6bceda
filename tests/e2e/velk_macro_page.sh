#!/usr/bin/env bash
# The macro tab of the Velk page under Wine: the default groups that ship beside the program are
# copied into the macro folder and listed; a new macro made with the Add button and the MacroEdit
# dialog gets two rows through the insert menu and its dialog (a 100 ms delay and a pointer move
# by 5, -3), and the group file read back with HalvrenMacroTool holds exactly that. Screenshots of
# the macro tab and of the edit dialog are kept.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
macrotool="$dist/HalvrenMacroTool.exe"
for f in "$exe" "$tool" "$macrotool"; do [[ -f "$f" ]] || { echo "no $f"; exit 1; }; done
[[ -d "$dist/MacroMouseVelkData" ]] || { echo "no default groups in $dist"; exit 1; }

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"
emu() { "$WINE" "$tool" "$@" 2>/dev/null | tr -d '\r'; }
for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

# The macro folder of this Wine user: beside its temporary folder. Start without one, so that the
# default groups are copied anew.
temp_win="$("$WINE" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r' | tail -n 1)"
temp_unix="$("$WINE" winepath -u "$temp_win" 2>/dev/null | tr -d '\r' | tail -n 1)"
macros="$(dirname "${temp_unix%/}")/Norvela_MacroBin"
rm -rf "$macros"
echo "macro folder: $macros"

title="$(skin_text English.xml 088)"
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
wx=$X; wy=$Y
echo "main window ${WIDTH}x${HEIGHT} at ${wx},${wy}"
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep 0.3; }
shot() { import -display "$DISPLAY" -window "$1" "png:$2" 2>/dev/null; }
# The MacroEdit dialog (400 x 230), once it is shown.
dialog() {
  local w i
  for i in $(seq 1 50); do
    for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
      xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 400x230' && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# A click inside the dialog at its own coordinates.
dclick() {
  local d="$1"
  eval "$(xdotool getwindowgeometry --shell "$d")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
  sleep 0.2
}

# The default groups were copied into the macro folder.
for f in "$dist"/MacroMouseVelkData/*.hex; do
  [[ -f "$macros/MacroMouseVelkData/$(basename "$f")" ]] || { echo "default group $(basename "$f") not copied"; exit 1; }
done
# Once the device has been read the page is enabled: the macro tab then opens and lists the
# groups (rows of light text in the name list). The first start in a new Wine prefix takes
# longer, so the tab is tried until it shows them.
text_pixels=0
for i in $(seq 1 60); do
  click 673 79
  shot "$main" "$work/velk_macro_tab.png"
  text_pixels="$(convert "$work/velk_macro_tab.png" -crop 276x487+620+150 +repage -fill black +opaque '#E6EAF0' \
    -fill white -opaque '#E6EAF0' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)"
  (( text_pixels > 100 )) && break
  sleep 1
done
echo "name list text pixels: $text_pixels"
(( text_pixels > 100 )) || { echo "the macro tab lists no groups"; exit 1; }

# The first group, then Add: the name dialog.
click 700 163
click 687 627
d="$(dialog)" || { echo "no name dialog"; exit 1; }
shot "$d" "$work/velk_macro_edit_dialog.png"
dclick "$d" 200 97
xdotool type --delay 50 "E2E"
dclick "$d" 336 202
sleep 0.5

# Insert a delay of 100 ms (insert menu entry 3).
click 1174 136
click 1174 217
d="$(dialog)" || { echo "no delay dialog"; exit 1; }
dclick "$d" 200 97
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 50 "100"
dclick "$d" 336 202
sleep 0.5

# Insert a pointer move by 5, -3 (entry 7).
click 1174 136
click 1174 321
d="$(dialog)" || { echo "no move dialog"; exit 1; }
dclick "$d" 122 67
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 50 "5"
dclick "$d" 306 67
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 50 -- "-3"
dclick "$d" 336 202
sleep 0.5
shot "$main" "$work/velk_macro_rows.png"

group="$(ls "$macros/MacroMouseVelkData" | sort | head -n 1)"
echo "group file: $group"
shown="$("$WINE" "$macrotool" show Velk "$("$WINE" winepath -w "$macros/MacroMouseVelkData/$group" 2>/dev/null | tr -d '\r')" 2>&1 | tr -d '\r')"
echo "$shown"
block="$(echo "$shown" | sed -n '/"E2E"/,/^[0-9]*\. "/p')"
echo "$block" | grep -q '"E2E"' || { echo "the new macro is not in the group file"; exit 1; }
echo "$block" | grep -q 'delay 100 ms' || { echo "no 100 ms delay row"; exit 1; }
echo "$block" | grep -q 'move X: 5  Y: -3' || { echo "no pointer move row"; exit 1; }
rows="$(echo "$block" | grep -c '^   ' || true)"
[[ "$rows" == 2 ]] || { echo "the macro has $rows rows, not 2"; exit 1; }
echo "ok: the macro tab lists the default groups and a new macro with two rows is in its group file"
