#!/bin/bash
# A game whose X display goes away: each program runs on a private Xvfb,
# with SDL's disk audio driver so that its audio thread really plays, and
# the server is killed under it. The program must end by itself through its
# own shutdown (the loop ended, the audio thread joined, the device
# released: only then does the program entry print its message), with exit
# code 1 and its message on the error stream, not through Xlib's default
# handler, which prints "X connection to ... broken" and exits at once.
#
# usage: display_loss_test.sh WORKDIR PROGRAM...
source "$(dirname "$0")/lib.sh"
[ $# -ge 2 ] || fail "usage: display_loss_test.sh WORKDIR PROGRAM..."
WORK=$1
shift
mkdir -p "$WORK"

for program in "$@"; do
  name=$(basename "$program")
  log="$WORK/$name.log"
  rm -f "$WORK/$name.raw"
  start_xvfb 320x180
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$name.raw" "$program" >"$log" 2>&1 &
  PID=$!
  CHILD_PIDS+=("$PID")
  wait_for_window "$PID" >/dev/null
  sleep 1
  kill -0 "$PID" 2>/dev/null || fail "$name ended by itself: $(cat "$log")"
  kill -KILL "$DISPLAY_PID"
  wait "$DISPLAY_PID" 2>/dev/null
  DISPLAY_PID=""
  for _ in $(seq 200); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$PID" 2>/dev/null; then
    kill -KILL "$PID"
    fail "$name still ran 20 s after its display went away"
  fi
  wait "$PID"
  RC=$?
  [ "$RC" -eq 1 ] || fail "$name: exit code $RC after losing the display, not 1: $(cat "$log")"
  grep -q "the connection to the display was lost; the game has shut down" "$log" ||
    fail "$name: no shutdown message after losing the display: $(cat "$log")"
  ! grep -q "X connection to .* broken\|XIO:" "$log" ||
    fail "$name: ended by Xlib's own handler: $(cat "$log")"
  [ -s "$WORK/$name.raw" ] || fail "$name: the audio thread played nothing"
done
echo "PASS: $* shut down with exit code 1 and a message when the display went away"
