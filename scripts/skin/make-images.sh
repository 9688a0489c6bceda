#!/usr/bin/env bash
# Draws every picture of the skin (res/Skin/Image) with ImageMagick.
#
#   bash scripts/skin/make-images.sh [output-folder]
#
# The generated files are committed, so the build never needs this script; run it after changing
# the look and commit the pictures with it. The palette and sizes are described in
# res/Skin/README.md and res/Skin/Image/README.md. Needs: imagemagick, fonts-dejavu-core.
set -euo pipefail

top="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$top/res/Skin/Image}"
IM="${CONVERT:-convert}"
FONT="${SKIN_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}"
FONT_BOLD="${SKIN_FONT_BOLD:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
for f in "$FONT" "$FONT_BOLD"; do
  [ -r "$f" ] || { echo "font $f not found (install fonts-dejavu-core)" >&2; exit 1; }
done
command -v "$IM" >/dev/null || { echo "ImageMagick's convert not found (install imagemagick)" >&2; exit 1; }
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# ---- palette (keep in step with res/Skin/README.md) ----------------------------------------
BG=#14171C          # window background
PANEL=#1B1F26       # panels, dialogs
RAISED_T=#2A303A    # raised controls, gradient top
RAISED_B=#222730    # raised controls, gradient bottom
HOT_T=#333B47
HOT_B=#2A313B
PUSH_T=#1B1F26
PUSH_B=#20252D
BORDER=#343C49
BORDER_HOT=#4A5466
BORDER_DIS=#272C35
FIELD=#111419       # edit and combo wells
TEXT=#E6EAF0
TEXT_DIM=#9AA3B2
TEXT_DIS=#586070
ACCENT=#19D3C5      # electric teal
ACCENT_HOT=#4BE8DC
ACCENT_PUSH=#10A398
ACCENT_DEEP=#0C5F59
DANGER=#E5484D
DANGER_PUSH=#B5363A
RECORD=#FF4D5E

RC="stroke-linecap round stroke-linejoin round "   # MVG prefix for rounded strokes

# ---- helpers --------------------------------------------------------------------------------

# png <out> <convert arguments...>: the arguments build the picture; written as 8-bit RGBA PNG
# without time stamps, so that a new run gives the same bytes.
png() {
  local file="$out/$1"; shift
  "$IM" "$@" -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:$file"
}

# box <w> <h> <radius> <top> <bottom> <border> [inner highlight colour] -> a rounded box on stdout
# as MIFF: vertical gradient fill, crisp 1-px border, optional 1-px highlight under the top edge.
box() {
  local w=$1 h=$2 r=$3 t=$4 b=$5 line=$6 hl=${7:-none}
  "$IM" -size "${w}x${h}" "gradient:${t}-${b}" \
    \( -size "${w}x${h}" xc:none -fill white -draw "roundrectangle 0,0 $((w-1)),$((h-1)) $r,$r" \) \
    -alpha off -compose CopyOpacity -composite \
    \( -size "${w}x${h}" xc:none -fill none -stroke "$hl" -strokewidth 1 \
       -draw "line $((r+1)).5,1.5 $((w-r-2)).5,1.5" \) -compose over -composite \
    \( -size "${w}x${h}" xc:none -fill none -stroke "$line" -strokewidth 1 \
       -draw "roundrectangle 0.5,0.5 $((w-1)).5,$((h-1)).5 $r,$r" \) -compose over -composite \
    miff:-
}

# A box written as a PNG file.
boxpng() { local name=$1; shift; box "$@" | png "$name" miff:-; }

echo "writing pictures to $out"

# ---- window chrome ----------------------------------------------------------------------------
# Caption bar: stretched horizontally; a hairline of accent fades in at the bottom left.
png caption_bg.png -size 64x44 "gradient:#1F242C-#181B21" \
  -fill "#2A303A" -draw "line 0,43 63,43"
png caption_accent.png -size 240x2 "gradient:none-none" \
  \( -size 2x240 "gradient:${ACCENT}-#19D3C500" -rotate 90 \) -compose over -composite
png main_bg.png -size 64x64 "xc:$BG"
png panel_bg.png -size 32x32 xc:none -fill "$PANEL" -stroke "#262B34" -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 31.5,31.5 6,6"

# Close and minimise: 46 x 32, flat, the glyph brightens when hot; close turns red.
for state in normal hot pushed; do
  case $state in
    normal) bg=none; glyph=$TEXT_DIM; cbg=none; cglyph=$TEXT_DIM ;;
    hot)    bg="#2A303A"; glyph=$TEXT; cbg=$DANGER; cglyph="#FFFFFF" ;;
    pushed) bg="#20252D"; glyph=$TEXT; cbg=$DANGER_PUSH; cglyph="#FFFFFF" ;;
  esac
  png "min_${state}.png" -size 46x32 "xc:$bg" -stroke "$glyph" -strokewidth 1 -draw "line 18,16.5 28,16.5"
  png "close_${state}.png" -size 46x32 "xc:$cbg" -stroke "$cglyph" -strokewidth 1.3 -fill none \
    -draw "line 18,11 28,21" -draw "line 28,11 18,21"
done

# ---- buttons ----------------------------------------------------------------------------------
# Standard button 96 x 32, radius 4 (stretch with corner 6,6,6,6).
boxpng button_normal.png 96 32 4 $RAISED_T $RAISED_B $BORDER "#FFFFFF14"
boxpng button_hot.png 96 32 4 $HOT_T $HOT_B $BORDER_HOT "#FFFFFF1C"
boxpng button_pushed.png 96 32 4 $PUSH_T $PUSH_B $ACCENT_PUSH
boxpng button_disabled.png 96 32 4 "#1E222A" "#1C2027" $BORDER_DIS
# Primary (accent) button: dark text on teal.
boxpng button_primary_normal.png 96 32 4 "#22DFD1" "#15BFB2" "#0FA79C" "#FFFFFF40"
boxpng button_primary_hot.png 96 32 4 "#5BF0E5" "#2CD6C9" "#19C0B4" "#FFFFFF55"
boxpng button_primary_pushed.png 96 32 4 "#0F9E94" "#12B1A6" "#0B8078"
boxpng button_primary_disabled.png 96 32 4 "#1F3A3A" "#1C3434" "#244645"
# Danger button (destructive confirmations).
boxpng button_danger_normal.png 96 32 4 "#E9595E" "#D6434A" "#B5363A" "#FFFFFF30"
boxpng button_danger_hot.png 96 32 4 "#F2767A" "#E2545A" "#C84046" "#FFFFFF40"
boxpng button_danger_pushed.png 96 32 4 "#B5363A" "#C23C41" "#962C30"

# Square icon button 28 x 28 (the glyph is a separate 16 x 16 picture drawn on top).
boxpng iconbtn_normal.png 28 28 4 $RAISED_T $RAISED_B $BORDER "#FFFFFF14"
boxpng iconbtn_hot.png 28 28 4 $HOT_T $HOT_B $BORDER_HOT "#FFFFFF1C"
boxpng iconbtn_pushed.png 28 28 4 $PUSH_T $PUSH_B $ACCENT_PUSH
boxpng iconbtn_disabled.png 28 28 4 "#1E222A" "#1C2027" $BORDER_DIS

# 16 x 16 glyphs, light grey on transparent; *_accent variants for hot/selected looks.
glyphs() {
  local suffix=$1 c=$2
  local s=(-size 16x16 xc:none -fill none -stroke "$c" -strokewidth 1.5)
  png "icon_save${suffix}.png" "${s[@]}" -draw "${RC}roundrectangle 2.5,2.5 13.5,13.5 1.5,1.5" \
    -draw "${RC}line 5.5,2.5 5.5,6.5" -draw "${RC}line 5.5,6.5 10.5,6.5" -draw "${RC}line 10.5,6.5 10.5,2.5" \
    -draw "${RC}roundrectangle 5.5,9.5 10.5,13.5 0.5,0.5"
  png "icon_import${suffix}.png" "${s[@]}" -draw "${RC}line 8,2 8,10" -draw "${RC}polyline 4.5,6.5 8,10 11.5,6.5" \
    -draw "${RC}polyline 2.5,10.5 2.5,13.5 13.5,13.5 13.5,10.5"
  png "icon_export${suffix}.png" "${s[@]}" -draw "${RC}line 8,10 8,2" -draw "${RC}polyline 4.5,5.5 8,2 11.5,5.5" \
    -draw "${RC}polyline 2.5,10.5 2.5,13.5 13.5,13.5 13.5,10.5"
  png "icon_reset${suffix}.png" "${s[@]}" -draw "${RC}arc 2.5,2.5 13.5,13.5 -60,230" \
    -draw "${RC}polyline 11.5,1.5 11.5,4.5 14.5,4.5"
  png "icon_add${suffix}.png" "${s[@]}" -draw "${RC}line 8,3 8,13" -draw "${RC}line 3,8 13,8"
  png "icon_delete${suffix}.png" "${s[@]}" -draw "${RC}line 2.5,4.5 13.5,4.5" -draw "${RC}line 6.5,4.5 6.5,2.5" \
    -draw "${RC}line 6.5,2.5 9.5,2.5" -draw "${RC}line 9.5,2.5 9.5,4.5" -draw "${RC}polyline 4,4.5 5,13.5 11,13.5 12,4.5"
  png "icon_edit${suffix}.png" "${s[@]}" -draw "${RC}polyline 3,13 3.5,10.5 10.5,3.5 12.5,5.5 5.5,12.5 3,13" \
    -draw "${RC}line 9,5 11,7"
  png "icon_web${suffix}.png" "${s[@]}" -draw "${RC}circle 8,8 8,2.5" -draw "${RC}ellipse 8,8 2.5,5.5 0,360" \
    -draw "${RC}line 2.5,8 13.5,8"
  png "icon_color${suffix}.png" "${s[@]}" -draw "${RC}circle 8,8 8,2.5" -fill "$c" -stroke none \
    -draw "${RC}circle 8,8 8,5.5"
}
glyphs "" "$TEXT_DIM"
glyphs "_accent" "$ACCENT"

# Record button (macro recorder), 120 x 32: a red dot at the left; "_dn" while recording.
box 120 32 4 $RAISED_T $RAISED_B $BORDER "#FFFFFF14" | png recbtn_nr.png miff:- \
  -fill "$RECORD" -stroke "#FF8A95" -strokewidth 1 -draw "circle 16,16 16,11"
box 120 32 4 "#3A1D24" "#2E171D" "$RECORD" | png recbtn_dn.png miff:- \
  -fill "#FFFFFF" -stroke none -draw "roundrectangle 11,11 21,21 1.5,1.5"

# ---- tabs, options, check boxes ----------------------------------------------------------------
# Device selector tab 150 x 40: flat; selected gets a raised fill and a 3-px accent bar.
png tab_device_normal.png -size 150x40 xc:none
png tab_device_hot.png -size 150x40 xc:none -fill "#FFFFFF0C" -draw "rectangle 0,0 149,39" \
  -fill "$BORDER_HOT" -draw "rectangle 20,37 129,39"
png tab_device_selected.png -size 150x40 "gradient:#262C35-#1D2129" \
  -fill "$ACCENT" -draw "rectangle 0,37 149,39" \
  \( -size 150x14 "gradient:#19D3C500-#19D3C530" \) -geometry +0+23 -compose over -composite

# Profile tabs 110 x 34, segmented look, radius 4.
boxpng tab_profile_normal.png 110 34 4 "#1E222A" "#1B1F26" "#2C323D"
boxpng tab_profile_hot.png 110 34 4 $HOT_T $HOT_B $BORDER_HOT "#FFFFFF14"
box 110 34 4 "#1F3B3B" "#173030" $ACCENT "#19D3C540" | png tab_profile_selected.png miff:- \
  -fill "$ACCENT" -draw "rectangle 12,30 97,31"

# Option as button (lighting effects, brightness) 88 x 30.
boxpng option_normal.png 88 30 4 $RAISED_T $RAISED_B $BORDER "#FFFFFF10"
boxpng option_hot.png 88 30 4 $HOT_T $HOT_B $BORDER_HOT "#FFFFFF18"
boxpng option_selected.png 88 30 4 "#1F3B3B" "#173030" $ACCENT "#19D3C540"
boxpng option_disabled.png 88 30 4 "#1E222A" "#1C2027" $BORDER_DIS

# Check box 18 x 18.
checkbox() {  # checkbox <name> <fill> <border> <check colour or none>
  local name=$1 fill=$2 line=$3 mark=$4
  local args=(-size 18x18 xc:none -fill "$fill" -stroke "$line" -strokewidth 1
              -draw "roundrectangle 0.5,0.5 17.5,17.5 3,3")
  if [ "$mark" != none ]; then
    args+=(-fill none -stroke "$mark" -strokewidth 2
           -draw "${RC}polyline 4.5,9.5 7.5,12.5 13.5,5.5")
  fi
  png "$name" "${args[@]}"
}
checkbox checkbox_unchecked.png "$FIELD" "$BORDER_HOT" none
checkbox checkbox_unchecked_hot.png "#181C22" "$ACCENT" none
checkbox checkbox_checked.png "$ACCENT" "$ACCENT" "$BG"
checkbox checkbox_checked_hot.png "$ACCENT_HOT" "$ACCENT_HOT" "$BG"
checkbox checkbox_disabled.png "#181B20" "$BORDER_DIS" none
checkbox checkbox_checked_disabled.png "#1F3A3A" "#244645" "$TEXT_DIS"

# Radio 18 x 18.
radio() {
  local name=$1 fill=$2 line=$3 dot=$4
  local args=(-size 18x18 xc:none -fill "$fill" -stroke "$line" -strokewidth 1 -draw "circle 9,9 9,0.5")
  [ "$dot" != none ] && args+=(-fill "$dot" -stroke none -draw "circle 9,9 9,5")
  png "$name" "${args[@]}"
}
radio radio_unchecked.png "$FIELD" "$BORDER_HOT" none
radio radio_unchecked_hot.png "#181C22" "$ACCENT" none
radio radio_checked.png "$FIELD" "$ACCENT" "$ACCENT"
radio radio_checked_hot.png "#181C22" "$ACCENT_HOT" "$ACCENT_HOT"
radio radio_disabled.png "#181B20" "$BORDER_DIS" none

# ---- slider, combo, edit ----------------------------------------------------------------------
boxpng slider_track.png 200 6 3 "#0E1115" "#15191E" "#2A303A"
boxpng slider_fill.png 200 6 3 "$ACCENT_HOT" "$ACCENT_PUSH" "$ACCENT_PUSH"
boxpng slider_track_disabled.png 200 6 3 "#15181D" "#15181D" "#22262E"
boxpng slider_fill_disabled.png 200 6 3 "#3A414C" "#323843" "#323843"
thumb() {
  local name=$1 fill=$2 ring=$3 halo=$4
  local args=(-size 22x22 xc:none)
  [ "$halo" != none ] && args+=(-fill "$halo" -stroke none -draw "circle 11,11 11,0.5")
  args+=(-fill "$fill" -stroke "$ring" -strokewidth 2 -draw "circle 11,11 11,4")
  png "$name" "${args[@]}"
}
thumb slider_thumb_normal.png "$TEXT" "$ACCENT" none
thumb slider_thumb_hot.png "#FFFFFF" "$ACCENT_HOT" "#19D3C533"
thumb slider_thumb_pushed.png "$ACCENT" "$ACCENT_HOT" "#19D3C559"
thumb slider_thumb_disabled.png "$TEXT_DIS" "#3A414C" none

# Combo box frame 160 x 30 (arrow drawn separately at the right, 10 px in).
boxpng combo_normal.png 160 30 4 "#15181E" "#121519" $BORDER
boxpng combo_hot.png 160 30 4 "#181C22" "#15181D" $BORDER_HOT
boxpng combo_pushed.png 160 30 4 "#121519" "#121519" $ACCENT
boxpng combo_disabled.png 160 30 4 "#16191E" "#16191E" $BORDER_DIS
png combo_arrow.png -size 12x8 xc:none -fill none -stroke "$TEXT_DIM" -strokewidth 1.6 \
  -draw "${RC}polyline 1.5,1.5 6,6 10.5,1.5"
png combo_arrow_hot.png -size 12x8 xc:none -fill none -stroke "$ACCENT" -strokewidth 1.6 \
  -draw "${RC}polyline 1.5,1.5 6,6 10.5,1.5"
# Drop-down list and menu background 160 x 120 (stretch with corner 6,6,6,6).
boxpng dropdown_bg.png 160 120 6 "#20252D" "#1C2027" "$BORDER_HOT"
png list_item_hot.png -size 32x28 "xc:#FFFFFF0F"
png list_item_selected.png -size 32x28 "xc:#19D3C526" -fill "$ACCENT" -draw "rectangle 0,0 2,27"

# Edit frame 120 x 28.
boxpng edit_normal.png 120 28 4 "#111419" "#13161B" $BORDER
boxpng edit_focused.png 120 28 4 "#111419" "#13161B" $ACCENT
boxpng edit_disabled.png 120 28 4 "#17191E" "#17191E" $BORDER_DIS

# Scroll bar thumb 8 x 40 (vertical; stretch with corner 0,4,0,4).
boxpng scroll_thumb.png 8 40 4 "#3A414D" "#3A414D" "#3A414D"
boxpng scroll_thumb_hot.png 8 40 4 "#56606F" "#56606F" "#56606F"

# ---- polling-rate icons 72 x 56 -------------------------------------------------------------
rate_icon() {  # rate_icon <rate> <bars lit 1-4> <state normal|selected|hot>
  local rate=$1 lit=$2 state=$3 fill_t fill_b line text bar_on bar_off hl
  case $state in
    normal)   fill_t=$RAISED_T; fill_b=$RAISED_B; line=$BORDER; text=$TEXT_DIM; bar_on=$TEXT_DIM; bar_off="#3A414C"; hl="#FFFFFF10" ;;
    hot)      fill_t=$HOT_T; fill_b=$HOT_B; line=$BORDER_HOT; text=$TEXT; bar_on=$TEXT; bar_off="#46505E"; hl="#FFFFFF18" ;;
    selected) fill_t="#1F3B3B"; fill_b="#173030"; line=$ACCENT; text="#FFFFFF"; bar_on=$ACCENT; bar_off="#2A5754"; hl="#19D3C540" ;;
  esac
  local bars=() i x h c
  for i in 1 2 3 4; do
    x=$((44 + (i - 1) * 6)); h=$((2 + i * 3))
    if [ "$i" -le "$lit" ]; then c=$bar_on; else c=$bar_off; fi
    bars+=(-fill "$c" -stroke none -draw "roundrectangle $x,$((46 - h)) $((x + 3)),46 1,1")
  done
  box 72 56 6 "$fill_t" "$fill_b" "$line" "$hl" | png "rate_${rate}_${state}.png" miff:- \
    "${bars[@]}" \
    -font "$FONT_BOLD" -pointsize 16 -fill "$text" -gravity northwest -annotate +9+7 "$rate" \
    -font "$FONT" -pointsize 10 -fill "$text" -annotate +10+34 "Hz"
}
lit=1
for rate in 125 250 500 1000; do
  for state in normal hot selected; do rate_icon "$rate" "$lit" "$state"; done
  lit=$((lit + 1))
done

# ---- DPI stage indicators 32 x 32 and the colour swatch frame ---------------------------------
for n in 1 2 3 4 5 6 7; do
  png "dpi_stage${n}_normal.png" -size 32x32 xc:none -fill "$FIELD" -stroke "$BORDER_HOT" -strokewidth 1 \
    -draw "circle 16,16 16,1.5" -font "$FONT_BOLD" -pointsize 13 -fill "$TEXT_DIM" -stroke none \
    -gravity center -annotate +0+0 "$n"
  png "dpi_stage${n}_hot.png" -size 32x32 xc:none -fill "#1A1E25" -stroke "$ACCENT" -strokewidth 1 \
    -draw "circle 16,16 16,1.5" -font "$FONT_BOLD" -pointsize 13 -fill "$TEXT" -stroke none \
    -gravity center -annotate +0+0 "$n"
  png "dpi_stage${n}_selected.png" -size 32x32 xc:none -fill "#19D3C533" -stroke none \
    -draw "circle 16,16 16,0" -fill "$ACCENT" -stroke "$ACCENT_HOT" -strokewidth 1 \
    -draw "circle 16,16 16,3.5" -font "$FONT_BOLD" -pointsize 13 -fill "$BG" -stroke none \
    -gravity center -annotate +0+0 "$n"
  # A stage beyond the stage count: flat, no ring colour, the number barely there.
  png "dpi_stage${n}_disabled.png" -size 32x32 xc:none -fill "#16191E" -stroke "$BORDER_DIS" -strokewidth 1 \
    -draw "circle 16,16 16,1.5" -font "$FONT_BOLD" -pointsize 13 -fill "#3A414C" -stroke none \
    -gravity center -annotate +0+0 "$n"
done
# Frame laid over a stage's colour swatch (the swatch colour is the control's background).
png swatch_frame.png -size 28x20 xc:none -fill none -stroke "#FFFFFF55" -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 27.5,19.5 3,3" -stroke "#00000066" -draw "roundrectangle 1.5,1.5 26.5,18.5 2,2"
png swatch_frame_hot.png -size 28x20 xc:none -fill none -stroke "#FFFFFF" -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 27.5,19.5 3,3" -stroke "#00000066" -draw "roundrectangle 1.5,1.5 26.5,18.5 2,2"
# Disabled swatch: the (dimmed) colour under a dark veil with a dull frame.
png swatch_frame_disabled.png -size 28x20 xc:none -fill "#14171C99" -stroke "$BORDER_DIS" -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 27.5,19.5 3,3"

# ---- colour picker ------------------------------------------------------------------------------
# Hue and saturation field 256 x 160 at lightness 0.5: hue 0 at the left edge to 360 at the right,
# saturation 1 at the top to 0 at the bottom (the picker maps the pointer the same way).
png color_rainbow.png -size 256x160 xc:black -colorspace HSL -channel R -fx "i/(w-1)" \
  -channel G -fx "1-j/(h-1)" -channel B -fx "0.5" +channel -set colorspace HSL -colorspace sRGB
# Marker centred on the chosen point: white ring with a dark outline, readable on any colour.
png color_marker.png -size 14x14 xc:none -fill none -stroke "#000000AA" -strokewidth 3 \
  -draw "circle 7,7 7,2" -stroke "#FFFFFF" -strokewidth 1.5 -draw "circle 7,7 7,2"

# ---- LED strip editor ---------------------------------------------------------------------------
# Direction glyphs 16 x 16 (grey, and _accent for the selected option).
directions() {
  local suffix=$1 c=$2
  local s=(-size 16x16 xc:none -fill none -stroke "$c" -strokewidth 1.5)
  png "dir_left2right${suffix}.png" "${s[@]}" -draw "${RC}line 2,8 13,8" -draw "${RC}polyline 9.5,4.5 13,8 9.5,11.5"
  png "dir_right2left${suffix}.png" "${s[@]}" -draw "${RC}line 14,8 3,8" -draw "${RC}polyline 6.5,4.5 3,8 6.5,11.5"
  png "dir_up2down${suffix}.png" "${s[@]}" -draw "${RC}line 8,2 8,13" -draw "${RC}polyline 4.5,9.5 8,13 11.5,9.5"
  png "dir_down2up${suffix}.png" "${s[@]}" -draw "${RC}line 8,14 8,3" -draw "${RC}polyline 4.5,6.5 8,3 11.5,6.5"
  png "dir_loop${suffix}.png" "${s[@]}" -draw "${RC}arc 2.5,2.5 13.5,13.5 20,330" \
    -draw "${RC}polyline 13.5,2.5 13.5,6 10,6"
  png "dir_left_right${suffix}.png" "${s[@]}" -draw "${RC}line 2.5,8 13.5,8" \
    -draw "${RC}polyline 5.5,5 2.5,8 5.5,11" -draw "${RC}polyline 10.5,5 13.5,8 10.5,11"
  png "dir_down_up${suffix}.png" "${s[@]}" -draw "${RC}line 8,2.5 8,13.5" \
    -draw "${RC}polyline 5,5.5 8,2.5 11,5.5" -draw "${RC}polyline 5,10.5 8,13.5 11,10.5"
}
directions "" "$TEXT_DIM"
directions "_accent" "$ACCENT"
# Colour options 22 x 22 for the eight strip colours: a dot; selected adds a white ring.
for pair in red:#FF3B3B green:#2EE86B blue:#3D7BFF yellow:#FFD83D cyan:#2EE6F0 \
            orange:#FF8A2E purple:#A45CFF white:#F2F4F7; do
  name=${pair%%:*}; colour=${pair#*:}
  png "ledcolor_${name}_normal.png" -size 22x22 xc:none -fill "$colour" -stroke "#00000066" -strokewidth 1 \
    -draw "circle 11,11 11,4.5"
  png "ledcolor_${name}_hot.png" -size 22x22 xc:none -fill none -stroke "#FFFFFF55" -strokewidth 1.5 \
    -draw "circle 11,11 11,1.5" -fill "$colour" -stroke "#00000066" -strokewidth 1 -draw "circle 11,11 11,4.5"
  png "ledcolor_${name}_selected.png" -size 22x22 xc:none -fill none -stroke "#FFFFFF" -strokewidth 1.5 \
    -draw "circle 11,11 11,1.5" -fill "$colour" -stroke "#00000066" -strokewidth 1 -draw "circle 11,11 11,4.5"
done

# ---- the mouse, top view, 260 x 400 -------------------------------------------------------------
# One drawing for every mouse family; the family colour lights the DPI button, the logo and the
# side strips. Buttons: left, right, wheel, DPI (behind the wheel), a red fire button at the front
# of the left flank and two side buttons (forward, back) behind it.
BODY="M 130,28 C 178,28 200,70 203,130 C 206,200 214,262 204,318 C 194,364 164,384 130,384 C 96,384 66,364 56,318 C 46,262 54,200 57,130 C 60,70 82,28 130,28 Z"
LEFTBTN="M 126,32 C 90,33 66,64 61,120 L 59,168 C 80,176 104,180 126,181 Z"
RIGHTBTN="M 134,32 C 170,33 194,64 199,120 L 201,168 C 180,176 156,180 134,181 Z"
mouse_picture() {  # mouse_picture <accent> <out file> [background colour]
  local accent=$1 file=$2 bg=${3:-none}
  "$IM" -size 260x400 "xc:$bg" \
    \( -size 260x400 xc:none -fill "#00000080" -draw "path '$BODY'" -blur 0x9 -geometry +0+6 \) \
       -compose over -composite \
    \( -size 260x400 radial-gradient:"#3C4350-#181B21" -distort SRT "130,150 1.3,1.0 0 130,150" \
       \( -size 260x400 xc:none -fill white -draw "path '$BODY'" \) -alpha off -compose CopyOpacity -composite \) \
       -compose over -composite \
    -fill none -stroke "#4A5362" -strokewidth 1.2 -draw "path '$BODY'" \
    \( -size 260x400 "gradient:#343B47-#262B34" \
       \( -size 260x400 xc:none -fill white -draw "path '$LEFTBTN'" -draw "path '$RIGHTBTN'" \) \
       -alpha off -compose CopyOpacity -composite \) -compose over -composite \
    -fill none -stroke "#0D0F12" -strokewidth 2 -draw "path '$LEFTBTN'" -draw "path '$RIGHTBTN'" \
    -stroke "#FFFFFF22" -strokewidth 1 -draw "path 'M 66,100 C 72,60 92,40 122,37'" \
      -draw "path 'M 194,100 C 188,60 168,40 138,37'" \
    -fill "#0D0F12" -stroke none -draw "roundrectangle 117,58 143,128 10,10" \
    -fill "#3F4754" -stroke "#5A6474" -strokewidth 1 -draw "roundrectangle 121,62 139,124 8,8" \
    -stroke "#2A3039" -strokewidth 1.5 \
      -draw "line 123,72 137,72" -draw "line 123,80 137,80" -draw "line 123,88 137,88" \
      -draw "line 123,96 137,96" -draw "line 123,104 137,104" -draw "line 123,112 137,112" \
    -fill "#0D0F12" -stroke none -draw "roundrectangle 119,138 141,160 5,5" \
    -fill "$accent" -stroke "#FFFFFF66" -strokewidth 1 -draw "roundrectangle 122,141 138,157 3,3" \
    -fill "#0D0F12" -stroke none \
      -draw "path 'M 48,196 C 46,204 46,226 48,234 L 58,234 L 58,196 Z'" \
      -draw "path 'M 48,242 C 46,250 46,272 48,280 L 58,280 L 58,242 Z'" \
    -fill "#3A424E" -stroke "#5A6474" -strokewidth 1 \
      -draw "path 'M 50,199 C 48,206 48,224 50,231 L 58,231 L 58,199 Z'" \
      -draw "path 'M 50,245 C 48,252 48,270 50,277 L 58,277 L 58,245 Z'" \
    -fill "#0D0F12" -stroke none -draw "path 'M 50,114 C 48,122 48,144 50,152 L 60,152 L 60,114 Z'" \
    -fill "#B5363A" -stroke "#E5484D" -strokewidth 1 \
      -draw "path 'M 52,117 C 50,124 50,142 52,149 L 60,149 L 60,117 Z'" \
    -fill none -stroke "$accent" -strokewidth 2 \
      -draw "path 'M 60,292 C 66,336 90,366 118,374'" -draw "path 'M 200,292 C 194,336 170,366 142,374'" \
    -fill "$accent" -stroke none -draw "polygon 130,286 146,302 130,318 114,302" \
    -fill "#181B21" -draw "polygon 130,294 138,302 130,310 122,302" \
    "$file"
}
for fam in velk:$ACCENT dorn:#FFB020 quill:#8B7CFF brisa:#3DA5FF brisa_driver:#FF5C8A; do
  mouse_picture "${fam#*:}" "$tmp/m.miff"
  png "mouse_${fam%%:*}.png" "$tmp/m.miff"
done
# Hover spot over a button of the picture (normal, and the pushed look the page swaps in).
png mouse_spot_normal.png -size 20x20 xc:none -fill "#19D3C533" -stroke "$ACCENT" -strokewidth 1.5 \
  -draw "circle 10,10 10,3" -fill "$ACCENT" -stroke none -draw "circle 10,10 10,8"
png mouse_spot_hot.png -size 20x20 xc:none -fill "#19D3C555" -stroke none -draw "circle 10,10 10,0.5" \
  -fill "$ACCENT_HOT" -stroke "#FFFFFF" -strokewidth 1.5 -draw "circle 10,10 10,4"

# Hover animation: the lighting runs through the colour wheel (opaque on the page colour).
frames=()
for i in $(seq 0 11); do
  hue=$(( i * 30 ))
  colour="hsl($hue,85%,55%)"
  mouse_picture "$colour" "$tmp/led$i.miff" "$BG"
  frames+=("$tmp/led$i.miff")
done
"$IM" -delay 8 -loop 0 "${frames[@]}" +repage "$out/mouse_led.gif"

# ---- the keyboard, top view, 900 x 360, and its key caps ---------------------------------------
keyboard_picture() {
  # Rows of keys in quarter units (4 = one key); "gN" leaves a gap of N quarters.
  local rows=(
    "4 g4 4 4 4 4 g2 4 4 4 4 g2 4 4 4 4"
    "4 4 4 4 4 4 4 4 4 4 4 4 4 8"
    "6 4 4 4 4 4 4 4 4 4 4 4 4 6"
    "7 4 4 4 4 4 4 4 4 4 4 4 9"
    "9 4 4 4 4 4 4 4 4 4 4 11"
    "5 5 5 25 5 5 5 5"
  )
  local draw=() x y tok px u=50 gap=5 ox=30 oy=44 r=0
  y=$oy
  for row in "${rows[@]}"; do
    x=$ox
    for tok in $row; do
      if [ "${tok#g}" != "$tok" ]; then x=$(( x + (${tok#g} * u) / 4 )); continue; fi
      px=$(( (tok * u) / 4 - gap ))
      draw+=(-draw "roundrectangle $x,$y $((x + px)),$((y + u - gap - 4)) 4,4")
      x=$(( x + (tok * u) / 4 ))
    done
    y=$(( y + u - 4 + (r == 0 ? 8 : 0) )); r=$((r + 1))
  done
  "$IM" -size 900x360 xc:none \
    \( -size 900x360 xc:none -fill "#00000080" -draw "roundrectangle 10,18 889,349 16,16" -blur 0x8 \) \
       -compose over -composite \
    \( -size 900x360 "gradient:#2C323C-#1A1E24" \
       \( -size 900x360 xc:none -fill white -draw "roundrectangle 8,10 891,343 16,16" \) \
       -alpha off -compose CopyOpacity -composite \) -compose over -composite \
    -fill none -stroke "#4A5362" -strokewidth 1 -draw "roundrectangle 8.5,10.5 890.5,342.5 16,16" \
    -fill "#15181D" -stroke none -draw "roundrectangle 22,36 $((ox + 15 * u + 4)),332 8,8" \
    -fill "#323944" -stroke "#4B5463" -strokewidth 1 "${draw[@]}" \
    -fill "#1E3A3A" -stroke "$ACCENT" -draw "roundrectangle 155,144 200,185 4,4" \
      -draw "roundrectangle 117,190 162,231 4,4" -draw "roundrectangle 167,190 212,231 4,4" \
      -draw "roundrectangle 217,190 262,231 4,4" \
    -font "$FONT_BOLD" -pointsize 13 -fill "$ACCENT" -stroke none \
      -annotate +171+170 "W" -annotate +135+216 "A" -annotate +185+216 "S" -annotate +234+216 "D" \
    -fill "$ACCENT" -stroke none -draw "roundrectangle 30,20 140,23 1,1" \
    -font "$FONT_BOLD" -pointsize 12 -fill "$TEXT_DIM" -annotate +800+30 "NORVELA" \
    -fill "#15181D" -draw "roundrectangle 812,60 868,320 8,8" \
    -fill "$ACCENT" -draw "circle 840,90 840,85" -fill "#3A414C" -draw "circle 840,114 840,109" \
    -draw "circle 840,138 840,133" \
    "$1"
}
keyboard_picture "$tmp/kb.miff"
png keyboard_tarn.png "$tmp/kb.miff"

# Key caps on the keyboard page: "normal" = factory function, "change" = reassigned (accent).
keycap() {  # keycap <name> <w> <h> <top> <border> <accent or none>
  local name=$1 w=$2 h=$3 top=$4 line=$5 mark=$6
  local args=(-size "${w}x${h}" xc:none
    -fill "#0E1013" -stroke none -draw "roundrectangle 0,2 $((w-1)),$((h-1)) 5,5"
    -fill "$top" -stroke "$line" -strokewidth 1 -draw "roundrectangle 0.5,0.5 $((w-1)).5,$((h-4)).5 5,5"
    -stroke "#FFFFFF18" -draw "line 6,1.5 $((w-7)),1.5")
  [ "$mark" != none ] && args+=(-fill "$mark" -stroke none -draw "roundrectangle 6,$((h-9)) $((w-7)),$((h-7)) 1,1")
  png "$name" "${args[@]}"
}
keycap key_normal.png 52 52 "#2E343E" "#454E5C" none
keycap key_change.png 52 52 "#1E3A3A" "$ACCENT" "$ACCENT"
keycap key_normal_Spacebar.png 300 52 "#2E343E" "#454E5C" none
keycap key_change_Spacebar.png 300 52 "#1E3A3A" "$ACCENT" "$ACCENT"
keycap key_hot.png 52 52 "#38404C" "#5A6474" none

# ---- macro row icons: 18 frames of 16 x 16 in one strip (288 x 16) ------------------------------
# 0 delay (clock), 1 release (arrow up), 2 press (arrow down), 3 pointer move; the rest are empty.
icon_common=(-fill none -strokewidth 1.5)
"$IM" -size 16x16 xc:none "${icon_common[@]}" -stroke "$TEXT_DIM" -draw "${RC}circle 8,8 8,2" \
  -draw "${RC}polyline 8,4.5 8,8 10.5,10" "$tmp/i0.miff"
"$IM" -size 16x16 xc:none "${icon_common[@]}" -stroke "#5FB3FF" -draw "${RC}line 8,13 8,3" \
  -draw "${RC}polyline 4,7 8,3 12,7" "$tmp/i1.miff"
"$IM" -size 16x16 xc:none "${icon_common[@]}" -stroke "$ACCENT" -draw "${RC}line 8,3 8,13" \
  -draw "${RC}polyline 4,9 8,13 12,9" "$tmp/i2.miff"
"$IM" -size 16x16 xc:none "${icon_common[@]}" -stroke "#FFB020" -draw "${RC}line 8,2 8,14" -draw "${RC}line 2,8 14,8" \
  -draw "${RC}polyline 6,4 8,2 10,4" -draw "${RC}polyline 6,12 8,14 10,12" -draw "${RC}polyline 4,6 2,8 4,10" \
  -draw "${RC}polyline 12,6 14,8 12,10" "$tmp/i3.miff"
strip=("$tmp/i0.miff" "$tmp/i1.miff" "$tmp/i2.miff" "$tmp/i3.miff")
for i in $(seq 4 17); do strip+=("$tmp/blank.miff"); done
"$IM" -size 16x16 xc:none "$tmp/blank.miff"
png macroicons.png "${strip[@]}" +append

# ---- busy animation 64 x 64: a teal arc chasing round a dim ring -------------------------------
# busy.gif sits on the panel colour (progress box, dialogs), busy_page.gif on the window colour.
busy() {  # busy <file> <background>
  local frames=() i a
  for i in $(seq 0 17); do
    a=$(( i * 20 ))
    "$IM" -size 64x64 "xc:$2" -fill none -stroke "#2A303A" -strokewidth 5 -draw "${RC}circle 32,32 32,12" \
      -stroke "$ACCENT_DEEP" -strokewidth 5 -draw "${RC}arc 12,12 52,52 $((a - 140)),$((a - 60))" \
      -stroke "$ACCENT" -strokewidth 5 -draw "${RC}arc 12,12 52,52 $((a - 60)),$a" \
      "$tmp/b$i.miff"
    frames+=("$tmp/b$i.miff")
  done
  "$IM" -delay 5 -loop 0 "${frames[@]}" "$out/$1"
}
busy busy.gif "$PANEL"
busy busy_page.gif "$BG"

# ---- message box and progress box backgrounds ---------------------------------------------------
# Message box 420 x 220: caption strip, accent hairline, body; buttons sit on the bottom band.
box 420 220 8 "$PANEL" "$PANEL" "$BORDER_HOT" | png msgbox_bg.png miff:- \
  -fill "#222730" -stroke none -draw "roundrectangle 1,1 418,40 7,7" -draw "rectangle 1,20 418,40" \
  -fill "$ACCENT" -draw "rectangle 1,40 120,41" \
  -fill "#171A20" -draw "rectangle 1,164 418,205" -draw "roundrectangle 1,170 418,218 7,7" \
  -fill "#2A303A" -draw "rectangle 1,164 418,164"
# A warning mark for the message box, 40 x 40.
png msg_warning.png -size 40x40 xc:none -fill "#FFB02026" -stroke "#FFB020" -strokewidth 2 \
  -draw "${RC}polygon 20,5 36,34 4,34" -fill "#FFB020" -stroke none \
  -draw "${RC}roundrectangle 18.5,14 21.5,25 1.5,1.5" -draw "${RC}circle 20,29.5 20,27.8"
png msg_info.png -size 40x40 xc:none -fill "#19D3C526" -stroke "$ACCENT" -strokewidth 2 \
  -draw "circle 20,20 20,5" -fill "$ACCENT" -stroke none \
  -draw "roundrectangle 18.5,17 21.5,29 1.5,1.5" -draw "circle 20,12.5 20,10.8"
# Progress box 544 x 394: a flat panel (so busy.gif, centred at 272,170, blends in) with a soft
# teal halo round the animation and a short teal bar under the text line.
"$IM" -size 544x394 radial-gradient:"#19D3C530-#19D3C500" -distort SRT "272,170 1.4,1.0 0 272,170" \
  "$tmp/halo.miff"
"$IM" "$tmp/halo.miff" \( "$tmp/halo.miff" -alpha extract \
    \( -size 544x394 xc:white -fill black -draw "circle 272,170 272,120" -blur 0x10 \) \
    -compose multiply -composite \) -alpha off -compose CopyOpacity -composite "$tmp/glow.miff"
box 544 394 10 "$PANEL" "$PANEL" "$BORDER_HOT" "#FFFFFF14" | \
  "$IM" miff:- "$tmp/glow.miff" -compose atop -composite \
  -fill "$ACCENT" -stroke none -draw "roundrectangle 222,300 322,302 1,1" "$tmp/progress.miff"
png progress_bg.png "$tmp/progress.miff"

echo "done: $(ls "$out" | wc -l) files"
