#!/usr/bin/env bash
# The Brisa and Brisa_Driver pages with their emulated mice under Wine. Choosing Brisa and then
# Brisa Driver in the device list shows each page (its accent colour) with the stage colours its
# mouse holds (as the control tool reports them). On each page a click on a DPI stage changes
# nothing in the mouse until "Write to mouse" is pressed; then the control tool reads the new
# current stage (Brisa_Driver: also its host bytes, which its side file keeps). A Brisa_Driver
# image saved through the save dialog is 40 960 bytes with the host bytes at 0xA0, and imported
# through the open dialog it brings the mouse back to what was saved.
# Screenshots: brisa_page.png, brisa_driver_page.png, brisa_driver_imported.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
export NORVELA_EMULATOR_RESTART_MS=1500

for family in Tarn Velk Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Brisa >/dev/null
emu plug Brisa_Driver >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  local shots="${HALVREN_SHOTS:-$top/build/test-logs}"
  mkdir -p "$shots" && cp "$work"/*.png "$shots/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Wine writes the side file beside its temporary folder; start from none.
temp_win="$("$WINE" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')"
temp_unix="$("$WINE" winepath -u "$temp_win" 2>/dev/null | tr -d '\r' || true)"
side_file=""
if [[ -n "$temp_unix" ]]; then
  side_file="$(dirname "$temp_unix")/Norvela_MacroBin/DriverTempCPIAndLedData.bin"
  rm -f "$side_file"
fi
echo "side file: ${side_file:-unknown}"

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"

shot() { shot_main "$1"; }
wait_no_progress() {
  local i
  for i in $(seq 1 300); do [[ -z "$(progress_windows)" ]] && return 0; sleep 0.1; done
  return 1
}
# Entry $1 of the device list (3 Brisa, 4 Brisa Driver), rows of 28 pixels below the field.
# The list is a window of its own (170 pixels wide): the entry is clicked only once it is open,
# so that a click never lands on the page below.
list_open() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 170x' && return 0
  done
  return 1
}
choose_device() {
  wait_no_progress || true
  local try i
  for try in 1 2 3 4 5; do
    xdotool mousemove $((X + 720)) $((Y + 22)) sleep 0.3 click 1
    for i in $(seq 1 20); do list_open && break; sleep 0.1; done
    if list_open; then
      sleep 0.3
      xdotool mousemove $((X + 720)) $((Y + 54 + 28 * $1)) click 1
      xdotool mousemove $((X + 40)) $((Y + 700))
      sleep 0.5
      return 0
    fi
    sleep 0.5
  done
  echo "the device list did not open"
  return 1
}
# The stage options: 32 pixels wide at x 624, rows 40 pixels apart from y 158.
click_stage() { xdotool mousemove $((X + 640)) $((Y + 174 + 40 * ($1 - 1))) click 1; xdotool mousemove $((X + 40)) $((Y + 700)); }
# The bottom row: "Write to mouse" (170 wide at 608), Save (90 at 786), Import (90 at 884).
click_write() { xdotool mousemove $((X + 693)) $((Y + 683)) click 1; xdotool mousemove $((X + 40)) $((Y + 700)); }
current_stage() { emu show "$1" | sed -n 's/^DPI stages: [0-9]* in use, current stage \([0-9]*\) .*/\1/p'; }
host_bytes() { emu show Brisa_Driver | sed -n 's/^Host bytes (LED and DPI): //p'; }

# Waits until the page of $1 (file name $2) shows its accent $3 and its mouse's stage colours.
shows_device() {
  local family="$1" png="$2" accent="$3" show inuse ok="" i c n
  show="$(emu show "$family")"
  mapfile -t colours < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step [0-9]*, colour #\([0-9A-F]\{6\}\).*/\1/p')
  inuse="$(echo "$show" | sed -n 's/^DPI stages: \([0-9]*\) in use.*/\1/p')"
  [[ ${#colours[@]} -eq 7 && "$inuse" =~ ^[1-7]$ ]] || { echo "$family: the control tool reported no stages"; return 1; }
  colours=("${colours[@]:0:$inuse}")
  for i in $(seq 1 150); do
    shot "$png"
    ok=yes
    (( $(count_colour "$png" "#$accent") >= 100 )) || ok=""
    for c in "${colours[@]}"; do
      [[ -z "$ok" ]] && break
      [[ "$c" == "FFFFFF" ]] && continue
      (( $(count_colour "$png" "#$c") >= 200 )) || ok=""
    done
    [[ -n "$ok" ]] && break
    sleep 0.2
  done
  for c in "${colours[@]}"; do echo "$family colour #$c: $(count_colour "$png" "#$c") pixels"; done
  [[ -n "$ok" ]] || { echo "the $family page does not show its mouse's stage colours"; return 1; }
}

# ---- Brisa ----------------------------------------------------------------------------------------
choose_device 3 || exit 1
shows_device Brisa "$work/brisa_page.png" 3DA5FF || exit 1
before="$(current_stage Brisa)"
echo "Brisa current stage before: $before"
click_stage 4
sleep 1
[[ "$(current_stage Brisa)" == "$before" ]] || { echo "the stage reached the Brisa mouse before the write button"; exit 1; }
click_write
sleep 0.5
wait_no_progress
after=""
for i in $(seq 1 50); do after="$(current_stage Brisa)"; [[ "$after" == 3 ]] && break; sleep 0.2; done
echo "Brisa current stage after the write: $after"
[[ "$after" == 3 ]] || { echo "the write did not reach the Brisa mouse"; exit 1; }

# ---- Brisa_Driver ---------------------------------------------------------------------------------
choose_device 4 || exit 1
shows_device Brisa_Driver "$work/brisa_driver_page.png" FF5C8A || exit 1
bytes_before="$(host_bytes)"
echo "Brisa_Driver host bytes before: $bytes_before"
click_stage 3
sleep 1
[[ "$(host_bytes)" == "$bytes_before" ]] || { echo "the host bytes reached the mouse before the write button"; exit 1; }
click_write
sleep 0.5
wait_no_progress
step3="$(emu show Brisa_Driver | sed -n 's/^ *stage 3: step \([0-9]*\),.*/\1/p')"
expected="$(printf '02 %s FF %02X' "$(echo "$bytes_before" | cut -d' ' -f2)" "$step3")"
bytes=""
for i in $(seq 1 50); do bytes="$(host_bytes)"; [[ "$bytes" == "$expected" ]] && break; sleep 0.2; done
echo "Brisa_Driver host bytes after the write: $bytes (expected $expected), current stage $(current_stage Brisa_Driver)"
[[ "$bytes" == "$expected" ]] || { echo "the write did not reach the Brisa_Driver mouse"; exit 1; }
[[ "$(current_stage Brisa_Driver)" == 2 ]] || { echo "the Brisa_Driver mouse's current stage is not 3"; exit 1; }
if [[ -n "$side_file" ]]; then
  side="$(od -An -tx1 "$side_file" 2>/dev/null | tr -s ' ' | sed 's/^ //' | tr 'a-f' 'A-F')"
  echo "side file: $side"
  [[ "$side" == "$expected" ]] || { echo "the side file does not hold the written bytes"; exit 1; }
fi

# Save: the save dialog, a new file name, Enter.
image="$work/driver_image.bin"
dialog_answer() {
  local dialog="" i
  for i in $(seq 1 100); do
    dialog="$(xdotool search --onlyvisible --name '^Please Seleted File$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$dialog" ]] && break
    sleep 0.1
  done
  [[ -n "$dialog" ]] || { echo "no file dialog"; import -display "$DISPLAY" -window root "png:$work/brisa_driver_dialog.png"; return 1; }
  sleep 0.5
  xdotool type --delay 20 "$1"
  xdotool key Return
}
xdotool mousemove $((X + 831)) $((Y + 683)) click 1
dialog_answer "$(winpath "$image")" || exit 1
for i in $(seq 1 100); do [[ -f "$image" ]] && break; sleep 0.1; done
wait_no_progress
size="$(stat -c %s "$image" 2>/dev/null || echo 0)"
saved_bytes="$(od -An -tx1 -j $((0xA0)) -N 4 "$image" | tr -s ' ' | sed 's/^ //' | tr 'a-f' 'A-F')"
echo "saved image: $size bytes, bytes at 0xA0: $saved_bytes"
[[ "$size" == 40960 ]] || { echo "the saved Brisa_Driver image is not 40960 bytes"; exit 1; }
[[ "$saved_bytes" == "$expected" ]] || { echo "the saved image does not carry the host bytes at 0xA0"; exit 1; }

# Another stage written, then the image imported: the mouse is as saved again.
click_stage 1
click_write
sleep 0.5
wait_no_progress
for i in $(seq 1 50); do [[ "$(current_stage Brisa_Driver)" == 0 ]] && break; sleep 0.2; done
echo "after writing stage 1: host bytes $(host_bytes), current stage $(current_stage Brisa_Driver)"
[[ "$(current_stage Brisa_Driver)" == 0 ]] || { echo "stage 1 was not written"; exit 1; }
xdotool mousemove $((X + 929)) $((Y + 683)) click 1
dialog_answer "$(winpath "$image")" || exit 1
back=""
for i in $(seq 1 150); do
  if [[ "$(host_bytes)" == "$expected" && "$(current_stage Brisa_Driver)" == 2 ]]; then back=yes; break; fi
  sleep 0.2
done
echo "after the import: host bytes $(host_bytes), current stage $(current_stage Brisa_Driver)"
[[ -n "$back" ]] || { echo "the imported image did not bring the mouse back"; exit 1; }
# The page reads the mouse again after its restart and shows stage 3 as current.
sleep 3
wait_no_progress
shot "$work/brisa_driver_imported.png"
echo "ok"
