// What the SDL platform offers beyond the seam: the measurements its tests
// read, and the audio callback, so that the pulls can be driven without a
// sound device.
#pragma once

#include <cstdint>

// Counter values (platform_counter) of the most recent presents, oldest
// first; returns how many were copied. The backend keeps the last
// SDL_FRAME_LOG of them in a fixed ring.
const int SDL_FRAME_LOG = 4096;
int sdl_present_times(uint64_t* out, int max);
// Presents since start-up.
long long sdl_present_count();

// The device's callback: fills `bytes` bytes of signed 16-bit samples from
// the shell's rotation (audio_pull); silence while it is not started.
void sdl_audio_fill(void* unused, uint8_t* stream, int bytes);

union SDL_Event;
// A finger event of SDL's (down, motion, up) as the shell's touch rule, its
// position (SDL's 0..1 across the window) in pixels of a drawable of
// w x h; false for any other event. The mouse events SDL makes up from a
// finger are left out by the drain, so a finger counts once.
bool sdl_finger_event(const SDL_Event& e, int w, int h);

// The next `count` device creation attempts fail at once, as a driver that
// refuses their format would (tests: the fallback to a 16-bit depth buffer
// on a display that offers every format).
void sdl_refuse_device_attempts(int count);

// True once the connection to the X display has broken. The loop has then
// ended as after a close, and shell_run has shut down as usual; the program
// entry reports it and exits with code 1.
bool sdl_display_lost();

// True when SDL found no display and fell back on its offscreen or dummy
// video driver without SDL_VIDEODRIVER naming it: a game started so would
// run where no one sees it. Starts SDL's video subsystem to find out.
bool sdl_no_display();

// After shell_run: stops SDL's audio subsystem and its device-watching
// thread. The window and the OpenGL driver go with the process, as the
// window does on Windows: unloading Mesa's driver (SDL_Quit would) leaves
// some of the driver's own allocations behind, which leak checkers would lay
// at our door.
void sdl_shutdown();
