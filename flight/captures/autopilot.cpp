// The autopilot that records the flight game's capture scripts.
//
// It plays ORIVANE on the headless platform in exactly the order in which
// orivane_capture runs a game (the seed, start-up, a frame, then for every
// fixed step: that step's input through the shell's message rules, the
// step, the sound blocks that game time has paid for, a frame), steering
// with a held pointer, and prints the input it gave as a capture script.
// Replaying the script with orivane_capture on the same seed therefore
// flies the same round.
//
// The pilot flies at the next ring along a line that comes in through the
// ring's face: it aims at a point behind the ring on its normal, nearer the
// closer it gets, turns by banking and climbs or dives toward the aim's
// height, and climbs whatever the aim when the ground ahead comes within
// ten units.
//
// A script stays valid only while the world's rules and random draws stay
// as they are; after a change to them, record the scripts again:
//   flight_autopilot won > flight/captures/won.txt
// (flight/captures/check tells which ones no longer play their scene).
//
// Linux only (fork: each attempt starts from a fresh program); a
// development tool, not part of the game.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flight/presentation.h"
#include "flight/world.h"
#include "shell/audio.h"
#include "shell/platform/headless/headless.h"
#include "tools/autopilot_args.h"

enum Scenario { TITLE, TOWARD_RING, RING_PASSED, PAUSE, CRASHED, OUT_OF_TIME, WON, SCENARIO_COUNT };

static const ScenarioInfo SCENARIOS[SCENARIO_COUNT] = {
    {"title", 1,
     "The title screen two seconds after start: the camera's orbit over the\n"
     "# island, the rings, the clouds, the title panel and its lines, the blinking\n"
     "# prompt and the controls."},
    {"toward_ring", 1,
     "Half a second into a round: the paper plane from behind, its shadow on the\n"
     "# sea, the trail, ring 0 ahead in gold with its distance label, ring 1\n"
     "# bright behind it; the HUD with RINGS 0/20, the clock and the boost meter."},
    {"ring_passed", 1,
     "A ring just flown: ring 0 swelling in gold as its flash fades, its burst of\n"
     "# particles, the clock six and a half seconds up, RINGS 1/20, the marker on\n"
     "# ring 1."},
    {"pause", 1,
     "The pause panel: four seconds into a round Escape pauses it; the world\n"
     "# stands still behind the panel."},
    {"crashed", 1,
     "The crash panel: a dive from the start into the sea, the spray and the\n"
     "# flash, the camera drifting up and back, the panel with the ring count and\n"
     "# the time, its prompt at full brightness."},
    {"out_of_time", 1,
     "The out-of-time panel: the plane climbs away from ring 0 and circles high\n"
     "# over the island until the clock runs out."},
    {"won", 1,
     "The win panel: the autopilot flies all twenty rings, and the panel shows\n"
     "# the time, the best time and the seconds to spare."},
};

static const int START_STEP = 30;  // Enter, well after the title's 0.3 s
static const int STEER_EVERY = 3;  // steps between pointer moves
static const int TITLE_STEPS = 120;
static const int MAX_ATTEMPTS = 12;

// ---------------------------------------------------------------------------
// One attempt.

struct Attempt {
  std::vector<std::string> lines;  // the script so far
  bool pointer_held;
  int last_x, last_y;
  long long blocks_mixed;
  int16_t block[BLOCK_SAMPLES];
  float lead;  // how far behind a ring the pilot lines up, at most
};
static Attempt run;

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

static void key(int step, uint32_t code, const char* name, bool down) {
  char command[64];
  std::snprintf(command, sizeof command, "%s %s", down ? "down" : "up", name);
  emit(step, command);
  if (down) {
    headless_key_down(code, false, false);
  } else {
    headless_key_up(code);
  }
}

static void pointer_to(int step, int x, int y) {
  if (run.pointer_held && x == run.last_x && y == run.last_y) return;
  char command[64];
  std::snprintf(command, sizeof command, "%s %d %d", run.pointer_held ? "pointer" : "pointer_down",
                x, y);
  emit(step, command);
  headless_pointer(run.pointer_held ? POINTER_MOVE : POINTER_DOWN, (float)x, (float)y);
  run.pointer_held = true;
  run.last_x = x;
  run.last_y = y;
}

static void release_pointer(int step) {
  if (!run.pointer_held) return;
  char command[64];
  std::snprintf(command, sizeof command, "pointer_up %d %d", run.last_x, run.last_y);
  emit(step, command);
  headless_pointer(POINTER_UP, (float)run.last_x, (float)run.last_y);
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

static float clampf(float x, float lo, float hi) {
  return x < lo ? lo : x > hi ? hi : x;
}

static float wrap(float a) {
  while (a > FLIGHT_PI) a -= FLIGHT_TWO_PI;
  while (a < -FLIGHT_PI) a += FLIGHT_TWO_PI;
  return a;
}

// The pointer position that asks the plane for this bank and climb.
static void stick(int step, float roll, float pitch) {
  roll = clampf(roll, -STEER_BANK, STEER_BANK);
  pitch = clampf(pitch, -STEER_CLIMB, STEER_CLIMB);
  const int x = (int)std::lround(POINTER_CENTRE_X - POINTER_RANGE * roll / STEER_BANK);
  const int y = (int)std::lround(POINTER_CENTRE_Y - POINTER_RANGE * pitch / STEER_CLIMB);
  pointer_to(step, x, y);
}

// The ground (or sea) ahead along the plane's course, highest of a few
// points up to 60 units out.
static float ground_ahead() {
  const float hx = std::sin(plane.heading), hz = std::cos(plane.heading);
  float g = 0.0f;
  for (float d = 0.0f; d <= 60.0f; d += 10.0f) {
    const float h = terrain_height(plane.pos.x + hx * d, plane.pos.z + hz * d);
    if (h > g) g = h;
  }
  return g;
}

// Bank and climb toward (tx, ty, tz), kept clear of the ground.
static void fly_toward(int step, float tx, float ty, float tz) {
  const float dx = tx - plane.pos.x, dz = tz - plane.pos.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  const float error = wrap(std::atan2(dx, dz) - plane.heading);
  // heading rate = -TURN_RATE x roll; ask for a rate of 2.5 x the error.
  const float roll = -2.5f * error / TURN_RATE;
  float pitch = std::atan2(ty - plane.pos.y, dist + 1.0f) * 1.5f;
  if (plane.pos.y < ground_ahead() + 10.0f) pitch = STEER_CLIMB;
  stick(step, roll, pitch);
}

// The next ring's aim point. On the ring's near side: on its normal, behind
// it by up to `lead`, half the distance to it, so the plane comes in through
// the face. Beside or past the ring (a miss): back out to a point 90 units
// before it, then in again.
static void fly_course(int step) {
  const Ring& r = rings[next_ring];
  const float px = plane.pos.x - r.x, py = plane.pos.y - r.y, pz = plane.pos.z - r.z;
  const float before = -(px * r.nx + py * r.ny + pz * r.nz);  // > 0 on the near side
  const float lx = px + before * r.nx, ly = py + before * r.ny, lz = pz + before * r.nz;
  const float off = std::sqrt(lx * lx + ly * ly + lz * lz);  // off the ring's axis
  float back;
  if (before > 2.0f * off + 5.0f || (before > 0.0f && off < 6.0f)) {
    back = clampf(0.5f * before, 0.0f, run.lead);
  } else {
    back = 90.0f;
  }
  fly_toward(step, r.x - r.nx * back, r.y - r.ny * back, r.z - r.nz * back);
}

// The step count that ends a wait of at least `from` steps at a moment
// when the blinking prompt is at its brightest.
static int brightest_prompt(int from) {
  int best = from;
  for (int n = from; n < from + 90; ++n) {
    if (std::sin(4.0 * n / 60.0) > std::sin(4.0 * best / 60.0)) best = n;
  }
  return best;
}

enum AttemptResult { REACHED = 0, MISSED = 3, NOT_REACHED = 4, NO_DEVICE = 5 };

// What went wrong in a missed attempt, for the parent's message.
struct MissReport {
  int step;
  char why[80];
};

static void report_miss(int step, MissReport* out) {
  out->step = step;
  const char* what = game_state == STATE_CRASHED       ? "crashed"
                     : game_state == STATE_OUT_OF_TIME ? "out of time"
                     : game_state == STATE_WON         ? "won"
                                                       : "flew through ring 0";
  std::snprintf(out->why, sizeof out->why, "%s before ring %d at (%.0f, %.0f, %.0f)", what,
                (int)next_ring, plane.pos.x, plane.pos.y, plane.pos.z);
}

// Plays one attempt. REACHED with the step count of the scene in
// report->step; MISSED, with what went wrong, when the round went wrong for
// the scene (a crash or the clock on the way to another scene).
static int play(int scenario, uint32_t seed, MissReport* report) {
  headless_reset();
  headless.screen_w = headless.client_w = 1280;
  headless.screen_h = headless.client_h = 720;
  headless.record = false;
  headless.keep_history = false;
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  rng_seed(seed);
  shell_game = &flight_game;
  platform_window_create(flight_game.caption, 1280, 720);
  if (!shell_create_device(flight_game.caption)) return NO_DEVICE;
  build_atlas();
  audio_lock_init();
  shell_game->init();
  shell_frame();

  if (scenario == TITLE) {
    for (int step = 0; step < TITLE_STEPS; ++step) run_step(step);
    report->step = TITLE_STEPS;
    return REACHED;
  }
  const int max_steps = 12000;
  int end = -1;
  bool diving = false;
  for (int step = 0; step < max_steps; ++step) {
    if (end >= 0 && step >= end) break;
    if (step == START_STEP) press(step, VK_RETURN, "RETURN");
    if (step > START_STEP && game_state == STATE_FLYING && end < 0) {
      if (scenario == CRASHED) {
        if (!diving) key(step, VK_DOWN, "DOWN", true);
        diving = true;
      } else if (step % STEER_EVERY == 0) {
        if (scenario == OUT_OF_TIME) {
          // Away from ring 0 and up to just under the ceiling, then round
          // and round in a wide bank over the middle of the island.
          const float climb = std::atan2(124.0f - plane.pos.y, 60.0f) * 1.5f;
          stick(step, flight_time < 6.0f ? -0.6f : -0.35f, climb);
        } else {
          fly_course(step);
        }
      }
    }
    if (scenario == PAUSE && step == START_STEP + 240) {
      release_pointer(step);
      press(step, VK_ESCAPE, "ESCAPE");
      end = step + 30;
    }
    run_step(step);
    if (end >= 0) continue;
    if (scenario == TOWARD_RING && step == START_STEP + 30) end = step + 1;
    if (scenario == RING_PASSED && rings[0].passed && rings[0].flash < 0.75f) end = step + 1;
    if (game_state == STATE_CRASHED) {
      if (scenario != CRASHED) {
        report_miss(step, report);
        return MISSED;
      }
      key(step + 1, VK_DOWN, "DOWN", false);
      end = brightest_prompt(step + 1 + 80);
    } else if (game_state == STATE_OUT_OF_TIME) {
      if (scenario != OUT_OF_TIME) {
        report_miss(step, report);
        return MISSED;
      }
      release_pointer(step + 1);
      end = brightest_prompt(step + 1 + 80);
    } else if (game_state == STATE_WON) {
      if (scenario != WON) {
        report_miss(step, report);
        return MISSED;
      }
      release_pointer(step + 1);
      end = brightest_prompt(step + 1 + 80);
    } else if (scenario == OUT_OF_TIME && next_ring > 0) {
      report_miss(step, report);
      return MISSED;
    }
  }
  if (end < 0) return NOT_REACHED;
  report->step = end;
  return REACHED;
}

static void print_script(int scenario, uint32_t seed, int steps) {
  const ScenarioInfo& info = SCENARIOS[scenario];
  std::printf("# %s\n#\n", info.description);
  std::printf(
      "# orivane_capture --seed %u --steps %d --script flight/captures/%s.txt --png %s.png\n", seed,
      steps, info.name, info.name);
  if (scenario != TITLE) {
    std::printf(
        "#\n# Flown by an autopilot on the headless platform and recorded; the pointer\n"
        "# is held and moved at most every third step.\n");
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

  // Each attempt lines up on the rings from a little nearer.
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
      run.lead = 37.0f - 3.0f * (float)attempt;
      MissReport report = {};
      const int result = play(scenario, seed, &report);
      if (result == REACHED) print_script(scenario, seed, report.step);
      std::fflush(stdout);
      const bool told = write(fds[1], &report, sizeof report) == (ssize_t)sizeof report;
      _exit(told ? result : 1);
    }
    close(fds[1]);
    MissReport report = {};
    report.step = -1;
    if (read(fds[0], &report, sizeof report) != (ssize_t)sizeof report) report.step = -1;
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
    if (result != MISSED || report.step < 0) return 1;
    report.why[sizeof report.why - 1] = '\0';
    std::fprintf(stderr, "%s: attempt %d went wrong at step %d: %s; lining up nearer\n", argv[0],
                 attempt + 1, report.step, report.why);
  }
  std::fprintf(stderr, "%s: no attempt reached the scene of '%s' on seed %u\n", argv[0], argv[1],
               seed);
  return 1;
}
