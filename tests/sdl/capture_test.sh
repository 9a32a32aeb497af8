#!/bin/bash
# The capture tool: the same seed and script give the same PNG and WAV, byte
# for byte, and its frame series and output sizes are as asked; bad input is
# refused with a message naming it and exit code 2; an output that cannot be
# written gives exit code 1 and leaves no file under its name, and neither
# does a run stopped by SIGTERM. No X server needed.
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

# A run that succeeds leaves no temporaries behind.
leftovers=$(find "$WORK" -name '*.tmp')
[ -z "$leftovers" ] || fail "temporaries left: $leftovers"

# expect_failure CODE MESSAGE ARGS...: the tool exits CODE saying MESSAGE.
expect_failure() {
  local code=$1 want=$2
  shift 2
  local out rc
  out=$("$CAPTURE" "$@" 2>&1)
  rc=$?
  [ "$rc" -eq "$code" ] || fail "'$*' exited $rc, not $code: $out"
  echo "$out" | grep -qF -- "$want" || fail "'$*' said: $out"
}

# Refusals name what they refuse: bad arguments and scripts give 2.
printf '0 press A\n\n7 presss B\n' >"$WORK/bad.txt"
expect_failure 2 "bad.txt: line 3: unknown command 'presss'" --script "$WORK/bad.txt"
printf '0 press A\n100 press B\n' >"$WORK/late.txt"
expect_failure 2 "line 2: step 100 is after the last step (--steps 10)" --steps 10 --script "$WORK/late.txt"
expect_failure 2 "unknown argument '--frames'" --frames 3
expect_failure 2 "bad value 'big' for --size" --size big
expect_failure 2 "cannot read the script $WORK/missing.txt: No such file or directory" \
  --script "$WORK/missing.txt"
expect_failure 2 "$WORK/series1: a directory, not a script" --script "$WORK/series1"
expect_failure 2 "/dev/zero: not a regular file or a pipe" --script /dev/zero
truncate -s 65M "$WORK/sparse.txt"
expect_failure 2 "sparse.txt: larger than 64 MB (67108864 bytes), the most a script may hold" \
  --script "$WORK/sparse.txt"
# Through a pipe the size shows only while reading.
expect_failure 2 "larger than 64 MB" --script <(head -c 67108865 /dev/zero)
"$CAPTURE" --steps 1 --script <(printf '1 press A\n') || fail "a script through a pipe was refused"
# Reading the process's own memory at address 0 fails with EIO.
expect_failure 2 "cannot read the script /proc/self/mem: Input/output error" --script /proc/self/mem
long_dir=$WORK/$(printf 'd%.0s' $(seq 4000))
expect_failure 2 "--png-dir is a path of $((${#WORK} + 4001)) characters: at most 4000 are taken" \
  --steps 1 --every 1 --png-dir "$long_dir"

# A UTF-8 byte-order mark before the first line is skipped.
printf '\xEF\xBB\xBF0 press RETURN\n' >"$WORK/bom.txt"
printf '0 press RETURN\n' >"$WORK/plain.txt"
for s in bom plain; do
  "$CAPTURE" --steps 30 --script "$WORK/$s.txt" --wav "$WORK/$s.wav" --size 64x36 ||
    fail "the $s script was refused"
done
cmp -s "$WORK/bom.wav" "$WORK/plain.wav" || fail "the script with a byte-order mark ran otherwise"

# Two outputs, or an output and the script, on one file.
expect_failure 2 "--png '$WORK/one' and --wav '$WORK/one' are one file" \
  --png "$WORK/one" --wav "$WORK/one"
expect_failure 2 "are one file" --script "$WORK/bad.txt" --png "$WORK/series1/../bad.txt"
expect_failure 2 "is one of the frames --every 30 writes into" --steps 60 \
  --png "$WORK/series1/step_000060.png" --every 30 --png-dir "$WORK/series1"
[ ! -e "$WORK/one" ] || fail "a refused run made $WORK/one"

# A write that fails gives 1, names the file and the reason, and leaves
# nothing under the output's name. /dev/full is written in place (a device
# is not replaced) and stays as it was.
expect_failure 1 "cannot write the frame to /dev/full: No space left on device" --steps 2 --png /dev/full
expect_failure 1 "cannot write the sound to /dev/full: No space left on device" --steps 60 --wav /dev/full
[ -c /dev/full ] || fail "/dev/full is no longer a device"
# A regular file past the file-size limit (SIGXFSZ ignored: the write fails
# with EFBIG instead): the frame fails, so the whole sound is not kept
# either; then the sound itself fails. A file already there stays as it was.
echo old >"$WORK/limit.png"
(trap '' XFSZ && ulimit -f 8 && exec "$CAPTURE" --steps 5 --png "$WORK/limit.png" \
  --wav "$WORK/limit.wav" >"$WORK/limit.log" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "a frame past the size limit gave $rc: $(cat "$WORK/limit.log")"
grep -qF "cannot write the frame to $WORK/limit.png: File too large" "$WORK/limit.log" ||
  fail "a frame past the size limit said: $(cat "$WORK/limit.log")"
[ "$(cat "$WORK/limit.png")" = old ] || fail "the failed run replaced limit.png"
[ ! -e "$WORK/limit.wav" ] || fail "the failed run left limit.wav"
(trap '' XFSZ && ulimit -f 8 && exec "$CAPTURE" --steps 600 --wav "$WORK/limit.wav" \
  >"$WORK/limit.log" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "a sound past the size limit gave $rc: $(cat "$WORK/limit.log")"
grep -qF "cannot write the sound to $WORK/limit.wav: File too large" "$WORK/limit.log" ||
  fail "a sound past the size limit said: $(cat "$WORK/limit.log")"
[ ! -e "$WORK/limit.wav" ] || fail "the failed run left limit.wav"
leftovers=$(find "$WORK" -name '*.tmp')
[ -z "$leftovers" ] || fail "failed runs left temporaries: $leftovers"

# SIGTERM mid-run: the temporaries go, nothing is under the final names,
# and every frame of the series that is there is whole (ends in IEND).
mkdir -p "$WORK/stopped"
"$CAPTURE" --steps 1000000 --size 320x180 --png "$WORK/stopped/last.png" \
  --wav "$WORK/stopped/run.wav" --every 1 --png-dir "$WORK/stopped/series" \
  2>"$WORK/stopped.log" &
pid=$!
CHILD_PIDS+=("$pid")
for _ in $(seq 300); do
  [ -n "$(ls "$WORK/stopped/series" 2>/dev/null)" ] && break
  sleep 0.1
done
[ -n "$(ls "$WORK/stopped/series" 2>/dev/null)" ] || fail "no frame within 30 s: $(cat "$WORK/stopped.log")"
sleep 0.5
stop_program "$pid"
[ "$RC" -eq 143 ] || fail "SIGTERM gave exit code $RC, not 143: $(cat "$WORK/stopped.log")"
if [ -e "$WORK/stopped/last.png" ] || [ -e "$WORK/stopped/run.wav" ]; then
  fail "a stopped run left $(ls "$WORK/stopped")"
fi
leftovers=$(find "$WORK/stopped" -name '*.tmp')
[ -z "$leftovers" ] || fail "a stopped run left temporaries: $leftovers"
for f in "$WORK"/stopped/series/*; do
  tail -c 12 "$f" | grep -q IEND || fail "$f is not a whole PNG"
done
echo "PASS: capture is repeatable byte for byte; outputs, failures and refusals as asked"
