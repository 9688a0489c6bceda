#!/usr/bin/env bash
# The Dorn and Quill pages with their emulated mice under Wine: choosing Dorn and then Quill in the
# device list shows each page (its accent colour) with the stage colours its device holds (as the
# control tool reports them); on each page pressing a polling rate reaches the device (the
# control tool reads the new level), the page greys while the device restarts and comes back only
# when the device has arrived again and has been read anew. Screenshots: dorn_*.png, quill_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
# Long enough to see the page greyed while the device is away.
export NORVELA_EMULATOR_RESTART_MS=8000
only_plugged Dorn Quill

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"

# One family: $1 name, $2 its accent colour, $3 the polling rate pressed ("250 Hz"), $4 its level.
check_family() {
  local family="$1" accent="$2" rate="$3" level="$4" lower="${1,,}" c before
  choose_device "$family"
  read_stages "$family"
  wait_stage_colours "the $family page to show its device's stage colours" "${lower}_connected" "$accent" || return 1
  echo "$family accent #$accent: $(count_colour "$png" "#$accent") pixels"
  for c in "${colours[@]}"; do echo "$family colour #$c: $(count_colour "$png" "#$c") pixels"; done
  wait_available "$rate" || return 1
  wait_idle || return 1
  shot "${lower}_before"
  before="$(brightness "$png")"
  echo "$family polling level before: $(polling_level "$family")"
  [[ "$(polling_level "$family")" == 3 ]] || fail "unexpected polling level $(polling_level "$family")"

  # From the press until the device has been read again the page is disabled and greyed (first
  # for the command, then for the restart).
  press "$rate"
  wait_greyed "the $family page to grey after the press" "${lower}_restarting" "$before" || return 1
  echo "$family settings area brightness while the device restarts: $lit (connected: $before)"
  wait_emu "polling level $level after the press" "$family" "^Polling rate: level $level" || return 1
  echo "$family polling level after the press: $(polling_level "$family")"

  # Still grey after the device took the new rate and the command is over: it restarts for 8 s.
  wait_idle || return 1
  shot "${lower}_still_restarting"
  darker "$(brightness "$png")" "$before" || fail "the $family page came back before its device"

  wait_lit "the $family page to come back after the restart" "${lower}_back" "$before" || return 1
  echo "$family settings area brightness after the restart: $lit"
  shows_stage_colours "$png" || fail "$family: the stage colours are missing after the restart"
}

check_family Dorn FFB020 "250 Hz" 1 || exit 1
check_family Quill 8B7CFF "500 Hz" 2 || exit 1
echo "ok"
