// The program entry of every game on the SDL platform, called by the
// program's own main (HALVOK_GAME_MAIN, shell/game.h): --help and --version
// answered (shell/options.h), otherwise the game to shell_run and its result
// as the exit code. A program whose display went away has still
// shut down in order (audio thread joined, device released) when shell_run
// returns; it says so and ends with code 1. Without a display to open
// (SDL would play on unseen) it says so in one line and ends with code 1
// before anything starts.
#include <cstdio>

#include "shell/options.h"
#include "shell/platform/sdl/sdl_platform.h"
#include "shell/shell.h"

int platform_entry(const GameDescriptor* game, int argc, char** argv) {
  char program[64];
  options_program_name(argc > 0 ? argv[0] : nullptr, "game", program, sizeof program);
  const OptionsResult options = options_parse(argc, argv, program, game->caption);
  if (options.action != OPTIONS_RUN) {
    std::fputs(options.text, options.action == OPTIONS_PRINT ? stdout : stderr);
    return options.exit_code;
  }
  if (sdl_no_display()) {
    std::fprintf(stderr, "%s: there is no display to open; start the game in a desktop session.\n",
                 game->caption);
    sdl_shutdown();
    return 1;
  }
  const int code = shell_run(game);
  sdl_shutdown();
  if (sdl_display_lost()) {
    std::fprintf(stderr, "%s: the connection to the display was lost; the game has shut down.\n",
                 game->caption);
    return 1;
  }
  return code;
}
