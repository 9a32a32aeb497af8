// The Windows program entry: answers --help and --version
// (shell/options.h), otherwise hands the game's caption to the shell and
// returns its exit code. Linked into each program as an object of its own
// (a WinMain inside a static library would not be pulled in by the
// runtime's startup code with every linker). The show-window argument is
// not used.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell defines only the virtual-key codes it lacks.
#include <cstdlib>
#include <cstring>

#include "shell/options.h"
#include "shell/shell.h"

// A windowed program has no console of its own. The text goes where the
// player can read it: to the output (or error) handle when one was given
// (redirected, or under Wine), else to the console of the command prompt
// that started the program, else into a message box.
static void show_options_text(const OptionsResult& options) {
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
  MessageBoxA(NULL, options.text, game_caption,
              MB_OK | (options.action == OPTIONS_PRINT ? MB_ICONINFORMATION : MB_ICONERROR));
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char program[64];
  options_program_name(__argc > 0 ? __argv[0] : nullptr, "game", program, sizeof program);
  const OptionsResult options = options_parse(__argc, __argv, program, game_caption);
  if (options.action != OPTIONS_RUN) {
    show_options_text(options);
    return options.exit_code;
  }
  return shell_run(game_caption);
}
