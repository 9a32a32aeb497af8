// A game's program entry: compiled once per program by halvok_add_game
// (cmake/halvok_game.cmake) with HALVOK_GAME_DESCRIPTOR set to the game's
// descriptor, it hands that game to the platform's entry.
#include "shell/game.h"

#ifndef HALVOK_GAME_DESCRIPTOR
#error "HALVOK_GAME_DESCRIPTOR names the game's GameDescriptor"
#endif

HALVOK_GAME_MAIN(HALVOK_GAME_DESCRIPTOR)
