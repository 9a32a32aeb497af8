// The command line the games' capture autopilots share:
//   PROGRAM SCENARIO [SEED]
// SCENARIO names one of the program's scenes; SEED (decimal or 0x hex,
// 0 to 4294967295) replaces the scene's recorded seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct ScenarioInfo {
  const char* name;
  uint32_t seed;
  const char* description;  // the script's opening comment
};

inline void autopilot_usage(const char* program, const ScenarioInfo* scenarios, int count) {
  std::fprintf(stderr, "usage: %s SCENARIO [SEED]\n  SCENARIO:", program);
  for (int i = 0; i < count; ++i) std::fprintf(stderr, " %s", scenarios[i].name);
  std::fprintf(stderr, "\n  prints the capture script of that scene\n");
}

// Picks the scene and its seed, or says what is wrong and returns false
// (the program then exits with code 2).
inline bool autopilot_parse_args(int argc, char** argv, const ScenarioInfo* scenarios, int count,
                                 int* scenario, uint32_t* seed) {
  if (argc < 2 || argc > 3) {
    autopilot_usage(argv[0], scenarios, count);
    return false;
  }
  *scenario = -1;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(argv[1], scenarios[i].name) == 0) *scenario = i;
  }
  if (*scenario < 0) {
    std::fprintf(stderr, "%s: unknown scenario '%s'\n", argv[0], argv[1]);
    autopilot_usage(argv[0], scenarios, count);
    return false;
  }
  *seed = scenarios[*scenario].seed;
  if (argc == 3) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[2], &end, 0);
    if (argv[2][0] == '\0' || argv[2][0] == '-' || *end != '\0' || value > 0xFFFFFFFFul) {
      std::fprintf(stderr, "%s: '%s' is not a seed (a whole number from 0 to 4294967295)\n",
                   argv[0], argv[2]);
      return false;
    }
    *seed = (uint32_t)value;
  }
  return true;
}
