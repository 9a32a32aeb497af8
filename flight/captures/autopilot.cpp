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
#include "tools/autopilot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flight/presentation.h"
#include "flight/world.h"

enum Scenario {
  TITLE,
  TOWARD_RING,
  RING_PASSED,
  PAUSE,
  CRASHED,
  OUT_OF_TIME,
  WON,
  PAD_RINGS,
  TOUCH_RINGS,
  SCENARIO_COUNT
};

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
    {"pad_rings", 1,
     "The first rings flown with a game pad alone: A starts, the left stick\n"
     "# banks and climbs, the right trigger boosts on the way to ring 1 and A\n"
     "# on the way to ring 2; ring 2 just flown, RINGS 3/20."},
    {"touch_rings", 1,
     "The first rings flown on a touch screen: a tap starts, the first finger\n"
     "# held steers, a second finger held boosts on the way to ring 1 until it\n"
     "# lifts; ring 1 just flown, RINGS 2/20."},
};

static const int START_STEP = 30;  // Enter, well after the title's 0.3 s
static const int STEER_EVERY = 3;  // steps between pointer moves
static const int TITLE_STEPS = 120;
static const int MAX_ATTEMPTS = 12;

// ---------------------------------------------------------------------------
// One attempt.

struct Attempt {
  bool pointer_held;
  int last_x, last_y;
  float lead;       // how far behind a ring the pilot lines up, at most
  bool boosted[2];  // pad_rings: the boosts toward rings 1 and 2 begun
  int boost_end;    // ... and the step the running one ends
  bool by_touch;    // the pointer is the first finger
};
static Attempt run;

static void press(int step, uint32_t code, const char* name) {
  autopilot_press(step, code, name);
}

static void key(int step, uint32_t code, const char* name, bool down) {
  autopilot_key(step, code, name, down);
}

static void pointer_to(int step, int x, int y) {
  if (run.pointer_held && x == run.last_x && y == run.last_y) return;
  if (run.by_touch) {
    autopilot_touch(step, run.pointer_held ? TOUCH_MOVE : TOUCH_DOWN, 0, x, y);
  } else {
    autopilot_pointer(step, run.pointer_held ? POINTER_MOVE : POINTER_DOWN, x, y);
  }
  run.pointer_held = true;
  run.last_x = x;
  run.last_y = y;
}

static void release_pointer(int step) {
  if (!run.pointer_held) return;
  if (run.by_touch) {
    autopilot_touch(step, TOUCH_UP, 0, run.last_x, run.last_y);
  } else {
    autopilot_pointer(step, POINTER_UP, run.last_x, run.last_y);
  }
  run.pointer_held = false;
}

static void run_step(int step) {
  autopilot_run_step(step);
}

static float clampf(float x, float lo, float hi) {
  return x < lo ? lo : x > hi ? hi : x;
}

static float wrap(float a) {
  while (a > FLIGHT_PI) a -= FLIGHT_TWO_PI;
  while (a < -FLIGHT_PI) a += FLIGHT_TWO_PI;
  return a;
}

// Pad 0's left stick asking for this bank and climb: the move the keys
// would scale, no longer than 1, out through the stick's dead zone.
static void pad_stick(int step, float roll, float pitch) {
  float h = -clampf(roll, -STEER_BANK, STEER_BANK) / STEER_BANK;
  float v = -clampf(pitch, -STEER_CLIMB, STEER_CLIMB) / STEER_CLIMB;
  const float len = std::sqrt(h * h + v * v);
  if (len < 1e-4f) {
    autopilot_stick(step, 0, 0.0f, 0.0f);
    return;
  }
  const float m = len > 1.0f ? 1.0f : len;
  const float travel = 0.2f + 0.8f * m;
  autopilot_stick(step, 0, h / len * travel, v / len * travel);
}

static bool by_pad = false;

// The pointer position that asks the plane for this bank and climb.
static void stick(int step, float roll, float pitch) {
  if (by_pad) {
    pad_stick(step, roll, pitch);
    return;
  }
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

static void report_miss(int step, AutopilotReport* out) {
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
static int play(int scenario, uint32_t seed, int attempt, AutopilotReport* report) {
  // Each attempt lines up on the rings from a little nearer.
  run.lead = 37.0f - 3.0f * (float)attempt;
  run.boost_end = -1;
  if (!autopilot_start_game(&flight_game, seed, false)) return AUTOPILOT_NO_DEVICE;

  if (scenario == TITLE) {
    for (int step = 0; step < TITLE_STEPS; ++step) run_step(step);
    report->step = TITLE_STEPS;
    return AUTOPILOT_REACHED;
  }
  const int max_steps = 12000;
  int end = -1;
  bool diving = false;
  for (int step = 0; step < max_steps; ++step) {
    if (end >= 0 && step >= end) break;
    if (scenario == PAD_RINGS) {
      by_pad = true;
      if (step == 0) autopilot_pad_connect(step, 0);
      if (step == START_STEP) autopilot_pad_button(step, 0, "pad_press", PAD_A, "A");
      // Boost: the trigger after ring 0, A after ring 1, each for 1.5 s.
      if (next_ring == 1 && rings[0].passed && !run.boosted[0]) {
        run.boosted[0] = true;
        run.boost_end = step + 90;
        autopilot_emit(step, "trigger 0 1");
        headless_pad_trigger(0, 1.0f);
      }
      if (next_ring == 2 && !run.boosted[1]) {
        run.boosted[1] = true;
        run.boost_end = step + 90;
        autopilot_pad_button(step, 0, "pad_down", PAD_A, "A");
      }
      if (step == run.boost_end) {
        if (run.boosted[1]) {
          autopilot_pad_button(step, 0, "pad_up", PAD_A, "A");
        } else {
          autopilot_emit(step, "trigger 0 0");
          headless_pad_trigger(0, 0.0f);
        }
      }
    } else if (scenario == TOUCH_RINGS) {
      if (step == START_STEP) {
        // A tap starts: the finger down and up in one drain.
        run.by_touch = true;
        autopilot_touch(step, TOUCH_DOWN, 0, 640, 360);
        autopilot_touch(step, TOUCH_UP, 0, 640, 360);
      }
      // Boost: a second finger held for 1.5 s after ring 0.
      if (next_ring == 1 && rings[0].passed && !run.boosted[0]) {
        run.boosted[0] = true;
        run.boost_end = step + 90;
        autopilot_touch(step, TOUCH_DOWN, 1, 1150, 250);
      }
      if (step == run.boost_end) autopilot_touch(step, TOUCH_UP, 1, 1150, 250);
    } else if (step == START_STEP) {
      press(step, VK_RETURN, "RETURN");
    }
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
    if (scenario == PAD_RINGS && rings[2].passed && rings[2].flash < 0.75f) end = step + 1;
    if (scenario == TOUCH_RINGS && rings[1].passed && rings[1].flash < 0.75f) end = step + 1;
    if (game_state == STATE_CRASHED) {
      if (scenario != CRASHED) {
        report_miss(step, report);
        return AUTOPILOT_MISSED;
      }
      key(step + 1, VK_DOWN, "DOWN", false);
      end = autopilot_brightest_prompt(step + 1 + 80);
    } else if (game_state == STATE_OUT_OF_TIME) {
      if (scenario != OUT_OF_TIME) {
        report_miss(step, report);
        return AUTOPILOT_MISSED;
      }
      release_pointer(step + 1);
      end = autopilot_brightest_prompt(step + 1 + 80);
    } else if (game_state == STATE_WON) {
      if (scenario != WON) {
        report_miss(step, report);
        return AUTOPILOT_MISSED;
      }
      release_pointer(step + 1);
      end = autopilot_brightest_prompt(step + 1 + 80);
    } else if (scenario == OUT_OF_TIME && next_ring > 0) {
      report_miss(step, report);
      return AUTOPILOT_MISSED;
    }
  }
  if (end < 0) return AUTOPILOT_NOT_REACHED;
  report->step = end;
  return AUTOPILOT_REACHED;
}

static void after_miss(const char* program, uint32_t seed, int attempt,
                       const AutopilotReport& report) {
  (void)seed;
  std::fprintf(stderr, "%s: attempt %d went wrong at step %d: %s; lining up nearer\n", program,
               attempt + 1, report.step, report.why);
}

int main(int argc, char** argv) {
  AutopilotGame game = {};
  game.capture_program = "orivane_capture";
  game.folder = "flight/captures";
  game.scenarios = SCENARIOS;
  game.scenario_count = SCENARIO_COUNT;
  game.still_scenario = TITLE;
  game.played_note =
      "# Flown by an autopilot on the headless platform and recorded; the pointer\n"
      "# is held and moved at most every third step.\n";
  game.pad_scenario = PAD_RINGS;
  game.pad_note =
      "# Flown by an autopilot on the headless platform and recorded; the stick\n"
      "# is moved at most every third step.\n";
  game.max_attempts = MAX_ATTEMPTS;
  game.play = play;
  game.after_miss = after_miss;
  return autopilot_main(argc, argv, game);
}
