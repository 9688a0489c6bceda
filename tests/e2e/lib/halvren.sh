# Sourced by the end-to-end checks that drive Halvren.exe: skin texts, start, and the main window.
# Expects $top (the repository) and the Wine environment of scripts/wine-env.sh.

# The text of a language id in one of the skin's language files: skin_text English.xml 088
skin_text() {
  sed -n "s/.*<Text id=\"\\*$2\" value=\"\\([^\"]*\\)\".*/\\1/p" "$top/res/Skin/Languages/$1"
}

# The common start of a check: $dist, $exe (Halvren.exe) and $tool (the emulators' control tool),
# both required; a fresh folder $work with the emulated devices' state in $state, which the
# emulators are told to use; and emu, which runs the control tool and prints its answer.
halvren_e2e_setup() {
  dist="${HALVREN_DIST_DIR:-$top/dist}"
  exe="$dist/Halvren.exe"
  tool="$dist/norvela-emu.exe"
  [[ -f "$exe" ]] || { echo "no $exe"; exit 1; }
  [[ -f "$tool" ]] || { echo "no $tool"; exit 1; }
  work="$(mktemp -d)"
  state="$work/devices"
  mkdir -p "$state"
  export NORVELA_EMULATOR_DIR="$(winpath "$state")"
}

emu() { "$WINE" "$tool" "$@" 2>/dev/null </dev/null | tr -d '\r'; }

# Starts the program in the background; its process id is left in $program.
start_halvren() {
  "$WINE" "$1" >/dev/null 2>&1 &
  program=$!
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

# Pixels of exactly one colour (#RRGGBB) in a screenshot.
count_colour() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# Mean brightness (0..1) of the right part of a mouse page's settings area (stage values, colours,
# rapid fire), which the progress box centred over the window never covers.
settings_brightness() { convert "$1" -crop 346x600+940+100 +repage -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null || echo 0; }

# The ids of the visible progress boxes (544 x 394) of the program.
progress_windows() {
  local w
  for w in $(xdotool search --onlyvisible --class 'halvren.exe' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 544x394' && echo "$w"
  done
  return 0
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
