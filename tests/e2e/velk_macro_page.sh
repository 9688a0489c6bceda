#!/usr/bin/env bash
# The macro tab of the Velk page under Wine: the default groups that ship beside the program are
# copied into the macro folder and listed; a new macro made with "Add" and the MacroEdit
# dialog gets two rows through the insert menu ("Delay", "Pointer move") and its dialog (a 100 ms delay and a pointer move
# by 5, -3), and the group file read back with HalvrenMacroTool holds exactly that. Screenshots:
# velk_macro_page_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
source "$top/tests/e2e/lib/recorder.sh"
halvren_e2e_setup
macrotool="$dist/HalvrenMacroTool.exe"
[[ -f "$macrotool" ]] || fail "no $macrotool"
[[ -d "$dist/MacroMouseVelkData" ]] || fail "no default groups in $dist"
only_plugged Velk

# The macro folder of this Wine user. Start without one, so that the default groups are copied anew.
macro_folder
rm -rf "$macros"
echo "macro folder: $macros"

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"
# Pixels of the list text colour in the name list.
_lists_groups() {
  shot macro_tab
  text_pixels="$(convert "$png" -crop 276x487+620+150 +repage -fill black +opaque '#E6EAF0' \
    -fill white -opaque '#E6EAF0' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)"
  (( text_pixels > 100 ))
}
# The value of the nameless edit after the text $1 in the open dialog is $2.
_edit_holds() { a11y_tree && grep -A1 -m1 -F "text \"$1\"" "$work/tree.txt" | sed -n 2p | grep -qF "= \"$2\""; }
# A value typed into the nameless edit after the text $1 of the open dialog (400 x 230).
type_into() { # label, text
  click_after_label "$1" || exit 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 50 -- "$2"
  wait_for "\"$2\" in the edit after \"$1\"" _edit_holds "$1" "$2" || exit 1
}
dialog_ok() {
  press "OK"
  wait_no_window_of_size 400x230 "the macro dialog to close on OK" || exit 1
}

# The default groups were copied into the macro folder.
for f in "$dist"/MacroMouseVelkData/*.hex; do
  [[ -f "$macros/MacroMouseVelkData/$(basename "$f")" ]] || fail "default group $(basename "$f") not copied"
done
# Once the device has been read the page is enabled: the macro tab then opens and lists the
# groups (rows of light text in the name list).
wait_available "DPI stage 1" || exit 1
wait_idle || exit 1
press "Macros"
wait_for "the macro tab to list the groups" _lists_groups || { echo "name list text pixels: $text_pixels"; exit 1; }
echo "name list text pixels: $text_pixels"

# The first group (its row has no accessible name: its place in the list), then Add: the name dialog.
xdotool mousemove $((MX + 700)) $((MY + 163)) click 1
park_pointer
press "Add"
wait_window_of_size 400x230 "the name dialog" || exit 1
shot edit_dialog "$window"
type_into "Name:" "E2E"
dialog_ok

# Insert a delay of 100 ms.
press "Delay"
wait_window_of_size 400x230 "the delay dialog" || exit 1
type_into "Delay in milliseconds:" "100"
dialog_ok

# Insert a pointer move by 5, -3.
press "Pointer move"
wait_window_of_size 400x230 "the move dialog" || exit 1
type_into "X" "5"
type_into "Y" "-3"
dialog_ok

group="$(ls "$macros/MacroMouseVelkData" | sort | head -n 1)"
echo "group file: $group"
block=""
_stored() {
  shown="$("$WINE" "$macrotool" show Velk "$("$WINE" winepath -w "$macros/MacroMouseVelkData/$group" 2>/dev/null </dev/null | tr -d '\r')" 2>&1 </dev/null | tr -d '\r')"
  block="$(echo "$shown" | sed -n '/"E2E"/,/^[0-9]*\. "/p')"
  echo "$block" | grep -q 'move X: 5  Y: -3'
}
wait_for "the new macro's rows in the group file" _stored || { echo "$shown"; exit 1; }
echo "$shown"
wait_idle || exit 1
shot rows
echo "$block" | grep -q '"E2E"' || fail "the new macro is not in the group file"
echo "$block" | grep -q 'delay 100 ms' || fail "no 100 ms delay row"
echo "$block" | grep -q 'move X: 5  Y: -3' || fail "no pointer move row"
rows="$(echo "$block" | grep -c '^   ' || true)"
[[ "$rows" == 2 ]] || fail "the macro has $rows rows, not 2"
echo "ok: the macro tab lists the default groups and a new macro with two rows is in its group file"
