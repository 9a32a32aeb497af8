#!/bin/bash
# The two backends draw the same 3D world: Direct3D 9 (the Windows build, run
# under Wine on Xvfb) against the OpenGL renderer (the Linux build, through
# the capture tool on EGL), frame for frame.
#   1. The Windows backend's still scene (win32_scene_probe.exe, 1920 x 1200
#      screen) against the same scene's OpenGL capture (scene_probe_capture
#      --size 1920x1200): at least 99 % of the pixels within 8/255 on every
#      channel.
#   2. When the Windows build has a capture tool (orivane_capture.exe, the
#      frame read back with GetRenderTargetData), every flight capture script
#      on both: at least 99 % of the pixels within 8/255 (3D edges may
#      differ by a pixel).
# Prints each share; the frames stay in WORKDIR.
#
# Wine's Direct3D 9 evaluates linear vertex fog per pixel from the
# interpolated depth, where the fixed-function pass (and the OpenGL
# renderer) clamps the fog factor at each vertex and interpolates that: on
# the sea's 375-unit squares, where one triangle reaches from clear air deep
# into the fog, the two part by up to about 50/255, and frames with much sea
# in the distance fall below 99 %.
#
# usage: cross_backend_3d.sh WINDOWS_BUILD LINUX_BUILD WORKDIR
source "$(dirname "$0")/../../tests/sdl/lib.sh"
[ $# -eq 3 ] || fail "usage: cross_backend_3d.sh WINDOWS_BUILD LINUX_BUILD WORKDIR"
WIN=$(cd "$1" && pwd) || fail "no Windows build at $1"
LIN=$(cd "$2" && pwd) || fail "no Linux build at $2"
WORK=$3
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK"
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
need wine wine
need import imagemagick
PROBE_EXE=$WIN/tests/win32/win32_scene_probe.exe
CAPTURE_EXE=$WIN/tools/capture/orivane_capture.exe
PROBE_GL=$LIN/flight/scene_probe_capture
CAPTURE_GL=$LIN/tools/capture/orivane_capture
COMPARE=$LIN/tools/capture/frame_compare
for f in "$PROBE_EXE" "$PROBE_GL" "$CAPTURE_GL" "$COMPARE"; do
  [ -f "$f" ] || fail "$f not found; build both trees first"
done
# llvmpipe under both: keep to the machine's share of cores.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k 2>/dev/null; }
start_xvfb 1920x1200
timeout 120 wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot failed"
# Without a window manager Wine's windows must be unmanaged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w

status=0

# --- 1. The still scene.
wine "$PROBE_EXE" >"$WORK/probe.log" 2>&1 &
PID=$!
CHILD_PIDS+=("$PID")
ID=""
for _ in $(seq 60); do
  ID=$(xdotool search --onlyvisible --name "Halvok Scene Probe" 2>/dev/null | head -n 1)
  [ -n "$ID" ] && break
  sleep 1
done
[ -n "$ID" ] || { stop_wine; fail "the scene probe showed no window within 60 s"; }
xdotool mousemove 0 0
# The 2D rectangle drawn last is orange once a frame is up.
for _ in $(seq 100); do
  import -window root "$WORK/probe-direct3d9.png" 2>/dev/null
  [ "$(convert "$WORK/probe-direct3d9.png" -format '%[hex:p{75,97}]' info: 2>/dev/null)" = FF8000 ] && break
  sleep 0.2
done
sleep 1
import -window root "$WORK/probe-direct3d9.png" || { stop_wine; fail "no screenshot"; }
xdotool key alt+F4
sleep 2
stop_wine
"$PROBE_GL" --size 1920x1200 --png "$WORK/probe-opengl.png" || fail "the OpenGL scene probe failed"
echo -n "still scene: "
if ! "$COMPARE" "$WORK/probe-direct3d9.png" "$WORK/probe-opengl.png" --tolerance 8 --min-share 99; then
  echo "FAIL: the still scene differs ($WORK/probe-direct3d9.png, $WORK/probe-opengl.png)" >&2
  status=1
fi

# --- 2. The flight scripts.
if [ ! -f "$CAPTURE_EXE" ]; then
  echo "no $CAPTURE_EXE: the flight frames are not compared"
  exit $status
fi
for script in "$HERE"/../captures/*.txt; do
  name=$(basename "$script" .txt)
  line=$(grep -m1 '^# orivane_capture ' "$script")
  seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$line")
  steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$line")
  cp "$script" "$WORK/$name.txt"
  (cd "$WORK" && timeout 600 wine "$CAPTURE_EXE" --seed "$seed" --steps "$steps" \
    --script "$name.txt" --png "$name-direct3d9.png" >"$name-direct3d9.log" 2>&1) ||
    { echo "FAIL: $name: the Direct3D 9 capture failed (see $WORK/$name-direct3d9.log)" >&2; status=1; continue; }
  "$CAPTURE_GL" --seed "$seed" --steps "$steps" --script "$script" --png "$WORK/$name-opengl.png" ||
    { echo "FAIL: $name: the OpenGL capture failed" >&2; status=1; continue; }
  echo -n "$name: "
  if ! "$COMPARE" "$WORK/$name-direct3d9.png" "$WORK/$name-opengl.png" --tolerance 8 --min-share 99; then
    echo "FAIL: $name differs ($WORK/$name-direct3d9.png, $WORK/$name-opengl.png)" >&2
    status=1
  fi
done
stop_wine
exit $status
