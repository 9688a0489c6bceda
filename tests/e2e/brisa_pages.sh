#!/usr/bin/env bash
# The Brisa and Brisa_Driver pages with their emulated mice under Wine. Choosing Brisa and then
# Brisa Driver in the device list shows each page (its accent colour) with the stage colours its
# mouse holds (as the control tool reports them). On each page a click on a DPI stage changes
# nothing in the mouse until "Write to mouse" is pressed; then the control tool reads the new
# current stage (Brisa_Driver: also its host bytes, which its side file keeps). A Brisa_Driver
# image saved through the save dialog is 40 960 bytes with the host bytes at 0xA0, and imported
# through the open dialog it brings the mouse back to what was saved.
# Screenshots: brisa_pages_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
export NORVELA_EMULATOR_RESTART_MS=1500
only_plugged Brisa Brisa_Driver

# Wine writes the side file beside its temporary folder; start from none.
temp_win="$("$WINE" cmd /c echo %TEMP% 2>/dev/null </dev/null | tr -d '\r')"
temp_unix="$("$WINE" winepath -u "$temp_win" 2>/dev/null </dev/null | tr -d '\r' || true)"
side_file=""
if [[ -n "$temp_unix" ]]; then
  side_file="$(dirname "$temp_unix")/Norvela_MacroBin/DriverTempCPIAndLedData.bin"
  rm -f "$side_file"
fi
echo "side file: ${side_file:-unknown}"

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

# The stage options have no names: 32 pixels wide at x 624, rows 40 pixels apart from y 158.
click_stage() { xdotool mousemove $((MX + 640)) $((MY + 174 + 40 * ($1 - 1))) click 1; park_pointer; }
write="$(skin_text English.xml 700)"
current_stage() { emu show "$1" | sed -n 's/^DPI stages: [0-9]* in use, current stage \([0-9]*\) .*/\1/p'; }
host_bytes() { emu show Brisa_Driver | sed -n 's/^Host bytes (LED and DPI): //p'; }
_stage_is() { [[ "$(current_stage "$1")" == "$2" ]]; }
_host_bytes_are() { [[ "$(host_bytes)" == "$1" ]]; }
_as_saved() { _host_bytes_are "$expected" && _stage_is Brisa_Driver 2; }

# Shows the page of family $1 (its name in the selector $2) and waits for its accent $3 and its
# mouse's stage colours; the screenshot is kept as $4.
show_page() {
  choose_device "$2"
  read_stages "$1"
  wait_stage_colours "the $1 page to show its mouse's stage colours" "$4" "$3" || exit 1
  for c in "${colours[@]}"; do echo "$1 colour #$c: $(count_colour "$png" "#$c") pixels"; done
  wait_idle || exit 1
}

# ---- Brisa ----------------------------------------------------------------------------------------
show_page Brisa Brisa 3DA5FF brisa_page
before="$(current_stage Brisa)"
echo "Brisa current stage before: $before"
click_stage 4
# Nothing reaches the mouse before the write button. (Nothing can be waited for here: a short
# time for a wrong write to show.)
sleep 1
[[ "$(current_stage Brisa)" == "$before" ]] || fail "the stage reached the Brisa mouse before the write button"
press "$write"
wait_for "the Brisa mouse's current stage 4 after the write" _stage_is Brisa 3 || {
  echo "current stage $(current_stage Brisa)"; exit 1; }
echo "Brisa current stage after the write: $(current_stage Brisa)"

# ---- Brisa_Driver ---------------------------------------------------------------------------------
show_page Brisa_Driver "Brisa Driver" FF5C8A brisa_driver_page
bytes_before="$(host_bytes)"
echo "Brisa_Driver host bytes before: $bytes_before"
click_stage 3
# As above: a short time for a wrong write to show.
sleep 1
[[ "$(host_bytes)" == "$bytes_before" ]] || fail "the host bytes reached the mouse before the write button"
step3="$(emu show Brisa_Driver | sed -n 's/^ *stage 3: step \([0-9]*\),.*/\1/p')"
expected="$(printf '02 %s FF %02X' "$(echo "$bytes_before" | cut -d' ' -f2)" "$step3")"
press "$write"
wait_for "the written host bytes $expected in the Brisa_Driver mouse" _host_bytes_are "$expected" || {
  echo "host bytes $(host_bytes)"; exit 1; }
echo "Brisa_Driver host bytes after the write: $(host_bytes) (expected $expected), current stage $(current_stage Brisa_Driver)"
[[ "$(current_stage Brisa_Driver)" == 2 ]] || fail "the Brisa_Driver mouse's current stage is not 3"
if [[ -n "$side_file" ]]; then
  side="$(od -An -tx1 "$side_file" 2>/dev/null | tr -s ' ' | sed 's/^ //' | tr 'a-f' 'A-F')"
  echo "side file: $side"
  [[ "$side" == "$expected" ]] || fail "the side file does not hold the written bytes"
fi

# Save: the save dialog, a new file name, Enter.
image="$work/driver_image.bin"
_image_saved() { [[ "$(stat -c %s "$image" 2>/dev/null || echo 0)" == 40960 ]]; }
wait_idle || exit 1
press "$(skin_text English.xml 555)"
answer_file_dialog "$(winpath "$image")"
wait_for "the saved image of 40960 bytes" _image_saved || { ls -l "$image" 2>&1; exit 1; }
wait_idle || exit 1
saved_bytes="$(od -An -tx1 -j $((0xA0)) -N 4 "$image" | tr -s ' ' | sed 's/^ //' | tr 'a-f' 'A-F')"
echo "saved image: $(stat -c %s "$image") bytes, bytes at 0xA0: $saved_bytes"
[[ "$saved_bytes" == "$expected" ]] || fail "the saved image does not carry the host bytes at 0xA0"

# Another stage written, then the image imported: the mouse is as saved again.
click_stage 1
press "$write"
wait_for "stage 1 written to the Brisa_Driver mouse" _stage_is Brisa_Driver 0 || exit 1
echo "after writing stage 1: host bytes $(host_bytes), current stage $(current_stage Brisa_Driver)"
wait_idle || exit 1
press "$(skin_text English.xml 556)"
answer_file_dialog "$(winpath "$image")"
wait_for "the imported image to bring the mouse back" _as_saved || {
  echo "host bytes $(host_bytes), current stage $(current_stage Brisa_Driver)"; exit 1; }
echo "after the import: host bytes $(host_bytes), current stage $(current_stage Brisa_Driver)"
# The page after the import, once no device job runs and it takes input again.
wait_idle || exit 1
wait_available "$write" || exit 1
shot brisa_driver_imported
echo "ok"
