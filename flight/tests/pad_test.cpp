// A pad in the flight: held hard, the stick flies exactly as the keys do; A
// and the right trigger boost; START pauses and B flies on; an unplugged pad
// lets go of the boost.
#include <cmath>
#include <cstring>

#include "flight/tests/support.h"
#include "shell/controls.h"
#include "shell/platform/headless/headless.h"

namespace {

void pass() {
  platform_pump_messages();
  shell_step();
}

void passes(int n) {
  for (int i = 0; i < n; i++) pass();
}

enum Move { MOVE_NONE, MOVE_LEFT, MOVE_CLIMB_RIGHT, MOVE_DIVE, MOVE_RIGHT };
struct Beat {
  int step;
  int move;     // Move held from this step on
  bool action;  // the action goes down at this step (start on the title)
  bool let_go;  // the action comes up at this step
};

const Beat ROUND[] = {
    {20, MOVE_NONE, true, false},         {22, MOVE_NONE, false, true},
    {40, MOVE_LEFT, false, false},        {100, MOVE_CLIMB_RIGHT, true, false},
    {160, MOVE_CLIMB_RIGHT, false, true}, {180, MOVE_DIVE, false, false},
    {220, MOVE_RIGHT, true, false},       {280, MOVE_NONE, false, true},
};
const int ROUND_STEPS = 320;

void hold_keys(int move, bool down) {
  const uint32_t keys[5][2] = {{0, 0}, {VK_LEFT, 0}, {'W', 'D'}, {VK_DOWN, 0}, {'D', 0}};
  for (uint32_t k : keys[move]) {
    if (k == 0) continue;
    if (down) {
      headless_key_down(k);
    } else {
      headless_key_up(k);
    }
  }
}

void hold_stick(int move) {
  const float xs[] = {0.0f, -1.0f, 1.0f, 0.0f, 1.0f};
  const float ys[] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f};
  headless_pad_stick(0, xs[move], ys[move]);
}

struct Frame {
  Plane plane;
  int32_t state;
  int32_t next_ring;
  float time_left;
  uint32_t rng;
};

// The pad's action is A, or the right trigger pulled all the way.
enum Driver { BY_KEYS, BY_PAD_A, BY_PAD_TRIGGER };

void play(int driver, Frame* frames) {
  fresh_world();
  headless_reset();
  if (driver != BY_KEYS) headless_pad_connect(0);
  int move = MOVE_NONE;
  int next = 0;
  for (int s = 0; s < ROUND_STEPS; s++) {
    if (next < (int)(sizeof ROUND / sizeof ROUND[0]) && ROUND[next].step == s) {
      const Beat& b = ROUND[next++];
      if (driver == BY_KEYS) {
        hold_keys(move, false);
        hold_keys(b.move, true);
        if (b.action) headless_key_down(VK_SPACE);
        if (b.let_go) headless_key_up(VK_SPACE);
      } else {
        hold_stick(b.move);
        // The title takes A; the trigger is an action only.
        const bool a = driver == BY_PAD_A || s <= ROUND[1].step;
        if (b.action) {
          if (a)
            headless_pad_button(0, PAD_A, true);
          else
            headless_pad_trigger(0, 1.0f);
        }
        if (b.let_go) {
          if (a)
            headless_pad_button(0, PAD_A, false);
          else
            headless_pad_trigger(0, 0.0f);
        }
      }
      move = b.move;
    }
    pass();
    frames[s].plane = plane;
    frames[s].state = game_state;
    frames[s].next_ring = next_ring;
    frames[s].time_left = time_left;
    frames[s].rng = rng_state.load();
  }
}

TEST(FlightPad, AStickHeldHardFliesAndBoostsExactlyAsTheKeys) {
  static Frame keys[ROUND_STEPS];
  static Frame pad[ROUND_STEPS];
  play(BY_KEYS, keys);
  for (int driver : {BY_PAD_A, BY_PAD_TRIGGER}) {
    play(driver, pad);
    int boosting_steps = 0;
    for (int s = 0; s < ROUND_STEPS; s++) {
      ASSERT_EQ(std::memcmp(&keys[s].plane, &pad[s].plane, sizeof(Plane)), 0)
          << "driver " << driver << ", step " << s;
      ASSERT_EQ(keys[s].state, pad[s].state) << "driver " << driver << ", step " << s;
      ASSERT_EQ(keys[s].next_ring, pad[s].next_ring) << "step " << s;
      ASSERT_EQ(keys[s].time_left, pad[s].time_left) << "step " << s;
      ASSERT_EQ(keys[s].rng, pad[s].rng) << "step " << s;
      if (s > 0 && pad[s].plane.boost_energy < pad[s - 1].plane.boost_energy) boosting_steps++;
    }
    // The round ran, the plane turned and boosted: the comparison saw it.
    EXPECT_EQ(pad[ROUND_STEPS - 1].state, STATE_FLYING);
    EXPECT_GT(boosting_steps, 60) << "driver " << driver;
  }
}

TEST(FlightPad, HalfAStickBanksLessThanAKey) {
  float roll[2];
  for (int half = 0; half < 2; half++) {
    fresh_world();
    headless_reset();
    course_reset();
    game_state = STATE_FLYING;
    headless_pad_connect(0);
    headless_pad_stick(0, half ? -0.6f : -1.0f, 0.0f);
    passes(20);
    roll[half] = plane.roll;
  }
  EXPECT_GT(roll[1], 0.0f);
  EXPECT_LT(roll[1], roll[0]);
}

TEST(FlightPad, StartPausesAndBOrStartFliesOn) {
  fresh_world();
  headless_reset();
  course_reset();
  game_state = STATE_FLYING;
  headless_pad_connect(1);
  pass();
  const int buttons[] = {PAD_START, PAD_B, PAD_START, PAD_START, PAD_B, PAD_START, PAD_A};
  const int32_t states[] = {STATE_PAUSED, STATE_FLYING, STATE_PAUSED, STATE_FLYING,
                            STATE_FLYING, STATE_PAUSED, STATE_FLYING};
  for (int i = 0; i < 7; i++) {
    headless_pad_button(1, buttons[i], true);
    headless_pad_button(1, buttons[i], false);
    pass();
    EXPECT_EQ(game_state, states[i]) << "press " << i;
    const float t = time_left;
    passes(3);
    if (states[i] == STATE_PAUSED) {
      EXPECT_EQ(time_left, t) << "press " << i;
    }
  }
}

TEST(FlightPad, UnpluggedMidBoostTheBoostEnds) {
  fresh_world();
  headless_reset();
  course_reset();
  game_state = STATE_FLYING;
  headless_pad_connect(0);
  headless_pad_button(0, PAD_A, true);
  headless_pad_stick(0, 1.0f, 0.0f);
  passes(10);
  const float spent = plane.boost_energy;
  ASSERT_LT(spent, 1.0f);
  headless_pad_disconnect(0);
  passes(2);
  // The energy recharges again and the bank comes back towards level.
  EXPECT_GT(plane.boost_energy, spent);
  const float roll = plane.roll;
  passes(30);
  EXPECT_LT(std::fabs(plane.roll), std::fabs(roll));
}

}  // namespace
