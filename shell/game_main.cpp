// A game's program entry: compiled once per program by halvok_add_game
// (cmake/halvok_game.cmake) with HALVOK_GAME_DESCRIPTOR set to the game's
// descriptor, it hands that game to the platform's entry. On Windows the
// runtime starts a windowed program at WinMain, with the command line in
// __argc and __argv; elsewhere at main.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#endif

#include "shell/game.h"

#ifndef HALVOK_GAME_DESCRIPTOR
#error "HALVOK_GAME_DESCRIPTOR names the game's GameDescriptor"
#endif

extern const GameDescriptor HALVOK_GAME_DESCRIPTOR;

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return platform_entry(&HALVOK_GAME_DESCRIPTOR, __argc, __argv);
}
#else
int main(int argc, char** argv) {
  return platform_entry(&HALVOK_GAME_DESCRIPTOR, argc, argv);
}
#endif
