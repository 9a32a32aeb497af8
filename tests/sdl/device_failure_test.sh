#!/bin/bash
# A start-up without a graphics device, on the SDL platform under Xvfb: the
# message is printed on the error stream and shown in a message box over
# the game's window, which waits for its button before the program ends
# with code 1 (a game started from a menu has no terminal to show it).
# SDL's box draws with the X server's core fonts (Debian: xfonts-base);
# without them it cannot be shown and the error stream is all.
#
# usage: device_failure_test.sh NO_DEVICE_PROBE WORKDIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || fail "usage: device_failure_test.sh NO_DEVICE_PROBE WORKDIR"
PROBE=$1
WORK=$2
mkdir -p "$WORK"
need xdotool xdotool
CAPTION="Halvok Test Card"
EXPECTED="$CAPTION: Could not create an OpenGL 3.3 device."

start_xvfb 320x180
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$PROBE" >"$WORK/out.log" 2>"$WORK/err.log" &
PID=$!
CHILD_PIDS+=("$PID")

# The box: a dialog window with the game's caption, transient for the
# game's window. The program must still be running then: the box waits.
dialog() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v c="\"$CAPTION\":" 'index($0, c) {print $1}'); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR 2>/dev/null |
      grep -q '_NET_WM_WINDOW_TYPE_DIALOG'; then
      echo "$id"
      return
    fi
  done
}
need xwininfo x11-utils
box=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  box=$(dialog)
  [ -n "$box" ] && break
  kill -0 "$PID" 2>/dev/null || fail "the program ended without a message box: $(cat "$WORK/err.log")"
  sleep 0.2
done
[ -n "$box" ] || fail "no message box within 60 s: $(cat "$WORK/err.log")"
xprop -id "$box" WM_TRANSIENT_FOR | grep -q 'window id' || fail "the box is not over the game's window"
grep -qxF "$EXPECTED" "$WORK/err.log" ||
  fail "the error stream lacks '$EXPECTED' while the box is shown: $(cat "$WORK/err.log")"
sleep 0.5
kill -0 "$PID" 2>/dev/null || fail "the program did not wait for the box's button"

# The box's button (Return) lets the program end, with code 1.
for i in $(seq 50); do
  kill -0 "$PID" 2>/dev/null || break
  xdotool windowfocus "$box" key Return 2>/dev/null
  sleep 0.2
done
kill -0 "$PID" 2>/dev/null && fail "the program still waits after the box's button"
wait "$PID"
RC=$?
[ "$RC" -eq 1 ] || fail "exit code $RC, not 1"
[ "$(grep -cxF "$EXPECTED" "$WORK/err.log")" -eq 1 ] || fail "the message is not printed once: $(cat "$WORK/err.log")"
echo "PASS: no device: the message printed, shown in a box that waits, exit code 1"
