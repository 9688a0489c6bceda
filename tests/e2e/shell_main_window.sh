#!/usr/bin/env bash
# The product with the emulated devices: the main window is titled with the English text of
# "*088"; the progress box shows while the start-up connect runs and goes when it ends; choosing
# another entry of the device selector shows another page.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }
echo "expected title: $title"

# Keep the Velk device busy (its state lock held and fresh) so that the start-up connect lasts
# until the progress box has been seen.
mkdir "$state/Velk.lock"
( while [[ ! -e "$work/release" ]]; do touch "$state/Velk.lock"; sleep 0.3; done; rmdir "$state/Velk.lock" 2>/dev/null || true ) &
holder=$!

on_cleanup 'touch "$work/release"; wait "$holder" 2>/dev/null'

start_halvren "$exe"

wait_main_window "$title" || exit 1
echo "main window titled \"$(xdotool getwindowname "$main")\""

park_pointer
# The device stays busy until the box has been seen, so this wait cannot miss it.
wait_window_of_size 544x394 "the progress box during the start-up connect" || exit 1
echo "progress box shown"
import -display "$DISPLAY" -window root "$shots/shell_main_window_progress.png"
touch "$work/release"
wait "$holder" 2>/dev/null || true
wait_idle "the progress box to go after the connect" || exit 1
echo "progress box gone"
# The first page has been read and painted: its first stage slider takes input.
wait_available "DPI stage 1" || exit 1
first="$work/first.png"
second="$work/second.png"
import -display "$DISPLAY" -window "$main" "$first"

# The device selector sits in the caption bar: a click on it opens its list (a window of its own),
# a click on the second entry chooses it and closes the list.
visible_windows() { xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null | wc -l; }
_list_open() { (( $(visible_windows) >= 2 )) && ! has_state invisible "Device" "Dorn"; }
_list_closed() { (( $(visible_windows) == 1 )); }
click_role "combo box" "Device" || exit 1
wait_for "the device list to open" _list_open || exit 1
click_element "Device" "Dorn"
wait_for "the device list to close" _list_closed || exit 1
wait_state selected "Device" "Dorn" || exit 1
# Only the page area below the caption bar counts.
_page_changed() {
  import -display "$DISPLAY" -window "$main" "$second"
  diff=$(compare -metric AE -extract 1310x690+0+50 "$first" "$second" null: 2>&1 || true)
  [[ "${diff%%.*}" =~ ^[0-9]+$ ]] && (( ${diff%%.*} > 300 ))
}
wait_for "the page to change after choosing another device" _page_changed || { echo "differing pixels: $diff"; exit 1; }
echo "pixels that differ after choosing another device: $diff"
cp "$first" "$shots/shell_main_window_first.png"; cp "$second" "$shots/shell_main_window_second.png"

# A normal close ends the program with exit code 0.
"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
_running() { kill -0 "$program" 2>/dev/null; }
wait_gone "Halvren to close" _running || exit 1
rc=0; wait "$program" || rc=$?
program=""
echo "exit code: $rc"
[[ $rc -eq 0 ]]
