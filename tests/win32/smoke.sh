#!/usr/bin/env bash
# Smoke test of the Windows build: runs the test card and the pacing probe
# under Wine on a virtual X display of 1920 x 1200 and checks, from the
# outside, what the Windows platform does:
#   - each program imports only system DLLs;
#   - the window appears, over the whole screen, with its caption;
#   - the screenshot shows 60-pixel black bars at top and bottom and the
#     test card's known pixels where the canvas transform puts them;
#   - keys reach the input state: a tap counts one press, a key held while
#     the X server auto-repeats it counts one press and stays lit;
#   - Alt+F4 ends the program with exit code 0;
#   - with an ALSA file sink as the sound device, the captured WAV holds the
#     tones the test card started, sample for sample what the mixer makes
#     of them; with no sound device the program runs the same, silent;
#   - the 3D services: a still scene whose patches each show one part of
#     the fixed-function pass in the colour its arithmetic gives;
#   - the loop's pass rate and frame-time spread: reported, and held only
#     to what load cannot break (no pass shorter than the pacing allows).
#
# Usage: tests/win32/smoke.sh [BUILD_DIR]
#   BUILD_DIR  the Windows build (default: build/windows), holding
#              testcard/testcard.exe and tests/win32/*.exe.
# Environment: SMOKE_KEEP=DIR keeps the screenshots, WAVs and logs in DIR.
# Needs: wine (64-bit), Xvfb, xdotool, xwininfo, ImageMagick (import,
# convert), x86_64-w64-mingw32-objdump. Exit code 0 when every check holds,
# 1 when one fails, 2 when it cannot run. Bounded to 300 seconds.
set -u

if [ -z "${SMOKE_BOUNDED:-}" ]; then
  export SMOKE_BOUNDED=1
  exec timeout -k 10 300 "$0" "$@"
fi

if [ $# -gt 1 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [BUILD_DIR]" >&2
  exit 2
fi
BUILD=${1:-build/windows}
if [ ! -d "$BUILD" ]; then
  echo "smoke: build directory '$BUILD' not found; build the Windows programs first (cmake --preset windows && cmake --build --preset windows)" >&2
  exit 2
fi
BUILD=$(cd "$BUILD" && pwd)
CARD_EXE=$BUILD/testcard/testcard.exe
TOOL_EXE=$BUILD/tests/win32/win32_smoke_tool.exe
PROBE_EXE=$BUILD/tests/win32/win32_pacing_probe.exe
SCENE_EXE=$BUILD/tests/win32/win32_scene_probe.exe
CAPTION="Halvok Test Card"

for tool in wine wineserver Xvfb xdotool xwininfo import convert x86_64-w64-mingw32-objdump timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "smoke: '$tool' is not installed" >&2
    exit 2
  fi
done
for exe in "$CARD_EXE" "$TOOL_EXE" "$PROBE_EXE" "$SCENE_EXE"; do
  if [ ! -f "$exe" ]; then
    echo "smoke: '$exe' not found; build the Windows programs first (cmake --preset windows && cmake --build --preset windows)" >&2
    exit 2
  fi
done

# shellcheck source=tests/lib/display.sh
source "$(dirname "$0")/../lib/display.sh"
# shellcheck source=tests/lib/shots.sh
source "$(dirname "$0")/../lib/shots.sh"
WORK=$(mktemp -d /tmp/halvok-smoke.XXXXXX)
APP_PID=

# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null; fi
  display_stop
  if [ -n "${SMOKE_KEEP:-}" ]; then
    mkdir -p "$SMOKE_KEEP" && cp -r "$WORK"/*.png "$WORK"/*.wav "$WORK"/*.log "$SMOKE_KEEP"/ 2>/dev/null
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
# check DESCRIPTION EXPECTED ACTUAL
check() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected '$2', got '$3'"; fi
}

# ---------------------------------------------------------------------------
# Import lists.

echo "import lists"
for exe in "$CARD_EXE" "$TOOL_EXE" "$PROBE_EXE" "$SCENE_EXE"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u | tr '\n' ' ')
  others=$(for d in $dlls; do
    case $d in d3d9.dll | winmm.dll | user32.dll | gdi32.dll | kernel32.dll | msvcrt.dll) ;; *) echo "$d" ;; esac
  done | tr '\n' ' ')
  if [ -z "$dlls" ]; then
    fail "$(basename "$exe"): no import list found"
  elif [ -z "$others" ]; then
    pass "$(basename "$exe") imports only system DLLs: $dlls"
  else
    fail "$(basename "$exe") imports non-system DLLs: $others"
  fi
done

# ---------------------------------------------------------------------------
# The virtual display and the Wine prefix.

if ! display_start "$WORK" 1920x1200; then
  echo "smoke: $DISPLAY_ERROR" >&2
  exit 2
fi
wine_prefix_env "$WORK/prefix"
mkdir -p "$WORK/home-silent" "$WORK/home-sound"
# The file sink over the null device: whatever the program plays lands in
# a WAV, at the format the program opened the device with.
cat >"$WORK/home-sound/.asoundrc" <<EOF
pcm.!default { type file slave.pcm "null" file "$WORK/OUT.wav" format "wav" }
EOF

echo "wine prefix"
if ! HOME=$WORK/home-silent wine_prefix_unmanaged "$WORK/prefix.log"; then
  echo "smoke: could not create the Wine prefix" >&2
  cat "$WORK/prefix.log" >&2
  exit 2
fi
pass "prefix ready on display $DISPLAY"

# ---------------------------------------------------------------------------
# Helpers for one run of the test card.

# pixels FILE X,Y ... -> the RRGGBB of each pixel, space-separated.
pixels() {
  local file=$1 fmt=""
  shift
  for p in "$@"; do fmt="$fmt%[hex:p{$p}] "; done
  convert "$file" -format "$fmt" info: 2>/dev/null
}

# near RRGGBB RRGGBB -> true when every channel is within 3.
near() {
  local a=$1 b=$2 i
  for i in 0 2 4; do
    local d=$((16#${a:i:2} - 16#${b:i:2}))
    [ "${d#-}" -le 3 ] || return 1
  done
}

# check_pixel DESCRIPTION FILE X,Y RRGGBB
check_pixel() {
  local got
  got=$(pixels "$2" "$3" | tr -d ' ')
  if [ -n "$got" ] && near "$got" "$4"; then pass "$1 ($3 = $got)"; else fail "$1: pixel $3 is '$got', expected $4"; fi
}

shot() {
  import -window root "$WORK/$1.png" 2>/dev/null
  convert "$WORK/$1.png" "$WORK/$1.ppm" 2>/dev/null
}

# pixel_is NAME X,Y RRGGBB -> true when that pixel of shot NAME is near it.
pixel_is() {
  local got
  got=$(pixels "$WORK/$1.png" "$2" | tr -d ' ')
  [ -n "$got" ] && near "$got" "$3"
}


# The PRESSES counter at the bottom right of the card (right-aligned at
# canvas x 1260, top at y 684, size 0.7).
presses_text() { wine "$TOOL_EXE" text "$WORK/$1.ppm" 1260 684 0.7 2>/dev/null | tr -d '\r'; }
# presses_are NAME TEXT -> true when shot NAME's counter reads TEXT.
presses_are() { [ "$(presses_text "$1")" = "$2" ]; }

# Key cell of letter L ('A' + k at canvas x 40 + 32 k, y 680, 28 wide):
# its centre (54 + 32 k, 694) is pixel (81 + 48 k, 1101) at scale 1.5 with
# the canvas 60 pixels down.
cell_pixel() {
  local k=$(($(printf '%d' "'$1") - 65))
  echo "$((81 + 48 * k)),1101"
}
LIT=40FF40
UNLIT=404040
CARD=203040

# start_card HOME LOG WINEDEBUG [EXE CAPTION X,Y RRGGBB]: starts the test
# card (or another program), waits for its window and its first frame (the
# pixel X,Y turning RRGGBB; for the test card, its colour just below the
# top bar).
start_card() {
  local exe=${4:-$CARD_EXE} caption=${5:-$CAPTION} ready=${6:-960,60} colour=${7:-$CARD}
  rm -f "$WORK/exit.code"
  (
    HOME=$1 WINEDEBUG=$3 timeout -k 5 120 wine "$exe" >"$2" 2>&1
    echo $? >"$WORK/exit.code"
  ) &
  APP_PID=$!
  WINDOW=
  for _ in $(seq 300); do
    WINDOW=$(xdotool search --name "^$caption\$" 2>/dev/null | head -n1)
    [ -n "$WINDOW" ] && break
    [ -f "$WORK/exit.code" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || return 1
  for _ in $(seq 150); do
    import -window root "$WORK/poll.png" 2>/dev/null
    near "$(pixels "$WORK/poll.png" "$ready" | tr -d ' ')" "$colour" && return 0
    sleep 0.1
  done
  return 0
}

# stop_card_with_alt_f4 -> the exit code, or "none" if it did not end.
stop_card_with_alt_f4() {
  xdotool key alt+F4
  for _ in $(seq 150); do
    [ -f "$WORK/exit.code" ] && break
    sleep 0.1
  done
  if [ -f "$WORK/exit.code" ]; then
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    cat "$WORK/exit.code"
  else
    echo none
  fi
}

# ---------------------------------------------------------------------------
# Run 1: the test card with the file sink as its sound device.

echo "test card, sound into a WAV file"
rm -f "$WORK/OUT.wav"
# Wine's keyboard trace shows every key event the X server delivered.
if ! start_card "$WORK/home-sound" "$WORK/card-sound.log" -all,+key; then
  fail "no window with the caption '$CAPTION' appeared"
else
  pass "window '$(xdotool getwindowname "$WINDOW")' appeared"
  geometry=$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x","y" "w"x"h}')
  check "window covers the screen" "0,0 1920x1200" "$geometry"

  shot idle
  # Letterbox: the canvas is 1920 x 1080 at scale 1.5, 60 pixels down.
  read -r a b c d e f g h <<<"$(pixels "$WORK/idle.png" 0,0 960,59 1919,59 960,1140 1919,1199 960,60 960,1139 0,600)"
  for p in "0,0 $a" "960,59 $b" "1919,59 $c"; do check "top bar black at ${p% *}" 000000 "${p#* }"; done
  for p in "960,1140 $d" "1919,1199 $e"; do check "bottom bar black at ${p% *}" 000000 "${p#* }"; done
  check "canvas starts on row 60" "$CARD" "$f"
  check "canvas ends on row 1139" "$CARD" "$g"
  check "no side bars (x 0)" "$CARD" "$h"
  # The white block, canvas (1100, 20) to (1220, 140): its corner lands at
  # pixel 1100 * 1.5 - 0.5 = 1649.5 and 60 + 20 * 1.5 - 0.5 = 89.5, so
  # pixels 1650 and row 90 are the first it covers.
  check_pixel "white block inside" "$WORK/idle.png" 1740,180 FFFFFF
  check_pixel "white block left edge" "$WORK/idle.png" 1650,180 FFFFFF
  check_pixel "left of the white block" "$WORK/idle.png" 1649,180 "$CARD"
  check_pixel "white block top edge" "$WORK/idle.png" 1740,90 FFFFFF
  check_pixel "above the white block" "$WORK/idle.png" 1740,89 "$CARD"
  # The glyph T at canvas (40, 320): its top row is ink, the second row
  # only in the middle. Dot centres (42, 322) and (42, 326).
  check_pixel "glyph T, top-left dot" "$WORK/idle.png" 63,543 FFFFFF
  check_pixel "glyph T, below its top-left dot" "$WORK/idle.png" 63,549 "$CARD"
  # The disc of radius 55 at canvas (380, 230), centre pixel (569.5, 404.5):
  # inside at r 50.3 (pixel 645), its soft rim at r 54.3 (pixel 651),
  # outside from r 55 (pixel 652).
  check_pixel "disc inside" "$WORK/idle.png" 645,405 FFC040
  check_pixel "disc just outside its edge" "$WORK/idle.png" 652,405 "$CARD"
  rim=$(pixels "$WORK/idle.png" 651,405 | tr -d ' ')
  if [ -n "$rim" ] && [ $((16#${rim:0:2})) -gt $((0x20 + 8)) ] && [ $((16#${rim:0:2})) -lt $((0xFF - 8)) ]; then
    pass "disc rim blends card and disc (651,405 = $rim)"
  else
    fail "disc rim at 651,405 is '$rim', expected a blend of $CARD and FFC040"
  fi
  check "counter before any key" "PRESSES 0" "$(presses_text idle)"

  # A tap of A: one first press.
  xdotool key a
  tapped() { pixel_is tap "$(cell_pixel A)" "$UNLIT" && presses_are tap "PRESSES 1"; }
  shot_until tap tapped
  check "a tap counts one press" "PRESSES 1" "$(presses_text tap)"
  check_pixel "key cell A dark after its release" "$WORK/tap.png" "$(cell_pixel A)" "$UNLIT"

  # D held for 1.5 s while the X server repeats it: still one press.
  xdotool keydown d
  sleep 1.5
  shot_until hold pixel_is hold "$(cell_pixel D)" "$LIT"
  xdotool keyup d
  shot_until released pixel_is released "$(cell_pixel D)" "$UNLIT"
  check_pixel "key cell D lit while held" "$WORK/hold.png" "$(cell_pixel D)" "$LIT"
  check_pixel "key cell A dark meanwhile" "$WORK/hold.png" "$(cell_pixel A)" "$UNLIT"
  check "a held key counts one press" "PRESSES 2" "$(presses_text hold)"
  check_pixel "key cell D dark after its release" "$WORK/released.png" "$(cell_pixel D)" "$UNLIT"
  check "no press from the release" "PRESSES 2" "$(presses_text released)"

  # The pointer: the card draws a disc of radius 6 at the pointer, white,
  # red while the button is held. Screen pixel (930, 615) is canvas
  # (620, 370) through the inverse transform, (960, 600) is (640, 360); the
  # disc drawn there covers the same pixel again.
  xdotool mousemove 930 615
  shot_until pointer-1 pixel_is pointer-1 930,615 FFFFFF
  check_pixel "pointer disc where the pointer is" "$WORK/pointer-1.png" 930,615 FFFFFF
  xdotool mousemove 960 600
  shot_until pointer pixel_is pointer 930,615 "$CARD"
  xdotool mousedown 1
  shot_until pointer-down pixel_is pointer-down 960,600 FF4040
  xdotool mouseup 1
  shot_until pointer-up pixel_is pointer-up 960,600 FFFFFF
  check_pixel "pointer disc where the pointer moved" "$WORK/pointer.png" 960,600 FFFFFF
  check_pixel "no pointer disc where it was" "$WORK/pointer.png" 930,615 "$CARD"
  check_pixel "pointer disc red while the button is held" "$WORK/pointer-down.png" 960,600 FF4040
  check_pixel "pointer disc white after the release" "$WORK/pointer-up.png" 960,600 FFFFFF

  code=$(stop_card_with_alt_f4)
  check "Alt+F4 ends the program with exit code 0" 0 "$code"
  d_presses=$(grep -c 'X11DRV_KeyEvent KeyPress : keysym=64 (d)' "$WORK/card-sound.log")
  if [ "$d_presses" -ge 3 ]; then
    pass "the held D arrived as $d_presses key presses ($((d_presses - 1)) auto-repeats)"
  else
    fail "the held D arrived as $d_presses key presses: no auto-repeat to test"
  fi

  # The tones of A (0x41) and D (0x44); the Alt (0x12) and F4 (0x73) of the
  # closing keys may have started tones that the close cut short.
  if [ -s "$WORK/OUT.wav" ]; then
    cp "$WORK/OUT.wav" "$WORK/card.wav"
    pass "waveOutOpen succeeded: the sink wrote $(stat -c %s "$WORK/OUT.wav") bytes"
    if (cd "$WORK" && wine "$TOOL_EXE" tones OUT.wav 65 68 18? 115? 2>/dev/null | tr -d '\r' >tones.log); then
      sed 's/^/        /' "$WORK/tones.log"
      pass "the WAV holds the tones sample for sample"
    else
      sed 's/^/        /' "$WORK/tones.log"
      fail "the WAV does not hold the expected tones"
    fi
  else
    fail "no sound reached the file sink"
  fi
fi
if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null; APP_PID=; fi
WINEPREFIX=$WORK/prefix timeout 30 wineserver -w

# ---------------------------------------------------------------------------
# Run 2: no sound device at all.

echo "test card, no sound device"
if ! start_card "$WORK/home-silent" "$WORK/card-silent.log" -all; then
  fail "no window with the caption '$CAPTION' appeared"
else
  pass "window appeared"
  shot silent-idle
  check "counter before any key" "PRESSES 0" "$(presses_text silent-idle)"
  xdotool keydown a
  shot_until silent-hold pixel_is silent-hold "$(cell_pixel A)" "$LIT"
  xdotool keyup a
  shot_until silent-released pixel_is silent-released "$(cell_pixel A)" "$UNLIT"
  check_pixel "key cell A lit while held" "$WORK/silent-hold.png" "$(cell_pixel A)" "$LIT"
  check "one press" "PRESSES 1" "$(presses_text silent-released)"
  check_pixel "key cell A dark after its release" "$WORK/silent-released.png" "$(cell_pixel A)" "$UNLIT"
  code=$(stop_card_with_alt_f4)
  check "Alt+F4 ends the program with exit code 0" 0 "$code"
fi
if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null; APP_PID=; fi
WINEPREFIX=$WORK/prefix timeout 30 wineserver -w

# ---------------------------------------------------------------------------
# Run 3: the 3D services.

echo "3D scene"
# The camera looks along +z from the origin through a 90-degree vertical
# field of view over the 1920 x 1080 canvas viewport (60 pixels down): a
# point (x, y, z) lands at pixel (960 (1 + 0.5625 x / z), 60 + 540 (1 - y / z)).
# Ambient light 0x20, one light of 0.5 travelling along +z, fog from 100 to
# 200 in green.
if ! start_card "$WORK/home-silent" "$WORK/scene.log" -all "$SCENE_EXE" "Halvok Scene Probe" 75,97 FF8000; then
  fail "no window with the caption 'Halvok Scene Probe' appeared"
else
  shot scene
  # Vertex colour 0x80 lit: 0x80/255 (0x20/255 + 0.5) = 0.314 -> 0x50.
  check_pixel "indexed mesh lit from its vertex colour" "$WORK/scene.png" 200,600 505050
  # 50 % white in front of it: 0.502 x 255 + 0.498 x 0x50 -> 0xA8.
  check_pixel "transparent pass blends over the mesh" "$WORK/scene.png" 582,600 A8A8A8
  # An opaque white quad behind the mesh (z 20): hidden by the depth test.
  check_pixel "transparent pass keeps the depth test" "$WORK/scene.png" 474,762 505050
  # Beyond the fog's end (z 300): the fog colour.
  check_pixel "linear fog, beyond its end" "$WORK/scene.png" 1680,600 00FF00
  # Halfway (z 150): half lit grey, half green.
  check_pixel "linear fog, halfway" "$WORK/scene.png" 564,114 28A828
  # Wound counter-clockwise as seen: culled, the black clear shows.
  check_pixel "counter-clockwise faces culled" "$WORK/scene.png" 1230,330 000000
  # Vertex colours off, from memory: material red (ambient and diffuse 1)
  # with emissive blue 0.5: (0.125 + 0.5, 0, 0.5).
  check_pixel "material colours, triangles from memory" "$WORK/scene.png" 1230,870 A00080
  # The atlas's white block tinted blue in the textured transparent pass.
  check_pixel "textured transparent pass" "$WORK/scene.png" 960,600 0000FF
  # A 2D rectangle after begin_frame, canvas (0, 0) to (100, 50).
  check_pixel "2D state back after the 3D pass" "$WORK/scene.png" 75,97 FF8000
  code=$(stop_card_with_alt_f4)
  check "Alt+F4 ends the program with exit code 0" 0 "$code"
fi
if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null; APP_PID=; fi
WINEPREFIX=$WORK/prefix timeout 30 wineserver -w

# ---------------------------------------------------------------------------
# The loop's pacing, with and without sound.

# probe HOME LABEL
probe() {
  echo "pacing, $2"
  rm -f "$WORK/OUT.wav"
  if ! HOME=$1 timeout -k 5 60 wine "$PROBE_EXE" >"$WORK/probe-$2.log" 2>/dev/null; then
    fail "the pacing probe did not finish"
    return
  fi
  tr -d '\r' <"$WORK/probe-$2.log" >"$WORK/probe.txt"
  value() { awk -v k="$1" '$1 == k {print $2}' "$WORK/probe.txt"; }
  local passes steps
  passes=$(value passes_per_second)
  steps=$(value steps_per_second)
  echo "        $(value frames) frames in $(value seconds) s: $passes passes/s, $steps steps/s"
  echo "        frame time ms: min $(value frame_ms_min), median $(value frame_ms_median), p95 $(value frame_ms_p95), p99 $(value frame_ms_p99), max $(value frame_ms_max) ($(value frame_ms_max_settled) after the first second), stddev $(value frame_ms_stddev)"
  # Every pass takes at least the 16 ms target less the truncated sleep's
  # millisecond (or longer, with no sleep), so however busy the machine, no
  # more than about 66 passes fit in a second. The shortest interval between
  # two frames is only reported: a pass whose update steps ran long hands a
  # short interval to the next one.
  if awk -v p="$passes" 'BEGIN{exit !(p <= 67)}'; then
    pass "no more passes than the pacing allows ($passes a second; shortest interval $(value frame_ms_min) ms)"
  else
    fail "passes run faster than the pacing allows ($passes a second)"
  fi
  # How close the loop comes to 60 passes and 60 steps a second depends on
  # how busy the machine is (a pass over 66 ms loses game time by design),
  # so those figures are reported above and held to nothing here.
  WINEPREFIX=$WORK/prefix timeout 30 wineserver -w
}
probe "$WORK/home-sound" sound
probe "$WORK/home-silent" silent

if [ "$FAILURES" -eq 0 ]; then
  echo "smoke: all checks passed"
  exit 0
fi
echo "smoke: $FAILURES check(s) failed"
exit 1
