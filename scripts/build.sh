#!/usr/bin/env bash
# Builds one or both trees: scripts/build.sh [native|windows|all] [extra ninja targets...]
#   native  -> build/native   (Linux g++, AddressSanitizer + UBSan, tests and benchmarks)
#   windows -> build/windows  (mingw-w64, static), the product in dist/ and its installer package
#              dist/Halvren-<version>.msi (scripts/package-msi.sh)
#   tsan    -> build/tsan     (Linux g++, ThreadSanitizer; only the suites that start threads)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
which="${1:-all}"; shift || true
jobs="${HALVREN_JOBS:-$(nproc)}"
# Another build root and dist folder can be chosen, so that several builds can run side by side.
broot="${HALVREN_BUILD_ROOT:-$top/build}"
dist="${HALVREN_DIST_DIR:-$top/dist}"

# A compiler cache shared by every checkout on this machine: paths under the checkout are hashed
# relative to it, so a fresh clone in another folder hits what an earlier build left.
launcher=()
if command -v ccache >/dev/null 2>&1 && [[ "${HALVREN_CCACHE:-1}" != 0 ]]; then
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

configure() { # dir, extra cmake args...
  local dir="$1"; shift
  if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S "$top" -B "$dir" -G Ninja -Wno-dev "${launcher[@]}" "$@" >"$dir.configure.log" 2>&1 || {
      cat "$dir.configure.log" >&2; return 1; }
  fi
}

build_native() {
  mkdir -p "$broot"
  configure "$broot/native" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1"
  cmake --build "$broot/native" -j "$jobs" -- -k 0 "$@"
}

build_windows() {
  mkdir -p "$broot"
  configure "$broot/windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DHALVREN_DIST_DIR="$dist"
  cmake --build "$broot/windows" -j "$jobs" -- -k 0 "$@"
  # The skin ships beside the executable.
  mkdir -p "$dist/res"
  rm -rf "$dist/res/Skin"
  cp -r "$top/res/Skin" "$dist/res/Skin"
  # The installer package of what dist/ now holds (a build of chosen targets leaves it alone).
  if [[ $# -eq 0 ]]; then
    bash "$top/scripts/package-msi.sh" --dist "$dist" >/dev/null
  fi
}

# The suites whose code starts threads: the one list that scripts/test.sh runs as well.
mapfile -t tsan_targets < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$top/scripts/tsan-suites.txt")

build_tsan() {
  mkdir -p "$broot"
  configure "$broot/tsan" -DCMAKE_BUILD_TYPE=Debug -DHALVREN_SANITIZE=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1 -fsanitize=thread" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1 -fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DHALVREN_DIST_DIR="$broot/tsan/dist"
  if [[ $# -gt 0 ]]; then
    cmake --build "$broot/tsan" -j "$jobs" -- -k 0 "$@"
  else
    cmake --build "$broot/tsan" -j "$jobs" -- -k 0 "${tsan_targets[@]}"
  fi
}

case "$which" in
  native) build_native "$@" ;;
  tsan) build_tsan "$@" ;;
  windows) build_windows "$@" ;;
  all) build_native "$@"; build_windows "$@" ;;
  *) echo "usage: scripts/build.sh [native|windows|tsan|all] [ninja targets...]" >&2; exit 2 ;;
esac
