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
#include "tools/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reef/presentation.h"
#include "reef/world.h"
#include "shell/keys.h"

enum Scenario {
  TITLE,
  ROUND_LEVEL0,
  ROUND_DANGER,
  PAUSE,
  WON,
  SWALLOWED,
  PAD_ROUND,
  TOUCH_ROUND,
  SCENARIO_COUNT
};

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
    {"pad_round", 1,
     "A round played with a game pad alone: A starts it, the left stick steers\n"
     "# the fish after food (less than full deflection when near), A dashes,\n"
     "# START pauses and B swims on; START pauses again for the last frame."},
    {"touch_round", 1,
     "A round played on a touch screen: a tap starts it, the first finger held\n"
     "# steers the fish after food, and a second finger's taps dash two and three\n"
     "# and a half seconds in; the last dash's burst is in the frame."},
};

static const int START_STEP = 30;  // Enter, well after the title's 0.3 s
// The pad round's pauses: START at the first, B at the second, START again
// at the third, which ends the scene.
static const int PAD_PAUSE_STEP = START_STEP + 300;
static const int PAD_RESUME_STEP = START_STEP + 360;
static const int PAD_END_PAUSE_STEP = START_STEP + 600;
static const int STEER_EVERY = 3;  // steps between pointer moves
static const int TITLE_STEPS = 120;
static const int MAX_ATTEMPTS = 200;
static const int BIAS_SECONDS = 1000;  // longest round the steering can be turned in

// ---------------------------------------------------------------------------
// One attempt.

struct Attempt {
  int scenario;
  bool pointer_held;
  bool by_touch;  // the pointer is the first finger
  int last_x, last_y;
  bool want_dash;
  int step;
};
static Attempt run;
// The steering's turn, radians, for each second of play; changed between
// attempts in the seconds before a fall.
static float bias[BIAS_SECONDS];

static void press(int step, uint32_t code, const char* name) {
  autopilot_press(step, code, name);
}

static void pointer_to(int step, int x, int y) {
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
    autopilot_pointer(step, POINTER_UP, (int)player.x, (int)player.y);
  }
  run.pointer_held = false;
}

// A second finger's tap, well away from the first: a dash.
static const int TAP_STEPS = 6;
static void second_finger_down(int step) {
  autopilot_touch(step, TOUCH_DOWN, 1, 1100, 600);
}
static void second_finger_up(int step) {
  autopilot_touch(step, TOUCH_UP, 1, 1100, 600);
}

// Pad 0's left stick pulling the fish towards (tx, ty) as a held pointer
// would: full strength from 90 units away, out through the dead zone.
static void stick_toward(int step, float tx, float ty) {
  const float dx = tx - player.x, dy = ty - player.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= POINTER_DEAD_ZONE) {
    autopilot_stick(step, 0, 0.0f, 0.0f);
    return;
  }
  const float travel = 0.2f + 0.8f * std::min(1.0f, d / POINTER_FULL_DISTANCE);
  autopilot_stick(step, 0, dx / d * travel, dy / d * travel);
}

static void run_step(int step) {
  autopilot_run_step(step);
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

// Plays one attempt. REACHED with the scene's step count in report->step,
// MISSED (swallowed on the way to another scene) with the step of the fall,
// or NOT_REACHED.
static int play(int scenario, uint32_t seed, int attempt, AutopilotReport* report) {
  (void)attempt;  // attempts differ by the steering's bias, set in the parent
  int* steps = &report->step;
  run.scenario = scenario;
  if (!autopilot_start_game(&reef_game, seed, true)) return AUTOPILOT_NO_DEVICE;

  if (scenario == TITLE) {
    for (int step = 0; step < TITLE_STEPS; ++step) run_step(step);
    *steps = TITLE_STEPS;
    return AUTOPILOT_REACHED;
  }
  const int max_steps = scenario == WON ? 30000 : 8000;
  int end = -1;
  for (int step = 0; step < max_steps; ++step) {
    run.step = step;
    if (end >= 0 && step >= end) break;
    if (scenario == PAD_ROUND) {
      if (step == 0) autopilot_pad_connect(step, 0);
      if (step == START_STEP) autopilot_pad_button(step, 0, "pad_press", PAD_A, "A");
      if (step > START_STEP && game_state == STATE_PLAYING && step % STEER_EVERY == 0) {
        float tx, ty;
        run.want_dash = false;
        if (steer(false, &tx, &ty)) {
          if (run.want_dash && player.dash_cooldown <= 0.0f) {
            autopilot_pad_button(step, 0, "pad_press", PAD_A, "A");
          }
          stick_toward(step, tx, ty);
        } else {
          autopilot_stick(step, 0, 0.0f, 0.0f);
        }
      }
      if (step == PAD_PAUSE_STEP || step == PAD_END_PAUSE_STEP) {
        autopilot_pad_button(step, 0, "pad_press", PAD_START, "START");
      }
      if (step == PAD_RESUME_STEP) autopilot_pad_button(step, 0, "pad_press", PAD_B, "B");
      // Dashes at set times too, as the level 0 round has one.
      if (step == START_STEP + 120 || step == START_STEP + 200 || step == START_STEP + 480) {
        autopilot_pad_button(step, 0, "pad_press", PAD_A, "A");
      }
      if (step == PAD_END_PAUSE_STEP) end = step + 30;
    } else if (scenario == TOUCH_ROUND && step == START_STEP) {
      // A tap: the finger down and up in one drain.
      run.by_touch = true;
      autopilot_touch(step, TOUCH_DOWN, 0, 640, 360);
      autopilot_touch(step, TOUCH_UP, 0, 640, 360);
    } else if (step == START_STEP) {
      press(step, VK_RETURN, "RETURN");
    }
    if (scenario != PAD_ROUND && step > START_STEP && game_state == STATE_PLAYING &&
        step % STEER_EVERY == 0) {
      const bool hunt = scenario == SWALLOWED && step > START_STEP + 120;
      float tx, ty;
      run.want_dash = false;
      if (steer(hunt, &tx, &ty)) {
        if (run.want_dash && player.dash_cooldown <= 0.0f && scenario != ROUND_LEVEL0 &&
            scenario != PAUSE && scenario != TOUCH_ROUND) {
          press(step, VK_SPACE, "SPACE");
        }
        pointer_to(step, (int)std::lround(tx), (int)std::lround(ty));
      } else {
        release_pointer(step);
      }
    }
    if (scenario == ROUND_LEVEL0 && step == START_STEP + 200) press(step, VK_SPACE, "SPACE");
    if (scenario == TOUCH_ROUND) {
      if (step == START_STEP + 120 || step == START_STEP + 200) second_finger_down(step);
      if (step == START_STEP + 120 + TAP_STEPS || step == START_STEP + 200 + TAP_STEPS) {
        second_finger_up(step);
      }
    }
    if (scenario == PAUSE && step == START_STEP + 300) {
      release_pointer(step);
      press(step, VK_ESCAPE, "ESCAPE");
      end = step + 30;
    }
    run_step(step);
    if ((scenario == ROUND_LEVEL0 || scenario == TOUCH_ROUND) && step == START_STEP + 212) {
      end = step + 1;
    }
    if (end >= 0) continue;
    if (game_state == STATE_SWALLOWED) {
      if (scenario != SWALLOWED) {
        *steps = step;
        return AUTOPILOT_MISSED;
      }
      release_pointer(step + 1);
      end = autopilot_brightest_prompt(step + 76);
    } else if (scenario == WON && game_state == STATE_WON) {
      release_pointer(step + 1);
      end = step + 1 + 90;
    } else if (scenario == ROUND_DANGER && danger_scene()) {
      end = step + 1;
    }
  }
  if (end < 0) return AUTOPILOT_NOT_REACHED;
  *steps = end;
  return AUTOPILOT_REACHED;
}

// Swallowed at report.step: turn the steering aside in the seconds before.
static void after_miss(const char* program, uint32_t seed, int attempt,
                       const AutopilotReport& report) {
  (void)program;
  static uint32_t lcg = 0;
  if (attempt == 0) lcg = 12345u + seed;
  const int last = report.step / 60;
  const int span = 3 + attempt % 5;
  for (int second = std::max(0, last - span); second <= last && second < BIAS_SECONDS; ++second) {
    lcg = lcg * 1664525u + 1013904223u;
    bias[second] = ((float)(lcg >> 8) / 16777216.0f - 0.5f) * 2.4f;
  }
}

int main(int argc, char** argv) {
  AutopilotGame game = {};
  game.capture_program = "marivell_capture";
  game.folder = "reef/captures";
  game.scenarios = SCENARIOS;
  game.scenario_count = SCENARIO_COUNT;
  game.still_scenario = TITLE;
  game.played_note =
      "# Played by an autopilot on the headless platform and recorded; the pointer\n"
      "# is held and moved every third step.\n";
  game.pad_scenario = PAD_ROUND;
  game.pad_note =
      "# Played by an autopilot on the headless platform and recorded; the stick\n"
      "# is moved every third step.\n";
  game.max_attempts = MAX_ATTEMPTS;
  game.play = play;
  game.after_miss = after_miss;
  return autopilot_main(argc, argv, game);
}
