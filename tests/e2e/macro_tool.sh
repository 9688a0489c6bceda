#!/usr/bin/env bash
# The shipped macro library tool under Wine: it shows a default macro group of dist/, converts it
# to another family under a file name with non-ASCII characters, and the converted file shows the
# same events; a macro the target cannot hold is named and not written.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
tool="$dist/HalvrenMacroTool.exe"
group="$dist/MacroMouseVelkData/Office.hex"
[[ -f "$tool" ]] || { echo "no $tool"; exit 1; }
[[ -f "$group" ]] || { echo "no default group $group"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { timeout 120 "$WINE" "$tool" "$@" 2>"$work/err" | tr -d '\r'; }
events() { grep -E '^   ' ; }

shown=$(run show Velk "$(winpath "$group")") || { echo "show failed"; cat "$work/err"; exit 1; }
echo "$shown"
grep -q '^1\. "Copy"  loop: circle_setting, count 1$' <<<"$shown" || { echo "Copy not shown"; exit 1; }
grep -q '^   press C$' <<<"$shown" || { echo "rows not shown"; exit 1; }

out="$work/Makros é.hex"
touch "$out"
run convert Velk "$(winpath "$group")" Quill "$(winpath "$work")\\Makros é.hex" || { echo "convert failed"; cat "$work/err"; exit 1; }
[[ $(stat -c %s "$out") -eq $((3 * 504)) ]] || { echo "converted file has the wrong size"; ls -l "$work"; exit 1; }
converted=$(run show Quill "$(winpath "$work")\\Makros é.hex") || { echo "show of the converted file failed"; exit 1; }
[[ "$(events <<<"$shown")" == "$(events <<<"$converted")" ]] || { echo "events differ after conversion"; echo "$converted"; exit 1; }

# A delay of 3000 ms does not fit a Brisa macro: reported, exit code 1, nothing else changed.
printf '\x00S\x00l\x00o\x00w' >"$work/slow.hex"
truncate -s 16 "$work/slow.hex"
printf '\xfd\x01\xfe\x0b\xb8\xfc\x00' >>"$work/slow.hex"
truncate -s 240 "$work/slow.hex"
run convert Velk "$(winpath "$work/slow.hex")" Brisa "$(winpath "$work/brisa.hex")"; rc=${PIPESTATUS[0]}
[[ $rc -eq 1 ]] || { echo "expected exit code 1, got $rc"; cat "$work/err"; exit 1; }
grep -q '"Slow": event 1: delay of 3000 ms' "$work/err" || { echo "refusal not reported"; cat "$work/err"; exit 1; }
[[ ! -e "$work/brisa.hex" ]] || { echo "a file was written although nothing was converted"; exit 1; }
echo "macro tool ok"
