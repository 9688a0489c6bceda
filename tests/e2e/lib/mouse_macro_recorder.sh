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
#   mouse_macro_recorder <Family> <device-list entry: 0 Velk, 1 Dorn, 2 Quill>
set -euo pipefail
source "$top/tests/e2e/lib/recorder.sh"

mouse_macro_recorder() {
  local family="$1" entry="$2" lower="${1,,}"
  dist="${HALVREN_DIST_DIR:-$top/dist}"
  exe="$dist/Halvren.exe"
  tool="$dist/norvela-emu.exe"
  macrotool="$dist/HalvrenMacroTool.exe"
  local f
  for f in "$exe" "$tool" "$macrotool"; do [[ -f "$f" ]] || { echo "no $f"; return 1; }; done
  shots="${HALVREN_SHOTS:-$top/build/test-logs}"
  mkdir -p "$shots"

  work="$(mktemp -d)"
  local state="$work/devices"
  mkdir -p "$state"
  export NORVELA_EMULATOR_DIR="$(winpath "$state")"
  emu() { "$WINE" "$tool" "$@" 2>/dev/null </dev/null | tr -d '\r'; }
  for f in Tarn Brisa Brisa_Driver Velk Dorn Quill; do [[ "$f" == "$family" ]] || emu unplug "$f" >/dev/null; done
  emu plug "$family" >/dev/null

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

  local title
  title="$(skin_text English.xml 088)"
  program=""
  console=""
  trap 'kill_halvren; [[ -n "$console" ]] && kill "$console" 2>/dev/null || true; rm -rf "$work"' EXIT

  start_console || return 1
  cd /tmp
  start_halvren "$exe"
  wait_main_window "$title" || return 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
  echo "main window ${ww}x${wh} at ${wx},${wy}; console ${cwidth}x${cheight} at ${cx},${cy}"
  click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep 0.3; }
  shot() { import -display "$DISPLAY" -window root "png:$work/screen.png" 2>/dev/null;
           convert "$work/screen.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$1"; }
  # Pixels of the list text colour in a part of a screenshot: text_pixels file WxH+X+Y
  text_pixels() {
    convert "$1" -crop "$2" +repage -fill black +opaque '#E6EAF0' -fill white -opaque '#E6EAF0' \
      -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
  }
  console_point "$wx" "$wy" || return 1

  # The family's page from the device list (once no progress box is open); Velk's is the first.
  if (( entry > 0 )); then
    local i
    for i in $(seq 1 300); do [[ -z "$(progress_windows)" ]] && break; sleep 0.1; done
    click 720 22
    sleep 0.5
    click 720 $((54 + 28 * entry))
    xdotool mousemove $((wx + 40)) $((wy + 700))
  fi

  # The device is read and the page enabled when the macro tab opens and lists the group. A read
  # shows the profile tab again, so the tab has to list the group twice, a few seconds apart.
  local listed=0 n
  for i in $(seq 1 60); do
    click 673 79
    shot "$work/tab.png"
    n="$(text_pixels "$work/tab.png" 276x487+620+150)"
    if (( n > 50 )); then
      listed=$((listed + 1))
      (( listed >= 2 )) && break
      sleep 3
    else
      listed=0
      # A choice the device list missed is made again.
      if (( entry > 0 && i % 10 == 0 )); then click 720 22; sleep 0.5; click 720 $((54 + 28 * entry)); fi
      sleep 1
    fi
  done
  (( listed >= 2 )) || { cp "$work/tab.png" "$shots/${lower}_macro_recorder_tab.png"; echo "the macro tab lists no group"; return 1; }

  # The macro "Rec" (the row under its group), then the record button.
  click 700 189
  shot "$work/selected.png"
  local before after
  before="$(text_pixels "$work/selected.png" 330x300+940+165)"
  click 996 590
  shot "$shots/${lower}_macro_recorder_armed.png"

  click_and_type_outside

  # Back to the record button: stop. The rows are shown.
  xdotool mousemove $((wx + 990)) $((wy + 585))
  sleep 0.3
  click 996 590
  sleep 1
  shot "$shots/${lower}_macro_recorder_rows.png"
  after="$(text_pixels "$shots/${lower}_macro_recorder_rows.png" 330x300+940+165)"
  echo "content list text pixels: before $before, after $after"
  (( after > before + 50 )) || { echo "the content list shows no recorded rows"; return 1; }

  # The group file holds the recorded events.
  macro_events "$family" "$group" Rec
  [[ "$events" == "press left button,release left button,press A,release A,press B,release B," ]] || {
    echo "the macro does not hold the click and the keys"; return 1; }
  [[ "$delays" == 5 ]] || { echo "the macro has $delays delays, not 5"; return 1; }

  console_received_ab || return 1
  echo "ok: on the $family page the click and the keys typed outside the main window are recorded, stored and reached the console"
}
