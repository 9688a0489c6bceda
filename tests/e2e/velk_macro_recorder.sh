#!/usr/bin/env bash
# The macro recorder on the Velk macro tab under Wine. A group with one empty macro is put in the
# macro folder; the macro is selected and recording armed; then, in a console window beside the
# main window, the left button is clicked and "ab" typed; the record button stops the recording.
# The content list shows the rows, the group file read back with HalvrenMacroTool holds the
# button and key events with delays between them, and the console received "ab" (the recorder
# only watches). Screenshots of the recorded rows are kept in build/test-logs/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
macrotool="$dist/HalvrenMacroTool.exe"
for f in "$exe" "$tool" "$macrotool"; do [[ -f "$f" ]] || { echo "no $f"; exit 1; }; done
shots="${HALVREN_SHOTS:-$top/build/test-logs}"
mkdir -p "$shots"

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"
emu() { "$WINE" "$tool" "$@" 2>/dev/null | tr -d '\r'; }
for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

# The macro folder of this Wine user (beside its temporary folder), with one group "Rec" holding
# one empty macro "Rec": a 16-byte name field (UTF-16, high byte first) and 224 data bytes.
temp_win="$("$WINE" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r' | tail -n 1)"
temp_unix="$("$WINE" winepath -u "$temp_win" 2>/dev/null | tr -d '\r' | tail -n 1)"
macros="$(dirname "${temp_unix%/}")/Norvela_MacroBin"
rm -rf "$macros"
mkdir -p "$macros/MacroMouseVelkData"
group="$macros/MacroMouseVelkData/Rec.hex"
{ printf '\x00R\x00e\x00c'; head -c $((16 - 6 + 224)) /dev/zero; } >"$group"
echo "macro folder: $macros"

title="$(skin_text English.xml 088)"
program=""
console=""
cleanup() {
  kill_halvren
  [[ -n "$console" ]] && kill "$console" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The other window: a console that writes the line typed into it to a file.
mkdir -p "$work/console"
(cd "$work/console" && exec "$WINE" wineconsole cmd /c "set /p x=& call echo %x%>typed.txt") >/dev/null 2>&1 &
console=$!
cw=""
for i in $(seq 1 100); do
  cw="$(xdotool search --onlyvisible --name 'cmd.exe' 2>/dev/null | head -n 1 || true)"
  [[ -n "$cw" ]] && break
  sleep 0.2
done
[[ -n "$cw" ]] || { echo "no console window"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$cw")"
cx=$X; cy=$Y; cwidth=$WIDTH; cheight=$HEIGHT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
echo "main window ${ww}x${wh} at ${wx},${wy}; console ${cwidth}x${cheight} at ${cx},${cy}"
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep 0.3; }
shot() { import -display "$DISPLAY" -window root "png:$work/screen.png" 2>/dev/null;
         convert "$work/screen.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$1"; }
# Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
text_pixels() {
  convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# A point of the console that the main window does not cover.
if (( wx > cx + 20 )); then
  px=$(( (cx + (wx < cx + cwidth ? wx : cx + cwidth)) / 2 )); py=$((cy + cheight / 2))
elif (( wy > cy + 20 )); then
  px=$((cx + cwidth / 2)); py=$(( (cy + (wy < cy + cheight ? wy : cy + cheight)) / 2 ))
else
  echo "the console is under the main window"; exit 1
fi

# The device is read and the page enabled when the macro tab opens and lists the group. A read
# shows the profile tab again, so the tab has to list the group twice, a few seconds apart.
listed=0
for i in $(seq 1 60); do
  click 673 79
  shot "$work/tab.png"
  n="$(text_pixels "$work/tab.png" 276x487+620+150)"
  if (( n > 50 )); then
    listed=$((listed + 1))
    (( listed >= 2 )) && break
    sleep 3
  else
    listed=0
    sleep 1
  fi
done
(( listed >= 2 )) || { cp "$work/tab.png" "$shots/velk_macro_recorder_tab.png"; echo "the macro tab lists no group"; exit 1; }

# The macro "Rec" (the row under its group), then the record button.
click 700 189
shot "$work/selected.png"
before="$(text_pixels "$work/selected.png" 330x300+940+165)"
click 996 590
shot "$shots/velk_macro_recorder_armed.png"

# Outside the main window: a left click into the console, then "ab".
xdotool mousemove "$px" "$py"
sleep 0.5
xdotool click 1
sleep 0.5
xdotool type --delay 120 ab
sleep 0.5

# Back to the record button: stop. The rows are shown.
xdotool mousemove $((wx + 990)) $((wy + 585))
sleep 0.3
click 996 590
sleep 1
shot "$shots/velk_macro_recorder_rows.png"
after="$(text_pixels "$shots/velk_macro_recorder_rows.png" 330x300+940+165)"
echo "content list text pixels: before $before, after $after"
(( after > before + 50 )) || { echo "the content list shows no recorded rows"; exit 1; }

# The group file holds the recorded events.
shown="$("$WINE" "$macrotool" show Velk "$("$WINE" winepath -w "$group" 2>/dev/null | tr -d '\r')" 2>&1 | tr -d '\r')"
echo "$shown"
events="$(echo "$shown" | sed -n '/"Rec"/,$p' | { grep '^   ' || true; } | { grep -v 'delay' || true; } | sed 's/^ *//' | tr '\n' ',')"
delays="$(echo "$shown" | sed -n '/"Rec"/,$p' | grep -c '^   delay [0-9]* ms' || true)"
echo "events: $events delays: $delays"
[[ "$events" == "press left button,release left button,press A,release A,press B,release B," ]] || {
  echo "the macro does not hold the click and the keys"; exit 1; }
[[ "$delays" == 5 ]] || { echo "the macro has $delays delays, not 5"; exit 1; }

# The console got the keys: Return (after the stop, not recorded) ends its line.
xdotool mousemove "$px" "$py" click 1
sleep 0.3
xdotool key Return
for i in $(seq 1 50); do [[ -s "$work/console/typed.txt" ]] && break; sleep 0.1; done
typed="$(tr -d '\r\n' <"$work/console/typed.txt" 2>/dev/null || true)"
echo "the console read: \"$typed\""
[[ "$typed" == "ab" ]] || { echo "the console did not receive the keys"; exit 1; }
echo "ok: the click and the keys typed outside the main window are recorded, stored and reached the console"
