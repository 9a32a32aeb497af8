// The program entry of every game on the SDL platform: the game's caption
// to shell_run, and its result as the exit code. The games take no
// arguments; whatever the command line holds is ignored.
#include "shell/platform/sdl/sdl_platform.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  const int code = shell_run(game_caption);
  sdl_shutdown();
  return code;
}
