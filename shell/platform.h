// The platform seam: the few operating-system services the shell needs, one
// header per concern:
//   shell/platform/system.h      time, window and messages, the extra thread
//   shell/platform/gfx2d.h       the graphics device, the atlas texture, 2D
//   shell/platform/gfx3d.h       the 3D services on the same device
//   shell/platform/audio_sink.h  the sound device the mixer plays through
// Each opens with what a backend owes. Free functions, one implementation per
// platform, chosen by the build (HALVOK_PLATFORM):
//   shell/platform/win32     Win32 window, Direct3D 9, waveOut
//   shell/platform/sdl       SDL2 window and audio, drawn by shell/platform/gl
//   shell/platform/web       the browser: a canvas, WebGL 2 through
//                            shell/platform/gl, Web Audio
//   shell/platform/headless  scripted clock and events, recording renderer,
//                            audio that the caller completes
// shell/platform/BACKEND.md lists what a new one owes. Every rule (the
// loop's arithmetic, the message rules, the letterbox, the device fallbacks
// and recovery, the audio block rotation, audio_lock) lives in shell/; a
// backend only makes system calls and reports their results.
//
// This header includes all four, for code that uses more than one.
#pragma once

#include "shell/platform/audio_sink.h"
#include "shell/platform/gfx2d.h"
#include "shell/platform/gfx3d.h"
#include "shell/platform/system.h"
