#!/usr/bin/env bash
# Choosing the German language option retitles the main window with the German text of "*088"
# and the window still draws its texts (in the option's own font face); English comes back.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }

english="$(skin_text English.xml 088)"
german="$(skin_text German.xml 088)"
[[ -n "$english" && -n "$german" && "$english" != "$german" ]] || { echo "the skin has no distinct titles"; exit 1; }

work="$(mktemp -d)"
mkdir -p "$work/devices"
export NORVELA_EMULATOR_DIR="$(winpath "$work/devices")"
program=""
cleanup() {
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"

wait_main_window "$english" || exit 1
sleep 2
eval "$(xdotool getwindowgeometry --shell "$main")"
before="$work/before.png"
after="$work/after.png"
import -display "$DISPLAY" -window "$main" "$before"

# The language options sit in the language bar along the bottom: English, Francais, Deutsch, ...
xdotool mousemove $((X + 362)) $((Y + HEIGHT - 16)) click 1
retitled=""
for i in $(seq 1 50); do
  [[ "$(xdotool getwindowname "$main" 2>/dev/null)" == "$german" ]] && { retitled=yes; break; }
  sleep 0.1
done
[[ -n "$retitled" ]] || { echo "title after choosing German: \"$(xdotool getwindowname "$main")\""; exit 1; }
echo "retitled \"$german\""
xdotool mousemove $((X + 40)) $((Y + 700))
sleep 1
import -display "$DISPLAY" -window "$main" "$after"
# The caption bar's texts are drawn again in German in the German face: the bar changes, and it
# is not empty (a face the system lacks would draw nothing).
diff=$(compare -metric AE -extract 1200x44+0+0 "$before" "$after" null: 2>&1 || true)
echo "caption pixels changed: $diff"
(( ${diff%%.*} > 200 )) || { echo "the caption did not change"; exit 1; }
colours=$(convert "$after" -crop 600x44+0+0 +repage -format %k info:)
echo "colours in the caption's left half: $colours"
(( colours > 20 )) || { echo "the caption draws no text"; exit 1; }
if [[ -n "${HALVREN_SHOTS:-}" ]]; then cp "$after" "$HALVREN_SHOTS/german.png"; fi

xdotool mousemove $((X + 174)) $((Y + HEIGHT - 16)) click 1
for i in $(seq 1 50); do
  [[ "$(xdotool getwindowname "$main" 2>/dev/null)" == "$english" ]] && break
  sleep 0.1
done
[[ "$(xdotool getwindowname "$main")" == "$english" ]] || { echo "English did not come back"; exit 1; }
echo "back to \"$english\""

"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
for i in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && { echo "Halvren did not close"; exit 1; }
rc=0; wait "$program" || rc=$?
program=""
[[ $rc -eq 0 ]]
