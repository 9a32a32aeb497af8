// The Windows program entry, called by the program's own WinMain
// (shell/game_main.cpp) with the runtime's argument list: answers
// --help and --version (shell/options.h), otherwise hands the game to the
// shell and returns its exit code. The show-window argument is not used.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "shell/options.h"
#include "shell/shell.h"

// A windowed program has no console of its own. The text goes where the
// player can read it: to the output (or error) handle when one was given
// (redirected, or under Wine), else to the console of the command prompt
// that started the program, else into a message box.
static void show_options_text(const OptionsResult& options, const char* caption) {
  const DWORD length = (DWORD)std::strlen(options.text);
  DWORD written = 0;
  HANDLE out = GetStdHandle(options.action == OPTIONS_PRINT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (out != NULL && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN &&
      WriteFile(out, options.text, length, &written, NULL)) {
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console =
        CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (console != INVALID_HANDLE_VALUE) {
      const BOOL ok = WriteFile(console, options.text, length, &written, NULL);
      CloseHandle(console);
      if (ok) return;
    }
  }
  MessageBoxA(NULL, options.text, caption,
              MB_OK | (options.action == OPTIONS_PRINT ? MB_ICONINFORMATION : MB_ICONERROR));
}

int platform_entry(const GameDescriptor* game, int argc, char** argv) {
  char program[64];
  options_program_name(argc > 0 ? argv[0] : nullptr, "game", program, sizeof program);
  const OptionsResult options = options_parse(argc, argv, program, game->caption);
  if (options.action != OPTIONS_RUN) {
    show_options_text(options, game->caption);
    return options.exit_code;
  }
  return shell_run(game);
}
