#!/usr/bin/env bash
# Builds both trees and runs every test: the native suites (AddressSanitizer + UBSan), the windows
# test binary under Wine, and the end-to-end checks of tests/e2e/ under Wine. All of it on a
# virtual display that this script starts and stops. Ends with "N passed, N failed".
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/setup.sh || exit 1

logdir="$top/build/test-logs"
mkdir -p "$logdir"
passed=0
failed=0
failures=()

# How long each stage took, printed as it ends and again at the end.
stage_names=()
stage_secs=()
stage_name=""
stage_start=0
stage() { # name of the stage that begins now (empty: none)
  local now=$SECONDS
  if [[ -n "$stage_name" ]]; then
    stage_names+=("$stage_name"); stage_secs+=($((now - stage_start)))
    printf '== %s took %d s\n' "$stage_name" $((now - stage_start))
  fi
  stage_name="$1"; stage_start=$now
  [[ -n "$1" ]] && printf '== %s\n' "$1"
  return 0
}

stage "native build"
if ! bash scripts/build.sh native; then
  echo "native build failed"; failed=$((failed + 1)); failures+=("native build")
fi
stage "windows build"
if ! bash scripts/build.sh windows; then
  echo "windows build failed"; failed=$((failed + 1)); failures+=("windows build")
fi

# Adds the counts of one GoogleTest run (its log) to the totals.
count_gtest() { # name, log, exit code
  local name="$1" log="$2" rc="$3" p f
  p=$(grep -aE '^\[  PASSED  \] [0-9]+ test' "$log" | tail -n 1 | grep -oE '[0-9]+' | head -n 1)
  f=$(grep -aE '^\[  FAILED  \] [0-9]+ test' "$log" | tail -n 1 | grep -oE '[0-9]+' | head -n 1)
  p=${p:-0}; f=${f:-0}
  if [[ "$rc" -ne 0 && "$f" -eq 0 ]]; then
    f=1   # crashed, or a sanitizer report after the last test
  fi
  passed=$((passed + p)); failed=$((failed + f))
  printf '%-40s %5d passed %5d failed\n' "$name" "$p" "$f"
  if [[ "$f" -ne 0 ]]; then
    failures+=("$name (log: $log)")
    grep -aE '^\[  FAILED  \] [A-Za-z]|ERROR: AddressSanitizer|runtime error:' "$log" | head -n 20
  fi
}

stage "native tests (AddressSanitizer, UBSan)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [[ -f build/native/native-tests.txt ]]; then
  while read -r exe; do
    [[ -z "$exe" ]] && continue
    name=$(basename "$exe")
    if [[ ! -x "$exe" ]]; then
      echo "$name: not built"; failed=$((failed + 1)); failures+=("$name not built"); continue
    fi
    log="$logdir/$name.log"
    (cd "$(dirname "$exe")" && timeout 900 "$exe" >"$log" 2>&1); rc=$?
    count_gtest "$name" "$log" "$rc"
  done < build/native/native-tests.txt
fi

# The suites that start threads, again under ThreadSanitizer: any report fails the suite.
# (It needs a third build tree; HALVREN_TSAN=0 skips it while working on something else.)
if [[ "${HALVREN_TSAN:-1}" == 0 ]]; then
  :
else
stage "ThreadSanitizer build"
if bash scripts/build.sh tsan; then
  stage "ThreadSanitizer tests"
  for name in tests_shell tests_velk_page tests_emulator tests_emulator_native tests_device tests_keyboard_page tests_mouse tests_kit tests_platform tests_macro; do
    exe="build/tsan/bin/$name"
    log="$logdir/$name.tsan.log"
    if [[ ! -x "$exe" ]]; then
      echo "$name (tsan): not built"; failed=$((failed + 1)); failures+=("$name (tsan) not built"); continue
    fi
    (cd "$(dirname "$exe")" && TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
      timeout 900 "./$name" >"$log" 2>&1); rc=$?
    if grep -aq 'WARNING: ThreadSanitizer' "$log" && [[ $rc -eq 0 ]]; then rc=66; fi
    count_gtest "$name (tsan)" "$log" "$rc"
    grep -aA12 'WARNING: ThreadSanitizer' "$log" | head -n 30
  done
else
  echo "ThreadSanitizer build failed"; failed=$((failed + 1)); failures+=("ThreadSanitizer build")
fi
fi

stage "windows tests and end-to-end checks (Wine)"
source scripts/wine-env.sh
if xvfb_start; then
  wine_prepare
  if [[ -f build/windows/windows-tests.txt ]]; then
    while read -r exe; do
      [[ -z "$exe" ]] && continue
      name=$(basename "$exe")
      if [[ ! -f "$exe" ]]; then
        echo "$name: not built"; failed=$((failed + 1)); failures+=("$name not built"); continue
      fi
      log="$logdir/$name.log"
      (cd "$(dirname "$exe")" && HALVREN_DIST="$(winpath "$top/dist")" timeout 1200 "$WINE" "$exe" >"$log" 2>&1); rc=$?
      count_gtest "$name (wine)" "$log" "$rc"
    done < build/windows/windows-tests.txt
  fi

  # End-to-end checks: each script is one check; exit 0 means it passed.
  for check in tests/e2e/*.sh; do
    [[ -f "$check" ]] || continue
    name="e2e/$(basename "$check" .sh)"
    log="$logdir/$(basename "$check" .sh).e2e.log"
    timeout 600 bash "$check" >"$log" 2>&1; rc=$?
    if [[ $rc -eq 0 ]]; then
      passed=$((passed + 1)); printf '%-40s passed\n' "$name"
    else
      failed=$((failed + 1)); failures+=("$name (log: $log)")
      printf '%-40s FAILED\n' "$name"; tail -n 15 "$log"
    fi
  done
  wine_stop
  xvfb_stop
else
  failed=$((failed + 1)); failures+=("virtual display")
fi

stage ""
echo "Stage timings:"
for i in "${!stage_names[@]}"; do printf '  %-45s %5d s\n' "${stage_names[$i]}" "${stage_secs[$i]}"; done
printf '  %-45s %5d s\n' "total" "$SECONDS"

if [[ ${#failures[@]} -gt 0 ]]; then
  echo "Failures:"; printf '  %s\n' "${failures[@]}"
fi
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
