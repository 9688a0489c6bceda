#!/usr/bin/env bash
# Importing a 1000-byte file on the Velk page under Wine, as a user does it: the Import button, the
# open-file dialog, the file name typed and Enter. The skin's message box comes up (after the
# progress box has gone) and says what was wrong; the control tool shows the device as it was.
# The screenshot of the message is kept in build/test-logs/velk_import_wrong_size.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }
[[ -f "$tool" ]] || { echo "no $tool"; exit 1; }
logs="$top/build/test-logs"
mkdir -p "$logs"

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"

emu() { "$WINE" "$tool" "$@" 2>/dev/null | tr -d '\r'; }
for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

head -c 1000 /dev/urandom >"$work/short.bin"

program=""
cleanup() {
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

# Windows of the program with the given size ("544x394" the progress box, "420x220" the message box).
windows_sized() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $1\$" && echo "$w"
  done
  return 0
}
device_state() { emu show Velk; }

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"

# Connected once the start-up job's progress box has come and gone.
for i in $(seq 1 100); do [[ -z "$(windows_sized 544x394)" ]] && break; sleep 0.1; done
sleep 1
before="$(device_state)"
[[ -n "$before" ]] || { echo "the control tool shows nothing"; exit 1; }

# The Import button (110 x 32 at 726,667 of the window, above the language bar).
xdotool mousemove $((X + 781)) $((Y + 683)) click 1
dialog=""
for i in $(seq 1 100); do
  dialog="$(xdotool search --onlyvisible --name '^Please Seleted File$' 2>/dev/null | head -n 1 || true)"
  [[ -n "$dialog" ]] && break
  sleep 0.1
done
[[ -n "$dialog" ]] || { echo "no open-file dialog"; import -display "$DISPLAY" -window root "png:$logs/velk_import_wrong_size.png"; exit 1; }
echo "open-file dialog $dialog"
sleep 0.5
xdotool type --delay 20 "$(winpath "$work/short.bin")"
xdotool key Return

box=""
progress_seen_with_box=""
for i in $(seq 1 150); do
  box="$(windows_sized 420x220 | head -n 1)"
  if [[ -n "$box" ]]; then
    [[ -n "$(windows_sized 544x394)" ]] && progress_seen_with_box=yes
    break
  fi
  sleep 0.1
done
sleep 0.5
import -display "$DISPLAY" -window root "png:$logs/velk_import_wrong_size.png" 2>/dev/null || true
[[ -n "$box" ]] || { echo "no message box after importing a 1000-byte file"; exit 1; }
echo "message box $box (screenshot: $logs/velk_import_wrong_size.png)"
[[ -z "$progress_seen_with_box" ]] || { echo "the message box came while the progress box was still up"; exit 1; }

# The box carries text: a good part of its label area is drawn in the label's light text colour.
eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/BOX_/')"
text_pixels="$(convert "$logs/velk_import_wrong_size.png" -crop 324x100+$((BOX_X + 76))+$((BOX_Y + 56)) +repage \
  -fuzz 20% -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)"
echo "message text pixels: $text_pixels"
(( text_pixels >= 150 )) || { echo "the message box shows no text"; exit 1; }

# OK closes it; the device was never written.
xdotool mousemove $((BOX_X + 420 - 16 - 48)) $((BOX_Y + 220 - 28)) click 1
for i in $(seq 1 50); do [[ -z "$(windows_sized 420x220)" ]] && break; sleep 0.1; done
[[ -z "$(windows_sized 420x220)" ]] || { echo "the message box did not close on OK"; exit 1; }
after="$(device_state)"
if [[ "$before" != "$after" ]]; then
  echo "the device changed:"; diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "the control tool shows the device unchanged"
echo "ok"
