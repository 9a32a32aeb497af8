// The plane under a lost focus: a bank and a boost held when the window
// loses the focus end at once; the plane levels out and recharges.
#include "harness/fault_test.h"

#include <cmath>

#include "flight/world.h"
#include "shell/keys.h"

namespace {

TEST_F(FaultTest, KeysHeldWhenTheFocusGoesStopSteeringAndBoosting) {
  start();
  enter_round();
  headless_key_down(KEY_D);
  headless_key_down(VK_SPACE);
  harness_play(0.5);
  ASSERT_EQ(game_state, STATE_FLYING);
  EXPECT_LT(plane.roll, -0.6f);  // banked right
  const float energy = plane.boost_energy;
  EXPECT_LT(energy, 0.8f);

  headless_focus_lost();
  harness_pass(0.0);
  EXPECT_EQ(input.key_down[KEY_D], 0);
  EXPECT_EQ(input.key_down[VK_SPACE], 0);
  harness_play(1.5);
  ASSERT_EQ(game_state, STATE_FLYING);
  // Relaxing at 3.5 a second: under 1 % of the bank is left.
  EXPECT_LT(std::fabs(plane.roll), 0.01f);
  // Recharging at 0.08 a second, not spending.
  EXPECT_GT(plane.boost_energy, energy);
  headless_key_up(KEY_D);
  headless_key_up(VK_SPACE);
  harness_play(0.2);
  EXPECT_LT(std::fabs(plane.roll), 0.01f);
}

TEST_F(FaultTest, APointerHeldWhenTheFocusGoesStopsSteering) {
  start();
  enter_round();
  float cx = 0.0f, cy = 0.0f;
  harness_canvas_to_client(1000.0f, 420.0f, &cx, &cy);  // full bank to the right
  headless_pointer(POINTER_DOWN, cx, cy);
  harness_play(0.5);
  ASSERT_EQ(game_state, STATE_FLYING);
  EXPECT_LT(plane.roll, -0.6f);

  headless_focus_lost();
  harness_pass(0.0);
  EXPECT_EQ(input.pointer_down, 0);
  harness_play(1.5);
  ASSERT_EQ(game_state, STATE_FLYING);
  EXPECT_LT(std::fabs(plane.roll), 0.01f);
}

}  // namespace
