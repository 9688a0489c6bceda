#!/usr/bin/env bash
# Builds the product and starts it under Wine with the emulated devices beside it.
# With a display that answers, the program runs there until you close it. Without one, it runs on
# a virtual display: the script waits for the main window and for its page to have read the device,
# saves a screenshot, prints its path and closes the program.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/setup.sh
bash scripts/build.sh windows >/dev/null
source scripts/wine-env.sh
exe="$top/dist/Halvren.exe"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  wine_prepare
  exec "$WINE" "$exe"
fi

xvfb_start
trap 'wine_stop; xvfb_stop' EXIT
wine_prepare
"$WINE" "$exe" >/dev/null 2>&1 &
program=$!

window=""
for i in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$program" 2>/dev/null || { echo "Halvren ended before showing its window" >&2; exit 1; }
  sleep 0.1
done
[[ -n "$window" ]] || { echo "the main window did not appear" >&2; exit 1; }

# The picture is taken once the shown page (the first of the device list, Velk) has been read: no
# progress box over the window, and the page says its device is connected with its first DPI
# stage available (as a screen reader hears it through halvren-a11y). A device that is not
# plugged is never read: its page is taken as soon as no progress box covers it.
source "$top/tests/e2e/lib/halvren.sh"   # progress_windows: the progress boxes on the screen
a11y="$top/dist/halvren-a11y.exe"
tree="$(mktemp)"
page_read() {
  [[ -z "$(progress_windows)" ]] || return 1
  "$WINE" "$top/dist/norvela-emu.exe" list >"$tree" 2>/dev/null </dev/null || return 1
  grep -q '^Velk  *plugged' "$tree" || return 0
  "$WINE" "$a11y" tree >"$tree" 2>/dev/null </dev/null || return 1
  grep -q 'text "Connected"' "$tree" || return 1
  grep 'slider "DPI stage 1"' "$tree" | grep -qv unavailable
}
read_done=""
for i in $(seq 1 120); do
  page_read && { read_done=yes; break; }
  kill -0 "$program" 2>/dev/null || { echo "Halvren ended before showing its page" >&2; exit 1; }
  sleep 0.5
done
rm -f "$tree"
[[ -n "$read_done" ]] || echo "the page was not read within a minute; the picture shows what is there" >&2

mkdir -p "$top/build/screenshots"
shot="$top/build/screenshots/halvren-$(date +%Y%m%d-%H%M%S).png"
import -display "$DISPLAY" -window "$window" "$shot" 2>/dev/null || import -display "$DISPLAY" -window root "$shot"
echo "$shot"

# Close it the way a user would: the close message, then wait for the process to end.
"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
for i in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "Halvren did not close; ending it" >&2
  "$WINE" taskkill /f /im Halvren.exe >/dev/null 2>&1 || true
fi
wait "$program" 2>/dev/null || true
