#!/usr/bin/env bash
# The capture tool draws on the device only the frames it writes (the series
# and the final frame); every other frame is still built. Those frames, and
# the sound, must come out exactly as when every step's frame is drawn
# (--draw-every-step): the same PNG bytes (one encoder) and the same WAV.
# Cases: a round of each game with a frame series whose step is no divisor
# of the run (so the final frame is not one of the series), lines at the
# last step (drawn after them), and a run closed by Alt+F4 part-way (its
# final frame is the one before the closing lines).
#
# usage: kept_frames.sh TOOLDIR WORKDIR SRCDIR
set -u
[ $# -eq 3 ] || { echo "usage: kept_frames.sh TOOLDIR WORKDIR SRCDIR" >&2; exit 2; }
TOOLS=$1
WORK=$2
SRC=$3
rm -rf "$WORK"
mkdir -p "$WORK"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Lines at the last step, and Alt+F4 before the end.
printf '0 press SPACE\n30 press RETURN\n40 press 5\n' >"$WORK/last_step.txt"
printf '0 press SPACE\n10 down MENU\n25 press F4\n' >"$WORK/closed.txt"

# case NAME PROGRAM ARGS...: both ways, then every file compared.
case_both() {
  local name=$1 program=$2
  shift 2
  [ -x "$TOOLS/$program" ] || return 0
  local mode
  for mode in kept every; do
    local d="$WORK/$name/$mode" extra=()
    mkdir -p "$d/series"
    [ "$mode" = every ] && extra=(--draw-every-step)
    timeout 600 "$TOOLS/$program" "$@" --png "$d/final.png" --wav "$d/run.wav" \
      --png-dir "$d/series" "${extra[@]}" >"$d/log" 2>&1 || {
      fail "$name ($mode): exit $? $(cat "$d/log")"
      return
    }
  done
  local a="$WORK/$name/kept" b="$WORK/$name/every"
  cmp -s "$a/final.png" "$b/final.png" || fail "$name: the final frames differ"
  cmp -s "$a/run.wav" "$b/run.wav" || fail "$name: the sounds differ"
  [ "$(ls "$a/series")" = "$(ls "$b/series")" ] || fail "$name: the series hold other frames"
  local f
  for f in "$b"/series/*.png; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$a/series/$(basename "$f")" || fail "$name: $(basename "$f") differs"
  done
  echo "ok: $name"
}

case_both reef_swallowed marivell_capture --seed 1 --steps 401 --size 640x360 \
  --script "$SRC/reef/captures/swallowed.txt" --every 37
case_both flight_crashed orivane_capture --seed 1 --steps 304 --size 640x360 \
  --script "$SRC/flight/captures/crashed.txt" --every 37
case_both testcard_keys testcard_capture --seed 1 --steps 240 --size 320x180 \
  --script "$SRC/tests/captures/scripts/testcard_keys.txt" --every 50
case_both lines_at_last_step testcard_capture --seed 3 --steps 40 --size 320x180 \
  --script "$WORK/last_step.txt" --every 16
case_both closed_part_way testcard_capture --seed 3 --steps 60 --size 320x180 \
  --script "$WORK/closed.txt" --every 16
exit $failed
