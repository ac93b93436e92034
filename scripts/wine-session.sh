# Sourced by the test and showcase scripts: one Wine prefix and wineserver for
# the whole run, and a virtual display when none is set.
#   wine_session_start <prefix> [win32|win64]   wine_session_stop
wine_session_start() {
  export WINEPREFIX="$1" WINEARCH="${2:-win32}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  _xvfb_pid=""
  if [ -z "${DISPLAY:-}" ]; then
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    _xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
  fi
  wineserver -p >/dev/null 2>&1 || true
  # Wine's service processes start with the first Windows program and inherit its
  # output; started here, detached, they cannot hold a test's output pipe open.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_session_stop() {
  wineserver -k >/dev/null 2>&1 || true
  # A display of our own goes with the session, so that the next session starts another.
  if [ -n "${_xvfb_pid:-}" ]; then
    kill "$_xvfb_pid" 2>/dev/null || true
    _xvfb_pid=""
    unset DISPLAY
  fi
}
