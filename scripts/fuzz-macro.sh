#!/usr/bin/env bash
# Fuzzes the macro decoders and file readers with libFuzzer (clang, AddressSanitizer + UBSan).
#   scripts/fuzz-macro.sh [seconds]      (default 60)
# Starts from the seed corpus in tests/macro/fuzz/corpus and works in a copy of it below the build
# root; new inputs are not written into the repository. Crashing inputs are saved in the work
# folder (crash-*); copy one into tests/macro/fuzz/corpus once its fault is fixed, so that the
# macro tests replay it from then on.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
work="${HALVREN_BUILD_ROOT:-$top/build}/macro-fuzz"

if ! command -v clang++ >/dev/null 2>&1; then
  apt-get install -y clang >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y clang >/dev/null; }
fi

mkdir -p "$work/corpus"
cp -n "$top"/tests/macro/fuzz/corpus/* "$work/corpus/" 2>/dev/null || true

sources=("$top"/macro/*.cpp "$top"/keys/*.cpp "$top/tests/macro/fuzz/MacroFuzzEntry.cpp")
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$top")
echo "building $work/macro_fuzzer"
clang++ "${flags[@]}" "${sources[@]}" -o "$work/macro_fuzzer"

cd "$work"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
./macro_fuzzer -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 corpus
