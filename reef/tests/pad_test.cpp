// A pad in the reef: held hard, the stick swims exactly as the keys do; A
// dashes and starts, START pauses, B goes on; an unplugged pad leaves the
// fish coasting.
#include <cstring>

#include "reef/tests/reef_fixture.h"
#include "shell/controls.h"
#include "shell/keys.h"

namespace {

// One pass of the loop as the program runs it: the message drain, then the
// step.
void pass() {
  platform_pump_messages();
  shell_step();
}

void passes(int n) {
  for (int i = 0; i < n; i++) pass();
}

// What a player does, said once for the keys and once for the pad.
enum Move { MOVE_NONE, MOVE_RIGHT, MOVE_UP_RIGHT, MOVE_DOWN, MOVE_LEFT };
struct Beat {
  int step;
  int move;     // Move held from this step on
  bool action;  // a press of the action at this step (start on the title)
};

const Beat ROUND[] = {
    {20, MOVE_NONE, true},  // start
    {30, MOVE_RIGHT, false}, {90, MOVE_UP_RIGHT, false}, {120, MOVE_UP_RIGHT, true},
    {150, MOVE_DOWN, false}, {200, MOVE_LEFT, false},    {215, MOVE_LEFT, true},
    {260, MOVE_NONE, false}, {300, MOVE_NONE, true},
};
const int ROUND_STEPS = 330;

void hold_keys(int move, bool down) {
  switch (move) {
    case MOVE_RIGHT:
      down ? headless_key_down(VK_RIGHT) : headless_key_up(VK_RIGHT);
      break;
    case MOVE_UP_RIGHT:
      down ? headless_key_down('W') : headless_key_up('W');
      down ? headless_key_down('D') : headless_key_up('D');
      break;
    case MOVE_DOWN:
      down ? headless_key_down(VK_DOWN) : headless_key_up(VK_DOWN);
      break;
    case MOVE_LEFT:
      down ? headless_key_down('A') : headless_key_up('A');
      break;
    default:
      break;
  }
}

void hold_stick(int move) {
  const float xs[] = {0.0f, 1.0f, 1.0f, 0.0f, -1.0f};
  const float ys[] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f};
  headless_pad_stick(0, xs[move], ys[move]);
}

struct Frame {
  Player player;
  int32_t state;
  uint32_t rng;
};

// The round played through, the player's record after every step.
void play(bool pad, Frame* frames) {
  fresh_reef();
  if (pad) headless_pad_connect(0);
  int move = MOVE_NONE;
  int next = 0;
  for (int s = 0; s < ROUND_STEPS; s++) {
    if (next < (int)(sizeof ROUND / sizeof ROUND[0]) && ROUND[next].step == s) {
      const Beat& b = ROUND[next++];
      if (pad) {
        hold_stick(b.move);
        if (b.action) {
          headless_pad_button(0, PAD_A, true);
          headless_pad_button(0, PAD_A, false);
        }
      } else {
        hold_keys(move, false);
        hold_keys(b.move, true);
        if (b.action) {
          headless_key_down(VK_SPACE);
          headless_key_up(VK_SPACE);
        }
      }
      move = b.move;
    }
    pass();
    frames[s].player = player;
    frames[s].state = game_state;
    frames[s].rng = rng_state.load();
  }
}

TEST(ReefPad, AStickHeldHardSwimsAndDashesExactlyAsTheKeys) {
  static Frame keys[ROUND_STEPS];
  static Frame pad[ROUND_STEPS];
  play(false, keys);
  play(true, pad);
  int dashes = 0;
  for (int s = 0; s < ROUND_STEPS; s++) {
    ASSERT_EQ(std::memcmp(&keys[s].player, &pad[s].player, sizeof(Player)), 0) << "step " << s;
    ASSERT_EQ(keys[s].state, pad[s].state) << "step " << s;
    ASSERT_EQ(keys[s].rng, pad[s].rng) << "step " << s;
    if (s > 0 && pad[s].player.dash_time > pad[s - 1].player.dash_time) dashes++;
  }
  // The round ran and the dashes happened: the comparison saw the moves.
  EXPECT_EQ(pad[ROUND_STEPS - 1].state, STATE_PLAYING);
  EXPECT_EQ(dashes, 3);
}

TEST(ReefPad, HalfAStickSwimsSlowerThanAKeyButTheSameWay) {
  float speed[2];
  for (int half = 0; half < 2; half++) {
    fresh_reef();
    empty_round();
    headless_pad_connect(1);
    headless_pad_stick(1, half ? 0.6f : 1.0f, 0.0f);
    passes(30);
    speed[half] = player.vx;
    EXPECT_NEAR(player.vy, 0.0f, 1e-4f);
  }
  EXPECT_GT(speed[1], 0.0f);
  EXPECT_LT(speed[1], speed[0]);
}

TEST(ReefPad, StartPausesBGoesOnAndStartGoesOnToo) {
  fresh_reef();
  empty_round();
  headless_pad_connect(0);
  pass();
  struct Press {
    int button;
    int32_t state;
  };
  const Press presses[] = {
      {PAD_START, STATE_PAUSED}, {PAD_B, STATE_PLAYING},     {PAD_B, STATE_PLAYING},
      {PAD_START, STATE_PAUSED}, {PAD_START, STATE_PLAYING}, {PAD_START, STATE_PAUSED},
      {PAD_A, STATE_PLAYING},
  };
  for (const Press& p : presses) {
    headless_pad_button(0, p.button, true);
    pass();
    EXPECT_EQ(game_state, p.state) << "button " << p.button;
    headless_pad_button(0, p.button, false);
    passes(2);
    EXPECT_EQ(game_state, p.state) << "button " << p.button << " held";
  }
}

TEST(ReefPad, UnpluggedMidDashTheFishCoastsWithNothingHeld) {
  fresh_reef();
  empty_round();
  headless_pad_connect(0);
  headless_pad_stick(0, 1.0f, 0.0f);
  headless_pad_button(0, PAD_A, true);
  passes(10);
  ASSERT_GT(player.dash_time, 0.0f);
  headless_pad_disconnect(0);
  pass();
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.move_x, 0.0f);
  // Left alone the fish only slows down under drag, step after step.
  float vx = player.vx;
  for (int i = 0; i < 120; i++) {
    pass();
    ASSERT_LE(player.vx, vx) << "step " << i;
    vx = player.vx;
  }
  EXPECT_LT(player.vx, 10.0f);
  EXPECT_EQ(game_state, STATE_PLAYING);
}

}  // namespace
