#!/usr/bin/env bash
# Plugging, unplugging, a restart and a failing write of the emulated Velk mouse under Wine, with
# nobody touching the program except for the polling-rate presses: unplugged at start the page is
# dimmed; `norvela-emu plug Velk` makes it show the device's settings; `unplug` dims it again;
# after a polling-rate change (a restart) it comes back by itself; a write that the device refuses
# leaves the page usable and the device as it was. Screenshots: build/test-logs/velk_hotplug_*.png
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
export NORVELA_EMULATOR_RESTART_MS=3000
only_plugged

start_program

# 1. No device: the page is dimmed (its stage sliders unavailable) once the start-up look-up is over.
wait_idle || exit 1
wait_unavailable "DPI stage 1" || exit 1
shot 1_absent
absent="$(brightness "$png")"
echo "absent: brightness $absent"

# 2. Plugged: the page shows the device within a few seconds, by itself.
emu plug Velk >/dev/null
read_stages Velk
brighter_than_absent() { shot 2_plugged && shows_stage_colours "$png" && darker "$absent" "$(brightness "$png")"; }
wait_for "the page to show the plugged device" brighter_than_absent || exit 1
wait_value "${steps[0]}" "DPI stage 1" || exit 1
wait_available "DPI stage 1" || exit 1
wait_idle || exit 1
shot 2_plugged
plugged="$(brightness "$png")"
echo "plugged: brightness $plugged"

# 3. Unplugged: dimmed again.
emu unplug Velk >/dev/null
dimmed() { shot 3_unplugged && darker "$(brightness "$png")" "$plugged"; }
wait_for "the page to dim after the unplug" dimmed || exit 1
wait_unavailable "DPI stage 1" || exit 1
echo "unplugged: brightness $(brightness "$png")"

# 4. Plugged again, then a polling-rate change: the device restarts and the page comes back.
emu plug Velk >/dev/null
wait_lit "the page to come back after the second plug" 4_replugged "$plugged" || exit 1
wait_available "DPI stage 1" || exit 1
[[ "$(polling_level Velk)" == 3 ]] || fail "unexpected polling level $(polling_level Velk)"
press "Polling rate 250 Hz"
wait_greyed "the page to grey during the restart" 5_restarting "$plugged" || exit 1
wait_emu "polling level 1" Velk '^Polling rate: level 1' || exit 1
wait_lit "the page to come back after the restart" 6_restarted "$plugged" || exit 1
wait_available "DPI stage 1" || exit 1
echo "restart: level 1, page back"

# 5. The device refuses the next polling-rate writes (a count, so that the control tool shows when
# one was refused): the page is usable again, the device keeps 250 Hz.
emu fail Velk Devcie_Set_Report_Rate_Velk -1 1000 >/dev/null
on_cleanup 'emu clear Velk >/dev/null'
before="$(emu show Velk)"
wait_idle || exit 1
press "Polling rate 125 Hz"
refused() { emu faults Velk | grep -qE '^fail Devcie_Set_Report_Rate_Velk -1 [0-9]{1,3}$'; }
wait_for "the device to refuse the polling-rate write" refused || { emu faults Velk; exit 1; }
wait_idle "the refused write's progress box to close" || exit 1
wait_available "Polling rate 500 Hz" || exit 1
wait_lit "the page to come back after the refused write" 7_refused "$plugged" || exit 1
emu clear Velk >/dev/null
[[ "$(emu show Velk)" == "$before" ]] || fail "the refused write changed the device"
[[ "$(polling_level Velk)" == 1 ]] || fail "the refused write changed the polling level"
shows_stage_colours "$png" || fail "the page lost the device's colours"
# The page still answers: pressing 500 Hz reaches the device.
press "Polling rate 500 Hz"
wait_emu "polling level 2 after the refused write" Velk '^Polling rate: level 2' || exit 1
echo "ok"
