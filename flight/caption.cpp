// The window caption of ORIVANE, and with it the game's hooks.
//
// The shell calls game_init, game_update and game_render, but a single-pass
// linker reads the flight library before the shell and would pass the hooks
// by, since nothing had asked for them yet. Whatever names the caption (the
// platform's entry, the capture tool) takes this file from the library, and
// the table below makes the linker take the hooks together with it, and
// everything they draw on.
#include "shell/shell.h"

const char* const game_caption = "Orivane";

struct GameHooks {
  void (*init)();
  void (*update)(float dt);
  void (*render)();
};
extern const GameHooks orivane_hooks;
const GameHooks orivane_hooks = {game_init, game_update, game_render};
