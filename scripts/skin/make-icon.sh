#!/usr/bin/env bash
# Draws the program's icon, res/Halvren.ico, with ImageMagick: the executable carries it (its
# version resource file, cmake/ProductVersion.rc.in) and the installer shows it in the system's
# list of programs and on the Start menu entry.
#
#   bash scripts/skin/make-icon.sh [output.ico]
#
# The icon is committed, so the build never needs this script; run it after changing the look and
# commit the icon with it. Palette: res/Skin/README.md (graphite surface, teal accent).
# Needs: imagemagick, fonts-dejavu-core.
set -euo pipefail

top="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$top/res/Halvren.ico}"
IM="${CONVERT:-convert}"
FONT_BOLD="${SKIN_FONT_BOLD:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
[ -r "$FONT_BOLD" ] || { echo "font $FONT_BOLD not found (install fonts-dejavu-core)" >&2; exit 1; }
command -v "$IM" >/dev/null || { echo "ImageMagick's convert not found (install imagemagick)" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# 256 x 256 master: a rounded graphite tile with a 1-px frame, a teal "H" and a teal bar under it
# (the selection bar of the skin), so that the small sizes still read as the program's.
"$IM" -size 256x256 "gradient:#2A303A-#14171C" \
  \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 44,44" \) \
  -alpha off -compose CopyOpacity -composite \
  \( -size 256x256 xc:none -fill none -stroke "#343C49" -strokewidth 4 \
     -draw "roundrectangle 10,10 245,245 42,42" \) -compose over -composite \
  \( -size 256x256 xc:none -font "$FONT_BOLD" -pointsize 176 -fill "#19D3C5" -gravity center \
     -annotate +0-14 "H" \) -compose over -composite \
  \( -size 256x256 xc:none -fill "#19D3C5" -draw "roundrectangle 64,200 192,216 8,8" \) \
  -compose over -composite \
  -depth 8 -strip "PNG32:$tmp/256.png"

# Each smaller size is scaled from the master; the icon holds 256, 48, 32, 24 and 16 pixels.
sizes=()
for s in 48 32 24 16; do
  "$IM" "$tmp/256.png" -filter Lanczos -resize "${s}x${s}" -depth 8 -strip "PNG32:$tmp/$s.png"
  sizes+=("$tmp/$s.png")
done
"$IM" "$tmp/256.png" "${sizes[@]}" "ICO:$out"
echo "$out"
