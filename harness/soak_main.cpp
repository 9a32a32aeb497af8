// The soak driver: plays one game (the one it is linked with) on the
// headless platform for a long stretch of simulated time and stops at the
// first broken promise.
//
//   marivell_soak --seed 7 --minutes 600
//   orivane_soak --threads --minutes 0 --wall-seconds 60
//
// Exit code 0 when the run held, 1 at the first violated check (printed with
// its step number), 2 for a bad argument, or the program's own exit code
// when it could not start.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "harness/harness.h"
#include "harness/model.h"

static void usage(FILE* out, const char* program) {
  std::fprintf(out,
               "usage: %s [options]\n"
               "  --seed N          tick count the game seeds from, also the input's seed\n"
               "                    (decimal or 0x hex; default 1)\n"
               "  --minutes M       simulated minutes of play (default 5)\n"
               "  --wall-seconds S  also run at least S seconds of wall time (default 0)\n"
               "  --threads         mix on the real audio thread beside the loop\n"
               "  --no-faults       no device losses, resizes or audio stalls\n"
               "  --no-texture      the atlas texture cannot be made\n"
               "  --no-audio        there is no audio device\n"
               "  --report M        a progress line every M simulated minutes\n"
               "  --help            this list\n",
               program);
}

static bool parse_number(const char* text, double* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.0) return false;
  *out = v;
  return true;
}

static bool parse_seed(const char* text, uint32_t* out) {
  if (text == nullptr || *text == '\0' || *text == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
  *out = (uint32_t)v;
  return true;
}

int main(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "soak";
  const char* slash = std::strrchr(program, '/');
  if (slash != nullptr) program = slash + 1;

  HarnessOptions options = harness_default_options();
  options.report_minutes = 0.0;
  // --help answers once every argument is known good: a mistake beside it
  // is still refused.
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    double number = 0.0;
    if (std::strcmp(a, "--help") == 0) {
      help = true;
    } else if (std::strcmp(a, "--threads") == 0) {
      options.threads = true;
    } else if (std::strcmp(a, "--no-faults") == 0) {
      options.faults = false;
    } else if (std::strcmp(a, "--no-texture") == 0) {
      options.texture_fails = true;
    } else if (std::strcmp(a, "--no-audio") == 0) {
      options.no_audio = true;
    } else if (std::strcmp(a, "--seed") == 0) {
      if (!parse_seed(value, &options.seed)) {
        std::fprintf(stderr, "%s: --seed needs a number from 0 to 4294967295, not '%s'\n", program,
                     value != nullptr ? value : "");
        return 2;
      }
      ++i;
    } else if (std::strcmp(a, "--minutes") == 0 || std::strcmp(a, "--wall-seconds") == 0 ||
               std::strcmp(a, "--report") == 0) {
      if (!parse_number(value, &number)) {
        std::fprintf(stderr, "%s: %s needs a number of 0 or more, not '%s'\n", program, a,
                     value != nullptr ? value : "");
        return 2;
      }
      if (a[2] == 'm') options.minutes = number;
      if (a[2] == 'w') options.wall_seconds = number;
      if (a[2] == 'r') options.report_minutes = number;
      ++i;
    } else {
      std::fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", program, a);
      return 2;
    }
  }
  if (help) {
    usage(stdout, program);
    return 0;
  }

  harness_setup(options);
  const int code = harness_run_program();
  if (harness.failed) {
    std::printf("%s: FAILED at step %lld (%.3f s of game time, seed %u): %s\n", program,
                harness.failed_step, harness.failed_time, options.seed, harness.failure);
    harness_print_report(program);
    return 1;
  }
  if (code != 0) {
    std::printf("%s: the program ended with exit code %d\n", program, code);
    return code;
  }
  harness_print_report(program);
  return 0;
}
