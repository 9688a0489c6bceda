#!/usr/bin/env bash
# Fuzzes one of the program's readers with libFuzzer (clang, AddressSanitizer + UBSan).
#   scripts/fuzz.sh TARGET [seconds]     (default 60)
# TARGET: xml (layouts, language files, menus), images (configuration images of each family),
#         keyboard (the keyboard's blocks), files (every file reader on real files), macro (the
#         macro decoders and files: scripts/fuzz-macro.sh).
# Starts from the seed corpus in tests/fuzz/corpus/TARGET and works in a copy of it below the build
# root; new inputs are not written into the repository. A crashing input is saved in the work folder
# (crash-*); copy it into tests/fuzz/corpus/TARGET once its fault is fixed, so that the tests replay
# it from then on. Memory per input is capped (-rss_limit_mb, -malloc_limit_mb), so an allocation
# that follows a file's word is a finding too.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-}"
seconds="${2:-60}"
[[ "$target" == macro ]] && exec bash "$top/scripts/fuzz-macro.sh" "$seconds"

shopt -s nullglob
text=("$top"/text/*.cpp)
kit=("$top"/kit/*.cpp "$top"/kit/headless/*.cpp)
program=("$top"/keys/*.cpp "$top"/macro/*.cpp "$top"/mouse/*.cpp "$top"/device/*.cpp "$top"/platform/*.cpp
         "$top"/platform/posix/*.cpp "$top"/platform/fake/*.cpp "$top"/emulator/core/*.cpp
         "$top/keyboard/KeyboardModel.cpp")
case "$target" in
  xml) entry=Xml; sources=("${text[@]}" "${kit[@]}" "$top/tests/fuzz/XmlFuzz.cpp"); libs=(-lpugixml) ;;
  images) entry=Images; sources=("${text[@]}" "${program[@]}" "$top/tests/fuzz/ImagesFuzz.cpp"); libs=() ;;
  keyboard) entry=KeyboardBlocks; sources=("${text[@]}" "$top"/keys/*.cpp "$top"/macro/*.cpp
                                           "$top/keyboard/KeyboardModel.cpp" "$top/tests/fuzz/KeyboardFuzz.cpp"); libs=() ;;
  files) entry=Files; sources=("${text[@]}" "${kit[@]}" "${program[@]}" "$top/tests/fuzz/FilesFuzz.cpp"); libs=(-lpugixml) ;;
  *) echo "usage: scripts/fuzz.sh xml|images|keyboard|files|macro [seconds]" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null 2>&1; then
  apt-get install -y clang >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y clang >/dev/null; }
fi

broot="${HALVREN_BUILD_ROOT:-$top/build}"
work="$broot/fuzz-$target"
objdir="$broot/fuzz-objects"  # shared by the targets
mkdir -p "$work/corpus" "$objdir"
cp -n "$top"/tests/fuzz/corpus/"$target"/* "$work/corpus/" 2>/dev/null || true

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I"$top")
echo "building $work/${target}_fuzzer"
objects=()
for s in "${sources[@]}"; do
  o="$objdir/$(echo "${s#"$top"/}" | tr / _).o"
  # A header change is not seen here: remove the objects folder after one.
  if [[ ! -f "$o" || "$s" -nt "$o" ]]; then
    clang++ "${flags[@]}" -c "$s" -o "$o"
  fi
  objects+=("$o")
done
clang++ "${flags[@]}" -DHALVREN_FUZZ_TARGET="$entry" -c "$top/tests/fuzz/FuzzMain.cpp" -o "$work/main.o"
objects+=("$work/main.o")
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" "${libs[@]}" -lpthread -ldl -o "$work/${target}_fuzzer"

cd "$work"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"./${target}_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 \
  -print_final_stats=1 corpus
