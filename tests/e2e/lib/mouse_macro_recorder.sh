# Sourced by the recorder checks of the mouse pages (velk_macro_recorder.sh, dorn_macro_recorder.sh):
# the whole check for one family, whose macro tab has the layout of the Velk page.
#
# A group with one empty macro is put in the family's macro folder; the family's page is chosen,
# the macro selected and recording armed; then, in a console window beside the main window, the
# left button is clicked and "ab" typed; the record button stops the recording. The content list
# shows the rows, the group file read back with HalvrenMacroTool holds the button and key events
# with delays between them, and the console received "ab" (the recorder only watches).
# Screenshots of the recorded rows: <family>_macro_recorder_*.png in build/test-logs/.
#
#   mouse_macro_recorder <Family>
set -euo pipefail
source "$top/tests/e2e/lib/recorder.sh"

mouse_macro_recorder() {
  local family="$1" lower="${1,,}"
  halvren_e2e_setup
  check="${lower}_macro_recorder"
  macrotool="$dist/HalvrenMacroTool.exe"
  [[ -f "$macrotool" ]] || fail "no $macrotool"
  only_plugged "$family"

  # The family's group folder with one group "Rec" holding one empty macro "Rec" (the name field
  # and data field of the family's library records).
  local folder="MacroMouse${family}Data" databytes=224
  [[ "$family" == Quill ]] && databytes=488
  macro_folder
  rm -rf "$macros"
  mkdir -p "$macros/$folder"
  group="$macros/$folder/Rec.hex"
  empty_macro_file Rec 16 "$databytes" >"$group"
  echo "macro folder: $macros"

  console=""
  on_cleanup '[[ -n "$console" ]] && kill "$console" 2>/dev/null'
  start_console || return 1
  start_program
  local wx=$MX wy=$MY ww=$WIDTH wh=$HEIGHT
  echo "main window ${ww}x${wh} at ${wx},${wy}; console ${cwidth}x${cheight} at ${cx},${cy}"
  click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; }
  screen_shot() { import -display "$DISPLAY" -window root "png:$work/screen.png" 2>/dev/null;
                  convert "$work/screen.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$1"; }
  # Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
  text_pixels() {
    convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
      -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
  }
  _lists_group() { screen_shot "$work/tab.png" && (( $(text_pixels "$work/tab.png" 276x487+620+150) > 50 )); }
  _rows_shown() {
    screen_shot "$shots/${lower}_macro_recorder_rows.png"
    after="$(text_pixels "$shots/${lower}_macro_recorder_rows.png" 330x300+940+165)"
    (( after > before + 50 ))
  }
  console_point "$wx" "$wy" || return 1

  # The family's page, read (its first stage slider takes input, no progress box): the macro tab
  # then lists the group.
  [[ "$family" == Velk ]] || choose_device "$family"
  read_stages "$family"
  wait_stage_colours "the $family page to show its device" page || return 1
  wait_idle || return 1
  press "Macros"
  wait_for "the macro tab to list the group" _lists_group || {
    cp "$work/tab.png" "$shots/${lower}_macro_recorder_tab.png"; return 1; }

  # The macro "Rec" (the row under its group: the rows have no accessible names), then Record.
  click 700 189
  park_pointer
  _selected() { screen_shot "$work/selected.png" && (( $(text_pixels "$work/selected.png" 276x487+620+150) > 0 )) && is_available "Record"; }
  wait_for "the macro selected" _selected || return 1
  local before after
  before="$(text_pixels "$work/selected.png" 330x300+940+165)"
  # (While it records, the button has another name, which tells that recording is armed: its
  # place is kept for the stop.)
  element_place "Record" || return 1
  local rx=$((ex + ew / 2)) ry=$((ey + eh / 2))
  # Record is clicked with the pointer, which then goes to the console, as a person's would.
  xdotool mousemove "$rx" "$ry" click 1
  wait_no_element "Record" || return 1
  screen_shot "$shots/${lower}_macro_recorder_armed.png"

  click_and_type_outside

  # Back to the record button: stop. The rows are shown.
  xdotool mousemove "$rx" "$ry"
  # (The pointer's way back is recorded too, as a person's would be: it is not waited on.)
  sleep 0.3
  xdotool click 1
  park_pointer
  wait_for "the content list to show the recorded rows" _rows_shown || {
    echo "content list text pixels: before $before, after $after"; return 1; }
  echo "content list text pixels: before $before, after $after"

  # The group file holds the recorded events.
  macro_events "$family" "$group" Rec
  [[ "$events" == "press left button,release left button,press A,release A,press B,release B," ]] || {
    echo "the macro does not hold the click and the keys"; return 1; }
  [[ "$delays" == 5 ]] || { echo "the macro has $delays delays, not 5"; return 1; }

  console_received_ab || return 1
  echo "ok: on the $family page the click and the keys typed outside the main window are recorded, stored and reached the console"
}
