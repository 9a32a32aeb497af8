#!/usr/bin/env bash
# The sound of every capture script, checked against recorded hashes: each
# script (NAME.txt) in the CAPTURES folder of every game the build
# registered (BUILD/games.txt, cmake/halvok_game.cmake) is played with the
# seed and step count of its header line ("# GAME_capture --seed N --steps
# N ..."), its WAV is hashed with SHA-256 and the hash compared with its line
# in the game's list, wav_hashes.list beside the scripts (lines "HASH
# NAME.txt").
#
# Usage: tests/captures/wav_hashes.sh [--record] [--capture] [--wine]
#                                     [--frames] [--list FILE] [--keep DIR]
#                                     [--game NAME] [BUILD]
#   BUILD      the build folder (default build/linux)
#   (default)  the sound programs of BUILD/tests/captures (GAME_sound):
#              the capture run on the headless device, no renderer, about
#              a second for all scripts
#   --capture  the capture tools of BUILD/tools/capture instead (OpenGL on
#              EGL: minutes)
#   --wine     the Windows capture tools BUILD/tools/capture/*.exe under
#              Wine on a virtual display (Direct3D 9; BUILD e.g.
#              build/windows)
#   --frames   with --capture or --wine: each script's last frame too, its
#              PNG's hash on a line "HASH  PATH#png" (a renderer's frames
#              are its own, so keep one list per renderer and machine, e.g.
#              --list /tmp/gl.txt, to hold a restructuring to the same
#              pictures)
#   --record   write the lists from this run instead of checking them
#   --list F   one list file for every game instead, lines "HASH  GAME/NAME.txt"
#   --keep D   keep the WAVs in D
#   --game G   only the game G's scripts (a game just added, say)
# Exit code 0 when every hash matches (or the list was written), 1 when one
# differs or a script has no line in the list, 2 when it cannot run (a game
# without capture scripts among them).
set -u

usage() {
  sed -n '/^# Usage:/,/^# Exit code/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
cannot() {
  echo "wav_hashes: $*" >&2
  exit 2
}

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
RECORD=0
FRAMES=0
MODE=sound
LIST=
KEEP=
BUILD=
ONLY=
while [ $# -gt 0 ]; do
  case "$1" in
    --record) RECORD=1 ;;
    --capture) MODE=capture ;;
    --wine) MODE=wine ;;
    --frames) FRAMES=1 ;;
    --list)
      [ $# -ge 2 ] || cannot "--list needs a file"
      LIST=$2
      shift
      ;;
    --keep)
      [ $# -ge 2 ] || cannot "--keep needs a folder"
      KEEP=$2
      shift
      ;;
    --game)
      [ $# -ge 2 ] || cannot "--game needs a game's name"
      ONLY=$2
      shift
      ;;
    -h | --help) usage ;;
    -*) cannot "unknown option '$1' (try --help)" ;;
    *)
      [ -z "$BUILD" ] || cannot "more than one build folder ('$BUILD' and '$1')"
      BUILD=$1
      ;;
  esac
  shift
done
[ "$FRAMES" = 0 ] || [ "$MODE" != sound ] || cannot "--frames needs --capture or --wine (the sound programs draw nothing)"
BUILD=${BUILD:-$ROOT/build/linux}
[ -d "$BUILD" ] || cannot "build folder '$BUILD' not found"
BUILD=$(cd "$BUILD" && pwd)
case "$LIST" in /* | '') ;; *) LIST=$PWD/$LIST ;; esac
[ -f "$BUILD/games.txt" ] || cannot "no games.txt in '$BUILD' (configure the build first)"
# The registered games and their capture folders.
GAMES=()
declare -A CAPTURES
while IFS='|' read -r game _ captures _; do
  case "$game" in '#'* | '') continue ;; esac
  [ -n "$captures" ] || cannot "game '$game' has no capture folder in $BUILD/games.txt"
  [ -d "$captures" ] || cannot "game '$game': capture folder '$captures' not found"
  [ -z "$ONLY" ] || [ "$ONLY" = "$game" ] || continue
  GAMES+=("$game")
  CAPTURES[$game]=$captures
done <"$BUILD/games.txt"
[ "${#GAMES[@]}" -gt 0 ] || cannot "no game${ONLY:+ '$ONLY'} in $BUILD/games.txt"
# list GAME: the list that holds GAME's hashes; key GAME SCRIPT: its line's
# name there.
list() {
  if [ -n "$LIST" ]; then echo "$LIST"; else echo "${CAPTURES[$1]}/wav_hashes.list"; fi
}
key() {
  if [ -n "$LIST" ]; then echo "$1/$2"; else echo "$2"; fi
}
if [ "$RECORD" = 0 ]; then
  for game in "${GAMES[@]}"; do
    [ -f "$(list "$game")" ] || cannot "no list '$(list "$game")' (record one with --record)"
  done
fi
for tool in sha256sum timeout; do
  command -v "$tool" >/dev/null 2>&1 || cannot "'$tool' is not installed"
done

# program NAME: the path of the program that plays the scripts of the game
# NAME in this mode.
program() {
  case "$MODE" in
    sound) echo "$BUILD/tests/captures/$1_sound" ;;
    capture) echo "$BUILD/tools/capture/$1_capture" ;;
    wine) echo "$BUILD/tools/capture/$1_capture.exe" ;;
  esac
}

# shellcheck source=tests/lib/display.sh
source "$ROOT/tests/lib/display.sh"
WORK=$(mktemp -d /tmp/halvok-wav-hashes.XXXXXX)
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  display_stop
  if [ -n "$KEEP" ]; then mkdir -p "$KEEP" && cp "$WORK"/*.wav "$WORK"/*.png "$WORK"/*.log "$KEEP"/ 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

if [ "$MODE" = wine ]; then
  for tool in wine wineserver Xvfb; do
    command -v "$tool" >/dev/null 2>&1 || cannot "'$tool' is not installed"
  done
  # Direct3D 9 under Wine draws through the X server's OpenGL: a virtual
  # display, and unmanaged windows (no window manager to tear them down).
  display_start "$WORK" 1280x1024 || cannot "$DISPLAY_ERROR"
  wine_prefix_env "$WORK/prefix"
  wine_prefix_unmanaged "$WORK/prefix.log" ||
    cannot "could not create the Wine prefix: $(tail -n 3 "$WORK/prefix.log")"
fi

# The programs run in the work folder on relative paths, which Wine takes
# as they are.
cd "$WORK" || cannot "cannot enter $WORK"
FAILURES=0
RESULTS=()
declare -A RECORDED
for game in "${GAMES[@]}"; do
  count=0
  for script in "${CAPTURES[$game]}"/*.txt; do
    [ -f "$script" ] || continue
    count=$((count + 1))
    base=$(basename "$script")
    rel=$game/$base
    line=$(grep -m1 -E '^# [a-z]+_capture --seed [0-9]+ --steps [0-9]+' "$script")
    name=$(sed -n 's/^# \([a-z]*\)_capture .*/\1/p' <<<"$line")
    seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$line")
    steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$line")
    [ -n "$name" ] && [ -n "$seed" ] && [ -n "$steps" ] ||
      cannot "$script has no '# NAME_capture --seed N --steps N' line"
    [ "$name" = "$game" ] || cannot "$script names ${name}_capture, not ${game}_capture"
    tool=$(program "$game")
    [ -f "$tool" ] || cannot "no program '$tool' for $rel (build it first)"
    label=${game}_${base%.txt}
    cp "$script" "$label.txt"
    run=("$tool")
    [ "$MODE" = wine ] && run=(wine "$tool")
    [ "$MODE" = capture ] && run=(env -u DISPLAY "$tool")
    frame=()
    [ "$FRAMES" = 1 ] && frame=(--png "$label.png")
    if ! timeout -k 5 900 "${run[@]}" --seed "$seed" --steps "$steps" --script "$label.txt" \
      --wav "$label.wav" "${frame[@]}" >"$label.log" 2>&1; then
      cannot "$rel: the run failed: $(tail -n 3 "$label.log" | tr -d '\r')"
    fi
    file_list=$(list "$game")
    outputs=("$label.wav=$(key "$game" "$base")")
    [ "$FRAMES" = 1 ] && outputs+=("$label.png=$(key "$game" "$base")#png")
    for output in "${outputs[@]}"; do
      file=${output%%=*}
      k=${output#*=}
      hash=$(sha256sum "$file" | cut -d' ' -f1)
      RESULTS+=("$hash  $k")
      RECORDED[$file_list]+="$hash  $k"$'\n'
      if [ "$RECORD" = 1 ]; then
        echo "  $hash  $rel${k##*.txt}"
        continue
      fi
      want=$(awk -v p="$k" '$2 == p { print $1 }' "$file_list")
      if [ -z "$want" ]; then
        echo "  FAIL  $rel${k##*.txt}: no hash in $file_list (record the list again with --record)"
        FAILURES=$((FAILURES + 1))
      elif [ "$want" = "$hash" ]; then
        echo "  ok    $rel${k##*.txt}"
      else
        echo "  FAIL  $rel${k##*.txt}: ${file##*.} $hash, recorded $want"
        FAILURES=$((FAILURES + 1))
      fi
    done
  done
  # Every game's captures are what its sound is held to.
  [ "$count" -gt 0 ] || cannot "game '$game' has no capture script (NAME.txt) in ${CAPTURES[$game]}"
done

if [ "$RECORD" = 1 ]; then
  for file_list in "${!RECORDED[@]}"; do
    {
      echo "# SHA-256 of each capture script's WAV$([ "$FRAMES" = 1 ] && echo " and last frame") (tests/captures/wav_hashes.sh --record)."
      printf '%s' "${RECORDED[$file_list]}"
    } >"$file_list.part" && mv "$file_list.part" "$file_list" || {
      rm -f "$file_list.part"
      cannot "cannot write '$file_list'"
    }
    echo "wav_hashes: hashes written to $file_list"
  done
  echo "wav_hashes: ${#RESULTS[@]} hashes written"
  exit 0
fi
if [ "$FAILURES" -eq 0 ]; then
  echo "wav_hashes: all ${#RESULTS[@]} outputs match ($MODE)"
  exit 0
fi
echo "wav_hashes: $FAILURES of ${#RESULTS[@]} outputs differ ($MODE)"
exit 1
