#!/usr/bin/env bash
# Builds the emulated devices and their tests with ThreadSanitizer in a build folder of their own
# and runs them: emulator/tsan-check.sh [build folder, default build/emulator/tsan]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build/emulator/tsan}"
jobs="${HALVREN_JOBS:-2}"
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$top" -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Debug -DHALVREN_SANITIZE=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" -DCMAKE_C_FLAGS="-fsanitize=thread -g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DHALVREN_DIST_DIR="$dir/dist" >/dev/null
fi
cmake --build "$dir" -j "$jobs" -- tests_emulator tests_emulator_native
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
for t in tests_emulator_native tests_emulator; do
  (cd "$dir/bin" && "./$t")
done
