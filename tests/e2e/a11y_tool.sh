#!/usr/bin/env bash
# The shipped accessibility tool against the running program, from its own process, as a screen
# reader or an automation tool would see it: it lists the Velk page's stage sliders with the
# device's values, the device selector with its selection and the language options; `get` prints
# the one line of an element a path of names leads to (and refuses a name that leads nowhere);
# pressing "Profile 2" by its name makes the emulated Velk mouse's active profile 2 (the control
# tool says so). Kept in build/test-logs/ (or $HALVREN_SHOTS): a11y_tool_tree.txt (the tree as the
# tool printed it) and a11y_tool_pressed.png (the window after the press).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
[[ -f "$a11y" ]] || fail "no $a11y"
only_plugged Velk
on_cleanup 'cp "$work/tree.txt" "$shots/a11y_tool_tree.txt" 2>/dev/null'

start_program

# The device's stage steps, as the control tool reports them.
read_stages Velk
echo "device: $inuse stages in use, steps ${steps[*]}"

# Once the page has read the device, its first stage slider is available and holds the device's step.
wait_value "${steps[0]}" "DPI stage 1" || exit 1
wait_available "DPI stage 1" || exit 1
a11y_tree || fail "the tool could not read the tree"
tree="$work/tree.txt"
echo "tree: $(wc -l <"$tree") lines"

bad=""
# Every stage slider of the page, with the device's step for the stages in use.
for n in 1 2 3 4 5 6 7; do
  line="$(grep -m1 "slider \"DPI stage $n\"" "$tree" || true)"
  echo "  $line"
  [[ -n "$line" ]] || { echo "no slider \"DPI stage $n\""; bad=yes; continue; }
  if (( n <= inuse )) && ! grep -q "= \"${steps[$((n - 1))]}\"" <<<"$line"; then
    echo "stage $n: the device's step is ${steps[$((n - 1))]}"; bad=yes
  fi
done
# The device selector: the combo's value and its list with the chosen row selected.
line="$(grep -m1 'combo box "Device"' "$tree" || true)"
echo "  $line"
grep -q '= "Velk"' <<<"$line" || { echo "the device selector does not show Velk"; bad=yes; }
for device in Velk Dorn Quill Brisa "Brisa Driver" Tarn; do
  grep -qE "list item \"$device( \(connected\))?\"" "$tree" || { echo "no device \"$device\" in the selector's list"; bad=yes; }
done
grep -m1 'list item "Velk"' "$tree" | grep -qE '[[ ]selected[] ]' || { echo "Velk is not the selected device"; bad=yes; }
# The language options, English chosen.
mapfile -t languages < <(sed -n 's/.*<Text id="\*\(20[012]\|92[0-6]\)" value="\([^"]*\)".*/\2/p' "$top/res/Skin/Languages/English.xml")
[[ ${#languages[@]} -eq 10 ]] || fail "${#languages[@]} language names in English.xml"
for language in "${languages[@]}"; do
  grep -q "radio button \"$language\"" "$tree" || { echo "no language option \"$language\""; bad=yes; }
done
grep -m1 'radio button "English"' "$tree" | grep -q checked || { echo "English is not the checked language"; bad=yes; }
grep -E 'radio button "(English|Français|Deutsch)"' "$tree" | sed 's/^/  /'
[[ -z "$bad" ]] || exit 1

# `get`: the element's own line as the tree prints it (without its children), found by a path of
# names without case; the helpers read its value and states from it.
line="$(element "device" "velk")" || fail "get found no \"device\" \"velk\": $(cat "$work/element.txt.err")"
echo "get Device Velk: $line"
[[ "$line" == "$(grep -m1 'list item "Velk"' "$tree" | sed 's/^ *//')" ]] || fail "get printed another line than the tree"
[[ "$(element "Device" | wc -l)" == 1 ]] || fail "get printed the combo's children"
[[ "$(value_of "DPI stage 1")" == "${steps[0]}" ]] || fail "the first stage's value read through get is not ${steps[0]}"
has_state selected "Device" "Velk" || fail "Velk is not selected, read through get"
# A path passes over an element that has the first name but not the rest (the label "Device").
[[ "$(element "Device")" == 'text "Device"'* ]] || fail "the first element named \"Device\" is not the label"
has_state checked "English" || fail "the English option read through get is not checked"
if element "Device" "No such control" >/dev/null; then fail "get found a name that leads nowhere"; fi
grep -q 'no element named "Device" "No such control"' "$work/element.txt.err" ||
  fail "get gave no reason: $(cat "$work/element.txt.err")"

before="$(emu_field Velk 's/^Active profile: ([0-9]) of.*/\1/p')"
echo "active profile before: $before"
[[ "$before" != 2 ]] || fail "the device already has profile 2"
press "Profile 2"
wait_emu "active profile 2 after pressing \"Profile 2\"" Velk '^Active profile: 2 of' || exit 1
echo "active profile after pressing \"Profile 2\": $(emu_field Velk 's/^Active profile: ([0-9]) of.*/\1/p')"
wait_idle || exit 1
shot pressed
# A name that leads nowhere is refused with the reason.
if a11y_run "$work/none.txt" press "No such control"; then fail "a missing name was pressed"; fi
grep -q 'no element named "No such control"' "$work/none.txt.err" || fail "no reason given: $(cat "$work/none.txt.err")"
echo "passed"
