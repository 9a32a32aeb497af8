#!/usr/bin/env bash
# The capture tool draws on the device only the frames it writes (the series
# and the final frame); every other frame is still built. Those frames, and
# the sound, must come out exactly as when every step's frame is drawn
# (--draw-every-step): the same PNG bytes (one encoder) and the same WAV.
# Cases: for every registered game (the build's games.txt) its longest
# capture script of at most 500 steps (a played stretch, short enough to be
# drawn every step too), with a frame series whose step is no divisor of the
# run (so the final frame is not one of the series); lines at the last step
# (drawn after them), and a run closed by Alt+F4 part-way (its final frame
# is the one before the closing lines).
#
# usage: kept_frames.sh TOOLDIR WORKDIR GAMES_TXT
set -u
[ $# -eq 3 ] || { echo "usage: kept_frames.sh TOOLDIR WORKDIR GAMES_TXT" >&2; exit 2; }
TOOLS=$1
WORK=$2
GAMES=$3
[ -f "$GAMES" ] || { echo "kept_frames.sh: no games list $GAMES" >&2; exit 2; }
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

while IFS='|' read -r game _ captures _; do
  case "$game" in '#'* | '') continue ;; esac
  best="" best_steps=0 best_seed=""
  for script in "$captures"/*.txt; do
    line=$(grep -m1 -E "^# ${game}_capture --seed [0-9]+ --steps [0-9]+" "$script") || continue
    steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$line")
    if [ "$steps" -le 500 ] && [ "$steps" -gt "$best_steps" ]; then
      best=$script best_steps=$steps
      best_seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$line")
    fi
  done
  [ -n "$best" ] || continue
  case_both "${game}_$(basename "$best" .txt)" "${game}_capture" --seed "$best_seed" \
    --steps "$best_steps" --size 640x360 --script "$best" --every 37
done <"$GAMES"
case_both lines_at_last_step testcard_capture --seed 3 --steps 40 --size 320x180 \
  --script "$WORK/last_step.txt" --every 16
case_both closed_part_way testcard_capture --seed 3 --steps 60 --size 320x180 \
  --script "$WORK/closed.txt" --every 16
exit $failed
