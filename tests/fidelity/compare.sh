#!/usr/bin/env bash
# Fidelity across backends: both games' capture tools built for Linux (the
# OpenGL renderer on an EGL surfaceless context) and for Windows (the
# Direct3D 9 renderer, run under Wine on a virtual X display, its back
# buffer read with GetRenderTargetData) play the same scripted scenes with
# the same seed. For each scene:
#   - the frames agree on at least 99.5 % of their pixels within 8/255 on
#     every channel (frame_compare; the flight's 3D edges may fall a pixel
#     apart, which costs it some 60 pixels a frame);
#   - the WAVs of the whole run are the same file, byte for byte.
# Scenes (seed and steps from each script's header): each registered game's
# SCENES (cmake/halvok_game.cmake, listed in LINUX_BUILD/games.txt): for
# the reef the title screen, a round in play (with frames every 1000 steps
# along the way) and the pause panel; for the flight every script: the
# title orbit, a flight toward ring 0, a ring just passed, the pause, crash,
# out-of-time and win panels. Both builds must also refuse a bad script
# line with the same message and exit code 2 (one parser).
#
# Usage: tests/fidelity/compare.sh [LINUX_BUILD [WINDOWS_BUILD]]
#   LINUX_BUILD    default build/linux: games.txt, tools/capture/NAME_capture
#                  of every game with scenes, and frame_compare
#   WINDOWS_BUILD  default build/windows: tools/capture/NAME_capture.exe
# Environment: FIDELITY_KEEP=DIR keeps the frames, WAVs and logs in DIR.
# Needs: wine (64-bit), wineserver, Xvfb, timeout, cmp. Exit code 0 when
# every check holds, 1 when one fails, 2 when it cannot run.
#
# The two backends of a scene run side by side. The longest scene, the
# flight's win after 6527 steps, is compared at 640 x 360: every one of its
# frames is rendered either way, and a quarter of the pixels makes it about
# three times cheaper for the same frames, panels and sound. The time bounds
# only stop a hang: one capture may take 30 minutes and the whole check an
# hour, many times what the slowest machine here needs (about 2 minutes on
# 15 cores, about 8 on 2).
set -u

if [ -z "${FIDELITY_BOUNDED:-}" ]; then
  export FIDELITY_BOUNDED=1
  exec timeout -k 10 3600 "$0" "$@"
fi

if [ $# -gt 2 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [LINUX_BUILD [WINDOWS_BUILD]]" >&2
  exit 2
fi
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
cannot() {
  echo "fidelity: $*" >&2
  exit 2
}
[ -d "${1:-build/linux}" ] || cannot "Linux build '${1:-build/linux}' not found (cmake --preset linux && cmake --build --preset linux)"
[ -d "${2:-build/windows}" ] || cannot "Windows build '${2:-build/windows}' not found (cmake --preset windows && cmake --build --preset windows)"
LINUX=$(cd "${1:-build/linux}" && pwd)
WINDOWS=$(cd "${2:-build/windows}" && pwd)
COMPARE=$LINUX/tools/capture/frame_compare
[ -f "$LINUX/games.txt" ] || cannot "'$LINUX/games.txt' not found; configure the Linux build first (cmake --preset linux)"
# The games with scenes to compare, and their scenes: NAME|PROGRAM|CAPTURES|PLAY_TEST|SCENES.
GAMES=()
declare -A GAME_CAPTURES GAME_SCENES
while IFS='|' read -r game _ captures _ scenes _; do
  case "$game" in '#'* | '') continue ;; esac
  [ -n "$scenes" ] || continue
  GAMES+=("$game")
  GAME_CAPTURES[$game]=$captures
  GAME_SCENES[$game]=$scenes
done <"$LINUX/games.txt"
[ "${#GAMES[@]}" -gt 0 ] || cannot "no game in '$LINUX/games.txt' has scenes to compare"
TOOLS=()
for game in "${GAMES[@]}"; do TOOLS+=("${game}_capture"); done
for tool in "${TOOLS[@]}" frame_compare; do
  [ -x "$LINUX/tools/capture/$tool" ] ||
    cannot "'$LINUX/tools/capture/$tool' not found; build the Linux tools first (cmake --build --preset linux)"
done
for tool in "${TOOLS[@]}"; do
  [ -f "$WINDOWS/tools/capture/$tool.exe" ] ||
    cannot "'$WINDOWS/tools/capture/$tool.exe' not found; build the Windows tools first (cmake --build --preset windows)"
done
for tool in wine wineserver Xvfb timeout cmp; do
  command -v "$tool" >/dev/null 2>&1 || cannot "'$tool' is not installed"
done

# shellcheck source=tests/lib/display.sh
source "$ROOT/tests/lib/display.sh"
WORK=$(mktemp -d /tmp/halvok-fidelity.XXXXXX)
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  display_stop
  if [ -n "${FIDELITY_KEEP:-}" ]; then
    mkdir -p "$FIDELITY_KEEP" && cp -r "$WORK"/out "$WORK"/*.log "$FIDELITY_KEEP"/ 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILURES=0
pass() { echo "  ok    $*"; }
fail() {
  echo "  FAIL  $*"
  FAILURES=$((FAILURES + 1))
}

# ---------------------------------------------------------------------------
# The virtual display and the Wine prefix (Direct3D 9 under Wine draws
# through the X server's OpenGL, so even a window never shown needs one).

display_start "$WORK" 1280x1024 || cannot "$DISPLAY_ERROR"
wine_prefix_env "$WORK/prefix"

echo "wine prefix"
if ! wine_prefix_unmanaged "$WORK/prefix.log"; then
  cat "$WORK/prefix.log" >&2
  cannot "could not create the Wine prefix"
fi
pass "prefix ready on display $DISPLAY"

# Both programs run in the work directory on the same relative paths, so
# that Wine needs no translation of them.
mkdir -p "$WORK/out"
cd "$WORK" || cannot "cannot enter $WORK"

# capture TOOL BACKEND ARGS...: one run of the capture tool TOOL
# (NAME_capture) for the backend (gl or d3d9), its
# messages in out/BACKEND.log; the exit code is the tool's.
capture() {
  local tool=$1 backend=$2
  shift 2
  if [ "$backend" = gl ]; then
    env -u DISPLAY timeout -k 5 1800 "$LINUX/tools/capture/$tool" "$@" >>"out/gl.log" 2>&1
  else
    timeout -k 5 1800 wine "$WINDOWS/tools/capture/$tool.exe" "$@" >>"out/d3d9.log" 2>&1
  fi
}

# compare_frames LABEL A.png B.png: the agreement figure, and the check.
compare_frames() {
  local figure
  if figure=$("$COMPARE" "$2" "$3" --tolerance 8 --min-share 99.5 2>&1); then
    pass "$1: $figure"
  else
    fail "$1: $figure"
  fi
}

# compare_wavs LABEL A.wav B.wav: the same file, byte for byte; otherwise
# how many 16-bit samples differ and where the first one is.
compare_wavs() {
  local size diffs first
  size=$(stat -c %s "$2")
  if cmp -s "$2" "$3"; then
    pass "$1: WAVs identical ($(((size - 44) / 2)) samples)"
    return
  fi
  if [ "$size" != "$(stat -c %s "$3")" ]; then
    fail "$1: WAVs differ in length ($size and $(stat -c %s "$3") bytes)"
    return
  fi
  # cmp -l lists each differing byte as "OFFSET A B" (1-based, octal values).
  diffs=$(cmp -l "$2" "$3" | awk '{ s[int(($1 - 45) / 2)] = 1 } END { print length(s) }')
  first=$(cmp -l "$2" "$3" | awk 'NR == 1 { print int(($1 - 45) / 2) }')
  fail "$1: WAVs differ in $diffs of $(((size - 44) / 2)) samples (the first at sample $first)"
}

# ---------------------------------------------------------------------------
# One parser: a bad script line is refused by both builds alike.

echo "bad input"
printf '0 press RETURN\n5 down LEFTT\n' >bad.txt
capture "${TOOLS[0]}" gl --steps 10 --script bad.txt
gl_code=$?
capture "${TOOLS[0]}" d3d9 --steps 10 --script bad.txt
d3d9_code=$?
gl_message=$(grep -a 'LEFTT' out/gl.log | tr -d '\r')
d3d9_message=$(grep -a 'LEFTT' out/d3d9.log | tr -d '\r')
if [ "$gl_code" = 2 ] && [ "$d3d9_code" = 2 ] && [ -n "$gl_message" ] &&
  [ "$gl_message" = "$d3d9_message" ]; then
  pass "both refuse line 2 with exit code 2: $gl_message"
else
  fail "a bad line: OpenGL build exit $gl_code '$gl_message', Direct3D 9 build exit $d3d9_code '$d3d9_message'"
fi

# ---------------------------------------------------------------------------
# The scenes.

# scene GAME NAME [EVERY [SIZE]]: renders NAME.txt of GAME's captures
# folder on both backends with the seed and steps of its header, and
# compares the final frames, the frames every EVERY steps (0: none) and the
# WAVs; SIZE (WxH) instead of the default 1280x720.
scene() {
  local game=$1 name=$2 every=${3:-0} size=${4:-} script line seed steps backend label
  local tool=${game}_capture
  script=${GAME_CAPTURES[$game]}/$name.txt
  line=$(grep -m1 "^# $tool " "$script")
  seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$line")
  steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$line")
  if [ -z "$seed" ] || [ -z "$steps" ]; then
    fail "$game $name: $script has no '# $tool --seed N --steps N' line"
    return
  fi
  label=$game-$name${size:+-$size}
  echo "$label (seed $seed, $steps steps${size:+, $size pixels})"
  cp "$script" "$label.txt"
  local start=$SECONDS pid_gl pid_d3d9 code_gl code_d3d9
  for backend in gl d3d9; do
    local extra=()
    [ "$every" -gt 0 ] && extra+=(--every "$every" --png-dir "out/$label-$backend")
    [ -n "$size" ] && extra+=(--size "$size")
    capture "$tool" "$backend" --seed "$seed" --steps "$steps" --script "$label.txt" \
      --png "out/$label-$backend.png" --wav "out/$label-$backend.wav" "${extra[@]}" &
    if [ "$backend" = gl ]; then pid_gl=$!; else pid_d3d9=$!; fi
  done
  wait "$pid_gl"
  code_gl=$?
  wait "$pid_d3d9"
  code_d3d9=$?
  echo "        both captures: $((SECONDS - start)) s"
  for backend in gl d3d9; do
    local code=$code_gl
    [ "$backend" = d3d9 ] && code=$code_d3d9
    if [ "$code" -ne 0 ]; then
      fail "$label: the $backend capture failed (exit $code): $(tail -n 3 "out/$backend.log" | tr -d '\r')"
      return
    fi
  done
  compare_frames "$label, step $steps" "out/$label-d3d9.png" "out/$label-gl.png"
  if [ "$every" -gt 0 ]; then
    local k
    for ((k = every; k <= steps; k += every)); do
      local f
      f=$(printf 'step_%06d.png' "$k")
      compare_frames "$label, step $k" "out/$label-d3d9/$f" "out/$label-gl/$f"
    done
  fi
  compare_wavs "$label" "out/$label-d3d9.wav" "out/$label-gl.wav"
}

# Each game's scenes in its order: NAME[:EVERY[:SIZE]], or * for every
# script of its folder not named on its own. (The reef's title at 1001x700:
# an odd width and a canvas letterboxed at a fractional offset, for the
# viewports' rounding and the back buffer's row pitch.)
for game in "${GAMES[@]}"; do
  read -ra entries <<<"${GAME_SCENES[$game]}"
  named=" "
  for entry in "${entries[@]}"; do named+="${entry%%:*} "; done
  for entry in "${entries[@]}"; do
    if [ "$entry" = "*" ]; then
      for script in "${GAME_CAPTURES[$game]}"/*.txt; do
        name=$(basename "$script" .txt)
        [[ "$named" == *" $name "* ]] || scene "$game" "$name"
      done
    else
      IFS=: read -r name every size <<<"$entry"
      scene "$game" "$name" "${every:-0}" "$size"
    fi
  done
done

if [ "$FAILURES" -eq 0 ]; then
  echo "fidelity: all checks passed"
  exit 0
fi
echo "fidelity: $FAILURES check(s) failed"
exit 1
