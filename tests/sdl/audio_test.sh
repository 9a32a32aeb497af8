#!/bin/bash
# SDL audio end to end: the test card runs under Xvfb with SDL's disk audio
# driver, a key press starts its tone, and the samples the device callback
# produced equal, sample for sample, what the headless mixer gives for the
# same key press (the capture tool's WAV).
#
# usage: audio_test.sh TESTCARD CAPTURE WORKDIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 3 ] || fail "usage: audio_test.sh TESTCARD CAPTURE WORKDIR"
TESTCARD=$1
CAPTURE=$2
WORK=$3
mkdir -p "$WORK"
rm -f "$WORK/disk.raw"

start_xvfb 320x180
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/disk.raw" "$TESTCARD" >"$WORK/testcard.log" 2>&1 &
PID=$!
CHILD_PIDS+=("$PID")
WINDOW=$(wait_for_window "$PID")
sleep 1
xdotool windowfocus "$WINDOW" 2>/dev/null
xdotool key a || fail "xdotool could not press a key"
sleep 1.5
stop_program "$PID"
[ "$RC" -eq 0 ] || fail "exit code $RC after SIGTERM"
[ -s "$WORK/disk.raw" ] || fail "the disk audio driver wrote nothing"

printf '# the key the window got\n0 press A\n' >"$WORK/press.txt"
"$CAPTURE" --steps 60 --script "$WORK/press.txt" --wav "$WORK/press.wav" ||
  fail "the capture tool failed"

tone "$WORK/disk.raw" >"$WORK/device.txt" || fail "the device played no sound (key not delivered?)"
tone -j44 "$WORK/press.wav" >"$WORK/mixer.txt" || fail "the headless mixer gave no sound"
cmp -s "$WORK/device.txt" "$WORK/mixer.txt" ||
  fail "device samples differ from the mixer's: $(wc -l <"$WORK/device.txt") against" \
    "$(wc -l <"$WORK/mixer.txt") samples, first difference:" \
    "$(cmp "$WORK/device.txt" "$WORK/mixer.txt" 2>&1)"
echo "PASS: $(wc -l <"$WORK/device.txt") samples from the SDL device equal the headless mixer's"
