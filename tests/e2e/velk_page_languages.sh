#!/usr/bin/env bash
# The Velk page in Japanese and in Russian under Wine, chosen as a person would: the
# language's option in the language bar along the bottom of the main window. The window takes the
# language's title, the page is drawn again in the language's own face (its texts change and are
# not empty), and a screenshot of each is kept in build/test-logs/. That every text of the page has
# a glyph in that face and fits its control is measured by the fit check of the windows test binary
# (SkinFit.EveryTextFitsItsControlInEveryLanguage), with the same fonts.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
only_plugged Velk
english="$(skin_text English.xml 088)"

# The name of the language option of a language file (its text, the language's own name).
option_name() {
  local id
  id="$(grep -o 'name="language_[0-9]*" text="[^"]*" userdata="[^"]*"' "$top/res/Skin/XML/main_frame.xml" \
    | sed -n "s/.*text=\"\*\([0-9]*\)\" userdata=\"$1\"/\1/p")"
  [[ -n "$id" ]] && skin_text English.xml "$id"
}
_titled_main() { [[ "$(xdotool getwindowname "$main" 2>/dev/null)" == "$1" ]]; }

start_program --title "$english"
echo "main window ${WIDTH}x${HEIGHT} at ${MX},${MY}"
# The start-up read is over: the page takes input, no progress box.
wait_available "DPI stage 1" || exit 1
wait_idle || exit 1
shot english
english_png="$png"

page_region="1310x660+0+46"   # below the caption bar, above the language bar
# The page's texts are drawn again: the page changes against English, and the tab buttons along
# the top of the settings hold drawn text (a face the system lacks would draw nothing at all).
_drawn_again() {
  shot "$lower"
  diff=$(compare -metric AE -extract "$page_region" "$english_png" "$png" null: 2>&1 || true)
  colours=$(convert "$png" -crop 560x34+610+62 +repage -format %k info:)
  [[ "${diff%%.*}" =~ ^[0-9]+$ ]] && (( ${diff%%.*} > 2000 && colours > 12 ))
}
for language in Japanese Russian; do
  file="$language.xml" lower="${language,,}"
  title="$(skin_text "$file" 088)"
  [[ -n "$title" && "$title" != "$english" ]] || fail "$file has no title of its own"
  option="$(option_name "$file")" || fail "no language option for $file"
  press "$option"
  wait_for "the main window titled \"$title\"" _titled_main "$title" || {
    echo "title after choosing $language: \"$(xdotool getwindowname "$main")\""; exit 1; }
  echo "$language: retitled \"$title\""
  wait_for "the page drawn again in $language" _drawn_again || {
    echo "$language: page pixels changed $diff, colours in the tab buttons $colours"; exit 1; }
  echo "$language: page pixels changed against English: $diff"
  echo "$language: colours in the tab buttons: $colours"
  echo "$language: screenshot $png"
done

"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
_running() { kill -0 "$program" 2>/dev/null; }
wait_gone "Halvren to close" _running || exit 1
rc=0; wait "$program" || rc=$?
program=""
[[ $rc -eq 0 ]]
