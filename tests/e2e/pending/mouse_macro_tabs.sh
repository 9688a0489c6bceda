#!/usr/bin/env bash
# Every mouse family's macro tab under Wine, walked as a person would, by accessible name with the
# shipped accessibility tool: Add with nothing chosen makes a group, Add in it a macro; "ab" typed
# while recording gives its key pairs; a delay row is edited (the dialog opens on the recorded
# delay) to 120 ms; the macro is put on mouse button 4 in the button dialog. The group file, read
# back with HalvrenMacroTool, holds the two key pairs and the 120 ms delay, and the emulated mouse
# (norvela-emu show) holds the macro under the id its button 4 plays.
# Screenshots: macro_tab_<family>_rows.png and macro_tab_<family>_button.png in build/test-logs/.
#
#   mouse_macro_tabs.sh [Family...]   (default: Velk Dorn Quill Brisa Brisa_Driver)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
source "$top/tests/e2e/lib/recorder.sh"
halvren_e2e_setup
macrotool="$dist/HalvrenMacroTool.exe"
for f in "$dist/halvren-a11y.exe" "$macrotool"; do [[ -f "$f" ]] || { echo "no $f"; exit 1; }; done
source "$top/tests/e2e/lib/macro_tab_walk.sh"
shots="${HALVREN_SHOTS:-$top/build/test-logs}"
mkdir -p "$shots"

families=("$@")
(( ${#families[@]} > 0 )) || families=(Velk Dorn Quill Brisa Brisa_Driver)

title="$(skin_text English.xml 088)"
t_macros="$(skin_text English.xml 550)"
t_add="$(skin_text English.xml 830)"
t_ok="$(skin_text English.xml 580)"
t_name="$(skin_text English.xml 839)"
t_delay="$(skin_text English.xml 841)"
t_record="$(skin_text English.xml 042)"
t_stop="$(skin_text English.xml 043)"
t_edit="$(skin_text English.xml 819)"
t_category="$(skin_text English.xml 870)"
t_button="$(skin_text English.xml 894)"
t_connected="$(skin_text English.xml 506)"
t_write="$(skin_text English.xml 700)"
t_groups="$(skin_text English.xml 829)"
t_events="$(skin_text English.xml 832)"
[[ -n "$title" && -n "$t_add" && -n "$t_delay" ]] || { echo "no English texts"; exit 1; }

program=""
cleanup() {
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

macro_folder
echo "macro folder: $macros"

# The device list's entry of a family.
entry_of() { [[ "$1" == Brisa_Driver ]] && echo "Brisa Driver" || echo "$1"; }
shot() { import -display "$DISPLAY" -window root "png:$1" 2>/dev/null || true; }

# The centre of row $2 (from 0) of the macro list named $1, as the list shows it (rows of 26
# pixels from its top), in $walk_x $walk_y.
row_point() {
  walk_wait "list \"$1\" " || return 1
  walk_centre "$walk_line" || return 1
  local rect top
  rect="$(echo "$walk_line" | grep -o -E '\(-?[0-9]+,-?[0-9]+ [0-9]+x[0-9]+\)' | tail -n 1 | tr -d '()')"
  top="${rect#*,}"; top="${top%% *}"
  walk_y=$(( top + 26 * $2 + 13 ))
}
click_row() { # list name, row, mouse button
  row_point "$1" "$2" || return 1
  xdotool mousemove "$walk_x" "$walk_y"
  sleep 0.2
  xdotool click "$3"
  sleep 0.3
}
# The lines HalvrenMacroTool shows for macro "$2" of group file $1 (family $family), in $macro_lines.
macro_lines_of() {
  macro_lines="$("$WINE" "$macrotool" show "$family" "$("$WINE" winepath -w "$1" 2>/dev/null </dev/null | tr -d '\r')" \
    2>&1 </dev/null | tr -d '\r' | sed -n "/\"$2\"/,\$p")"
}

walk_family() {
  family="$1"
  local lower="${1,,}" folder="MacroMouse${1/_/}Data"
  echo "== $family"
  for f in Tarn Brisa Brisa_Driver Velk Dorn Quill; do [[ "$f" == "$family" ]] || emu unplug "$f" >/dev/null; done
  emu plug "$family" >/dev/null
  rm -rf "$macros/$folder"

  cd /tmp
  start_halvren "$exe"
  wait_main_window "$title" || return 1
  # The family's page, once it has read its mouse, with its macro tab.
  walk_wait '"Device"' 60 || return 1
  # The device list's entry (its items are pressed as if chosen from the open list).
  walk_press "$(entry_of "$family")" || return 1
  walk_wait "text \"$t_connected\"" 60 || return 1
  walk_wait_gone "class ReadProgress" 60 || return 1
  walk_press "$t_macros" || return 1
  walk_wait "push button \"$t_add\" \\(" || return 1

  # Add with nothing chosen: the name dialog makes a group.
  walk_press "$t_add" || return 1
  walk_wait "editable text \"$t_name\"" || return 1
  walk_type_into "$walk_line" "E2E" || return 1
  walk_press "$t_ok" || return 1
  walk_wait_gone "editable text \"$t_name\"" || return 1
  [[ -f "$macros/$folder/E2E.hex" ]] || { echo "Add with nothing chosen made no group"; return 1; }

  # Add with the new group chosen (the first row): a macro in it.
  walk_press "$t_add" || return 1
  walk_wait "editable text \"$t_name\"" || return 1
  walk_type_into "$walk_line" "Pair" || return 1
  walk_press "$t_ok" || return 1
  walk_wait_gone "editable text \"$t_name\"" || return 1
  macro_lines_of "$macros/$folder/E2E.hex" Pair
  [[ -n "$macro_lines" ]] || { echo "the group holds no macro \"Pair\""; return 1; }

  # The macro (the row under its group); "ab" typed while recording: two key pairs and delays.
  click_row "$t_groups" 1 1 || return 1
  walk_press "$t_record" || return 1
  walk_wait "push button \"$t_stop\"" || { echo "recording did not start"; return 1; }
  xdotool key --delay 150 a b
  walk_press "$t_stop" || return 1
  walk_wait "push button \"$t_record\"" || return 1
  macro_events "$family" "$macros/$folder/E2E.hex" Pair
  [[ "$events" == "press A,release A,press B,release B," ]] || { echo "the macro does not hold the two key pairs"; return 1; }
  (( delays == 3 )) || { echo "the macro has $delays delays, not 3"; return 1; }
  macro_lines_of "$macros/$folder/E2E.hex" Pair
  local recorded
  recorded="$(echo "$macro_lines" | sed -n 's/^   delay \([0-9]*\) ms.*/\1/p' | head -n 1)"
  echo "first recorded delay: $recorded ms"

  # That delay (the second row) edited from the row menu: the dialog opens on it; 120 ms.
  click_row "$t_events" 1 1 || return 1
  click_row "$t_events" 1 3 || return 1
  walk_press_when "$t_edit" "menu item \"$t_edit\"" || return 1
  walk_wait "editable text \"$t_delay\"" || return 1
  [[ "$walk_line" == *"= \"$recorded\""* ]] || { echo "the delay dialog does not open on $recorded ms: $walk_line"; return 1; }
  walk_type_into "$walk_line" "120" || return 1
  walk_press "$t_ok" || return 1
  walk_wait_gone "editable text \"$t_delay\"" || return 1
  macro_lines_of "$macros/$folder/E2E.hex" Pair
  [[ "$(echo "$macro_lines" | sed -n 's/^   delay \([0-9]*\) ms.*/\1/p' | head -n 1)" == 120 ]] || {
    echo "$macro_lines"; echo "the edited delay is not 120 ms in the file"; return 1; }
  shot "$shots/macro_tab_${lower}_rows.png"

  # Button 4 gets the macro in the button dialog.
  walk_press "$t_button 4" || return 1
  walk_wait "radio button \"$t_category\"" || return 1
  walk_press "$t_category" || return 1
  walk_press_when "Pair" "\"Pair\" \\(" || return 1
  walk_press "$t_ok" || return 1
  walk_wait_gone "radio button \"$t_category\"" || return 1
  # The Brisa pages send their buttons to the mouse with their write button.
  if [[ "$family" == Brisa* ]]; then
    walk_press "$t_write" || return 1
  fi
  shot "$shots/macro_tab_${lower}_button.png"

  # The mouse plays it on button 4: its macro with that id is "Pair".
  local show id i active
  for i in $(seq 1 80); do
    show="$(emu show "$family")"
    active="$(echo "$show" | sed -n 's/^Active profile: \([0-9]*\) of.*/\1/p')"
    id="$(echo "$show" | sed -n "/^Profile ${active:-1} buttons:/,/^Profile $(( ${active:-1} + 1 )) buttons:/p" |
          sed -n 's/^ *button  4: macro \([0-9A-F]*\).*/\1/p' | head -n 1)"
    [[ -n "$id" ]] && echo "$show" | grep -q "id $id \"Pair\"" && break
    sleep 0.25
  done
  echo "button 4 plays macro ${id:-none}"
  echo "$show" | grep -q "id ${id:-none} \"Pair\"" || { echo "$show"; echo "button 4 of the mouse does not play \"Pair\""; return 1; }
  kill_halvren
  program=""
  echo "ok: $family"
}

failed=()
for family in "${families[@]}"; do
  if ! walk_family "$family"; then
    failed+=("$family")
    cp "$work/tree.txt" "$shots/macro_tab_${family,,}_tree.txt" 2>/dev/null || true
    shot "$shots/macro_tab_${family,,}_failed.png"
    kill_halvren
    program=""
  fi
done
if (( ${#failed[@]} > 0 )); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "ok: every mouse family's macro tab makes a group, a macro, records, edits and puts it on a button"
