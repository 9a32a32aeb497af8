// The reef under a lost focus: keys and the pointer held when the window
// loses the focus stop steering the fish at once, and it glides to a halt.
#include <cmath>

#include "harness/fault_test.h"
#include "reef/world.h"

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

}  // namespace
