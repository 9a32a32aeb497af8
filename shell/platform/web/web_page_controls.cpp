// What the page's own controls (page_controls.js) ask of the shell: which
// source moved last, so that the pause control shows only for touch
// players, and the pause control's tap; and for the page's tests, what
// the fingers hold.
#include <emscripten.h>

#include <cmath>

#include "shell/controls.h"
#include "shell/shell.h"

extern "C" EMSCRIPTEN_KEEPALIVE int web_input_source() {
  return controls.source;
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_touch_pause() {
  shell_touch_pause();
}

// The page's tests read what the fingers hold: bit 0 the game's action,
// bit 1 the pointer (the steering finger or the mouse), and from bit 8 on
// the fingers down.
extern "C" EMSCRIPTEN_KEEPALIVE int web_controls_flags() {
  int flags = touch.count << 8;
  if (controls.action_held) flags |= 1;
  if (input.pointer_down) flags |= 2;
  return flags;
}

// ... and the fixed steps run since start-up, which the pacing check counts
// frame by frame.
extern "C" EMSCRIPTEN_KEEPALIVE int web_steps_run() {
  return (int)std::lround(shell_clock_total / (double)FIXED_STEP);
}
