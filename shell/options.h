// The games' command line: --help and --version, nothing else. Every
// platform entry hands its arguments here before the game starts and either
// goes on with the game or prints the text and ends with the code given.
//
// The games read no file and take no setting, so any other argument is a
// mistake: it is refused with the usage on the error stream and exit code 2.
#pragma once

// What the command line asks for.
enum OptionsAction {
  OPTIONS_RUN = 0,    // no argument: start the game
  OPTIONS_PRINT = 1,  // --help or --version: print `text` on the output, exit 0
  OPTIONS_REFUSE = 2  // anything else: print `text` on the error stream, exit 2
};

struct OptionsResult {
  int action;        // OptionsAction
  int exit_code;     // 0 for OPTIONS_RUN and OPTIONS_PRINT, 2 for OPTIONS_REFUSE
  const char* text;  // the text to print, ending in a newline; "" for OPTIONS_RUN
};

// The version of both games, from the build ("1.0.0").
extern const char* const HALVOK_VERSION_TEXT;

// Reads argv[1..argc-1]. `program` is the name the texts give the program
// ("marivell"), `caption` the game's own name ("Marivell"). The text lives
// in a buffer of this module until the next call. --help (or -h) and
// --version (or -V) answer only when they stand alone; any other argument,
// before or after one of them, is refused.
OptionsResult options_parse(int argc, const char* const* argv, const char* program,
                            const char* caption);

// The program name a message should give: argv[0] without its folder
// (either kind of slash) and without a Windows ".exe", or `fallback` when
// that leaves nothing. Written into `out` of `size` bytes.
void options_program_name(const char* argv0, const char* fallback, char* out, int size);
