#!/usr/bin/env bash
# A second Halvren.exe started while the first one runs ends at once with exit code 0 and leaves
# exactly one main window. Both are started from a folder other than the program's own.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
exe="${HALVREN_DIST_DIR:-$top/dist}/Halvren.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }

# The main window's title is its translated title, which starts with the product name.
count_windows() { xdotool search --onlyvisible --name '^Halvren' 2>/dev/null | wc -l; }
wait_for_windows() { # count, seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [[ $(count_windows) -eq $1 ]] && return 0
    sleep 0.1
  done
  return 1
}

export NORVELA_EMULATOR_DIR="$(winpath "$(mktemp -d)")"
cd /tmp
"$WINE" "$exe" >/dev/null 2>&1 &
first=$!
trap '"$WINE" taskkill /f /im Halvren.exe >/dev/null 2>&1 || true; wait $first 2>/dev/null || true' EXIT
wait_for_windows 1 60 || { echo "first window did not appear"; exit 1; }

set +e
timeout 60 "$WINE" "$exe" >/dev/null 2>&1
second_rc=$?
set -e
echo "second instance exit code: $second_rc"
[[ $second_rc -eq 0 ]] || { echo "second instance did not exit with 0"; exit 1; }
sleep 1
n=$(count_windows)
echo "main windows: $n"
[[ $n -eq 1 ]] || exit 1
kill -0 "$first" || { echo "first instance is gone"; exit 1; }

# A normal close ends the first one cleanly.
"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
for i in $(seq 1 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$first" 2>/dev/null; then echo "first instance did not close"; exit 1; fi
wait "$first"; rc=$?
trap - EXIT
echo "first instance exit code: $rc"
[[ $rc -eq 0 ]]
