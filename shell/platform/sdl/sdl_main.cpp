// The program entry of every game on the SDL platform: the game's caption
// to shell_run, and its result as the exit code. The games take no
// arguments; whatever the command line holds is ignored. A program whose
// display went away has still shut down in order (audio thread joined,
// device released) when shell_run returns; it says so and ends with code 1.
#include <cstdio>

#include "shell/platform/sdl/sdl_platform.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  const int code = shell_run(game_caption);
  sdl_shutdown();
  if (sdl_display_lost()) {
    std::fprintf(stderr, "%s: the connection to the display was lost; the game has shut down.\n",
                 game_caption);
    return 1;
  }
  return code;
}
