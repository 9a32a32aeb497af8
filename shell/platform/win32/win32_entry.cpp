// The Windows program entry: hands the game's caption to the shell and
// returns its exit code. Linked into each program as an object of its own
// (a WinMain inside a static library would not be pulled in by the
// runtime's startup code with every linker). Command line and show-window
// arguments are not used: the games take none.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell defines only the virtual-key codes it lacks.
#include "shell/shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return shell_run(game_caption);
}
