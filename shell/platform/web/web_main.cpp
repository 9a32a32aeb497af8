// The program entry of every game in the browser, called by the program's
// own main (HALVOK_GAME_MAIN, shell/game.h): the shell started, then one
// pass of its loop in every frame the browser asks for, timed by the
// frame's own timestamp (when the display shows it, steadier than a clock
// read inside the callback) and drawn only when a step ran. main returns at
// once; the page keeps the program alive between frames. A page has no
// command line, so there is no --help or --version here.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "shell/shell.h"

extern "C" void web_page_started();

static EM_BOOL frame(double now_ms, void*) {
  if (shell_loop_pass_at(now_ms / 1000.0)) return EM_TRUE;
  shell_shutdown();
  return EM_FALSE;
}

int platform_entry(const GameDescriptor* game, int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (!shell_start(game)) return 1;
  web_page_started();
  emscripten_request_animation_frame_loop(frame, nullptr);
  return 0;
}
