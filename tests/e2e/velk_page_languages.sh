#!/usr/bin/env bash
# The Velk page in Japanese and in Russian under Wine, chosen as a person would: a click on the
# language's option in the language bar along the bottom of the main window. The window takes the
# language's title, the page is drawn again in the language's own face (its texts change and are
# not empty), and a screenshot of each is kept in build/test-logs/. That every text of the page has
# a glyph in that face and fits its control is measured by the fit check of the windows test binary
# (SkinFit.EveryTextFitsItsControlInEveryLanguage), with the same fonts.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
tool="$dist/norvela-emu.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }
[[ -f "$tool" ]] || { echo "no $tool"; exit 1; }
logs="$top/build/test-logs"
mkdir -p "$logs"

work="$(mktemp -d)"
mkdir -p "$work/devices"
export NORVELA_EMULATOR_DIR="$(winpath "$work/devices")"
emu() { "$WINE" "$tool" "$@" 2>/dev/null | tr -d '\r'; }
for family in Tarn Brisa Brisa_Driver Dorn Quill; do emu unplug "$family" >/dev/null; done
emu plug Velk >/dev/null

english="$(skin_text English.xml 088)"
program=""
cleanup() {
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

# The centre of language option N in the language bar: the bar's left inset, its caption and the
# options before it (their widths as the layout gives them, 6 pixels apart).
option_x() {
  local n="$1" x=$((16 + 110 + 8)) i w
  for ((i = 1; i < n; i++)); do
    w=$(grep -o "name=\"language_$i\"[^>]*width=\"[0-9]*\"" "$top/res/Skin/XML/main_frame.xml" | grep -o 'width="[0-9]*"' | grep -o '[0-9]*')
    x=$((x + w + 6))
  done
  echo $((x + 40))
}
option_of() { # file name -> option number
  grep -o 'name="language_[0-9]*" text="[^"]*" userdata="[^"]*"' "$top/res/Skin/XML/main_frame.xml" \
    | sed -n "s/name=\"language_\([0-9]*\)\".*userdata=\"$1\"/\1/p"
}

cd /tmp
start_halvren "$exe"
wait_main_window "$english" || exit 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"
# The start-up connect: the progress box comes and goes.
sleep 4
xdotool mousemove $((X + 40)) $((Y + 300))
import -display "$DISPLAY" -window "$main" "$work/English.png"

page_region="1310x660+0+46"   # below the caption bar, above the language bar
for language in Japanese Russian; do
  file="$language.xml"
  title="$(skin_text "$file" 088)"
  [[ -n "$title" && "$title" != "$english" ]] || { echo "$file has no title of its own"; exit 1; }
  n="$(option_of "$file")"
  [[ -n "$n" ]] || { echo "no language option for $file"; exit 1; }
  xdotool mousemove $((X + $(option_x "$n"))) $((Y + HEIGHT - 16)) click 1
  retitled=""
  for i in $(seq 1 50); do
    [[ "$(xdotool getwindowname "$main" 2>/dev/null)" == "$title" ]] && { retitled=yes; break; }
    sleep 0.1
  done
  [[ -n "$retitled" ]] || { echo "title after choosing $language: \"$(xdotool getwindowname "$main")\""; exit 1; }
  echo "$language: retitled \"$title\""
  xdotool mousemove $((X + 40)) $((Y + 300))
  sleep 1
  shot="$logs/velk_page_$(echo "$language" | tr 'A-Z' 'a-z').png"
  import -display "$DISPLAY" -window "$main" "$shot"
  # The page's texts are drawn again: the page changes against English ...
  diff=$(compare -metric AE -extract "$page_region" "$work/English.png" "$shot" null: 2>&1 || true)
  echo "$language: page pixels changed against English: $diff"
  (( ${diff%%.*} > 2000 )) || { echo "the page did not change in $language"; exit 1; }
  # ... and the tab buttons along the top of the settings hold drawn text (a face the system lacks
  # would draw nothing at all).
  colours=$(convert "$shot" -crop 560x34+610+62 +repage -format %k info:)
  echo "$language: colours in the tab buttons: $colours"
  (( colours > 12 )) || { echo "the tab buttons draw no text in $language"; exit 1; }
  echo "$language: screenshot $shot"
done

"$WINE" taskkill /im Halvren.exe >/dev/null 2>&1 || true
for i in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && { echo "Halvren did not close"; exit 1; }
rc=0; wait "$program" || rc=$?
program=""
[[ $rc -eq 0 ]]
