#!/usr/bin/env bash
# The button assignment dialog, the recoil tab and the macro tab of the Dorn and Quill pages under
# Wine with their emulated mice (the page chosen in the device list): pressing the "Back button"
# caption opens the dialog; with the keys category, the Ctrl box and Ctrl+A typed on the virtual
# display (xdotool), OK makes the control tool show the new assignment (type 2, Ctrl, key 04); the
# recoil tab shows the device's first preset and a shot count typed there reaches the device's
# record; the macro tab lists the family's default groups. Screenshots: dorn_dialog_*.png,
# quill_dialog_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
source "$top/tests/e2e/lib/recorder.sh"
halvren_e2e_setup
only_plugged Dorn Quill

# No macro folder yet: each macro tab starts from the family's default groups.
macro_folder
rm -rf "$macros"

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

button4() { emu show "$1" | sed -n '/^Profile 1 buttons:/,/^Profile 2/p' | sed -n 's/^ *button  4: .*\[\(.*\)\]$/\1/p'; }
record0() { emu show "$1" | sed -n 's/^ *0: \[\([0-9A-F ]*\)\].*/\1/p'; }
# Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
text_pixels() {
  convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
lists_groups() { shot "${lower}_dialog_macro_tab" && (( $(text_pixels "$png" 276x487+620+150) > 200 )); }
record_is() { [[ "$(record0 "$family")" == "$1"* ]]; }

# One family: $1 name, $2 its accent colour.
check_family() {
  family="$1" lower="${1,,}"
  local accent="$2" rec
  choose_device "$family"
  # The page shows its device: the accent and its stage colours in their swatches.
  read_stages "$family"
  wait_stage_colours "the $family page to show its device" "${lower}_dialog_page" "$accent" || return 1
  wait_idle || return 1
  echo "$family button 4 before: $(button4 "$family")"
  [[ "$(button4 "$family")" == "01 08 00 00" ]] || fail "unexpected factory assignment of button 4"

  # The fourth caption ("Back button") on the right of the mouse picture opens the dialog.
  assign_ctrl_a "Back button" "${lower}_dialog_keyedit"
  wait_for "the $family device to hold Ctrl+A on button 4" _button4_is "02 01 00 04" || {
    echo "$family button 4: $(button4 "$family")"; return 1; }
  echo "$family button 4 after: $(button4 "$family")"
  wait_idle || return 1
  shot "${lower}_dialog_caption"

  # The recoil tab: the device's first preset is shown; a typed shot count reaches record 0.
  rec="$(record0 "$family")"
  echo "$family record 0 before: $rec"
  press "Recoil presets"
  wait_for "the recoil tab to show the first preset" _tree_has 'radio button "AKM" [checked' || return 1
  shot "${lower}_dialog_recoil_tab"
  type_shot_count 33
  wait_for "the shot count 33 in the $family device's record 0" record_is "FD 21" || {
    echo "$family record 0: $(record0 "$family")"; return 1; }
  echo "$family record 0 after: $(record0 "$family")"
  shot "${lower}_dialog_recoil_edited"

  # The macro tab lists the family's default groups.
  press "Macros"
  wait_for "the $family macro tab to list its groups" lists_groups || return 1
  echo "$family macro tab text pixels: $(text_pixels "$png" 276x487+620+150)"
}
_button4_is() { [[ "$(button4 "$family")" == "$1" ]]; }

check_family Dorn FFB020 || exit 1
check_family Quill 8B7CFF || exit 1
echo "ok"
