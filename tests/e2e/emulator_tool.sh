#!/usr/bin/env bash
# The shipped control tool of the emulated devices under Wine: list, plug and unplug, button
# presses, damage and factory reset travel through the state folder; wrong arguments fail with
# the usage text. The default image files beside the executable have their sizes.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
tool="$dist/norvela-emu.exe"
[[ -f "$tool" ]] || { echo "no $tool"; exit 1; }

state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
export NORVELA_EMULATOR_DIR="$(winpath "$state")"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

emu() { timeout 120 "$WINE" "$tool" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# shows <pattern> <command args...>: the command's output has a line matching the pattern.
shows() { local pattern="$1" text; shift; text=$(emu "$@"); printf '%s\n' "$text" | grep -q -- "$pattern"; }

out=$(emu list) || fail "list exited $?"
[[ $(printf '%s\n' "$out" | grep -c 'plugged    configuration ok') -eq 6 ]] || fail "list: $out"

emu unplug dorn >/dev/null || fail "unplug"
shows '^Dorn          unplugged' list || fail "Dorn not shown unplugged"
[[ -f "$state/Dorn.unplugged" ]] || fail "no unplug marker in the state folder"
emu press Dorn dpi >/dev/null && fail "an unplugged mouse was pressed"
emu plug Dorn >/dev/null || fail "plug"
[[ -f "$state/Dorn.unplugged" ]] && fail "plug left the marker"

out=$(emu press Velk dpi) || fail "press exited $?"
[[ "$out" == "Velk: profile 1, DPI stage 3" ]] || fail "press: $out"
[[ $(stat -c %s "$state/Velk.img") -eq 2048 ]] || fail "Velk state file is not one image"
[[ "$(tr -d '\n' < "$state/Velk.presses")" == "1" ]] || fail "press count not recorded"
ls "$state" | grep -q '\.new$' && fail "a file written aside was left behind"
shows 'current stage 3' show Velk || fail "show does not show the pressed stage"

emu corrupt Quill >/dev/null || fail "corrupt"
shows '^Quill .*configuration damaged' list || fail "Quill not damaged"
emu factory Quill >/dev/null || fail "factory"
shows '^Quill .*configuration ok' list || fail "Quill not repaired"

emu variant Velk strip >/dev/null || fail "variant"
shows 'strip variant' show Velk || fail "strip variant not shown"
shows 'Host bytes (LED and DPI): 00 02 FF 04' show Brisa_Driver || fail "Brisa_Driver host bytes"

for args in "" "frobnicate" "press Velk wheel" "press Tarn dpi" "show Mouse" "variant Dorn strip"; do
  # shellcheck disable=SC2086
  out=$(emu $args); rc=$?
  [[ $rc -ne 0 ]] || fail "'$args' succeeded"
  [[ -n "$out" ]] || fail "'$args' said nothing"
done
out=$(emu bogus); rc=$?
[[ $rc -eq 2 ]] || fail "bogus command exited $rc"
printf '%s\n' "$out" | grep -q '^usage: norvela-emu' || fail "no usage text"

check_size() { [[ -f "$dist/$1" && $(stat -c %s "$dist/$1") -eq $2 ]] || fail "$1 is not $2 bytes"; }
for stem in VLDXVelkBData_Cfg VLDXDornBData_Cfg VLDXOstrelData_Cfg VLDXBrisaData_Cfg; do
  for n in 1 2 3; do check_size "$stem$n.bin" 2048; done
done
for n in 1 2 3; do check_size "Driver_VLDXBrisaData_Cfg$n.bin" 40960; done
check_size DefaultData_1.bin 2048
[[ "$(od -An -tx1 "$dist/DriverTempCPIAndLedData.bin" | tr -d ' \n')" == "0002ff04" ]] || fail "DriverTempCPIAndLedData.bin"

[[ $failures -eq 0 ]] && echo "emulator tool: all checks passed"
exit $((failures > 0))
