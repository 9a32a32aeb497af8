// A game as the shell sees it: one value naming its window caption and its
// three hooks. Each game defines one (reef_game, flight_game, ...) beside
// its own game_init, game_update and game_render, and its program hands it
// to the platform's entry (platform_entry below), which hands it to
// shell_run. A game that plays music sets music_callback (audio.h) in its
// init, which the shell runs before the audio thread starts.
#pragma once

struct GameDescriptor {
  const char* caption;       // the window's caption and the message boxes'
  void (*init)();            // once, after the device and the atlas, before audio
  void (*update)(float dt);  // every fixed step, dt = FIXED_STEP
  void (*render)();          // every drawn frame, between begin_frame and flush_batch
};

// The game the shell runs: set by shell_start, or directly by a test or a
// tool that drives shell_step and shell_frame itself. shell_step calls its
// update, shell_frame its render.
extern const GameDescriptor* shell_game;

// The platform's program entry, one per platform (shell/platform/sdl/
// sdl_main.cpp, shell/platform/win32/win32_entry.cpp, shell/platform/web/
// web_main.cpp): --help and --version answered where the platform has a
// command line, otherwise shell_run(game) (the browser: shell_start and a
// pass of the loop per frame); returns the exit code. Each program's own
// main (shell/game_main.cpp) calls it with the program's game.
int platform_entry(const GameDescriptor* game, int argc, char** argv);
