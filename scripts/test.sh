#!/usr/bin/env bash
# Builds both trees and runs every test: the native suites (AddressSanitizer + UBSan), the windows
# test binary under Wine, and the end-to-end checks of tests/e2e/ under Wine. All of it on a
# virtual display that this script starts and stops. Ends with "N passed, N failed".
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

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

stage "setup"
bash scripts/setup.sh || exit 1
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
  # The suites of scripts/tsan-suites.txt, the list the build took.
  mapfile -t tsan_suites < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' scripts/tsan-suites.txt)
  for name in "${tsan_suites[@]}"; do
    exe="build/tsan/bin/$name"
    log="$logdir/$name.tsan.log"
    if [[ ! -x "$exe" ]]; then
      echo "$name (tsan): not built"; failed=$((failed + 1)); failures+=("$name (tsan) not built"); continue
    fi
    start=$SECONDS
    (cd "$(dirname "$exe")" && TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
      timeout 900 "./$name" >"$log" 2>&1); rc=$?
    if grep -aq 'WARNING: ThreadSanitizer' "$log" && [[ $rc -eq 0 ]]; then rc=66; fi
    count_gtest "$name (tsan, $((SECONDS - start)) s)" "$log" "$rc"
    grep -aA12 'WARNING: ThreadSanitizer' "$log" | head -n 30
  done
else
  echo "ThreadSanitizer build failed"; failed=$((failed + 1)); failures+=("ThreadSanitizer build")
fi
fi

stage "windows tests and end-to-end checks (Wine)"
# The windows test binaries and the end-to-end checks (each script one check; exit 0 means it
# passed) are shared out among lanes (HALVREN_WINE_LANES, default 2) that run side by side: each
# lane has its own Wine prefix, virtual display and wine server, and each check its own emulator
# state folder, so that nothing is shared between two checks running at once. A lane takes the
# next job that no lane has taken yet; the results are printed in the jobs' order.
wine_lanes="${HALVREN_WINE_LANES:-2}"
wine_jobs=()
if [[ -f build/windows/windows-tests.txt ]]; then
  while read -r exe; do [[ -n "$exe" ]] && wine_jobs+=("test:$exe"); done < build/windows/windows-tests.txt
fi
for check in tests/e2e/*.sh; do [[ -f "$check" ]] && wine_jobs+=("e2e:$check"); done
wine_queue="$(mktemp -d)"

# One job in the current lane; its result line goes to $wine_queue/result.N.
wine_job() { # job number
  local job="${wine_jobs[$1]}" what name log rc start=$SECONDS
  what="${job#*:}"
  case "$job" in
    test:*)
      name=$(basename "$what"); log="$logdir/$name.log"
      if [[ ! -f "$what" ]]; then
        echo "notbuilt $name - 0" >"$wine_queue/result.$1"; return
      fi
      (cd "$(dirname "$what")" && HALVREN_DIST="$(winpath "$top/dist")" timeout 1200 "$WINE" "$what" >"$log" 2>&1); rc=$?
      echo "gtest $name $log $rc $((SECONDS - start)) $lane" >"$wine_queue/result.$1" ;;
    e2e:*)
      name="e2e/$(basename "$what" .sh)"; log="$logdir/$(basename "$what" .sh).e2e.log"
      timeout 600 bash "$what" >"$log" 2>&1; rc=$?
      echo "e2e $name $log $rc $((SECONDS - start)) $lane" >"$wine_queue/result.$1" ;;
  esac
}

# A lane: its prefix (the first lane keeps build/wineprefix), display and server, then jobs.
wine_lane() { # lane number
  (
    lane="$1"
    if [[ "$lane" -gt 0 ]]; then export HALVREN_WINEPREFIX="$top/build/wineprefix-lane$lane"; fi
    source scripts/wine-env.sh
    if ! xvfb_start; then echo "lane $1: no virtual display" >"$wine_queue/lane$1.failed"; exit 1; fi
    wine_prepare
    local i
    for i in "${!wine_jobs[@]}"; do
      mkdir "$wine_queue/taken.$i" 2>/dev/null || continue
      wine_job "$i"
    done
    wine_stop
    xvfb_stop
  )
}

lane_pids=()
for ((lane = 0; lane < wine_lanes; lane++)); do
  wine_lane "$lane" &
  lane_pids+=($!)
done
for pid in "${lane_pids[@]}"; do wait "$pid" || true; done
for f in "$wine_queue"/lane*.failed; do
  [[ -f "$f" ]] || continue
  cat "$f"; failed=$((failed + 1)); failures+=("virtual display")
done
for i in "${!wine_jobs[@]}"; do
  if [[ ! -f "$wine_queue/result.$i" ]]; then
    echo "${wine_jobs[$i]#*:}: not run"; failed=$((failed + 1)); failures+=("${wine_jobs[$i]#*:} not run"); continue
  fi
  read -r kind name log rc secs lane <"$wine_queue/result.$i"
  case "$kind" in
    notbuilt) echo "$name: not built"; failed=$((failed + 1)); failures+=("$name not built") ;;
    gtest) count_gtest "$name (wine)" "$log" "$rc" ;;
    e2e)
      if [[ $rc -eq 0 ]]; then
        passed=$((passed + 1)); printf '%-40s passed  %4d s  lane %s\n' "$name" "$secs" "$lane"
      else
        failed=$((failed + 1)); failures+=("$name (log: $log)")
        printf '%-40s FAILED  %4d s  lane %s\n' "$name" "$secs" "$lane"; tail -n 15 "$log"
      fi ;;
  esac
done
rm -rf "$wine_queue"

stage ""
echo "Stage timings:"
for i in "${!stage_names[@]}"; do printf '  %-45s %5d s\n' "${stage_names[$i]}" "${stage_secs[$i]}"; done
printf '  %-45s %5d s\n' "total" "$SECONDS"

if [[ ${#failures[@]} -gt 0 ]]; then
  echo "Failures:"; printf '  %s\n' "${failures[@]}"
fi
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
