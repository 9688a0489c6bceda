#!/usr/bin/env bash
# Choosing the German language option retitles the main window with the German text of "*088"
# and the window still draws its texts (in the option's own font face); English comes back.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup

english="$(skin_text English.xml 088)"
german="$(skin_text German.xml 088)"
[[ -n "$english" && -n "$german" && "$english" != "$german" ]] || fail "the skin has no distinct titles"
# The language options in the language bar along the bottom, named in their own language.
deutsch="$(skin_text English.xml 202)"
english_option="$(skin_text English.xml 201)"

start_program --title "$english"
wait_idle || exit 1
wait_state checked "$english_option" || exit 1
shot before
before="$png"

_titled_main() { [[ "$(xdotool getwindowname "$main" 2>/dev/null)" == "$1" ]]; }
press "$deutsch"
wait_for "the main window titled \"$german\"" _titled_main "$german" || {
  echo "title: \"$(xdotool getwindowname "$main")\""; exit 1; }
echo "retitled \"$german\""
# The caption bar's texts are drawn again in German in the German face: the bar changes, and it
# is not empty (a face the system lacks would draw nothing).
_caption_redrawn() {
  shot german
  diff=$(compare -metric AE -extract 1200x44+0+0 "$before" "$png" null: 2>&1 || true)
  colours=$(convert "$png" -crop 600x44+0+0 +repage -format %k info:)
  [[ "${diff%%.*}" =~ ^[0-9]+$ ]] && (( ${diff%%.*} > 200 && colours > 20 ))
}
wait_for "the caption drawn again in German" _caption_redrawn || {
  echo "caption pixels changed: $diff, colours in its left half: $colours"; exit 1; }
echo "caption pixels changed: $diff"
echo "colours in the caption's left half: $colours"

press "$english_option"
wait_for "the main window titled \"$english\" again" _titled_main "$english" || exit 1
echo "back to \"$english\""

"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
_running() { kill -0 "$program" 2>/dev/null; }
wait_gone "Halvren to close" _running || exit 1
rc=0; wait "$program" || rc=$?
program=""
[[ $rc -eq 0 ]]
