#!/usr/bin/env bash
# The Brisa page's other tabs and its button dialog under Wine with the emulated Brisa mouse: the
# macro, advanced and lighting tabs each show (the page changes under each tab button), and the
# "Back button" caption opens the three-byte assignment dialog, in which Ctrl+A is chosen; the
# mouse holds it only after "Write to mouse" (the control tool shows button 4 as 02 01 04).
# Screenshots: brisa_tabs_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Brisa

start_program
button4() { emu show Brisa | sed -n '/^Profile 1 buttons:/,/^Profile 2/p' | sed -n 's/^ *button  4: .*\[\(.*\)\]$/\1/p'; }
_button4_is() { [[ "$(button4)" == "$1" ]]; }
# Pixels that differ between two screenshots.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//' || true; }
_tab_shows() { shot "tab_$1" && (( $(differing "$first" "$png") > 5000 )); }

# The Brisa page, once its mouse's stage colours show and the read is over.
choose_device Brisa
read_stages Brisa
wait_stage_colours "the Brisa page to show its mouse" tab_page || exit 1
wait_idle || exit 1
shot tab_page
first="$png"

# Each tab button shows its tab: the settings area changes from the page's first view.
for tab in "macros 550" "advanced 551" "lighting 534"; do
  set -- $tab
  press "$(skin_text English.xml "$2")"
  wait_for "the $1 tab to show" _tab_shows "$1" || exit 1
  echo "$1 tab: $(differing "$first" "$png") pixels differ from the first view"
done

# The assignment dialog from the "Back button" caption: Keys, the Ctrl box, Ctrl+A, OK.
before="$(button4)"
echo "button 4 before: $before"
assign_ctrl_a "$(skin_text English.xml 079)" dialog_keyedit
wait_idle || exit 1
shot dialog_caption
# Nothing reaches the mouse before the write button. (Nothing can be waited for here: a short
# time for a wrong write to show.)
sleep 1
[[ "$(button4)" == "$before" ]] || fail "the mouse changed before the write button"
press "$(skin_text English.xml 700)"
wait_for "the mouse to hold Ctrl+A on button 4" _button4_is "02 01 04" || { echo "button 4: $(button4)"; exit 1; }
echo "button 4 after the write: $(button4)"
echo "ok: the Brisa tabs show, and a button set in its dialog reaches the mouse with the write button"
