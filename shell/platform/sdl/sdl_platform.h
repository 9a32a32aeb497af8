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

// True once the connection to the X display has broken. The loop has then
// ended as after a close, and shell_run has shut down as usual; the program
// entry reports it and exits with code 1.
bool sdl_display_lost();

// After shell_run: stops SDL's audio subsystem and its device-watching
// thread. The window and the OpenGL driver go with the process, as the
// window does on Windows: unloading Mesa's driver (SDL_Quit would) leaves
// some of the driver's own allocations behind, which leak checkers would lay
// at our door.
void sdl_shutdown();
