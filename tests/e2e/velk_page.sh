#!/usr/bin/env bash
# The Velk page with the emulated Velk mouse under Wine: the page shows the device's stage colours
# (the colour of every stage in use, as the control tool reports it, is in a swatch), pressing
# "Polling rate 250 Hz" reaches the device (the control tool reads level 1 afterwards), and the
# page greys while the device restarts and comes back when it is read again.
# Screenshots: velk_page_{connected,before,restarting,back}.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
# Long enough to see the page greyed while the device is away.
export NORVELA_EMULATOR_RESTART_MS=4000
only_plugged Velk

start_program
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"
emu show Velk | sed -n '/DPI stages/,/Polling/p'
read_stages Velk
echo "stages in use: $inuse"

# After the start-up read the colour of every stage in use is painted in its swatch.
wait_stage_colours "the page to show the device's stage colours" connected || exit 1
for c in "${colours[@]}"; do echo "colour #$c: $(count_colour "$png" "#$c") pixels"; done
# The read is over: the first stage slider is available with the device's step, no progress box.
wait_value "${steps[0]}" "DPI stage 1" || exit 1
wait_available "DPI stage 1" || exit 1
wait_idle || exit 1
shot before
before="$(brightness "$png")"
echo "settings area brightness, connected: $before"
rate_before="$(polling_level Velk)"
echo "polling level before: $rate_before"
[[ "$rate_before" == 3 ]] || fail "unexpected polling level $rate_before"

press "Polling rate 250 Hz"
# From the press until the device has been read again the page is disabled and greyed.
wait_greyed "the page to grey after the press" restarting "$before" || exit 1
wait_emu "polling level 1 after the press" Velk '^Polling rate: level 1' || exit 1
echo "polling level after the press: $(polling_level Velk)"
# The command is over (its progress box gone) long before the device is back: still grey.
wait_idle || exit 1
shot restarting
echo "settings area brightness while the device restarts: $(brightness "$png") (connected: $before)"
darker "$(brightness "$png")" "$before" || fail "the page came back before the device"

wait_lit "the page to come back after the restart" back "$before" || exit 1
echo "settings area brightness after the restart: $lit"
wait_available "DPI stage 1" || exit 1
# The colours are still shown after the page was read again.
shows_stage_colours "$png" || fail "the stage colours are missing after the restart"
echo "ok"
