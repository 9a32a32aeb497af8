#!/usr/bin/env bash
# What the games' play tests share: a private Xvfb, the program (natively or
# under Wine in a prefix of its own) found by its window caption, the key and
# screenshot helpers, and the ending through Alt+F4, which must give exit
# code 0. A play test sets CAPTION and sources this with its arguments:
#   CAPTION=Marivell; source tests/play_lib.sh "$@"
# Arguments: PROGRAM WORKDIR [wine]. Needs Xvfb, xdotool, ImageMagick
# (import, convert, compare); wine for a Windows build. Exit code 1 when a
# check fails, 2 when the test cannot run.
set -u

usage() {
  echo "usage: $0 PROGRAM WORKDIR [wine]" >&2
  exit 2
}
[ $# -ge 2 ] && [ $# -le 3 ] || usage
PROGRAM=$1
WORK=$2
RUNNER=${3:-}
[ -z "$RUNNER" ] || [ "$RUNNER" = wine ] || usage
[ -f "$PROGRAM" ] || { echo "play_test: no program at $PROGRAM" >&2; exit 2; }
for tool in Xvfb xdotool import convert compare ${RUNNER:+wine wineserver}; do
  command -v "$tool" >/dev/null 2>&1 || { echo "play_test: $tool is not installed" >&2; exit 2; }
done
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)  # Wine wants an absolute prefix path

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=tests/lib/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/display.sh"
# shellcheck source=tests/lib/shots.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/shots.sh"
GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ]; then kill -KILL "$GAME_PID" 2>/dev/null; fi
  # Only this run's own Wine prefix is ended.
  display_stop
  wait 2>/dev/null
}
trap cleanup EXIT

# A private X server on a display it picks itself.
display_start "$WORK" 1280x720 || fail "$DISPLAY_ERROR"

if [ -n "$RUNNER" ]; then
  # A prefix of its own, so that nothing else running under Wine is touched.
  export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
  # Made before the program starts, so that the wait for the window below
  # holds the program alone: a new prefix can take minutes on a busy
  # machine of two cores. The bounds only stop a hang.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    if ! WINEDLLOVERRIDES="mscoree,mshtml=" timeout 600 wineboot -i >"$WORK/wineboot.log" 2>&1 ||
       ! timeout 600 wineserver -w; then
      fail "no Wine prefix at $WINEPREFIX: $(cat "$WORK/wineboot.log")"
    fi
  fi
  wine "$PROGRAM" >"$WORK/game.log" 2>&1 &
else
  "$PROGRAM" >"$WORK/game.log" 2>&1 &
fi
GAME_PID=$!

# One search at a time, again until the bound: xdotool exits at the first
# X error, and a window that goes away while it is being looked at (Wine
# makes and drops several while it starts) gives one, so a single waiting
# search can end at once with nothing found.
WINDOW=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  WINDOW=$(xdotool search --onlyvisible --name "^$CAPTION\$" 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ] && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before it showed a window: $(cat "$WORK/game.log")"
  sleep 0.2
done
[ -n "$WINDOW" ] || fail "no window captioned $CAPTION within 120 s: $(cat "$WORK/game.log")"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"

alive() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during $1: $(cat "$WORK/game.log")"
}

shot() {
  import -window root "$WORK/$1.png" || fail "no screenshot $1"
}

# Mean difference of two screenshots, 0 to 1.
difference() {
  compare -metric MAE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

# differs A B -> true when screenshot B is not like A.
differs() {
  local d
  d=$(difference "$1" "$2")
  [ -n "$d" ] && awk -v d="$d" 'BEGIN { exit !(d > 0.005) }'
}

expect_change() {
  local d
  d=$(difference "$1" "$2")
  [ -n "$d" ] || fail "could not compare $1 and $2"
  awk -v d="$d" 'BEGIN { exit !(d > 0.005) }' || fail "$2 looks like $1 (difference $d)"
}

# dark NAME WxH+X+Y MAX -> true when that part of screenshot NAME is darker
# than MAX on average (0 to 1).
dark() {
  local mean
  mean=$(convert "$WORK/$1.png" -crop "$2" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v m="$mean" -v max="$3" 'BEGIN { exit !(m < max) }'
}

# frames_seen N: takes screenshots until N new frames have shown (each
# unlike the one before in some pixel; the games' titles never stand still),
# for at most 60 s. A game's time runs with its frames: a frame advances it
# by its own wall time but by at most 0.1 s, so on a machine so busy that
# frames come seconds apart a wall-clock wait alone would not see a title's
# start delay pass; sleeping as well covers the fast frames.
frames_seen() {
  local want=$1 seen=0 deadline=$((SECONDS + 60))
  shot frame-last
  while [ "$seen" -lt "$want" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
    shot frame-next
    if [ "$(compare -metric AE "$WORK/frame-last.png" "$WORK/frame-next.png" null: 2>&1)" != 0 ]; then
      seen=$((seen + 1))
      mv "$WORK/frame-next.png" "$WORK/frame-last.png"
    fi
  done
  rm -f "$WORK/frame-last.png" "$WORK/frame-next.png"
}


key() {
  xdotool key --delay 60 "$@"
}

hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}


# Alt+F4 ends the program, with exit code 0.
end_with_alt_f4() {
  key alt+F4
  # A bound for a hang only: a busy machine under Wine takes seconds.
  for _ in $(seq 600); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "still running 60 s after Alt+F4"
  wait "$GAME_PID"
  RC=$?
  GAME_PID=""
  [ "$RC" -eq 0 ] || fail "exit code $RC after Alt+F4: $(cat "$WORK/game.log")"
}
