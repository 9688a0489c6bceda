#!/usr/bin/env bash
# The main window, painted by the kit's Win32 backend (GDI+ into a back buffer), reaches the X
# display: a screenshot of the display shows the window's area filled with the skin (many colours,
# anti-aliased text), not an empty, black or single-colour rectangle.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup

start_program
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window: ${WIDTH}x${HEIGHT} at ${X},${Y}"
[[ "$WIDTH" -ge 200 && "$HEIGHT" -ge 150 ]] || fail "main window too small"

# Painting follows the mapping: the area of the display shows the skin.
_painted() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "png:$work/shot.png" 2>/dev/null || true
  colours="$(convert "$work/shot.png" -format '%k' info: 2>/dev/null || echo 0)"
  [[ "$colours" -ge 32 ]]
}
wait_for "the main window's area to be painted (32 colours)" _painted || { echo "colours: $colours"; exit 1; }
echo "distinct colours in the main window: $colours"
cp "$work/shot.png" "$shots/kit_main_window_paints.png"

# Text is drawn anti-aliased: grey levels between the text and its background exist, so at least
# a few hundred pixels differ from the window's most common colour.
common="$(convert "$work/shot.png" -format '%c' histogram:info: | awk '{ n = $1; sub(":", "", n); if (n + 0 > m) m = n + 0 } END { print m + 0 }')"
total=$((WIDTH * HEIGHT))
echo "most common colour covers $common of $total pixels"
[[ $((total - common)) -ge 500 ]] || { echo "almost nothing but one colour"; exit 1; }
