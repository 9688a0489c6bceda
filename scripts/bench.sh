#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (build/bench, optimised) and runs them all, or the
# ones named: scripts/bench.sh [bench_target...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/setup.sh"
dir="${HALVREN_BUILD_ROOT:-$top/build}/bench"
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$top" -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DHALVREN_SANITIZE=OFF >/dev/null
fi
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(cmake --build "$dir" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p')
fi
[[ ${#targets[@]} -eq 0 ]] && { echo "no benchmarks"; exit 0; }
cmake --build "$dir" -j "${HALVREN_JOBS:-$(nproc)}" --target "${targets[@]}"
for t in "${targets[@]}"; do "$dir/bin/$t"; done
