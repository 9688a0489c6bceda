#!/usr/bin/env bash
# What a user meets on every page, under Wine with the emulated devices, driven by accessible name
# through dist/halvren-a11y.exe and waiting for what the tool or the control tool reports:
#   - "Default 1" on the Velk page and "Reset" on the keyboard page ask first; Cancel leaves the
#     device as the control tool showed it before;
#   - the keyboard page shows key-cap legends (the whole key name stays the accessible name), its
#     lighting list is skinned, and without its keyboard the page is dimmed;
#   - the Velk page's advanced tab (check boxes beside their labels, sliders filled up to the thumb),
#     its macro tab with the skinned "Insert..." list, the button dialog's lists over the panel's
#     height, its keys hint and the basic mouse's lighting switch, the colour picker;
#   - the Quill page's advanced tab and its random delay; the strip mouse's effect lists.
# Screenshots (build/test-logs, or $HALVREN_SHOTS): page_polish_*.png, one or more per mended item.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
a11y="$dist/halvren-a11y.exe"
[[ -f "$a11y" ]] || { echo "no $a11y"; exit 1; }
shots="${HALVREN_SHOTS:-$top/build/test-logs}"
mkdir -p "$shots"
for family in Dorn Brisa Brisa_Driver; do emu unplug "$family" >/dev/null; done
for family in Velk Quill Tarn; do emu plug "$family" >/dev/null; done
emu variant Velk basic >/dev/null

title="$(skin_text English.xml 088)"
program=""
cleanup() {
  kill_halvren
  rm -rf "$work"
}
trap cleanup EXIT

# The tool's output goes to a file (never a pipe from Wine).
a11y_run() { # output file, arguments...
  local out="$1"; shift
  "$WINE" "$a11y" "$@" >"$out" 2>"$out.err" </dev/null
}
tree="$work/tree.txt"
# Presses the element a path of accessible names leads to.
press() {
  a11y_run "$work/press.txt" press "$@" || { echo "could not press $*: $(cat "$work/press.txt.err")"; return 1; }
}
# Waits (up to about 40 s) until the program's accessible tree has a line matching the regular
# expression $1 (and, with a second argument, none matching $2).
wait_tree() {
  local i
  for i in $(seq 1 80); do
    if a11y_run "$tree" tree && grep -Eq "$1" "$tree"; then
      [[ -z "${2:-}" ]] && return 0
      grep -Eq "$2" "$tree" || return 0
    fi
    sleep 0.5
  done
  echo "the tree never showed /$1/${2:+ without /$2/}"
  return 1
}
# Waits until no line of the tree matches $1.
wait_tree_gone() {
  local i
  for i in $(seq 1 80); do
    a11y_run "$tree" tree && ! grep -Eq "$1" "$tree" && return 0
    sleep 0.5
  done
  echo "the tree still shows /$1/"
  return 1
}
no_progress_box() {
  local i
  for i in $(seq 1 200); do [[ -z "$(progress_windows)" ]] && return 0; sleep 0.2; done
  echo "a progress box stays up"
  return 1
}
# The screen over the main window (drop lists and dialogs included) into build/test-logs.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -display "$DISPLAY" -window root "png:$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/page_polish_$1.png"
  echo "screenshot page_polish_$1.png"
}
# The middle of the element whose tree line matches $1, as "x y" on the screen.
centre_of() {
  grep -E "$1" "$tree" | head -n 1 | sed -n 's/.*(\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\)).*/\1 \2 \3 \4/p' |
    { read -r x y w h && echo "$((x + w / 2)) $((y + h / 2))"; }
}
# A page of the device list, chosen as a person does (the list opened, the entry clicked, where the
# tool places them), once its device has been read.
show_page() { # entry of the device list, a line of the read page
  wait_tree 'combo box "Device"'
  xdotool mousemove $(centre_of 'combo box "Device"') click 1
  wait_tree "list item \"$1\"" "list item \"$1\".*invisible"
  xdotool mousemove $(centre_of "list item \"$1\"") click 1
  wait_tree "combo box \"Device\" = \"$1\""
  no_progress_box
  wait_tree "$2" "$2.*unavailable"
}

cd /tmp
start_halvren "$exe"
wait_main_window "$title" || exit 1
no_progress_box
wait_tree 'slider "DPI stage 1"' 'slider "DPI stage 1".*unavailable'

# ---- 1: "Default 1" asks; Cancel leaves the mouse unchanged ----------------------------------------
before="$(emu show Velk)"
press "Default 1"
wait_tree 'text "Load default profile 1 onto the mouse\?'
shot 1_velk_default_question
press "Cancel"
wait_tree_gone 'Load default profile 1'
no_progress_box
[[ "$(emu show Velk)" == "$before" ]] || { echo "the mouse changed although the question was cancelled"; exit 1; }
echo "ok: Default 1 asked, and Cancel left the Velk mouse as it was"

# ---- 10, 6: sliders filled up to their thumbs, check-box labels beside their boxes ---------------
press "Advanced"
wait_tree 'check box "Enhance pointer precision"'
shot 10_6_velk_advanced

# ---- 2: the macro tab's "Insert..." list ----------------------------------------------------------
press "Macros"
wait_tree 'combo box "Insert\.\.\."'
press "Insert..."
wait_tree 'combo box "Insert\.\.\.".*expanded'
shot 2_macro_insert_list
press "Insert..."
wait_tree 'combo box "Insert\.\.\.".*collapsed'

# ---- 7: the colour picker's lightness slider inside the dialog -------------------------------------
press "Profile 1"
no_progress_box
wait_tree 'push button "Colour, stage 1"' 'push button "Colour, stage 1".*unavailable'
press "Colour, stage 1"
wait_tree 'slider "Lightness"'
shot 7_colour_picker
press "Cancel"
wait_tree_gone 'slider "Lightness"'

# ---- 5, 10, 9: the button dialog: its lists and selected row, the keys hint, the lighting switch ---
press "Mouse button 6"
wait_tree 'radio button "Special functions"'
press "Special functions"
wait_tree 'list item "DPI cycle"'
press "DPI cycle"
wait_tree 'list item "DPI cycle".*selected'
shot 5_10_dialog_special_functions_selected_row
press "Keys"
wait_tree 'text "Press the key this button is to send'
shot 9_dialog_keys_hint
press "Lighting switch"
wait_tree 'text "Each press of this button switches the mouse'
# The dialog's part of the tree (the main window's own lists follow it).
if awk '/^window /{on = /class KeyEdit_Velk/} on' "$tree" | grep -q 'combo box'; then
  echo "the basic mouse's lighting switch shows lists"; exit 1
fi
shot 9_dialog_lighting_switch_basic
press "Cancel"
wait_tree_gone 'radio button "Special functions"'

# ---- 1, 3, 2, 4: the keyboard page -----------------------------------------------------------------
show_page "Tarn" 'push button "Write to keyboard"'
wait_tree 'push button "Insert"'
shot 3_keyboard_legends
before="$(emu show Tarn)"
press "Reset"
wait_tree 'text "Reset the keyboard to its factory settings\?'
shot 1_keyboard_reset_question
press "Cancel"
wait_tree_gone 'Reset the keyboard to its factory settings'
[[ "$(emu show Tarn)" == "$before" ]] || { echo "the keyboard changed although the question was cancelled"; exit 1; }
echo "ok: Reset asked, and Cancel left the keyboard as it was"
press "Lighting effect"
wait_tree 'combo box "Lighting effect".*expanded'
shot 2_keyboard_lighting_list
press "Lighting effect"
wait_tree 'combo box "Lighting effect".*collapsed'
emu unplug Tarn >/dev/null
wait_tree 'push button "Write to keyboard".*unavailable'
shot 4_keyboard_unplugged
emu plug Tarn >/dev/null

# ---- 6: the Quill page's press modes and random delay --------------------------------------------
show_page "Quill" 'push button "Default 1"'
press "Advanced"
wait_tree 'check box "Back button switches the lighting"'
shot 6_quill_advanced
press "Macros"
wait_tree 'check box "Random delay"'
shot 6_quill_random_delay

# ---- 12: a tab switch paints the new tab (the time is measured by bench_device_jobs) -------------
press "Recoil presets"
wait_tree 'radio button "AKM"'
shot 12_quill_recoil_tab

# ---- 2: the strip mouse's effect lists -------------------------------------------------------------
emu unplug Velk >/dev/null
emu variant Velk strip >/dev/null
emu plug Velk >/dev/null
show_page "Velk" 'push button "Default 1"'
press "Lighting"
wait_tree 'combo box "Effect 1"'
press "Effect 1"
wait_tree 'combo box "Effect 1".*expanded'
shot 2_strip_effect_list
press "Effect 1"
wait_tree 'combo box "Effect 1".*collapsed'
echo "ok: every page was shown with its mends"
