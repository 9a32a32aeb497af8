// The capture tool: one game on a fixed seed, an input script, a number of
// fixed steps; out come frames rendered by the build's renderer (OpenGL on
// Linux, Direct3D 9 on Windows; see capture_device.h) as PNG and the sound
// of the run as WAV. Every game's capture program is this code linked with
// that game's library.
#pragma once

#include "shell/game.h"

// The whole program: parses the arguments, runs, writes. Returns the exit
// code: 0 done, 1 the device or an output failed, 2 a bad argument or script.
// The game runs as shell_game.
int capture_main(int argc, const char* const* argv, const GameDescriptor* game);
