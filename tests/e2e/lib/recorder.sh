# Sourced by the recorder checks: the other window that receives what is typed while recording,
# a point of it outside the program's window, and the program's macro folder of this Wine user.
# Expects the Wine environment of scripts/wine-env.sh and $work (a scratch folder).

# The macro folder of this Wine user (beside its temporary folder); left in $macros.
macro_folder() {
  local temp_win temp_unix
  temp_win="$("$WINE" cmd /c echo %TEMP% 2>/dev/null </dev/null | tr -d '\r' | tail -n 1)"
  temp_unix="$("$WINE" winepath -u "$temp_win" 2>/dev/null </dev/null | tr -d '\r' | tail -n 1)"
  macros="$(dirname "${temp_unix%/}")/Norvela_MacroBin"
}

# A macro file of one macro: name (ASCII), name field bytes, data field bytes; to stdout.
empty_macro_file() {
  local name="$1" i
  for ((i = 0; i < ${#name}; i++)); do printf '\x00%s' "${name:i:1}"; done
  head -c $(($2 - 2 * ${#name} + $3)) /dev/zero
}

# The other window: a console that writes the line typed into it to $work/console/typed.txt. Its
# process is left in $console, its geometry in $cx $cy $cwidth $cheight.
start_console() {
  mkdir -p "$work/console"
  (cd "$work/console" && exec "$WINE" wineconsole cmd /c "set /p x=& call echo %x%>typed.txt") >/dev/null 2>&1 </dev/null &
  console=$!
  _console_shown() { cw="$(xdotool search --onlyvisible --name 'cmd.exe' 2>/dev/null | head -n 1 || true)"; [[ -n "$cw" ]]; }
  local cw=""
  wait_for "the console window" _console_shown || return 1
  eval "$(xdotool getwindowgeometry --shell "$cw")"
  cx=$X; cy=$Y; cwidth=$WIDTH; cheight=$HEIGHT
}

# A point ($px, $py) of the console that the window at $1 $2 (left, top) does not cover.
console_point() {
  local wx="$1" wy="$2"
  if (( wx > cx + 20 )); then
    px=$(( (cx + (wx < cx + cwidth ? wx : cx + cwidth)) / 2 )); py=$((cy + cheight / 2))
  elif (( wy > cy + 20 )); then
    px=$((cx + cwidth / 2)); py=$(( (cy + (wy < cy + cheight ? wy : cy + cheight)) / 2 ))
  else
    echo "the console is under the program's window"; return 1
  fi
}

# Outside the program's window: a left click into the console, then "ab". The pauses are a
# person's pace between the steps, which the recorder keeps as delays (nothing to wait for).
click_and_type_outside() {
  xdotool mousemove "$px" "$py"
  sleep 0.5
  xdotool click 1
  sleep 0.5
  xdotool type --delay 120 ab
  sleep 0.5
}

# The console got the keys: Return (after the stop, not recorded) ends its line; fails otherwise.
console_received_ab() {
  xdotool mousemove "$px" "$py" click 1
  _console_has_keyboard() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -q 'cmd\.exe'; }
  wait_for "the console to have the keyboard" _console_has_keyboard || return 1
  xdotool key Return
  local typed
  _typed() { [[ -s "$work/console/typed.txt" ]]; }
  wait_for "the console to write what it read" _typed || return 1
  typed="$(tr -d '\r\n' <"$work/console/typed.txt" 2>/dev/null || true)"
  echo "the console read: \"$typed\""
  [[ "$typed" == "ab" ]] || { echo "the console did not receive the keys"; return 1; }
}

# The events (without delays) of macro "$3" as HalvrenMacroTool shows file $2 of family $1, one
# line joined by commas, in $events; the number of its delays in $delays.
macro_events() {
  local shown
  shown="$("$WINE" "$macrotool" show "$1" "$("$WINE" winepath -w "$2" 2>/dev/null </dev/null | tr -d '\r')" 2>&1 </dev/null | tr -d '\r')"
  echo "$shown"
  # The named macro's rows: from its heading to the next macro's.
  local rows
  rows="$(echo "$shown" | awk -v name="\"$3\"" '/^[0-9]+\. "/ { inside = index($0, name) > 0; next } inside')"
  events="$(echo "$rows" | { grep '^   ' || true; } | { grep -v 'delay' || true; } | sed 's/^ *//' | tr '\n' ',')"
  delays="$(echo "$rows" | grep -c '^   delay [0-9]* ms' || true)"
  echo "events: $events delays: $delays"
}
