#!/usr/bin/env bash
# The keyboard page under Wine with the emulated Tarn keyboard: choosing "Tarn" in the device
# selector shows the page with the keyboard's keys (every key button labelled once the keyboard
# has been read); pressing the A key opens the key dialog, where the Ctrl box and Ctrl+A typed
# on the virtual display (xdotool) make "Ctrl+A"; OK and "Write to keyboard" put it on the
# keyboard (the control tool shows A's code as a combination slot holding 81 04). The FN button
# opens the dialog with the FN list, a B typed there reaches FN_1; the macro button opens the
# keyboard macro window. Screenshots: build/test-logs/tarn_page_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Tarn

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

# Byte `index` (0-based) of profile `p`'s key codes as the control tool shows them.
key_code() {
  emu show Tarn | sed -n "/^Profile $1:/,/combinations/p" | sed -n '/key codes/,/combinations/p' \
    | grep -v 'key codes\|combinations' | tr -s ' \n' ' ' | awk -v i="$2" '{ print $(i + 1) }'
}
combinations() { emu show Tarn | sed -n "/^Profile $1:/,/FN keys/p" | sed -n 's/^ *combinations: //p'; }
fn_keys() { emu show Tarn | sed -n "/^Profile $1:/,/FN keys/p" | sed -n 's/^ *FN keys: //p'; }
_a_key_combination() { [[ "$(key_code 1 59)" == E* ]]; }
_fn1_is_b() { [[ "$(fn_keys 1)" == 05* ]]; }
# The key buttons are labelled from the keyboard read: their text colour fills the key area.
_keys_labelled() {
  shot keys && convert "$png" -crop 969x286+170+104 +repage "$work/keys.png" &&
    (( $(count_colour "$work/keys.png" "#E6EAF0") >= 400 ))
}

choose_device Tarn
wait_for "the page to show the keyboard's keys" _keys_labelled || exit 1
echo "key label pixels: $(count_colour "$work/keys.png" "#E6EAF0")"
wait_available "A" || exit 1
wait_idle || exit 1
[[ "$(key_code 1 59)" == "04" ]] || fail "unexpected factory code of the A key: $(key_code 1 59)"
echo "combinations before: $(combinations 1)"

# The A key (KB_3B) opens the key dialog: the Ctrl box, then Ctrl+A on the keyboard, OK.
press "A"
wait_window_of_size 640x560 "the key dialog after pressing the A key" || exit 1
dialog="$window"
press "Ctrl"
wait_for "the Ctrl box checked" _tree_has 'check box "Ctrl" [checked' || exit 1
wait_for "the dialog to have the keyboard" _has_keyboard || exit 1
xdotool key ctrl+a
wait_for "the dialog to show the key Ctrl+A" _tree_has 'text "Ctrl+A"' || exit 1
shot key_dialog "$dialog"
press "OK"
wait_no_window_of_size 640x560 "the key dialog to close on OK" || exit 1
# Nothing reaches the keyboard before the write. (Nothing can be waited for here: a short time for
# a wrong write to show.)
sleep 0.5
[[ "$(key_code 1 59)" == "04" ]] || fail "the key reached the keyboard before the write"

press "$(skin_text English.xml 981)"
wait_for "a combination on the keyboard's A key" _a_key_combination || { echo "A key: $(key_code 1 59)"; exit 1; }
code="$(key_code 1 59)"
echo "A key after the write: $code; combinations: $(combinations 1)"
slot=$(( 0x${code} - 0xE0 ))
pair="$(combinations 1 | awk -v s="$slot" '{ print $(2 * s + 1) " " $(2 * s + 2) }')"
echo "slot $((slot + 1)): $pair"
[[ "$pair" == "81 04" ]] || fail "the keyboard's slot does not hold Ctrl+A"
[[ "$(combinations 1)" == "81 06 81 19"* ]] || fail "the keyboard lost its own combinations"
wait_idle || exit 1
shot written

# The FN layer: "FN keys" opens the dialog with the FN list on FN_1; B is typed there.
press "$(skin_text English.xml 979)"
wait_window_of_size 640x560 "the FN dialog" || exit 1
dialog="$window"
wait_element "OK" || exit 1
wait_for "the dialog to have the keyboard" _has_keyboard || exit 1
xdotool key b
wait_for "the dialog to show the key B" _tree_has 'text "B"' || exit 1
shot fn_dialog "$dialog"
press "OK"
wait_no_window_of_size 640x560 "the FN dialog to close on OK" || exit 1
press "$(skin_text English.xml 981)"
wait_for "B on the keyboard's FN_1" _fn1_is_b || { echo "FN keys: $(fn_keys 1)"; exit 1; }
echo "FN keys after the write: $(fn_keys 1)"

# The macro window.
wait_idle || exit 1
press "$(skin_text English.xml 980)"
wait_window_of_size 1000x560 "the macro window" || exit 1
macros="$window"
wait_idle || exit 1
shot macro_window "$macros"
xdotool key Escape
wait_no_window_of_size 1000x560 "the macro window to close on Escape" || exit 1
echo "ok"
