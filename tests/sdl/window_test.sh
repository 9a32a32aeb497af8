#!/bin/bash
# The SDL build of the test card under Xvfb: its window shows the test card,
# the same frame the capture tool renders offscreen, and SIGTERM (which SDL
# delivers as a quit) ends it with exit code 0. The machine has no sound
# device, so this is also a silent run. Without a display it ends at once
# with the start-up message and exit code 1.
#
# usage: window_test.sh TESTCARD CAPTURE FRAME_COMPARE WORKDIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 4 ] || fail "usage: window_test.sh TESTCARD CAPTURE FRAME_COMPARE WORKDIR"
TESTCARD=$1
CAPTURE=$2
COMPARE=$3
WORK=$4
mkdir -p "$WORK"
need import imagemagick

# No display: the start-up failure, on the error stream as no box can show.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout -k 5 20 "$TESTCARD" \
  </dev/null >"$WORK/nodisplay.log" 2>&1
RC=$?
[ "$RC" -eq 1 ] || fail "without a display the exit code is $RC, not 1"
grep -q "is not available" "$WORK/nodisplay.log" ||
  fail "without a display the message is: $(cat "$WORK/nodisplay.log")"

start_xvfb 1280x720
"$TESTCARD" >"$WORK/testcard.log" 2>&1 &
PID=$!
CHILD_PIDS+=("$PID")
wait_for_window "$PID" >/dev/null
sleep 2
kill -0 "$PID" 2>/dev/null || fail "the test card ended by itself: $(cat "$WORK/testcard.log")"
import -window root "$WORK/window.png" || fail "no screenshot"

"$CAPTURE" --png "$WORK/capture.png" || fail "the capture tool failed"
# The pointer's dot may sit elsewhere in the window; everything else must match.
"$COMPARE" "$WORK/window.png" "$WORK/capture.png" --tolerance 8 --min-share 99.5 ||
  fail "the window does not show the test card ($WORK/window.png)"

stop_program "$PID"
[ "$RC" -eq 0 ] || fail "exit code $RC after SIGTERM"
echo "PASS: window shows the test card; SIGTERM gives exit code 0; no display gives exit code 1"
