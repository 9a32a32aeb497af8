// The autopilot that records the reef's capture scripts.
//
// It plays the reef on the headless platform in exactly the order in which
// marivell_capture runs a game (the seed, start-up, a frame, then for every
// fixed step: that step's input through the shell's message rules, the
// step, the sound blocks that game time has paid for, a frame), steering
// with a held pointer, and prints the input it gave as a capture script.
// Replaying the script with marivell_capture on the same seed therefore
// plays the same round. The frames matter: while the screen shakes every
// frame draws from the shared generator, and so does the music.
//
// A script stays valid only while the world's rules and random draws stay
// as they are; after a change to them, record the scripts again:
//   reef_autopilot won > reef/captures/won.txt
//
// When the fish is swallowed on the way to a scene that needs it alive, the
// run starts over from the beginning with the steering turned aside in the
// seconds before the fall, until the scene is reached. Each attempt runs in
// a child process, so that every one starts from a fresh program.
//
// Linux only (fork); a development tool, not part of the game.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reef/presentation.h"
#include "reef/world.h"
#include "shell/audio.h"
#include "shell/platform/headless/headless.h"
#include "tools/autopilot_args.h"

enum Scenario { TITLE, ROUND_LEVEL0, ROUND_DANGER, PAUSE, WON, SWALLOWED, SCENARIO_COUNT };

static const ScenarioInfo SCENARIOS[SCENARIO_COUNT] = {
    {"title", 1,
     "The title screen two seconds after start: the dark reef, the school in\n"
     "# prey colours, the title and its glow, the demo fish with its lit lure, the\n"
     "# prompts."},
    {"round_level0", 1,
     "A round at level 0: Enter starts it, a held pointer steers the fish after\n"
     "# food, and a dash (Space) four seconds in leaves its burst; the HUD shows\n"
     "# the score, a short GLOW fill and the DASH meter recharging."},
    {"round_danger", 1,
     "A round at level 1: the fish has grown past the first level, a jelly has\n"
     "# risen near it and a fish big enough to swallow it (red, angry face,\n"
     "# throbbing glow) is close by."},
    {"pause", 1,
     "The pause panel: five seconds into a round Escape pauses it; the reef's\n"
     "# lights, rays and kelp keep moving behind the panel."},
    {"won", 10,
     "The win panel: an autopilot grows the fish to full glow (about two\n"
     "# minutes of play), then the reef lights up and the panel appears with the\n"
     "# score, the best score, the fish count and the time."},
    {"swallowed", 1,
     "The swallowed panel: two seconds into a round the fish turns towards the\n"
     "# nearest bigger one and is swallowed; the frame is taken two seconds later,\n"
     "# with the panel up and its prompt at full brightness."},
};

static const int START_STEP = 30;  // Enter, well after the title's 0.3 s
static const int STEER_EVERY = 3;  // steps between pointer moves
static const int TITLE_STEPS = 120;
static const int MAX_ATTEMPTS = 200;
static const int BIAS_SECONDS = 1000;  // longest round the steering can be turned in

// ---------------------------------------------------------------------------
// One attempt.

struct Attempt {
  int scenario;
  std::vector<std::string> lines;  // the script so far
  bool pointer_held;
  bool want_dash;
  int step;
  long long blocks_mixed;
  int16_t block[BLOCK_SAMPLES];
};
static Attempt run;
// The steering's turn, radians, for each second of play; changed between
// attempts in the seconds before a fall.
static float bias[BIAS_SECONDS];

static void emit(int step, const char* command) {
  char line[96];
  std::snprintf(line, sizeof line, "%d %s", step, command);
  run.lines.push_back(line);
}

static void press(int step, uint32_t code, const char* name) {
  char command[64];
  std::snprintf(command, sizeof command, "press %s", name);
  emit(step, command);
  headless_key_down(code, false, false);
  headless_key_up(code);
}

static void pointer_to(int step, int x, int y) {
  char command[64];
  std::snprintf(command, sizeof command, "%s %d %d", run.pointer_held ? "pointer" : "pointer_down",
                x, y);
  emit(step, command);
  headless_pointer(run.pointer_held ? POINTER_MOVE : POINTER_DOWN, (float)x, (float)y);
  run.pointer_held = true;
}

static void release_pointer(int step) {
  if (!run.pointer_held) return;
  const int x = (int)player.x;
  const int y = (int)player.y;
  char command[64];
  std::snprintf(command, sizeof command, "pointer_up %d %d", x, y);
  emit(step, command);
  headless_pointer(POINTER_UP, (float)x, (float)y);
  run.pointer_held = false;
}

// One pass as the capture tool makes it.
static void run_step(int step) {
  platform_pump_messages();
  shell_step();
  const long long due = (long long)(step + 1) * SAMPLE_RATE / (60 * BLOCK_SAMPLES);
  while (run.blocks_mixed < due) {
    mix_block(run.block);
    run.blocks_mixed++;
  }
  shell_frame();
}

// Where to steer: after the food worth most for its distance, away from
// fish that can swallow, from jellies' sting zones and from the edges where
// big fish come in; or, hunting, straight at the nearest big fish.
static bool steer(bool hunt, float* tx, float* ty) {
  const float px = player.x, py = player.y, ps = player.size;
  float ax = 0.0f, ay = 0.0f;
  float best = 0.0f;
  float bx = px, by = py;
  if (!hunt) {
    for (const Fish& f : fish) {
      if (!f.active || f.size >= 0.9f * ps || f.x < 10.0f || f.x > 1270.0f) continue;
      const float d = std::hypot(f.x - px, f.y - py) + 30.0f;
      const float v = 0.32f * f.size * f.size / d;
      if (v > best) best = v, bx = f.x, by = f.y;
    }
    for (const Mote& m : motes) {
      if (m.y < 75.0f || m.y > 715.0f || m.x < 10.0f || m.x > 1270.0f) continue;
      const float d = std::hypot(m.x - px, m.y - py) + 30.0f;
      const float v = 5.0f / d;
      if (v > best) best = v, bx = m.x, by = m.y;
    }
  } else {
    float nearest = 1e9f;
    for (const Fish& f : fish) {
      if (!f.active || f.size <= 1.1f * ps) continue;
      const float d = std::hypot(f.x - px, f.y - py);
      if (d < nearest) nearest = d, bx = f.x, by = f.y, best = 1.0f;
    }
  }
  if (best > 0.0f) {
    const float dx = bx - px, dy = by - py, d = std::hypot(dx, dy) + 1e-3f;
    ax += dx / d;
    ay += dy / d;
  }
  if (!hunt) {
    for (const Fish& f : fish) {
      if (!f.active || f.size <= 1.1f * ps) continue;
      const float reach = 0.85f * f.size + 0.4f * ps + 220.0f;
      const float dx = px - f.x, dy = py - f.y, d = std::hypot(dx, dy) + 1e-3f;
      if (d < reach) {
        const float w = 6.0f * (reach - d) / reach;
        if (d < reach - 120.0f) run.want_dash = true;
        ax += w * dx / d;
        ay += w * dy / d;
      }
    }
    for (const Jelly& j : jellies) {
      if (!j.active) continue;
      const float jy = j.y + 0.3f * j.size;
      const float reach = 0.6f * ps + 0.9f * j.size + 90.0f;
      const float dx = px - j.x, dy = py - jy, d = std::hypot(dx, dy) + 1e-3f;
      if (d < reach) {
        const float w = 3.0f * (reach - d) / reach;
        ax += w * dx / d;
        ay += w * dy / d;
      }
    }
    if (px < 250.0f) ax += 3.0f * (250.0f - px) / 250.0f;
    if (px > 1030.0f) ax -= 3.0f * (px - 1030.0f) / 250.0f;
    if (py < 220.0f) ay += 3.0f * (220.0f - py) / 150.0f;
    if (py > 570.0f) ay -= 3.0f * (py - 570.0f) / 150.0f;
  }
  const int second = run.step / 60;
  if (second < BIAS_SECONDS && bias[second] != 0.0f) {
    const float c = std::cos(bias[second]), s = std::sin(bias[second]);
    const float rx = ax * c - ay * s, ry = ax * s + ay * c;
    ax = rx;
    ay = ry;
  }
  const float l = std::hypot(ax, ay);
  if (l < 1e-3f) return false;
  *tx = std::fmin(1260.0f, std::fmax(20.0f, px + 120.0f * ax / l));
  *ty = std::fmin(700.0f, std::fmax(80.0f, py + 120.0f * ay / l));
  return true;
}

// The scene of round_danger: level 1 or more, the fish visible (not
// blinking), a jelly on screen near it and a big fish close by.
static bool danger_scene() {
  if (game_state != STATE_PLAYING || level < 1 || player.hurt_time > 0.0f) return false;
  bool jelly = false, danger = false;
  for (const Jelly& j : jellies) {
    if (j.active && j.y < 640.0f && j.y > 100.0f &&
        std::hypot(j.x - player.x, j.y - player.y) < 260.0f) {
      jelly = true;
    }
  }
  for (const Fish& f : fish) {
    if (f.active && f.size > 1.1f * player.size && f.x > 60.0f && f.x < 1220.0f &&
        std::hypot(f.x - player.x, f.y - player.y) < 330.0f) {
      danger = true;
    }
  }
  return jelly && danger;
}

// The step count that ends a wait of at least `from` steps at a moment
// when the prompts' pulse is at its brightest.
static int brightest_prompt(int from) {
  int best = from;
  for (int n = from; n < from + 90; ++n) {
    if (std::sin(4.0 * n / 60.0) > std::sin(4.0 * best / 60.0)) best = n;
  }
  return best;
}

enum AttemptResult { REACHED = 0, FELL = 3, NOT_REACHED = 4, NO_DEVICE = 5 };

// Plays one attempt. Returns REACHED with *steps set, FELL with the step of
// the fall in *steps, or NOT_REACHED.
static int play(int scenario, uint32_t seed, int* steps) {
  run.scenario = scenario;
  headless_reset();
  headless.screen_w = headless.client_w = 1280;
  headless.screen_h = headless.client_h = 720;
  headless.record = false;
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  rng_seed(seed);
  shell_game = &reef_game;
  platform_window_create(reef_game.caption, 1280, 720);
  if (!shell_create_device(reef_game.caption)) return NO_DEVICE;
  build_atlas();
  audio_lock_init();
  shell_game->init();
  shell_frame();

  if (scenario == TITLE) {
    for (int step = 0; step < TITLE_STEPS; ++step) run_step(step);
    *steps = TITLE_STEPS;
    return REACHED;
  }
  const int max_steps = scenario == WON ? 30000 : 8000;
  int end = -1;
  for (int step = 0; step < max_steps; ++step) {
    run.step = step;
    if (end >= 0 && step >= end) break;
    if (step == START_STEP) press(step, VK_RETURN, "RETURN");
    if (step > START_STEP && game_state == STATE_PLAYING && step % STEER_EVERY == 0) {
      const bool hunt = scenario == SWALLOWED && step > START_STEP + 120;
      float tx, ty;
      run.want_dash = false;
      if (steer(hunt, &tx, &ty)) {
        if (run.want_dash && player.dash_cooldown <= 0.0f && scenario != ROUND_LEVEL0 &&
            scenario != PAUSE) {
          press(step, VK_SPACE, "SPACE");
        }
        pointer_to(step, (int)std::lround(tx), (int)std::lround(ty));
      } else {
        release_pointer(step);
      }
    }
    if (scenario == ROUND_LEVEL0 && step == START_STEP + 200) press(step, VK_SPACE, "SPACE");
    if (scenario == PAUSE && step == START_STEP + 300) {
      release_pointer(step);
      press(step, VK_ESCAPE, "ESCAPE");
      end = step + 30;
    }
    run_step(step);
    if (scenario == ROUND_LEVEL0 && step == START_STEP + 212) end = step + 1;
    if (end >= 0) continue;
    if (game_state == STATE_SWALLOWED) {
      if (scenario != SWALLOWED) {
        *steps = step;
        return FELL;
      }
      release_pointer(step + 1);
      end = brightest_prompt(step + 76);
    } else if (scenario == WON && game_state == STATE_WON) {
      release_pointer(step + 1);
      end = step + 1 + 90;
    } else if (scenario == ROUND_DANGER && danger_scene()) {
      end = step + 1;
    }
  }
  if (end < 0) return NOT_REACHED;
  *steps = end;
  return REACHED;
}

static void print_script(int scenario, uint32_t seed, int steps) {
  const ScenarioInfo& info = SCENARIOS[scenario];
  std::printf("# %s\n#\n", info.description);
  std::printf(
      "# marivell_capture --seed %u --steps %d --script reef/captures/%s.txt --png %s.png\n", seed,
      steps, info.name, info.name);
  if (scenario != TITLE) {
    std::printf(
        "#\n# Played by an autopilot on the headless platform and recorded; the pointer\n"
        "# is held and moved every third step.\n");
  }
  for (const std::string& line : run.lines) {
    if (std::atoi(line.c_str()) <= steps) std::printf("%s\n", line.c_str());
  }
}

// ---------------------------------------------------------------------------

int main(int argc, char** argv) {
  int scenario = -1;
  uint32_t seed = 0;
  if (!autopilot_parse_args(argc, argv, SCENARIOS, SCENARIO_COUNT, &scenario, &seed)) return 2;

  uint32_t lcg = 12345u + seed;
  for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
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
      int steps = 0;
      const int result = play(scenario, seed, &steps);
      if (result == REACHED) print_script(scenario, seed, steps);
      std::fflush(stdout);
      const bool told = write(fds[1], &steps, sizeof steps) == (ssize_t)sizeof steps;
      _exit(told ? result : 1);
    }
    close(fds[1]);
    int steps = -1;
    if (read(fds[0], &steps, sizeof steps) != (ssize_t)sizeof steps) steps = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (result == REACHED) return 0;
    if (result == NO_DEVICE) {
      std::fprintf(stderr, "%s: the headless device could not be made\n", argv[0]);
      return 1;
    }
    if (result == NOT_REACHED) {
      std::fprintf(stderr, "%s: the scene of '%s' was not reached on seed %u\n", argv[0], argv[1],
                   seed);
      return 1;
    }
    if (result != FELL || steps < 0) return 1;
    // Swallowed at `steps`: turn the steering aside in the seconds before.
    const int last = steps / 60;
    const int span = 3 + attempt % 5;
    for (int second = std::max(0, last - span); second <= last && second < BIAS_SECONDS; ++second) {
      lcg = lcg * 1664525u + 1013904223u;
      bias[second] = ((float)(lcg >> 8) / 16777216.0f - 0.5f) * 2.4f;
    }
  }
  std::fprintf(stderr, "%s: no attempt reached the scene of '%s' on seed %u\n", argv[0], argv[1],
               seed);
  return 1;
}
