#!/usr/bin/env bash
# Fidelity of the browser build: every capture script of every registered
# game, run by the game's capture page in headless Chromium (WebGL 2 on
# SwiftShader) and by the Linux capture tool (OpenGL on EGL), with the same
# seed, steps and size. For each script:
#   - the frames agree on at least 99.5 % of their pixels within 8/255 on
#     every channel (frame_compare);
#   - the WAVs of the whole run are the same file, byte for byte.
# The sizes are the scripts' own, but for a scene the game's SCENES entry
# gives a size (NAME:EVERY:WxH, as the flight's win at 640 x 360), and a
# script of more than 1000 steps (the wins, the long rounds) runs at
# 640 x 360: every frame of a run is drawn either way, and software WebGL
# draws a long run about three times faster at a quarter of the pixels, for
# the same frames, panels and sound. The shorter scripts, most of them, are
# held at their full size.
#
# Usage: tests/web/fidelity.sh [LINUX_BUILD [WEB_BUILD]]
#   LINUX_BUILD  default build/linux: games.txt, the capture tools, frame_compare
#   WEB_BUILD    default build/web: site/ with the capture pages
# Environment: FIDELITY_KEEP=DIR keeps the frames and WAVs in DIR;
# HALVOK_JOBS runs that many captures side by side (default: the cores).
# Exit code 0 when every check holds, 1 when one fails, 2 when it cannot run.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
cannot() {
  echo "web fidelity: $*" >&2
  exit 2
}
if [ $# -gt 2 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [LINUX_BUILD [WEB_BUILD]]" >&2
  exit 2
fi
[ -d "${1:-build/linux}" ] || cannot "Linux build '${1:-build/linux}' not found"
[ -d "${2:-build/web}/site" ] || cannot "browser build '${2:-build/web}' not found (cmake --preset web && cmake --build --preset web)"
LINUX=$(cd "${1:-build/linux}" && pwd)
SITE=$(cd "${2:-build/web}/site" && pwd)
COMPARE=$LINUX/tools/capture/frame_compare
[ -x "$COMPARE" ] || cannot "no frame_compare in $LINUX"
[ -f "$LINUX/games.txt" ] || cannot "no games.txt in $LINUX"
[ -d "$HERE/node_modules/playwright-core" ] || cannot "playwright-core missing: (cd tests/web && npm ci)"
JOBS=${HALVOK_JOBS:-$(nproc)}

if [ -n "${FIDELITY_KEEP:-}" ]; then
  WORK=$FIDELITY_KEEP
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK/gl" "$WORK/web"

# The runs: PROGRAM:SCRIPT[:WxH], and the Linux tool's argument lines.
RUNS=()
: >"$WORK/gl_runs"
while IFS='|' read -r game _ captures _ scenes _; do
  case "$game" in '#'* | '') continue ;; esac
  [ -n "$captures" ] && [ -d "$captures" ] || continue
  [ -x "$LINUX/tools/capture/${game}_capture" ] || cannot "no ${game}_capture in $LINUX"
  for script in "$captures"/*.txt; do
    name=$(basename "$script" .txt)
    size=""
    for scene in $scenes; do
      IFS=: read -r scene_name _ scene_size <<<"$scene"
      if [ "$scene_name" = "$name" ] && [ -n "$scene_size" ]; then size=$scene_size; fi
    done
    header=$(grep -m1 "^# ${game}_capture " "$script" || true)
    seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$header")
    steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$header")
    [ -n "$seed" ] && [ -n "$steps" ] || cannot "$script has no seed and steps in its header"
    if [ -z "$size" ]; then size=$(sed -n 's/.*--size \([0-9]*x[0-9]*\).*/\1/p' <<<"$header"); fi
    if [ -z "$size" ] && [ "$steps" -gt 1000 ]; then size=640x360; fi
    [ -n "$size" ] || size=1280x720
    mkdir -p "$WORK/gl/$game" "$WORK/web/$game"
    RUNS+=("${game}_capture:$script:$size")
    printf '%s\n' "$LINUX/tools/capture/${game}_capture --seed $seed --steps $steps --size $size --script $script --png $WORK/gl/$game/$name.png --wav $WORK/gl/$game/$name.wav" >>"$WORK/gl_runs"
  done
done <"$LINUX/games.txt"
[ ${#RUNS[@]} -gt 0 ] || cannot "no capture scripts found"

echo "web fidelity: ${#RUNS[@]} scripts, OpenGL and WebGL 2 side by side"
# The OpenGL side in the background, the browser's in the foreground.
(xargs -P "$JOBS" -I{} sh -c '{} >/dev/null' <"$WORK/gl_runs"; echo $? >"$WORK/gl_status") &
gl_pid=$!
web_status=0
for game_dir in "$WORK/web"/*/; do
  game=$(basename "$game_dir")
  game_runs=()
  for run in "${RUNS[@]}"; do
    case "$run" in "${game}_capture:"*) game_runs+=("$run") ;; esac
  done
  (cd "$HERE" && node capture.mjs "$SITE" "$WORK/web/$game" "$JOBS" "${game_runs[@]}") || web_status=1
done
wait "$gl_pid"
[ "$(cat "$WORK/gl_status")" = 0 ] || { echo "web fidelity: an OpenGL capture failed" >&2; exit 1; }
[ "$web_status" = 0 ] || { echo "web fidelity: a browser capture failed" >&2; exit 1; }

failures=0
for run in "${RUNS[@]}"; do
  IFS=: read -r program script _ <<<"$run"
  game=${program%_capture}
  name=$(basename "$script" .txt)
  gl=$WORK/gl/$game/$name
  web=$WORK/web/$game/$name
  if figure=$("$COMPARE" "$gl.png" "$web.png" --tolerance 8 --min-share 99.5 2>&1); then
    frame="frame $figure"
  else
    frame="FRAME $figure"
    failures=$((failures + 1))
  fi
  if cmp -s "$gl.wav" "$web.wav"; then
    sound="sound identical"
  else
    sound="SOUND DIFFERS"
    failures=$((failures + 1))
  fi
  echo "  $game $name: $frame; $sound"
done
if [ "$failures" -ne 0 ]; then
  echo "web fidelity: $failures checks failed" >&2
  exit 1
fi
echo "web fidelity: every frame within 8/255 on 99.5 % of pixels, every WAV identical"
