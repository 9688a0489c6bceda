#!/usr/bin/env bash
# A process that installs the crash handler and then faults leaves a minidump named
# Norvela_Velk.dmp in the temporary folder; a second fault replaces it.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
probe="$top/build/windows/bin/crash_probe.exe"
[[ -f "$probe" ]] || { echo "no $probe"; exit 1; }

crash_once() {
  local out temp
  out=$(timeout 120 "$WINE" "$probe" 2>/dev/null | tr -d '\r')
  temp=$(printf '%s\n' "$out" | head -n 1)
  [[ -n "$temp" ]] || { echo "probe printed no temporary folder" >&2; return 1; }
  "$WINE" winepath -u "${temp}Norvela_Velk.dmp" 2>/dev/null | tr -d '\r'
}

dump=$(crash_once) || exit 1
echo "dump: $dump"
rm -f "$dump"
dump=$(crash_once) || exit 1
[[ -f "$dump" ]] || { echo "no dump after the first fault"; exit 1; }
[[ "$(head -c 4 "$dump")" == "MDMP" ]] || { echo "not a minidump"; exit 1; }
first_inode=$(stat -c '%i %Y %s' "$dump")
echo "first: $first_inode"
# Mark the old dump, then fault again: the file must be a fresh minidump.
printf 'OLD!' | dd of="$dump" bs=1 count=4 conv=notrunc 2>/dev/null
dump2=$(crash_once) || exit 1
[[ "$dump2" == "$dump" ]] || { echo "second dump elsewhere: $dump2"; exit 1; }
[[ "$(head -c 4 "$dump")" == "MDMP" ]] || { echo "second fault did not replace the dump"; exit 1; }
echo "replaced"
