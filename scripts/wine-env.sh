# Sourced by the scripts that run Windows binaries: Wine settings and a private virtual display.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINE=/usr/lib/wine/wine64
export WINEPREFIX="${HALVREN_WINEPREFIX:-$top/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Creates the prefix once (the first start takes a few seconds) and keeps a server running.
# Windows are left unmanaged: without a window manager (Xvfb) every hide or close of a managed
# window waits two seconds for an answer that never comes.
wine_prepare() {
  mkdir -p "$WINEPREFIX"
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    "$WINE" wineboot -i >/dev/null 2>&1 || true
  fi
  wineserver -p >/dev/null 2>&1 || true
  if [[ ! -f "$WINEPREFIX/.halvren-unmanaged" ]]; then
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 \
      && touch "$WINEPREFIX/.halvren-unmanaged"
  fi
}

wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

# Starts an Xvfb with one screen ($1, "1920x1080x24") on a display number that the server itself
# finds free (-displayfd: no two servers started at once can take the same number); its process
# id in $xvfb_pid, its display (":N") in $xvfb_display.
xvfb_launch() {
  local numfile i
  numfile="$(mktemp)"
  xvfb_pid="" xvfb_display=""
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for i in $(seq 1 100); do
    if [[ -s "$numfile" ]] && DISPLAY=":$(head -n 1 "$numfile")" xdpyinfo >/dev/null 2>&1; then
      xvfb_display=":$(head -n 1 "$numfile")"
      rm -f "$numfile"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  echo "could not start Xvfb" >&2
  return 1
}

# Starts the virtual display of a run and exports DISPLAY; xvfb_stop ends it.
XVFB_PID=""
xvfb_start() {
  xvfb_launch 1920x1080x24 || return 1
  XVFB_PID="$xvfb_pid"
  export DISPLAY="$xvfb_display"
}

xvfb_stop() {
  if [[ -n "$XVFB_PID" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

# The Windows form of a Linux path (Z:\...).
winpath() { local p; p="$(readlink -f "$1")"; printf "Z:%s" "${p//\//\\}"; }
