# Sourced by the end-to-end checks that drive Halvren.exe: start, choosing a device, pressing
# controls by their accessible names (dist/halvren-a11y.exe), reading an element's value and state,
# waiting for a condition with a time-out that names it, screenshots, and one clean-up on exit.
# Expects $top (the repository) and the Wine environment of scripts/wine-env.sh.
#
# A check reads like a person's steps:
#   halvren_e2e_setup                      # dist, emulator state folder, clean-up on exit
#   only_plugged Velk                      # the other families unplugged
#   start_program                          # Halvren.exe, its main window in $main
#   wait_available "DPI stage 1"           # the page has read the device
#   press "Profile 2"                      # as a click on the control named so
#   wait_emu "profile 2 active" Velk '^Active profile: 2 of'
#   shot profile2                          # build/test-logs/<check>_profile2.png

# The text of a language id in one of the skin's language files: skin_text English.xml 088
skin_text() {
  sed -n "s/.*<Text id=\"\\*$2\" value=\"\\([^\"]*\\)\".*/\\1/p" "$top/res/Skin/Languages/$1"
}

# The common start of a check: $dist, $exe (Halvren.exe), $tool (the emulators' control tool) and
# $a11y (the accessibility tool), the first two required; a fresh folder $work with the emulated
# devices' state in $state, which the emulators are told to use; $shots (build/test-logs, or
# $HALVREN_SHOTS) and $check (the script's name) for screenshots; and the clean-up on exit
# (halvren_cleanup: the program ended, the hooks of on_cleanup run, $work removed). A script that
# sets its own EXIT trap replaces it.
halvren_e2e_setup() {
  dist="${HALVREN_DIST_DIR:-$top/dist}"
  exe="$dist/Halvren.exe"
  tool="$dist/norvela-emu.exe"
  a11y="$dist/halvren-a11y.exe"
  [[ -f "$exe" ]] || { echo "no $exe"; exit 1; }
  [[ -f "$tool" ]] || { echo "no $tool"; exit 1; }
  work="$(mktemp -d)"
  state="$work/devices"
  mkdir -p "$state"
  export NORVELA_EMULATOR_DIR="$(winpath "$state")"
  shots="${HALVREN_SHOTS:-$top/build/test-logs}"
  mkdir -p "$shots"
  check="$(basename "${BASH_SOURCE[1]:-$0}" .sh)"
  program=""
  cleanup_hooks=()
  trap halvren_cleanup EXIT
  cd /tmp
}

# Adds a command (a string, run with eval) to the clean-up, before the program is ended.
on_cleanup() { cleanup_hooks+=("$1"); }

halvren_cleanup() {
  local rc=$? h
  for h in "${cleanup_hooks[@]}"; do eval "$h" || true; done
  kill_halvren
  [[ -n "${work:-}" ]] && rm -rf "$work"
  return $rc
}

# Fails the check with a message: fail "the page did not grey"
fail() { echo "FAILED: $*"; exit 1; }

# Only the named families plugged in (Velk Dorn Quill Brisa Brisa_Driver Tarn), the others unplugged.
only_plugged() {
  local family
  for family in Velk Dorn Quill Brisa Brisa_Driver Tarn; do
    if [[ " $* " == *" $family "* ]]; then emu plug "$family" >/dev/null; else emu unplug "$family" >/dev/null; fi
  done
}

# ---- waiting ----------------------------------------------------------------------------------
# Every wait polls a condition until it holds or its time-out passes, then fails naming what it
# waited for. The time-out (seconds) is E2E_TIMEOUT (default 90: generous, since a loaded machine
# slows Wine many times over; a condition that holds ends the wait at once).
E2E_TIMEOUT="${E2E_TIMEOUT:-90}"

# wait_for [-t SECONDS] "what" COMMAND [ARGS...]: runs COMMAND until it succeeds.
wait_for() {
  local limit="$E2E_TIMEOUT"
  if [[ "$1" == -t ]]; then limit="$2"; shift 2; fi
  local what="$1"; shift
  local end=$((SECONDS + limit))
  while :; do
    "$@" && return 0
    if (( SECONDS >= end )); then
      echo "timed out after ${limit} s waiting for $what"
      return 1
    fi
    sleep 0.2
  done
}

# wait_gone [-t SECONDS] "what" COMMAND [ARGS...]: runs COMMAND until it fails.
wait_gone() {
  local opts=()
  if [[ "$1" == -t ]]; then opts=(-t "$2"); shift 2; fi
  local what="$1"; shift
  wait_for "${opts[@]}" "$what" _fails "$@"
}
_fails() { ! "$@"; }

emu() { "$WINE" "$tool" "$@" 2>/dev/null </dev/null | tr -d '\r'; }

# The first line of `norvela-emu show FAMILY` that matches an extended regular expression (with
# its captured part only when the expression is given with \1 as a sed replacement: emu_field
# Velk 's/^Polling rate: level ([0-9]).*/\1/p').
emu_field() { emu show "$1" | sed -nE "$2" | head -n 1; }
# Waits until `norvela-emu show FAMILY` has a line matching an extended regular expression:
# wait_emu "polling level 1" Velk '^Polling rate: level 1'
wait_emu() { # what, family, regex
  local what="$1" family="$2" regex="$3"
  wait_for "the emulated $family: $what" _emu_matches "$family" "$regex"
}
_emu_matches() { emu show "$1" | grep -qE "$2"; }

# Starts the program in the background; its process id is left in $program.
start_halvren() {
  "$WINE" "$1" >/dev/null 2>&1 &
  program=$!
}

# Starts Halvren.exe (arguments passed on) and waits for its main window (the English title, *088
# of the skin, unless $1 is --title TITLE); its id in $main, its place in $MX $MY.
start_program() {
  local title
  if [[ "${1:-}" == --title ]]; then title="$2"; shift 2; else title="$(skin_text English.xml 088)"; fi
  [[ -n "$title" ]] || fail "no English *088"
  # An instance still closing would take this start for a second one (which ends at once): its
  # windows, and the main window the program looks for at start (as the tool finds it), gone.
  wait_gone "the windows of an earlier Halvren to go" _any_program_window || exit 1
  [[ ! -f "$a11y" ]] || wait_gone "the main window of an earlier Halvren to go" _main_window_class_exists || exit 1
  "$WINE" "$exe" "$@" >/dev/null 2>&1 &
  program=$!
  wait_main_window "$title" || exit 1
  window_place "$main"
  MX=$X; MY=$Y
  park_pointer
}

_any_program_window() { [[ -n "$(xdotool search --class 'halvren.exe' 2>/dev/null)" ]]; }
_main_window_class_exists() { a11y_run "$work/before-start.txt" tree; ! grep -q '^no window of class' "$work/before-start.txt.err"; }

# X Y WIDTH HEIGHT of a window.
window_place() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# Halvren's visible windows of one size ("640x560"), one id a line.
window_of_size() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $1\$" && echo "$w"
  done
  return 0
}
_has_window_of_size() { [[ -n "$(window_of_size "$1")" ]]; }
# Waits for a visible window of the program of one size and leaves its id in $window.
wait_window_of_size() { # size, what
  wait_for "${2:-a window of $1}" _has_window_of_size "$1" || return 1
  window="$(window_of_size "$1" | head -n 1)"
}
wait_no_window_of_size() { wait_gone "${2:-no window of $1}" _has_window_of_size "$1"; }
# The visible window titled exactly TITLE (any program): waits for it, its id in $window.
_titled() { window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true); [[ -n "$window" ]]; }
wait_window() { wait_for "a window titled \"$1\"" _titled "$1"; }
wait_no_window() { wait_gone "no window titled \"$1\"" _titled "$1"; }

# The start-up read, or a device job, has ended: no progress box (544 x 394) is open.
wait_idle() { wait_gone "${1:-the progress box to close}" _has_window_of_size 544x394; }

# ---- accessibility (dist/halvren-a11y.exe) ------------------------------------------------------
# A NAME path is one name or several, each found among the descendants of the one before (without
# case; the program's windows topmost first), as the tool takes it. Elements are named by their
# shown text, else their tooltip, else their accessible name (kit/README.md).

# Runs the tool into a file (never a pipe from Wine): a11y_run FILE ARGS...; its errors in FILE.err.
a11y_run() {
  local out="$1"; shift
  [[ -f "$a11y" ]] || fail "no $a11y"
  "$WINE" "$a11y" "$@" >"$out" 2>"$out.err" </dev/null
}

# The tree of every window of the program, into $work/tree.txt (and printed when $1 is -p).
a11y_tree() {
  a11y_run "$work/tree.txt" tree || { cat "$work/tree.txt.err"; return 1; }
  sed -i 's/\r$//' "$work/tree.txt"
  [[ "${1:-}" == -p ]] && cat "$work/tree.txt"
  return 0
}

# The line of one element as the tree prints it:  slider "DPI stage 1" = "8" [focusable] (x,y wxh)
# Fails (quietly) when there is no such element.
element() {
  a11y_run "$work/element.txt" get "$@" || return 1
  tr -d '\r' <"$work/element.txt"
}
# The value of an element (the text between the quotes after "="), empty when it has none.
value_of() {
  local line
  line="$(element "$@")" || return 1
  sed -nE 's/^[^"]*"([^"\\]|\\.)*" = "(.*)" (\[[^]]*\] )?\([-0-9]+,[-0-9]+ [0-9]+x[0-9]+\).*/\2/p' <<<"$line"
}
# The state words of an element ("checked focusable"), empty when it has none.
state_of() {
  local line
  line="$(element "$@")" || return 1
  sed -nE 's/.* \[([^]]*)\] \([-0-9]+,[-0-9]+ [0-9]+x[0-9]+\).*/\1/p' <<<"$line"
}
# Whether an element is there, there and available, or has a state word.
has_element() { element "$@" >/dev/null; }
is_available() { local s; s="$(state_of "$@")" && [[ " $s " != *" unavailable "* ]]; }
has_state() { # word, NAME...
  local word="$1" s; shift
  s="$(state_of "$@")" && [[ " $s " == *" $word "* ]]
}
has_value() { # value, NAME...
  local want="$1" v; shift
  v="$(value_of "$@")" && [[ "$v" == "$want" ]]
}

wait_element() { wait_for "an element named $(_names "$@")" has_element "$@"; }
wait_no_element() { wait_gone "no element named $(_names "$@")" has_element "$@"; }
wait_available() { wait_for "$(_names "$@") available" is_available "$@"; }
wait_unavailable() { wait_gone "$(_names "$@") unavailable" is_available "$@"; }
wait_state() { local w="$1"; shift; wait_for "$(_names "$@") $w" has_state "$w" "$@"; }
wait_not_state() { local w="$1"; shift; wait_gone "$(_names "$@") not $w" has_state "$w" "$@"; }
wait_value() { local v="$1"; shift; wait_for "$(_names "$@") = \"$v\"" has_value "$v" "$@"; }
_names() { local n out=""; for n in "$@"; do out+="${out:+ }\"$n\""; done; echo "$out"; }

# Presses a control by its name path, as a click would: waits until it is there and available,
# then performs its default action once. Fails with the tool's reason.
press() {
  wait_available "$@" || exit 1
  if ! a11y_run "$work/press.txt" press "$@"; then
    echo "could not press $(_names "$@"): $(cat "$work/press.txt.err")"
    exit 1
  fi
}

# The screen place of an element: $ex $ey $ew $eh (from its line).
element_place() {
  local line
  line="$(element "$@")" || { echo "no element named $(_names "$@")"; return 1; }
  [[ "$line" =~ \((-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+)\) ]] || { echo "no place in: $line"; return 1; }
  ex=${BASH_REMATCH[1]} ey=${BASH_REMATCH[2]} ew=${BASH_REMATCH[3]} eh=${BASH_REMATCH[4]}
}
# A real pointer click in the middle of a named element (for what needs the keyboard focus, such
# as an edit that is then typed into); the pointer is then parked outside the window.
click_element() {
  wait_available "$@" || exit 1
  element_place "$@" || exit 1
  xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2)) click 1
  park_pointer
}
# A real pointer click in the middle of the first element of a role with a name, as the tree shows
# it now (click_role "combo box" "Device": not the label "Device" before it).
click_role() { # role, name
  a11y_tree || return 1
  local line
  line="$(grep -m1 -F "$1 \"$2\"" "$work/tree.txt" || true)"
  [[ "$line" =~ \((-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+)\) ]] || { echo "no $1 \"$2\": $line"; return 1; }
  xdotool mousemove $((BASH_REMATCH[1] + BASH_REMATCH[3] / 2)) $((BASH_REMATCH[2] + BASH_REMATCH[4] / 2)) click 1
  park_pointer
}
# A real pointer click in the middle of the element that follows the text $1 in the tree (a nameless
# edit beside its label), as the tree of the program's windows shows it now.
click_after_label() {
  a11y_tree || return 1
  local line
  line="$(grep -A1 -m1 -F "text \"$1\"" "$work/tree.txt" | sed -n 2p)"
  [[ "$line" =~ \((-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+)\) ]] || { echo "nothing after the label \"$1\": $line"; return 1; }
  xdotool mousemove $((BASH_REMATCH[1] + BASH_REMATCH[3] / 2)) $((BASH_REMATCH[2] + BASH_REMATCH[4] / 2)) click 1
  park_pointer
}
# The pointer out of the way (no control of the main window shows its hover look).
park_pointer() { xdotool mousemove 0 0; }

# Chooses a device in the caption bar's device selector ("Velk", "Brisa Driver", ...) by name, and
# waits until the selector's list holds it selected.
choose_device() {
  wait_idle "the progress box to close before choosing $1" || exit 1
  press "Device" "$1"
  wait_state selected "Device" "$1" || exit 1
}

# Waits (up to a minute) for the visible window titled exactly $1 and leaves its id in $main;
# fails when the program ends first or no such window appears.
wait_main_window() {
  main=""
  local i
  for i in $(seq 1 600); do
    main=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$main" ]] && return 0
    kill -0 "$program" 2>/dev/null || { echo "Halvren ended before showing its window"; return 1; }
    sleep 0.1
  done
  echo "no main window titled \"$1\""
  return 1
}

# Ends the program started by start_halvren, if it still runs.
kill_halvren() {
  if [[ -n "${program:-}" ]]; then
    "$WINE" taskkill /f /im Halvren.exe >/dev/null 2>&1 || true
    wait "$program" 2>/dev/null || true
  fi
}

# Screenshot of the main window ($main) into the PNG file $1.
shot_main() { import -display "$DISPLAY" -window "$main" "png:$1" 2>/dev/null; }

# A screenshot kept in $shots as <check>_NAME.png, of the main window or of window $2; its path in
# $png. (Screenshots taken to test a condition again and again go to $work with shot_to.)
shot() {
  png="$shots/${check}_$1.png"
  import -display "$DISPLAY" -window "${2:-$main}" "png:$png" 2>/dev/null
}
shot_to() { import -display "$DISPLAY" -window "${2:-$main}" "png:$1" 2>/dev/null; }

# Pixels of exactly one colour (#RRGGBB) in a screenshot.
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# Mean brightness (0..1) of the right part of a mouse page's settings area (stage values, colours,
# rapid fire), which the progress box centred over the window never covers.
settings_brightness() { convert "$1" -crop 346x600+940+100 +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0; }

# The ids of the visible progress boxes (544 x 394) of the program.
progress_windows() { window_of_size 544x394; }

# ---- the program's file dialogs ------------------------------------------------------------------
# The open and save dialogs (Wine's, titled "Please Seleted File" by the program): once it is shown
# and has the keyboard, a file name (Windows form) typed and Enter; waits until it has gone.
file_dialog_title="Please Seleted File"
_has_keyboard() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]]; }
answer_file_dialog() { # Windows path
  wait_window "$file_dialog_title" || { import -display "$DISPLAY" -window root "png:$shots/${check}_no_dialog.png"; exit 1; }
  wait_for "the file dialog to have the keyboard" _has_keyboard || exit 1
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_no_window "$file_dialog_title" || exit 1
}

# ---- mouse pages --------------------------------------------------------------------------------
# The stages of an emulated mouse as the control tool reports them: $steps (all seven), $inuse,
# and $colours (#RRGGBB without '#', of the stages in use only: rows beyond the stage count are
# dimmed on purpose).
read_stages() { # family
  local show
  show="$(emu show "$1")"
  mapfile -t steps < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step \([0-9]*\),.*/\1/p')
  mapfile -t colours < <(echo "$show" | sed -n 's/^ *stage [0-9]*: step [0-9]*, colour #\([0-9A-F]\{6\}\).*/\1/p')
  inuse="$(echo "$show" | sed -n 's/^ *DPI stages: \([0-9]*\) in use.*/\1/p')"
  [[ ${#colours[@]} -eq 7 && ${#steps[@]} -eq 7 && "$inuse" =~ ^[1-7]$ ]] ||
    fail "$1: the control tool reported no stages"
  colours=("${colours[@]:0:$inuse}")
}

# Whether screenshot $1 shows the accent $2 (when not empty; 100 pixels) and the colour of every
# stage in $colours in its swatch (200 pixels; white is skipped, it is also the colour of text).
shows_stage_colours() { # png, accent
  local c
  [[ -z "${2:-}" ]] || (( $(count_colour "$1" "#$2") >= 100 )) || return 1
  for c in "${colours[@]}"; do
    [[ "$c" == "FFFFFF" ]] && continue
    (( $(count_colour "$1" "#$c") >= 200 )) || return 1
  done
}
_shot_shows_stage_colours() { shot "$1" && shows_stage_colours "$png" "${2:-}"; }

# Waits until the page shows the device's stage colours (and the accent $3): shot NAME is kept.
wait_stage_colours() { # what, shot name, accent
  local c
  wait_for "$1" _shot_shows_stage_colours "$2" "${3:-}" || {
    [[ -z "${3:-}" ]] || echo "accent #$3: $(count_colour "$png" "#$3") pixels"
    for c in "${colours[@]}"; do echo "colour #$c: $(count_colour "$png" "#$c") pixels"; done
    return 1
  }
}

# Brightness of the settings area (settings_brightness) compared: darker A B (by 0.02 or more),
# same_brightness A B (within 0.003).
brightness() { settings_brightness "$1"; }
darker() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b - 0.02) }'; }
same_brightness() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.003) }'; }
_shot_darker() { shot "$1" && darker "$(brightness "$png")" "$2"; }
_shot_same() { shot "$1" && same_brightness "$(brightness "$png")" "$2"; }
# Waits until the settings area of shot NAME is darker than / as bright as $2 (its brightness in
# $lit when done).
wait_greyed() { # what, shot name, brightness
  wait_for "$1" _shot_darker "$2" "$3" || { echo "brightness $(brightness "$png"), not below $3"; return 1; }
  lit="$(brightness "$png")"
}
wait_lit() { # what, shot name, brightness
  wait_for "$1" _shot_same "$2" "$3" || { echo "brightness $(brightness "$png"), not $3"; return 1; }
  lit="$(brightness "$png")"
}

# The polling level (0..3) of an emulated mouse.
polling_level() { emu_field "$1" 's/^Polling rate: level ([0-9]).*/\1/p'; }

# The button assignment dialog (640 x 560) opened by pressing a button's caption ($1, "Back
# button"): the keys category, the Ctrl box, Ctrl+A typed on the virtual display, OK; the dialog
# is kept as shot $2 before OK.
assign_ctrl_a() { # caption, shot name
  press "$1"
  wait_window_of_size 640x560 "the assignment dialog after pressing \"$1\"" || exit 1
  local dialog="$window"
  press "Keys"
  wait_state checked "Keys" || exit 1
  press "Ctrl"
  # (The key shown above the boxes is a text named "Ctrl" now: the box is told by its role.)
  wait_for "the Ctrl box checked" _tree_has 'check box "Ctrl" [checked' || exit 1
  wait_for "the dialog to have the keyboard" _has_keyboard || exit 1
  xdotool key ctrl+a
  wait_for "the dialog to show the key Ctrl+A" _tree_has 'text "Ctrl+A"' || exit 1
  shot "$2" "$dialog"
  press "OK"
  wait_no_window_of_size 640x560 "the assignment dialog to close on OK" || exit 1
}
# Whether the tree of the program's windows has a line holding a text (fixed string).
_tree_has() { a11y_tree && grep -qF -- "$1" "$work/tree.txt"; }

# The recoil tab's shot count (an edit without a name, after its label "Shots") set to $1.
type_shot_count() {
  click_after_label "Shots" || exit 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 80 "$1"
  xdotool key Tab
}

# The Linux path of a folder of the Wine user named by a Windows environment variable, e.g.
# user_folder LOCALAPPDATA -> .../drive_c/users/<name>/AppData/Local
user_folder() {
  local win
  win="$("$WINE" cmd /c echo "%$1%" 2>/dev/null </dev/null | tr -d '\r')"
  [[ -n "$win" && "$win" != "%$1%" ]] || return 1
  readlink -f "$("$WINE" winepath -u "$win" 2>/dev/null </dev/null | tr -d '\r')"
}

# The programs Wine's list of installed programs holds, one "{product code}|||name" per line.
installed_programs() { "$WINE" uninstaller --list 2>/dev/null </dev/null | tr -d '\r'; }

# Waits (up to 30 s) until the accessibility tool $1 shows the Velk page read from the device: its
# first stage slider available and holding the step $3. The tool's last tree is left in the file $2.
wait_velk_page_read() { # a11y tool, tree file, step
  local i
  for i in $(seq 1 60); do
    if "$WINE" "$1" tree >"$2" 2>"$2.err" </dev/null && grep -q "slider \"DPI stage 1\" = \"$3\"" "$2" &&
       ! grep "slider \"DPI stage 1\"" "$2" | grep -q unavailable; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}
