#!/usr/bin/env bash
# The long hot-plug fuzzing run: scripts/hotplug-fuzz.sh [first-seed] [seed-count] [steps-per-seed]
# (defaults 100, 50, 400). Each seed runs the shell's hot-plug fuzz test (tests/shell/
# HotPlugFuzzTest.cpp) with that many steps against the emulated devices; a failing seed prints
# the line that replays it, and the run ends with the failing seeds. Builds the native tree's
# shell suite first (HALVREN_FUZZ_BUILD=0 skips that; HALVREN_FUZZ_BIN picks another test program,
# for example build/tsan/bin/tests_shell).
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
first="${1:-100}"
count="${2:-50}"
steps="${3:-400}"
bin="${HALVREN_FUZZ_BIN:-$top/build/native/bin/tests_shell}"
logdir="$top/build/test-logs/hotplug-fuzz"
mkdir -p "$logdir"

if [[ "${HALVREN_FUZZ_BUILD:-1}" != 0 ]]; then
  bash "$top/scripts/build.sh" native tests_shell >/dev/null || { echo "build failed" >&2; exit 2; }
fi
[[ -x "$bin" ]] || { echo "no test program at $bin" >&2; exit 2; }

failed=()
for ((seed = first; seed < first + count; seed++)); do
  log="$logdir/seed-$seed.log"
  if (cd "$(dirname "$bin")" && HALVREN_HOTPLUG_SEED=$seed HALVREN_HOTPLUG_STEPS=$steps \
        "./$(basename "$bin")" --gtest_filter='Seeds/HotPlugFuzz.*' >"$log" 2>&1); then
    echo "seed $seed: $steps steps, passed"
  else
    echo "seed $seed: FAILED (log: $log)"
    grep -a -m1 'replay:' "$log" || echo "  replay: HALVREN_HOTPLUG_SEED=$seed HALVREN_HOTPLUG_STEPS=$steps $bin --gtest_filter='Seeds/HotPlugFuzz.*'"
    failed+=("$seed")
  fi
done
echo "$((count - ${#failed[@]})) seeds passed, ${#failed[@]} failed${failed:+: ${failed[*]}}"
[[ ${#failed[@]} -eq 0 ]]
