// The reef under a lost focus: keys and the pointer held when the window
// loses the focus stop steering the fish at once, and it glides to a halt.
#include "harness/fault_test.h"

#include <cmath>
#include <string>

#include "harness/model_kit.h"
#include "reef/world.h"
#include "shell/keys.h"

namespace {

float player_speed() {
  return std::hypot(player.vx, player.vy);
}

TEST_F(FaultTest, KeysHeldWhenTheFocusGoesStopSwimming) {
  start();
  enter_round();
  headless_key_down(VK_RIGHT);
  headless_key_down(VK_DOWN);
  harness_play(0.5);
  ASSERT_EQ(game_state, STATE_PLAYING);
  EXPECT_GT(player_speed(), 250.0f);

  headless_focus_lost();
  harness_pass(0.0);
  EXPECT_EQ(input.key_down[VK_RIGHT], 0);
  EXPECT_EQ(input.key_down[VK_DOWN], 0);
  // Water drag alone: 1 - 2.2 / 60 a step, about 4 % left after 1.5 s.
  harness_play(1.5);
  EXPECT_LT(player_speed(), 20.0f);
  // The key-up that the window sends once it has the focus back is harmless.
  headless_key_up(VK_RIGHT);
  headless_key_up(VK_DOWN);
  harness_play(0.5);
  EXPECT_LT(player_speed(), 10.0f);
}

TEST_F(FaultTest, APointerHeldWhenTheFocusGoesStopsPulling) {
  start();
  enter_round();
  float cx = 0.0f, cy = 0.0f;
  harness_canvas_to_client(100.0f, 600.0f, &cx, &cy);
  headless_pointer(POINTER_DOWN, cx, cy);
  harness_play(0.5);
  ASSERT_EQ(game_state, STATE_PLAYING);
  EXPECT_GT(player_speed(), 250.0f);

  headless_focus_lost();
  harness_pass(0.0);
  EXPECT_EQ(input.pointer_down, 0);
  harness_play(1.5);
  EXPECT_LT(player_speed(), 20.0f);
}

// The state-table checks catch a game that breaks the table: one step's
// move, the presses of the step, and what the check says (nothing for a
// step the table allows).
struct TableCase {
  const char* name;
  int s0, s1;
  float before, now;  // state_time before and after the step
  bool start, escape;
  const char* says;  // the start of the failure, or "" for none
};

TEST_F(FaultTest, StateTableChecksCatchWhatTheTableForbids) {
  const StateIds ids = {STATE_TITLE, STATE_PLAYING, STATE_PAUSED};
  const float t = 1.0f / 60.0f;
  const TableCase cases[] = {
      {"a quiet title step", STATE_TITLE, STATE_TITLE, 0.0f, t, false, false, ""},
      {"a start after the delay", STATE_TITLE, STATE_PLAYING, 0.3f, 0.0f, true, false, ""},
      {"a pause keeps the time", STATE_PLAYING, STATE_PAUSED, 2.0f, 2.0f + t, false, true, ""},
      {"a start press ignored", STATE_TITLE, STATE_TITLE, 1.0f, 1.0f + t, true, false,
       "a start press on the title"},
      {"a start too soon", STATE_TITLE, STATE_PLAYING, 0.1f, 0.0f, true, false,
       "the title started a round"},
      {"a start without a press", STATE_WON, STATE_PLAYING, 2.0f, 0.0f, false, false,
       "WON -> PLAYING without a start press"},
      {"a restart too soon", STATE_SWALLOWED, STATE_PLAYING, 1.0f, 0.0f, true, false,
       "SWALLOWED restarted"},
      {"a pause without Escape", STATE_PLAYING, STATE_PAUSED, 2.0f, 2.0f + t, false, false,
       "PLAYING -> PAUSED without Escape"},
      {"Escape ignored", STATE_PLAYING, STATE_PLAYING, 2.0f, 2.0f + t, false, true,
       "Escape did not pause"},
      {"no way back to the title", STATE_PLAYING, STATE_TITLE, 2.0f, 0.0f, false, false,
       "PLAYING -> TITLE is not a transition"},
      {"a stalled clock", STATE_PAUSED, STATE_PAUSED, 2.0f, 2.0f, false, false,
       "state_time went from"},
      {"a clock left running", STATE_PLAYING, STATE_WON, 2.0f, 2.0f + t, false, false,
       "state_time"},
      {"a state out of range", STATE_PLAYING, 7, 2.0f, 0.0f, false, false, "game_state 7"},
  };
  for (const TableCase& c : cases) {
    harness.failed = false;
    harness.failure[0] = '\0';
    check_state_table(ids, c.s0, c.s1, c.before, c.now, StepPresses{c.start, c.escape, false});
    const std::string failure = harness.failure;
    EXPECT_EQ(harness.failed, c.says[0] != '\0') << c.name << ": " << failure;
    EXPECT_EQ(failure.rfind(c.says, 0), 0u) << c.name << ": " << failure;
  }
  // A pad's B goes on from a pause, and a paused round must answer it.
  harness.failed = false;
  harness.failure[0] = '\0';
  check_state_table(ids, STATE_PAUSED, STATE_PLAYING, 2.0f, 2.0f + t,
                    StepPresses{false, false, true});
  EXPECT_FALSE(harness.failed) << harness.failure;
  check_state_table(ids, STATE_PAUSED, STATE_PAUSED, 2.0f, 2.0f + t,
                    StepPresses{false, false, true});
  EXPECT_EQ(std::string(harness.failure).rfind("a press did not resume", 0), 0u) << harness.failure;
  harness.failed = false;
  harness.failure[0] = '\0';
}

}  // namespace
