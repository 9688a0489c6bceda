#!/usr/bin/env bash
# The product with the emulated devices: the main window is titled with the English text of
# "*088"; the progress box shows while the start-up connect runs and goes when it ends; choosing
# another entry of the device selector shows another page.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }
echo "expected title: $title"

# Keep the Velk device busy (its state lock held and fresh) so that the start-up connect lasts
# until the progress box has been seen.
mkdir "$state/Velk.lock"
( while [[ ! -e "$work/release" ]]; do touch "$state/Velk.lock"; sleep 0.3; done; rmdir "$state/Velk.lock" 2>/dev/null || true ) &
holder=$!

program=""
cleanup() {
  touch "$work/release"
  wait "$holder" 2>/dev/null || true
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"

wait_main_window "$title" || exit 1
echo "main window titled \"$(xdotool getwindowname "$main")\""

progress_windows() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 544x394' && echo "$w"
  done
  return 0
}

seen=""
for i in $(seq 1 100); do
  [[ -n "$(progress_windows)" ]] && { seen=yes; break; }
  sleep 0.1
done
[[ -n "$seen" ]] || { echo "the progress box did not appear during the start-up connect"; exit 1; }
echo "progress box shown"
if [[ -n "${HALVREN_SHOTS:-}" ]]; then sleep 0.5; import -display "$DISPLAY" -window root "$HALVREN_SHOTS/progress.png"; fi
touch "$work/release"
wait "$holder" 2>/dev/null || true
gone=""
for i in $(seq 1 200); do
  [[ -z "$(progress_windows)" ]] && { gone=yes; break; }
  sleep 0.1
done
[[ -n "$gone" ]] || { echo "the progress box did not go away after the connect"; exit 1; }
echo "progress box gone"
sleep 1

eval "$(xdotool getwindowgeometry --shell "$main")"
first="$work/first.png"
second="$work/second.png"
import -display "$DISPLAY" -window "$main" "$first"

# The device selector sits in the caption bar; its list opens below it, one 28-pixel row per
# entry. Choose the second entry.
visible_windows() { xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null | wc -l; }
cx=$((X + 718)); cy=$((Y + 22))
xdotool mousemove "$cx" "$cy" click 1
opened=""
for i in $(seq 1 50); do (( $(visible_windows) >= 2 )) && { opened=yes; break; }; sleep 0.1; done
[[ -n "$opened" ]] || { echo "the device list did not open"; exit 1; }
sleep 1.5   # its first paint
xdotool mousemove "$cx" $((Y + 37 + 28 + 14))
sleep 0.3
xdotool click 1
closed=""
for i in $(seq 1 50); do (( $(visible_windows) == 1 )) && { closed=yes; break; }; sleep 0.1; done
[[ -n "$closed" ]] || { echo "the device list did not close"; exit 1; }
xdotool mousemove $((X + 40)) $((Y + 700))
sleep 1
import -display "$DISPLAY" -window "$main" "$second"
# Only the page area below the caption bar counts.
diff=$(compare -metric AE -extract 1310x690+0+50 "$first" "$second" null: 2>&1 || true)
echo "pixels that differ after choosing another device: $diff"
[[ "${diff%%.*}" =~ ^[0-9]+$ ]] || { echo "compare failed: $diff"; exit 1; }
(( ${diff%%.*} > 300 )) || { echo "the page did not change"; exit 1; }
if [[ -n "${HALVREN_SHOTS:-}" ]]; then cp "$first" "$HALVREN_SHOTS/first.png"; cp "$second" "$HALVREN_SHOTS/second.png"; fi

# A normal close ends the program with exit code 0.
"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
for i in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && { echo "Halvren did not close"; exit 1; }
rc=0; wait "$program" || rc=$?
program=""
echo "exit code: $rc"
[[ $rc -eq 0 ]]
