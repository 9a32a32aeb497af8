// The games' command line (see options.h). No allocation: the texts are
// written into one fixed buffer.
#include "shell/options.h"

#include <cstdio>
#include <cstring>

#ifndef HALVOK_VERSION
#error "HALVOK_VERSION is defined by the build, from the CMake project's version"
#endif

const char* const HALVOK_VERSION_TEXT = HALVOK_VERSION;

static char options_text[1024];

static bool is(const char* arg, const char* a, const char* b) {
  return std::strcmp(arg, a) == 0 || std::strcmp(arg, b) == 0;
}

// The usage line and the option list, after `lead` (a refusal's reason or "").
static void write_usage(const char* lead, const char* program, const char* caption) {
  std::snprintf(options_text, sizeof options_text,
                "%s"
                "usage: %s [--help | --version]\n"
                "Starts %s over the whole screen; Alt+F4 ends it.\n"
                "  -h, --help     print this list and exit\n"
                "  -V, --version  print the version and exit\n",
                lead, program, caption);
}

// The refusal of `arg`: an unknown option, or an argument where none (or no
// more) is taken. The reason names it, cut short if it is very long.
static OptionsResult refuse(const char* arg, bool known, const char* program, const char* caption) {
  char lead[160];
  std::snprintf(lead, sizeof lead, "%s: %s '%.100s'\n", program,
                arg[0] == '-' && !known ? "unknown option" : "unexpected argument", arg);
  write_usage(lead, program, caption);
  return {OPTIONS_REFUSE, 2, options_text};
}

OptionsResult options_parse(int argc, const char* const* argv, const char* program,
                            const char* caption) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return {OPTIONS_RUN, 0, ""};
  const char* arg = argv[1];
  const bool help = is(arg, "--help", "-h");
  const bool version = is(arg, "--version", "-V");
  if (!help && !version) return refuse(arg, false, program, caption);
  // The option stands alone: whatever follows it is a mistake too.
  if (argc > 2 && argv[2] != nullptr) {
    const char* extra = argv[2];
    const bool known = is(extra, "--help", "-h") || is(extra, "--version", "-V");
    return refuse(extra, known, program, caption);
  }
  if (help) {
    write_usage("", program, caption);
    return {OPTIONS_PRINT, 0, options_text};
  }
  std::snprintf(options_text, sizeof options_text, "%s %s\n", program, HALVOK_VERSION_TEXT);
  return {OPTIONS_PRINT, 0, options_text};
}

void options_program_name(const char* argv0, const char* fallback, char* out, int size) {
  if (size <= 0) return;
  const char* name = argv0 != nullptr ? argv0 : "";
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  size_t len = std::strlen(name);
  if (len > 4 &&
      (std::strcmp(name + len - 4, ".exe") == 0 || std::strcmp(name + len - 4, ".EXE") == 0)) {
    len -= 4;
  }
  if (len == 0 || len >= (size_t)size) {
    std::snprintf(out, (size_t)size, "%s", fallback);
    return;
  }
  std::memcpy(out, name, len);
  out[len] = '\0';
}
