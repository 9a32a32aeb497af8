#!/bin/bash
# The two backends draw the same 3D scene: the Windows backend's still scene
# (win32_scene_probe.exe on a 1920 x 1200 screen, Direct3D 9 under Wine on
# Xvfb, read off the screen) against the same scene drawn by the OpenGL
# renderer (scene_probe_capture --size 1920x1200 on EGL): at least 99 % of
# the pixels within 8/255 on every channel. The probe lights, fogs, culls
# and depth-tests meshes from device buffers and lists from memory, so this
# holds the two 3D paths to one picture outside the games; the games' own
# frames are compared by tests/fidelity/compare.sh.
# Prints the share; the frames stay in WORKDIR.
#
# usage: cross_backend_3d.sh WINDOWS_BUILD LINUX_BUILD WORKDIR
source "$(dirname "$0")/../sdl/lib.sh"
[ $# -eq 3 ] || fail "usage: cross_backend_3d.sh WINDOWS_BUILD LINUX_BUILD WORKDIR"
WIN=$(cd "$1" && pwd) || fail "no Windows build at $1"
LIN=$(cd "$2" && pwd) || fail "no Linux build at $2"
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
need wine wine
need import imagemagick
PROBE_EXE=$WIN/tests/win32/win32_scene_probe.exe
PROBE_GL=$LIN/tests/fidelity/scene_probe_capture
COMPARE=$LIN/tools/capture/frame_compare
for f in "$PROBE_EXE" "$PROBE_GL" "$COMPARE"; do
  [ -f "$f" ] || fail "$f not found; build both trees first"
done
# llvmpipe under both: keep to the machine's share of cores.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

wine_prefix_env "$WORK/prefix"
stop_wine() { wineserver -k 2>/dev/null; }
start_xvfb 1920x1200
wine_prefix_unmanaged "$WORK/wineboot.log" || fail "the Wine prefix could not be made: $(tail -n 3 "$WORK/wineboot.log")"

status=0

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

stop_wine
exit $status
