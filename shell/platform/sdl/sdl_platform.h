// What the SDL platform offers beyond the seam: the audio callback, so that
// the pulls can be driven without a sound device, the seam its tests fill,
// and the end of the program.
#pragma once

#include <cstdint>

#include "shell/present_params.h"

// Where a test program looks into the backend; both empty in the games,
// filled by a test before start-up.
struct SdlTestHooks {
  // Asked before each device creation attempt: false fails the attempt at
  // once, as a driver that refuses its format would (the fallback to a
  // 16-bit depth buffer on a display that offers every format).
  bool (*device_attempt)(const PresentParams& params);
  // Told the counter value (platform_counter) right after each present.
  void (*presented)(uint64_t counter);
};
extern SdlTestHooks sdl_test_hooks;

// The device's callback: fills `bytes` bytes of signed 16-bit samples from
// the shell's rotation (audio_pull); silence while it is not started.
void sdl_audio_fill(void* unused, uint8_t* stream, int bytes);

union SDL_Event;
// A finger event of SDL's (down, motion, up) as the shell's touch rule, its
// position (SDL's 0..1 across the window) in pixels of a drawable of
// w x h; false for any other event. The mouse events SDL makes up from a
// finger are left out by the drain, so a finger counts once.
bool sdl_finger_event(const SDL_Event& e, int w, int h);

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
