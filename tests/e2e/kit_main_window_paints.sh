#!/usr/bin/env bash
# The main window, painted by the kit's Win32 backend (GDI+ into a back buffer), reaches the X
# display: a screenshot of the display shows the window's area filled with the skin (many colours,
# anti-aliased text), not an empty, black or single-colour rectangle.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
dist="${HALVREN_DIST_DIR:-$top/dist}"
exe="$dist/Halvren.exe"
[[ -f "$exe" ]] || { echo "no $exe"; exit 1; }
work="$(mktemp -d)"

cd /tmp
"$WINE" "$exe" >/dev/null 2>&1 &
app=$!
cleanup() {
  "$WINE" taskkill /f /im Halvren.exe >/dev/null 2>&1 || true
  wait "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The first window of a fresh Wine session can take several seconds to map: a bounded wait.
id=""
for ((i = 0; i < 600; i++)); do
  id="$(xdotool search --onlyvisible --name '^Halvren' 2>/dev/null | awk 'NR == 1' || true)"
  [[ -n "$id" ]] && break
  sleep 0.1
done
[[ -n "$id" ]] || { echo "the main window did not appear"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$id")"
echo "main window: ${WIDTH}x${HEIGHT} at ${X},${Y}"
[[ "$WIDTH" -ge 200 && "$HEIGHT" -ge 150 ]] || { echo "main window too small"; exit 1; }

# Painting follows the mapping; poll the screenshot until the area shows the skin (bounded).
colours=0
for ((i = 0; i < 100; i++)); do
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "png:$work/shot.png" 2>/dev/null || true
  colours="$(convert "$work/shot.png" -format '%k' info: 2>/dev/null || echo 0)"
  [[ "$colours" -ge 32 ]] && break
  sleep 0.2
done
echo "distinct colours in the main window: $colours"
[[ "$colours" -ge 32 ]] || { echo "the main window's area is not painted"; exit 1; }

# Text is drawn anti-aliased: grey levels between the text and its background exist, so at least
# a few hundred pixels differ from the window's most common colour.
common="$(convert "$work/shot.png" -format '%c' histogram:info: | awk '{ n = $1; sub(":", "", n); if (n + 0 > m) m = n + 0 } END { print m + 0 }')"
total=$((WIDTH * HEIGHT))
echo "most common colour covers $common of $total pixels"
[[ $((total - common)) -ge 500 ]] || { echo "almost nothing but one colour"; exit 1; }
