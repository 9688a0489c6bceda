#!/usr/bin/env bash
# The shipped accessibility tool against the running program, from its own process, as a screen
# reader or an automation tool would see it: it lists the Velk page's stage sliders with the
# device's values, the device selector with its selection and the language options; pressing
# "Profile 2" by its name makes the emulated Velk mouse's active profile 2 (the control tool says so).
# Kept in build/test-logs/ (or $HALVREN_SHOTS): a11y_tool_tree.txt (the tree as the tool printed
# it) and a11y_tool.png (the window after the press).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
a11y="$dist/halvren-a11y.exe"
for f in "$exe" "$tool" "$a11y"; do [[ -f "$f" ]] || { echo "no $f"; exit 1; }; done

work="$(mktemp -d)"
state="$work/devices"
mkdir -p "$state"
export NORVELA_EMULATOR_DIR="$(winpath "$state")"
shots="${HALVREN_SHOTS:-$top/build/test-logs}"
mkdir -p "$shots"

emu() { "$WINE" "$tool" "$@" 2>/dev/null </dev/null | tr -d '\r'; }
# The tool's output goes to a file (never a pipe from Wine).
a11y_run() { # output file, arguments...
  local out="$1"; shift
  "$WINE" "$a11y" "$@" >"$out" 2>"$out.err" </dev/null
}
for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

title="$(skin_text English.xml 088)"
[[ -n "$title" ]] || { echo "no English *088"; exit 1; }

program=""
cleanup() {
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1

# The device's stage steps, as the control tool reports them.
show="$(emu show Velk)"
mapfile -t steps < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step \([0-9]*\),.*/\1/p')
inuse="$(echo "$show" | sed -n 's/^ *DPI stages: \([0-9]*\) in use.*/\1/p')"
[[ ${#steps[@]} -eq 7 && "$inuse" =~ ^[1-7]$ ]] || { echo "the control tool reported no stages"; exit 1; }
echo "device: $inuse stages in use, steps ${steps[*]}"

# Once the page has read the device, its first stage slider is available and holds the device's step.
tree="$work/tree.txt"
ok=""
wait_velk_page_read "$a11y" "$tree" "${steps[0]}" && ok=yes
cp "$tree" "$shots/a11y_tool_tree.txt" 2>/dev/null || true
if [[ -z "$ok" ]]; then
  echo "the tool never showed the connected page; its last output:"
  head -n 40 "$tree"; cat "$tree.err"
  exit 1
fi
echo "tree: $(wc -l <"$tree") lines"

fail=""
# Every stage slider of the page, with the device's step for the stages in use.
for n in 1 2 3 4 5 6 7; do
  line="$(grep -m1 "slider \"DPI stage $n\"" "$tree" || true)"
  echo "  $line"
  [[ -n "$line" ]] || { echo "no slider \"DPI stage $n\""; fail=yes; continue; }
  if (( n <= inuse )) && ! grep -q "= \"${steps[$((n - 1))]}\"" <<<"$line"; then
    echo "stage $n: the device's step is ${steps[$((n - 1))]}"; fail=yes
  fi
done
# The device selector: the combo's value and its list with the chosen row selected.
line="$(grep -m1 'combo box "Device"' "$tree" || true)"
echo "  $line"
grep -q '= "Velk"' <<<"$line" || { echo "the device selector does not show Velk"; fail=yes; }
for device in Velk Dorn Quill Brisa "Brisa Driver" Tarn; do
  grep -q "list item \"$device\"" "$tree" || { echo "no device \"$device\" in the selector's list"; fail=yes; }
done
grep -m1 'list item "Velk"' "$tree" | grep -qE '[[ ]selected[] ]' || { echo "Velk is not the selected device"; fail=yes; }
# The language options, English chosen.
mapfile -t languages < <(sed -n 's/.*<Text id="\*\(20[012]\|92[0-6]\)" value="\([^"]*\)".*/\2/p' "$top/res/Skin/Languages/English.xml")
[[ ${#languages[@]} -eq 10 ]] || { echo "${#languages[@]} language names in English.xml"; exit 1; }
for language in "${languages[@]}"; do
  grep -q "radio button \"$language\"" "$tree" || { echo "no language option \"$language\""; fail=yes; }
done
grep -m1 'radio button "English"' "$tree" | grep -q checked || { echo "English is not the checked language"; fail=yes; }
grep -E 'radio button "(English|Français|Deutsch)"' "$tree" | sed 's/^/  /'
[[ -z "$fail" ]] || exit 1

before="$(emu show Velk | sed -n 's/^Active profile: \([0-9]\) of.*/\1/p')"
echo "active profile before: $before"
[[ "$before" != 2 ]] || { echo "the device already has profile 2"; exit 1; }
if ! a11y_run "$work/press.txt" press "Profile 2"; then
  echo "the tool could not press \"Profile 2\":"; cat "$work/press.txt.err"; exit 1
fi
after=""
for i in $(seq 1 100); do
  after="$(emu show Velk | sed -n 's/^Active profile: \([0-9]\) of.*/\1/p')"
  [[ "$after" == 2 ]] && break
  sleep 0.2
done
echo "active profile after pressing \"Profile 2\": $after"
sleep 1
shot_main "$shots/a11y_tool.png" || true
[[ "$after" == 2 ]] || { echo "the press did not reach the device"; exit 1; }
# A name that leads nowhere is refused with the reason.
if a11y_run "$work/none.txt" press "No such control"; then echo "a missing name was pressed"; exit 1; fi
grep -q 'no element named "No such control"' "$work/none.txt.err" || { echo "no reason given:"; cat "$work/none.txt.err"; exit 1; }
echo "passed"
