// The program entry of every game's capture tool: halvok_add_game
// (cmake/halvok_game.cmake) compiles this file once per game with
// HALVOK_GAME_DESCRIPTOR set to the game's descriptor.
#include "tools/capture/capture_run.h"

#ifndef HALVOK_GAME_DESCRIPTOR
#error "HALVOK_GAME_DESCRIPTOR names the game's GameDescriptor"
#endif

extern const GameDescriptor HALVOK_GAME_DESCRIPTOR;

int main(int argc, char** argv) {
  return capture_main(argc, argv, &HALVOK_GAME_DESCRIPTOR);
}
