// What the games' capture autopilots share: the recorded script, the input
// that goes both into it and into the headless platform, one pass of the
// loop as the capture tool makes it, the printed script, and the program's
// main, which plays each attempt in a fresh process until one reaches the
// scene.
//
// A game's autopilot gives its scenes and a play function in an
// AutopilotGame and calls autopilot_main from its own main. Linux only
// (fork); a development tool, not part of the games. Each autopilot is one
// source file, so the functions here are inline.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/platform/headless/headless.h"
#include "shell/platform/pads.h"
#include "shell/renderer.h"
#include "shell/shell.h"
#include "tools/autopilot_args.h"

// What one attempt ends in: the exit code of its process.
enum AutopilotResult {
  AUTOPILOT_REACHED = 0,      // the scene, at report.step
  AUTOPILOT_MISSED = 3,       // the run went wrong for the scene at report.step
  AUTOPILOT_NOT_REACHED = 4,  // the run ended without the scene
  AUTOPILOT_NO_DEVICE = 5,
};

// What an attempt tells the parent: the step of the scene or of the miss,
// and, for a miss, what went wrong.
struct AutopilotReport {
  int step;
  char why[80];
};

struct AutopilotGame {
  const char* capture_program;  // "marivell_capture"
  const char* folder;           // "reef/captures"
  const ScenarioInfo* scenarios;
  int scenario_count;
  int still_scenario;  // the scene played without input (the title)
  // The script's note on how the input was made, "# " lines ending in '\n'.
  const char* played_note;
  // The scene played with a pad alone and its note in place of played_note
  // (pad_note null: none).
  int pad_scenario;
  const char* pad_note;
  int max_attempts;
  // Plays one attempt in a fresh process; returns an AutopilotResult.
  int (*play)(int scenario, uint32_t seed, int attempt, AutopilotReport* report);
  // In the parent after a miss, before the next attempt.
  void (*after_miss)(const char* program, uint32_t seed, int attempt,
                     const AutopilotReport& report);
};

// The attempt's script and sound so far.
struct AutopilotScript {
  std::vector<std::string> lines;
  long long blocks_mixed;
  int16_t block[BLOCK_SAMPLES];
};
inline AutopilotScript autopilot;

inline void autopilot_emit(int step, const char* command) {
  // Room for the step, a space and the longest command (96 bytes).
  char line[112];
  std::snprintf(line, sizeof line, "%d %s", step, command);
  autopilot.lines.push_back(line);
}

// A key down and up in one message drain.
inline void autopilot_press(int step, uint32_t code, const char* name) {
  char command[64];
  std::snprintf(command, sizeof command, "press %s", name);
  autopilot_emit(step, command);
  headless_key_down(code, false, false);
  headless_key_up(code);
}

inline void autopilot_key(int step, uint32_t code, const char* name, bool down) {
  char command[64];
  std::snprintf(command, sizeof command, "%s %s", down ? "down" : "up", name);
  autopilot_emit(step, command);
  if (down) {
    headless_key_down(code, false, false);
  } else {
    headless_key_up(code);
  }
}

inline void autopilot_pointer(int step, int kind, int x, int y) {
  char command[64];
  const char* what = kind == POINTER_DOWN ? "pointer_down"
                     : kind == POINTER_UP ? "pointer_up"
                                          : "pointer";
  std::snprintf(command, sizeof command, "%s %d %d", what, x, y);
  autopilot_emit(step, command);
  headless_pointer(kind, (float)x, (float)y);
}

// A finger's line (TouchEvent kind) and its delivery, in canvas units as
// the capture tool maps them. An up's line has no point: the caller gives
// the finger's last one, where the capture tool delivers it.
inline void autopilot_touch(int step, int kind, int finger, int x, int y) {
  char command[64];
  if (kind == TOUCH_UP) {
    std::snprintf(command, sizeof command, "touch_up %d", finger);
  } else {
    std::snprintf(command, sizeof command, "%s %d %d %d",
                  kind == TOUCH_DOWN ? "touch_down" : "touch_move", finger, x, y);
  }
  autopilot_emit(step, command);
  headless_touch(kind, finger, (float)x, (float)y);
}

// Pad lines. The stick's axes go out with three decimals and are delivered
// as the capture tool reads them back, so that the replay steers the same.
inline void autopilot_pad_connect(int step, int pad) {
  char command[64];
  std::snprintf(command, sizeof command, "pad_connect %d", pad);
  autopilot_emit(step, command);
  headless_pad_connect(pad);
}

inline void autopilot_stick(int step, int pad, float x, float y) {
  char ax[32], ay[32];
  std::snprintf(ax, sizeof ax, "%.3f", (double)x);
  std::snprintf(ay, sizeof ay, "%.3f", (double)y);
  char command[96];
  std::snprintf(command, sizeof command, "stick %d %s %s", pad, ax, ay);
  autopilot_emit(step, command);
  headless_pad_stick(pad, std::strtof(ax, nullptr), std::strtof(ay, nullptr));
}

// kind: "pad_down", "pad_up" or "pad_press"; name the button's script name.
inline void autopilot_pad_button(int step, int pad, const char* kind, int button,
                                 const char* name) {
  char command[64];
  std::snprintf(command, sizeof command, "%s %d %s", kind, pad, name);
  autopilot_emit(step, command);
  const bool press = std::strcmp(kind, "pad_press") == 0;
  if (press || std::strcmp(kind, "pad_down") == 0) headless_pad_button(pad, button, true);
  if (press || std::strcmp(kind, "pad_up") == 0) headless_pad_button(pad, button, false);
}

// The game as the capture tool starts it on `seed`, up to its first
// frame. False when the headless device could not be made.
inline bool autopilot_start_game(const GameDescriptor* game, uint32_t seed, bool keep_history) {
  headless_reset();
  headless.screen_w = headless.client_w = 1280;
  headless.screen_h = headless.client_h = 720;
  headless.record = false;
  headless.keep_history = keep_history;
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  rng_seed(seed);
  shell_game = game;
  platform_window_create(game->caption, 1280, 720);
  if (!shell_create_device(game->caption)) return false;
  build_atlas();
  audio_lock_init();
  shell_game->init();
  shell_frame();
  return true;
}

// One pass as the capture tool makes it: the step's input, the step, the
// sound blocks game time has paid for, a frame.
inline void autopilot_run_step(int step) {
  platform_pump_messages();
  shell_step();
  const long long due = (long long)(step + 1) * SAMPLE_RATE / (60 * BLOCK_SAMPLES);
  while (autopilot.blocks_mixed < due) {
    mix_block(autopilot.block);
    autopilot.blocks_mixed++;
  }
  shell_frame();
}

// The step count that ends a wait of at least `from` steps at a moment when
// the prompts' pulse (sin 4 T) is at its brightest.
inline int autopilot_brightest_prompt(int from) {
  int best = from;
  for (int n = from; n < from + 90; ++n) {
    if (std::sin(4.0 * n / 60.0) > std::sin(4.0 * best / 60.0)) best = n;
  }
  return best;
}

inline void autopilot_print_script(const AutopilotGame& game, int scenario, uint32_t seed,
                                   int steps) {
  const ScenarioInfo& info = game.scenarios[scenario];
  std::printf("# %s\n#\n", info.description);
  std::printf("# %s --seed %u --steps %d --script %s/%s.txt --png %s.png\n", game.capture_program,
              seed, steps, game.folder, info.name, info.name);
  if (game.pad_note != nullptr && scenario == game.pad_scenario) {
    std::printf("#\n%s", game.pad_note);
  } else if (scenario != game.still_scenario) {
    std::printf("#\n%s", game.played_note);
  }
  for (const std::string& line : autopilot.lines) {
    if (std::atoi(line.c_str()) <= steps) std::printf("%s\n", line.c_str());
  }
}

// PROGRAM SCENARIO [SEED]: prints the scene's capture script. Exit code 0
// with the script, 1 when no attempt reached the scene, 2 for bad arguments.
inline int autopilot_main(int argc, char** argv, const AutopilotGame& game) {
  int scenario = -1;
  uint32_t seed = 0;
  if (!autopilot_parse_args(argc, argv, game.scenarios, game.scenario_count, &scenario, &seed)) {
    return 2;
  }
  for (int attempt = 0; attempt < game.max_attempts; ++attempt) {
    int fds[2];
    if (pipe(fds) != 0) {
      std::perror("pipe");
      return 1;
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    if (pid == 0) {
      close(fds[0]);
      AutopilotReport report = {};
      const int result = game.play(scenario, seed, attempt, &report);
      if (result == AUTOPILOT_REACHED) autopilot_print_script(game, scenario, seed, report.step);
      std::fflush(stdout);
      const bool told = write(fds[1], &report, sizeof report) == (ssize_t)sizeof report;
      _exit(told ? result : 1);
    }
    close(fds[1]);
    AutopilotReport report = {};
    report.step = -1;
    if (read(fds[0], &report, sizeof report) != (ssize_t)sizeof report) report.step = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (result == AUTOPILOT_REACHED) return 0;
    if (result == AUTOPILOT_NO_DEVICE) {
      std::fprintf(stderr, "%s: the headless device could not be made\n", argv[0]);
      return 1;
    }
    if (result == AUTOPILOT_NOT_REACHED) {
      std::fprintf(stderr, "%s: the scene of '%s' was not reached on seed %u\n", argv[0], argv[1],
                   seed);
      return 1;
    }
    if (result != AUTOPILOT_MISSED || report.step < 0) return 1;
    report.why[sizeof report.why - 1] = '\0';
    game.after_miss(argv[0], seed, attempt, report);
  }
  std::fprintf(stderr, "%s: no attempt reached the scene of '%s' on seed %u\n", argv[0], argv[1],
               seed);
  return 1;
}
