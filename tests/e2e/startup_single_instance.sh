#!/usr/bin/env bash
# A second Halvren.exe started while the first one runs ends at once with exit code 0 and leaves
# exactly one main window. Both are started from a folder other than the program's own.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup

# The main window's title is its translated title, which starts with the product name.
count_windows() { xdotool search --onlyvisible --name '^Halvren' 2>/dev/null | wc -l; }

start_program
echo "main windows: $(count_windows)"

set +e
timeout 60 "$WINE" "$exe" >/dev/null 2>&1
second_rc=$?
set -e
echo "second instance exit code: $second_rc"
[[ $second_rc -eq 0 ]] || fail "second instance did not exit with 0"
# A window the second instance would show has nothing to wait for: a short time for it to appear.
sleep 1
n=$(count_windows)
echo "main windows: $n"
[[ $n -eq 1 ]] || fail "$n main windows"
kill -0 "$program" || fail "first instance is gone"

# A normal close ends the first one cleanly.
"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
_running() { kill -0 "$program" 2>/dev/null; }
wait_gone "the first instance to close" _running || exit 1
rc=0; wait "$program" || rc=$?
program=""
echo "first instance exit code: $rc"
[[ $rc -eq 0 ]]
