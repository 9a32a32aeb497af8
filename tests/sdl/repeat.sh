#!/bin/bash
# The pass rate of the window and audio tests: runs both N times.
#
# usage: repeat.sh N BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || fail "usage: repeat.sh N BUILD_DIR"
N=$1
B=$2
HERE=$(dirname "$0")
pass_window=0
pass_audio=0
for i in $(seq "$N"); do
  bash "$HERE/window_test.sh" "$B/testcard/testcard" "$B/tools/capture/testcard_capture" \
    "$B/tools/capture/frame_compare" "$B/tests/sdl/repeat/window$i" >/dev/null 2>&1 &&
    pass_window=$((pass_window + 1))
  bash "$HERE/audio_test.sh" "$B/testcard/testcard" "$B/tools/capture/testcard_capture" \
    "$B/tests/sdl/repeat/audio$i" >/dev/null 2>&1 && pass_audio=$((pass_audio + 1))
done
echo "window test: $pass_window of $N passed; audio test: $pass_audio of $N passed"
[ "$pass_window" -eq "$N" ] && [ "$pass_audio" -eq "$N" ]
