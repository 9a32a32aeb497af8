#!/bin/bash
# The SDL backend's device attempts in a real window under Xvfb: the device
# tests run once through GLX and once through EGL, whose surface format is
# fixed when the window is made, as on Wayland. No sound is needed: SDL's
# dummy audio driver keeps its device-watching thread out of the run.
#
# usage: device_test.sh DEVICE_TESTS WORKDIR
source "$(dirname "$0")/lib.sh"
[ $# -eq 2 ] || fail "usage: device_test.sh DEVICE_TESTS WORKDIR"
TESTS=$1
WORK=$2
mkdir -p "$WORK"

start_xvfb 320x180
for egl in 0 1; do
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_VIDEO_X11_FORCE_EGL=$egl timeout -k 5 60 "$TESTS" \
    >"$WORK/egl$egl.log" 2>&1 || fail "device tests (SDL_VIDEO_X11_FORCE_EGL=$egl): $(cat "$WORK/egl$egl.log")"
done
echo "PASS: the device attempts get their depth buffers through GLX and EGL"
