#!/bin/bash
# The two backends light the same pixels: the Windows build of the test card
# (Direct3D 9, run under Wine on Xvfb at 1280 x 720) against the capture
# tool's frame of the same card (the OpenGL path): at least 99.5 % of the
# pixels within 8/255 on every channel. The pointer is parked at (0, 0),
# where the capture tool has it too.
#
# usage: cross_backend_test.sh TESTCARD_EXE CAPTURE FRAME_COMPARE WORKDIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 4 ] || fail "usage: cross_backend_test.sh TESTCARD_EXE CAPTURE FRAME_COMPARE WORKDIR"
EXE=$1
CAPTURE=$2
COMPARE=$3
WORK=$4
rm -rf "$WORK"
mkdir -p "$WORK"
need wine wine
need import imagemagick
[ -f "$EXE" ] || fail "no Windows test card at $EXE"

export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all
stop_wine() { wineserver -k 2>/dev/null; }
start_xvfb 1280x720
timeout 120 wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot failed"
wine "$EXE" >"$WORK/card.log" 2>&1 &
PID=$!
CHILD_PIDS+=("$PID")
ID=""
for i in $(seq 60); do
  ID=$(xdotool search --onlyvisible --name "Halvok Test Card" 2>/dev/null | head -n 1)
  [ -n "$ID" ] && break
  sleep 1
done
[ -n "$ID" ] || { stop_wine; fail "the Windows test card showed no window within 60 s"; }
xdotool mousemove 0 0
sleep 3
import -window root "$WORK/direct3d9.png" || { stop_wine; fail "no screenshot"; }
xdotool key alt+F4
sleep 2
stop_wine

"$CAPTURE" --png "$WORK/opengl.png" || fail "the capture tool failed"
"$COMPARE" "$WORK/direct3d9.png" "$WORK/opengl.png" --tolerance 8 --min-share 99.5 ||
  fail "the backends' frames differ ($WORK/direct3d9.png, $WORK/opengl.png)"
echo "PASS: the Direct3D 9 and OpenGL frames of the test card agree"
