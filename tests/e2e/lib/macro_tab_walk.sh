# Sourced by mouse_macro_tabs.sh: driving the running program by accessible name with the shipped
# accessibility tool (dist/halvren-a11y.exe), waiting for what the tool shows.
# Expects $WINE, $dist and $work; every function answers 0 or 1 and leaves the tool's last view of
# the program in $work/tree.txt.

walk_a11y="${dist:-}/halvren-a11y.exe"

# The program's windows and their elements, into $work/tree.txt (never a pipe from Wine).
walk_tree() {
  "$WINE" "$walk_a11y" tree >"$work/tree.txt" 2>"$work/tree.err" </dev/null || true
  tr -d '\r' <"$work/tree.txt" >"$work/tree.tmp" && mv "$work/tree.tmp" "$work/tree.txt"
}

# Presses the element the names lead to (see halvren-a11y); fails when there is none.
walk_press() {
  "$WINE" "$walk_a11y" press "$@" >"$work/press.txt" 2>"$work/press.err" </dev/null || {
    echo "could not press $*: $(tr -d '\r' <"$work/press.err")"; return 1; }
}

# Waits (up to $2 seconds, default 30) until a line of the tree matches the extended regular
# expression $1; the first such line is left in $walk_line.
walk_wait() {
  local pattern="$1" limit="${2:-30}" i
  walk_line=""
  for ((i = 0; i < limit * 4; i++)); do
    walk_tree
    walk_line="$(grep -E -m1 -- "$pattern" "$work/tree.txt" || true)"
    [[ -n "$walk_line" ]] && return 0
    sleep 0.25
  done
  echo "waited in vain for: $pattern"
  return 1
}

# Waits until no line of the tree matches $1 (up to $2 seconds, default 30).
walk_wait_gone() {
  local pattern="$1" limit="${2:-30}" i
  for ((i = 0; i < limit * 4; i++)); do
    walk_tree
    grep -E -q -- "$pattern" "$work/tree.txt" || return 0
    sleep 0.25
  done
  echo "still there: $pattern"
  return 1
}

# Presses the element named $1 once a tree line matching $2 (default: an available element of
# that name) shows; names after $2 are a path below it, as for walk_press.
walk_press_when() {
  local name="$1" pattern="${2:-}"
  shift 2 || shift
  [[ -n "$pattern" ]] || pattern="\"$name\""
  walk_wait "$pattern" || return 1
  walk_press "$name" "$@"
}

# The centre of the element on tree line $1, as "x y" in $walk_x $walk_y.
walk_centre() {
  local rect
  rect="$(echo "$1" | grep -o -E '\(-?[0-9]+,-?[0-9]+ [0-9]+x[0-9]+\)' | tail -n 1 | tr -d '()')"
  [[ -n "$rect" ]] || { echo "no location on: $1"; return 1; }
  local xy="${rect% *}" wh="${rect#* }"
  walk_x=$(( ${xy%,*} + ${wh%x*} / 2 ))
  walk_y=$(( ${xy#*,} + ${wh#*x} / 2 ))
}

# A click of mouse button $2 (1 left, 3 right) on the element of tree line $1.
walk_click() {
  walk_centre "$1" || return 1
  xdotool mousemove "$walk_x" "$walk_y"
  sleep 0.2
  xdotool click "$2"
}

# Replaces the text of the edit on tree line $1 by $2, typed as a person would.
walk_type_into() {
  walk_click "$1" 1 || return 1
  sleep 0.3
  xdotool key End
  xdotool key --repeat 12 --delay 30 BackSpace
  xdotool type --delay 60 "$2"
  sleep 0.3
}
