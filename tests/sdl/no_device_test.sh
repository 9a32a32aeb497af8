#!/bin/bash
# A game started where it has no display or no sound device.
#   display: with no X or Wayland display (DISPLAY unset, or naming a display
#     no server answers) SDL would fall back on its offscreen driver and the
#     game would run unseen until killed. Each program must end at once with
#     exit code 1 and one line on the error stream naming the problem; asked
#     for by SDL_VIDEODRIVER=offscreen, the driver is used and the game runs.
#   sound: on a display, with no sound device (ALSA with an empty
#     configuration, or no audio driver at all) each program runs, silent,
#     and its error stream holds one line saying so, not the sound library's
#     own lines.
#
# usage: no_device_test.sh display|sound WORKDIR PROGRAM...
source "$(dirname "$0")/lib.sh"
[ $# -ge 3 ] || fail "usage: no_device_test.sh display|sound WORKDIR PROGRAM..."
MODE=$1
WORK=$2
shift 2
mkdir -p "$WORK"

# expect_one_line LOG TEXT: LOG is exactly one line and it holds TEXT.
expect_one_line() {
  local lines
  lines=$(wc -l <"$1")
  [ "$lines" -eq 1 ] && grep -q "$2" "$1" ||
    fail "$(basename "$1" .log): $lines lines on the error stream, not one with '$2':
$(head -n 20 "$1")"
}

# runs_until_stopped NAME LOG COMMAND...: the program keeps running for two
# seconds and ends with exit code 0 on SIGTERM.
runs_until_stopped() {
  local name=$1 log=$2
  shift 2
  "$@" </dev/null >/dev/null 2>"$log" &
  PID=$!
  CHILD_PIDS+=("$PID")
  sleep 2
  kill -0 "$PID" 2>/dev/null || fail "$name ended by itself: $(head -n 20 "$log")"
  stop_program "$PID"
  [ "$RC" -eq 0 ] || fail "$name: exit code $RC after SIGTERM: $(head -n 20 "$log")"
}

# A display number with no server and no lock file.
free_display() {
  local n
  for n in $(seq 93 193); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      echo ":$n"
      return
    fi
  done
  fail "no free display number"
}

# A runtime folder of its own, as a login session has, so that SDL's Wayland
# attempt finds no compositor there rather than complaining of none.
mkdir -p "$WORK/runtime"
chmod 700 "$WORK/runtime"
NO_DISPLAY=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$WORK/runtime")

case $MODE in
  display)
    for program in "$@"; do
      name=$(basename "$program")
      for how in unset dead; do
        log="$WORK/$name.$how.log"
        if [ "$how" = unset ]; then
          "${NO_DISPLAY[@]}" timeout -k 5 30 "$program" </dev/null >/dev/null 2>"$log"
        else
          "${NO_DISPLAY[@]}" DISPLAY="$(free_display)" timeout -k 5 30 "$program" \
            </dev/null >/dev/null 2>"$log"
        fi
        RC=$?
        [ "$RC" -eq 1 ] || fail "$name with the display $how: exit code $RC, not 1"
        expect_one_line "$log" "there is no display to open"
      done
      runs_until_stopped "$name with SDL_VIDEODRIVER=offscreen" "$WORK/$name.offscreen.log" \
        "${NO_DISPLAY[@]}" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program"
    done
    echo "PASS: $* refuse to start without a display (exit code 1, one line), and run offscreen when asked"
    ;;
  sound)
    start_xvfb 320x180
    : >"$WORK/empty.conf"
    for program in "$@"; do
      name=$(basename "$program")
      runs_until_stopped "$name on ALSA without a device" "$WORK/$name.alsa.log" \
        env SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$WORK/empty.conf" "$program"
      expect_one_line "$WORK/$name.alsa.log" "the game runs silent"
      runs_until_stopped "$name without an audio driver" "$WORK/$name.nodriver.log" \
        env SDL_AUDIODRIVER=none-such "$program"
      expect_one_line "$WORK/$name.nodriver.log" "the game runs silent"
    done
    echo "PASS: $* run silent without a sound device and say so in one line"
    ;;
  *)
    fail "unknown mode '$MODE'"
    ;;
esac
