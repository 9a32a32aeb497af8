#!/usr/bin/env bash
# The sound of every capture script, checked against recorded hashes: each
# script of reef/captures, flight/captures and tests/captures/scripts is
# played with the seed and step count of its header line ("#
# marivell_capture --seed N --steps N ..."), its WAV is hashed with SHA-256
# and the hash compared with its line in the list (default
# tests/captures/wav_hashes.txt, lines "HASH  PATH", PATH relative to the
# repository).
#
# Usage: tests/captures/wav_hashes.sh [--record] [--capture] [--wine]
#                                     [--frames] [--list FILE] [--keep DIR]
#                                     [BUILD]
#   BUILD      the build folder (default build/linux)
#   (default)  the sound programs of BUILD/tests/captures (marivell_sound,
#              orivane_sound, testcard_sound): the capture run on the
#              headless device, no renderer, about a second for all scripts
#   --capture  the capture tools of BUILD/tools/capture instead (OpenGL on
#              EGL: some seconds)
#   --wine     the Windows capture tools BUILD/tools/capture/*.exe under
#              Wine on a virtual display (Direct3D 9; BUILD e.g.
#              build/windows)
#   --frames   with --capture or --wine: each script's last frame too, the
#              hash of its pixels (ImageMagick's signature, whatever the
#              PNG's compression) on a line "HASH  PATH#png" (a renderer's
#              frames are its own, so keep one list per renderer and
#              machine, e.g. --list /tmp/gl.txt, to hold a restructuring to
#              the same pictures)
#   --record   write the list from this run instead of checking it
#   --list F   another list file
#   --keep D   keep the WAVs in D
# Exit code 0 when every hash matches (or the list was written), 1 when one
# differs or a script has no line in the list, 2 when it cannot run.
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
LIST=$HERE/wav_hashes.txt
KEEP=
BUILD=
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
[ "$FRAMES" = 0 ] || command -v identify >/dev/null 2>&1 || cannot "'identify' (ImageMagick) is not installed"
BUILD=${BUILD:-$ROOT/build/linux}
[ -d "$BUILD" ] || cannot "build folder '$BUILD' not found"
BUILD=$(cd "$BUILD" && pwd)
case "$LIST" in /*) ;; *) LIST=$PWD/$LIST ;; esac
if [ "$RECORD" = 0 ] && [ ! -f "$LIST" ]; then cannot "no list '$LIST' (record one with --record)"; fi
for tool in sha256sum timeout; do
  command -v "$tool" >/dev/null 2>&1 || cannot "'$tool' is not installed"
done

# program NAME: the path of the program that plays NAME's scripts
# (NAME marivell, orivane or testcard) in this mode.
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
for script in "$ROOT"/reef/captures/*.txt "$ROOT"/flight/captures/*.txt "$ROOT"/tests/captures/scripts/*.txt; do
  [ -f "$script" ] || continue
  rel=${script#"$ROOT"/}
  line=$(grep -m1 -E '^# [a-z]+_capture --seed [0-9]+ --steps [0-9]+' "$script")
  name=$(sed -n 's/^# \([a-z]*\)_capture .*/\1/p' <<<"$line")
  seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$line")
  steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$line")
  [ -n "$name" ] && [ -n "$seed" ] && [ -n "$steps" ] ||
    cannot "$rel has no '# NAME_capture --seed N --steps N' line"
  tool=$(program "$name")
  [ -f "$tool" ] || cannot "no program '$tool' for $rel (build it first)"
  label=$(tr '/' '_' <<<"${rel%.txt}")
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
  outputs=("$label.wav=$rel")
  [ "$FRAMES" = 1 ] && outputs+=("$label.png=$rel#png")
  for output in "${outputs[@]}"; do
    file=${output%%=*}
    key=${output#*=}
    case "$file" in
      *.png) hash=$(identify -format '%#' "$file" 2>/dev/null) || cannot "$rel: cannot read $file" ;;
      *) hash=$(sha256sum "$file" | cut -d' ' -f1) ;;
    esac
    RESULTS+=("$hash  $key")
    if [ "$RECORD" = 1 ]; then
      echo "  $hash  $key"
      continue
    fi
    want=$(awk -v p="$key" '$2 == p { print $1 }' "$LIST")
    if [ -z "$want" ]; then
      echo "  FAIL  $key: no hash in $LIST (record the list again with --record)"
      FAILURES=$((FAILURES + 1))
    elif [ "$want" = "$hash" ]; then
      echo "  ok    $key"
    else
      echo "  FAIL  $key: ${file##*.} $hash, recorded $want"
      FAILURES=$((FAILURES + 1))
    fi
  done
done

if [ "$RECORD" = 1 ]; then
  {
    echo "# SHA-256 of each capture script's WAV$([ "$FRAMES" = 1 ] && echo " and its last frame's pixel hash") (tests/captures/wav_hashes.sh --record)."
    printf '%s\n' "${RESULTS[@]}"
  } >"$LIST.part" && mv "$LIST.part" "$LIST" || {
    rm -f "$LIST.part"
    cannot "cannot write '$LIST'"
  }
  echo "wav_hashes: ${#RESULTS[@]} hashes written to $LIST"
  exit 0
fi
if [ "$FAILURES" -eq 0 ]; then
  echo "wav_hashes: all ${#RESULTS[@]} outputs match ($MODE)"
  exit 0
fi
echo "wav_hashes: $FAILURES of ${#RESULTS[@]} outputs differ ($MODE)"
exit 1
