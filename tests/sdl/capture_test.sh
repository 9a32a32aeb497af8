#!/bin/bash
# The capture tool: the same seed and script give the same PNG and WAV, byte
# for byte, and its frame series and output sizes are as asked; bad input is
# refused with a message naming it and a non-zero exit. No X server needed.
#
# usage: capture_test.sh CAPTURE WORKDIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || fail "usage: capture_test.sh CAPTURE WORKDIR"
CAPTURE=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
unset DISPLAY

cat >"$WORK/script.txt" <<'SCRIPT'
# keys, a held arrow, the pointer dragged, the focus lost while keys are down
0 pointer 100 100
2 press SPACE
5 down LEFT
5 pointer_down 200 300
9 pointer 640 360
12 down A
20 focus_lost
25 pointer_up 700 400
30 press 0x41
44 press RETURN   # a tone late in the run
SCRIPT

for run in 1 2; do
  "$CAPTURE" --seed 7 --steps 90 --script "$WORK/script.txt" --png "$WORK/frame$run.png" \
    --wav "$WORK/sound$run.wav" --every 30 --png-dir "$WORK/series$run" --size 640x360 ||
    fail "capture run $run failed"
done
cmp "$WORK/frame1.png" "$WORK/frame2.png" || fail "the two runs' PNGs differ"
cmp "$WORK/sound1.wav" "$WORK/sound2.wav" || fail "the two runs' WAVs differ"
for f in step_000030.png step_000060.png step_000090.png; do
  [ -s "$WORK/series1/$f" ] || fail "frame series lacks $f"
  cmp "$WORK/series1/$f" "$WORK/series2/$f" || fail "the two runs' $f differ"
done
[ "$(ls "$WORK/series1" | wc -l)" -eq 3 ] || fail "frame series holds $(ls "$WORK/series1")"
cmp -s "$WORK/series1/step_000090.png" "$WORK/frame1.png" || fail "the last series frame is not the final frame"

# 90 steps are 1.5 s of game time: 64 whole blocks of 512 samples.
[ "$(stat -c %s "$WORK/sound1.wav")" -eq $((44 + 64 * 1024)) ] ||
  fail "the WAV has $(stat -c %s "$WORK/sound1.wav") bytes, not $((44 + 64 * 1024))"
# The PNG header's size fields: 640 x 360.
[ "$(od -An -tu1 -j16 -N8 "$WORK/frame1.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 104" ] ||
  fail "the PNG is not 640 x 360"
# Tones sounded (the presses).
samples -j44 "$WORK/sound1.wav" | grep -qv '^0$' || fail "the WAV is silent"

# Refusals name what they refuse.
expect_refusal() {
  local want=$1
  shift
  local out
  out=$("$CAPTURE" "$@" 2>&1)
  local rc=$?
  [ "$rc" -ne 0 ] || fail "'$*' was accepted"
  echo "$out" | grep -qF -- "$want" || fail "'$*' said: $out"
}
printf '0 press A\n\n7 presss B\n' >"$WORK/bad.txt"
expect_refusal "bad.txt: line 3: unknown command 'presss'" --script "$WORK/bad.txt"
printf '0 press A\n100 press B\n' >"$WORK/late.txt"
expect_refusal "line 2: step 100 is after the last step (--steps 10)" --steps 10 --script "$WORK/late.txt"
expect_refusal "unknown argument '--frames'" --frames 3
expect_refusal "bad value 'big' for --size" --size big
expect_refusal "cannot read the script" --script "$WORK/missing.txt"
echo "PASS: capture is repeatable byte for byte; outputs and refusals as asked"
