#!/bin/bash
# The loop's pacing in a real window: the frame probe (the test card with a
# main that reports the intervals between presents) runs under Xvfb, where
# vsync does not throttle, so the loop's own sleeps hold the rate. Prints the
# spread; fails only when the program fails or stops drawing (how many
# frames a busy machine manages is a figure, not a check).
#
# usage: frame_times.sh PROBE WORKDIR [SECONDS]
source "$(dirname "$0")/lib.sh"
[ $# -ge 2 ] || fail "usage: frame_times.sh PROBE WORKDIR [SECONDS]"
PROBE=$1
WORK=$2
SECONDS_TO_RUN=${3:-4}
mkdir -p "$WORK"

start_xvfb 1280x720
"$PROBE" >"$WORK/probe.txt" 2>"$WORK/probe.log" &
PID=$!
CHILD_PIDS+=("$PID")
wait_for_window "$PID" >/dev/null
sleep "$SECONDS_TO_RUN"
stop_program "$PID"
[ "$RC" -eq 0 ] || fail "exit code $RC after SIGTERM"
cat "$WORK/probe.txt"
FRAMES=$(awk '/^frames/ { print $2 }' "$WORK/probe.txt")
[ -n "$FRAMES" ] && [ "$FRAMES" -ge 2 ] ||
  fail "only ${FRAMES:-no} frames in $SECONDS_TO_RUN s"
echo "PASS: $FRAMES frames presented"
