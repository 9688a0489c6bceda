#!/usr/bin/env bash
# The recoil tab of the Brisa page under Wine with the emulated Brisa mouse (the page chosen in the
# device list): the tab shows the AKM preset from the mouse's first record, a shot count typed
# there reaches that record (stored minus 1, as the control tool shows its pattern), and the 762mm
# preset shows three columns. Screenshots: brisa_recoil_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Brisa

start_program
# The pattern bytes of recoil record $1 (from 1) as the control tool shows them.
pattern() { emu show Brisa | sed -n "s/^ *recoil $1: .* pattern \(.*\)$/\1/p"; }
_shots_stored() { [[ "$(pattern 1 | awk '{ print $2 }')" == "$1" ]]; }
# Pixels of one colour in a part of a screenshot: colour_in file WxH+X+Y #RRGGBB
colour_in() {
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
_swatch_red() { shot tab && (( $(colour_in "$png" 56x24+766+378 '#FF0000') > 800 )); }
_blue_shown() { shot 762mm && (( $(count_colour "$png" '#0000FF') > 800 )); }

# The Brisa page, once its mouse's stage colours show and the read is over.
choose_device Brisa
read_stages Brisa
wait_stage_colours "the Brisa page to show its mouse" page || exit 1
wait_idle || exit 1
before="$(pattern 1)"
echo "record 1 before: $before"

# The recoil tab shows AKM: its colour swatch is the record's colour (red, the first stage's too).
press "$(skin_text English.xml 553)"
wait_for "the recoil tab to show the AKM record's colour" _swatch_red || exit 1
echo "AKM colour swatch red pixels: $(colour_in "$png" 56x24+766+378 '#FF0000')"

# Shots: the factory's 3 becomes 33 with a 3 typed at its end (an emptied count edit would read
# as 1 at once), stored as 32 (0x20) in the record's second pattern byte. The count edit has no
# name: its place on the tab.
[[ "$(echo "$before" | awk '{ print $2 }')" == 02 ]] || fail "unexpected factory shot count"
xdotool mousemove $((MX + 793)) $((MY + 246)) click 1
park_pointer
xdotool key End
xdotool type --delay 80 3
xdotool key Tab
wait_for "the shot count 33 in the mouse's record 1" _shots_stored 20 || { echo "record 1: $(pattern 1)"; exit 1; }
after="$(pattern 1)"
echo "record 1 after: $after"
shot edited
[[ "$(echo "$after" | cut -d' ' -f3-)" == "$(echo "$before" | cut -d' ' -f3-)" ]] || fail "other bytes of the record changed"

# 762mm: three columns (records 8, 9 and 10), the third swatch blue.
press "762mm"
wait_for "the 762mm preset to show its third record" _blue_shown || exit 1
echo "762mm blue swatch pixels: $(count_colour "$png" '#0000FF')"
echo "ok"
