# shellcheck shell=bash
# The virtual display and the Wine prefix that the test scripts share,
# sourced by them (bash):
#   display_start WORK WxH   a private Xvfb on a display it picks itself
#                            (-displayfd, so two runs never collide), its
#                            log in WORK/xvfb.log; exports DISPLAY and sets
#                            DISPLAY_PID, once the server answers a client.
#                            Returns 1 when the server did not start or
#                            answer within 10 s each, the reason in
#                            DISPLAY_ERROR.
#   wine_prefix_env PREFIX   exports WINEPREFIX=PREFIX and the quiet, 64-bit
#                            settings (no debug channels, no Mono or Gecko
#                            installers).
#   wine_prefix_unmanaged LOG
#                            makes the prefix with unmanaged windows (there is
#                            no window manager on the display to tear managed
#                            ones down) and waits for its wineserver; its
#                            output in LOG. Returns 1 when it failed.
#   display_stop             ends this run's own wineserver (only its prefix)
#                            and its Xvfb; for a script's cleanup.
# Nothing else is started or stopped: a script keeps its own trap and
# calls display_stop from it.

DISPLAY_PID=""
# shellcheck disable=SC2034  # read by the scripts that source this
DISPLAY_ERROR=""

display_start() {
  local work=$1 size=$2
  rm -f "$work/display"
  # -noreset: the server never resets when its last client leaves (as the
  # answering check's does), so a client that connects then is not cut off
  # by the reset.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  DISPLAY_PID=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    # shellcheck disable=SC2034
    DISPLAY_ERROR="Xvfb did not start: $(cat "$work/xvfb.log")"
    return 1
  fi
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  # The server named its display; a program started now must find it
  # answering, so wait for one client to be served (x11-utils' xdpyinfo).
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$DISPLAY_PID" 2>/dev/null || break
    sleep 0.1
  done
  # shellcheck disable=SC2034
  DISPLAY_ERROR="Xvfb on $DISPLAY answers no client: $(cat "$work/xvfb.log")"
  return 1
}

wine_prefix_env() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
}

wine_prefix_unmanaged() {
  timeout 120 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >"$1" 2>&1 ||
    return 1
  timeout 60 wineserver -w
}

display_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
  fi
  if [ -n "$DISPLAY_PID" ]; then
    kill "$DISPLAY_PID" 2>/dev/null
    wait "$DISPLAY_PID" 2>/dev/null
    DISPLAY_PID=""
  fi
  return 0
}
