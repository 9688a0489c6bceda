#!/usr/bin/env bash
# Importing a 1000-byte file on the Velk page under Wine, as a user does it: the Import button, the
# open-file dialog, the file name typed and Enter. The skin's message box comes up (after the
# progress box has gone) and says what was wrong; the control tool shows the device as it was.
# The screenshot of the message is kept in build/test-logs/velk_import_wrong_size.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Velk
head -c 1000 /dev/urandom >"$work/short.bin"

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

# Connected once the start-up read is over: the page takes input and no progress box is up.
wait_available "DPI stage 1" || exit 1
wait_idle || exit 1
before="$(emu show Velk)"
[[ -n "$before" ]] || fail "the control tool shows nothing"

press "$(skin_text English.xml 556)"
answer_file_dialog "$(winpath "$work/short.bin")"

# The message box (420 x 220) comes, and not while the progress box is still up.
_box_or_fail() {
  box="$(window_of_size 420x220 | head -n 1)"
  [[ -n "$box" ]] || return 1
  [[ -z "$(window_of_size 544x394)" ]] || fail "the message box came while the progress box was still up"
}
wait_for "a message box after importing a 1000-byte file" _box_or_fail || exit 1
echo "message box $box"

# The box carries text: a good part of its label area is drawn in the label's light text colour.
window_place "$box"
BOX_X=$X BOX_Y=$Y
_box_text() {
  import -display "$DISPLAY" -window root "png:$shots/velk_import_wrong_size.png" 2>/dev/null || return 1
  text_pixels="$(convert "$shots/velk_import_wrong_size.png" -crop 324x100+$((BOX_X + 76))+$((BOX_Y + 56)) +repage \
    -fuzz 20% -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)"
  (( text_pixels >= 150 ))
}
wait_for "the message box to show its text" _box_text || { echo "message text pixels: $text_pixels"; exit 1; }
echo "message text pixels: $text_pixels (screenshot: $shots/velk_import_wrong_size.png)"

# It says what was wrong: the file's size against the device's (the text the accessibility tool
# reads from the box).
a11y_tree || exit 1
grep -E '"This file holds 1000 bytes, but a configuration file of this device holds exactly [0-9]+ bytes\.' "$work/tree.txt" ||
  { grep -A8 '^window' "$work/tree.txt" | head -n 30; fail "the box does not name the file's size"; }

# OK closes it; the device was never written.
press "OK"
wait_no_window_of_size 420x220 "the message box to close on OK" || exit 1
after="$(emu show Velk)"
if [[ "$before" != "$after" ]]; then
  echo "the device changed:"; diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "the control tool shows the device unchanged"
echo "ok"
