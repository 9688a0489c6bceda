#!/usr/bin/env bash
# Lays every picture of the skin on one dark contact sheet for review (not part of the product).
#   bash scripts/skin/preview.sh [sheet.png]      (default: build/skin-preview.png)
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
img="$top/res/Skin/Image"
sheet="${1:-$top/build/skin-preview.png}"
IM="${CONVERT:-convert}"
MONTAGE="${MONTAGE:-montage}"
FONT="${SKIN_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$(dirname "$sheet")"

small=() large=()
for f in "$img"/*.png "$img"/*.gif; do
  [ -e "$f" ] || continue
  read -r w h < <(identify -format '%w %h\n' "$f[0]")
  if [ "$w" -gt 170 ] || [ "$h" -gt 120 ]; then large+=("$f[0]"); else small+=("$f[0]"); fi
done
common=(-background "#0B0D10" -fill "#9AA3B2" -font "$FONT" -pointsize 10 -label '%t')
"$MONTAGE" "${common[@]}" "${small[@]}" -tile 9x -geometry '170x70>+6+6' "$tmp/small.png"
"$MONTAGE" "${common[@]}" "${large[@]}" -tile 5x -geometry '+10+10' "$tmp/large.png"
"$IM" "$tmp/small.png" "$tmp/large.png" -background "#0B0D10" -gravity west -append +repage "$sheet"
echo "$sheet"
