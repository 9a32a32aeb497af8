// The player's fish: steering by keys and pointer, the soft speed limit and
// drag, the dash and its cool-down, turning and the bounds.
#include <cmath>
#include <cstring>
#include <ostream>

#include "reef/tests/reef_fixture.h"
#include "shell/keys.h"

namespace {

float speed() {
  return std::sqrt(player.vx * player.vx + player.vy * player.vy);
}

// One step from rest at the centre: the thrust of the step after drag.
const float THRUST = 1500.0f / 60.0f * (1.0f - 2.2f / 60.0f);

struct SteerCase {
  const char* name;
  int keys[3];       // held keys, 0 for none
  float pointer_dx;  // pointer offset from the fish; NAN: not held
  float pointer_dy;
  float vx, vy;  // expected velocity, in units of THRUST
};

void PrintTo(const SteerCase& c, std::ostream* os) {
  *os << c.name;
}

class Steering : public RoundTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, DirectionFromKeysAndPointer) {
  const SteerCase& c = GetParam();
  for (int k : c.keys) {
    if (k) input.key_down[k] = 1;
  }
  if (!std::isnan(c.pointer_dx)) {
    input.pointer_down = 1;
    input.pointer_x = player.x + c.pointer_dx;
    input.pointer_y = player.y + c.pointer_dy;
  }
  player_steps(1);
  EXPECT_NEAR(player.vx, c.vx * THRUST, 1e-3f) << c.name;
  EXPECT_NEAR(player.vy, c.vy * THRUST, 1e-3f) << c.name;
}

const float H = std::sqrt(0.5f);
INSTANTIATE_TEST_SUITE_P(
    Reef, Steering,
    ::testing::Values(
        SteerCase{"right", {VK_RIGHT, 0, 0}, NAN, 0, 1, 0},
        SteerCase{"D", {'D', 0, 0}, NAN, 0, 1, 0},
        SteerCase{"A and W", {'A', 'W', 0}, NAN, 0, -H, -H},
        SteerCase{"left and right cancel", {VK_LEFT, VK_RIGHT, 0}, NAN, 0, 0, 0},
        SteerCase{"up, left and right", {VK_UP, VK_LEFT, VK_RIGHT}, NAN, 0, 0, -1},
        SteerCase{"S down", {'S', 0, 0}, NAN, 0, 0, 1},
        SteerCase{"pointer in the dead zone leaves the keys", {VK_UP, 0, 0}, 10, 0, 0, -1},
        SteerCase{"pointer at the dead zone's edge", {0, 0, 0}, 12, 0, 0, 0},
        SteerCase{"pointer at 45 pulls with half strength", {VK_UP, 0, 0}, 45, 0, 0.5f, 0},
        SteerCase{"pointer at 90 pulls fully", {0, 0, 0}, 0, -90, 0, -1},
        SteerCase{"pointer far away", {0, 0, 0}, -300, 400, -0.6f, 0.8f}));

TEST_F(RoundTest, HeldKeySettlesAboveTheSoftLimit) {
  struct Case {
    float size;
    float settled;
  };
  const Case cases[] = {{14.0f, 345.6f}, {62.0f, 297.1f}};
  for (const Case& c : cases) {
    memset(&player, 0, sizeof player);
    player.x = 640.0f;
    player.y = 360.0f;
    player.size = c.size;
    input.key_down[VK_RIGHT] = 1;
    player_steps(600);
    EXPECT_NEAR(player.vx, c.settled, 0.1f) << c.size;
    EXPECT_FLOAT_EQ(player.vy, 0.0f);
    // Hitting the bound leaves the velocity alone.
    EXPECT_FLOAT_EQ(player.x, 1280.0f - c.size);
  }
}

TEST_F(RoundTest, DashCarriesAndBleedsOff) {
  input.key_down[VK_RIGHT] = 1;
  player_steps(600);
  player.x = 200.0f;
  press_key(VK_SPACE);
  player_steps(1);
  EXPECT_FLOAT_EQ(player.dash_time, 0.28f);
  EXPECT_FLOAT_EQ(player.dash_cooldown, 1.3f);
  player_steps(1);
  EXPECT_NEAR(speed(), 838.0f, 1.0f);
  int steps = 1;
  while (player.dash_time > 0.0f && steps < 100) {
    player_steps(1);
    steps++;
  }
  EXPECT_EQ(steps, 17);
  EXPECT_NEAR(speed(), 704.0f, 1.5f);
  player.x = 200.0f;
  player_steps(24);
  EXPECT_NEAR(speed(), 350.0f, 5.0f);
}

TEST_F(RoundTest, DashPressDuringTheCoolDownIsLost) {
  struct Case {
    int steps_after;
    bool dashes;
  };
  const Case cases[] = {{60, false}, {77, false}, {78, true}, {120, true}};
  for (const Case& c : cases) {
    empty_round();
    press_key('K');
    player_steps(1);
    ASSERT_FLOAT_EQ(player.dash_cooldown, 1.3f);
    player_steps(c.steps_after - 1);
    clear_voices();
    float vx_before = player.vx;
    press_key(VK_SHIFT);
    player_steps(1);
    EXPECT_EQ(player.dash_cooldown == 1.3f, c.dashes) << c.steps_after;
    EXPECT_EQ(voices_at(3000.0f), c.dashes ? 1 : 0) << c.steps_after;
    EXPECT_EQ(player.vx > vx_before + 500.0f, c.dashes) << c.steps_after;
    // A lost press is not queued.
    if (!c.dashes) {
      player_steps(100);
      EXPECT_LT(player.dash_cooldown, 1.0f);
    }
  }
}

TEST_F(RoundTest, DashDirection) {
  struct Case {
    const char* name;
    int key;
    float pointer_dx;  // NAN: not held
    float heading;
    float dx, dy;
  };
  const float PI = 3.14159265f;
  const Case cases[] = {
      {"facing down, no input", 0, NAN, PI / 2.0f, 0.0f, 1.0f},
      {"facing left, no input", 0, NAN, PI, -1.0f, 0.0f},
      {"key up wins over the heading", VK_UP, NAN, 0.0f, 0.0f, -1.0f},
      {"a half-strength pointer still dashes fully", 0, 45.0f, PI, 1.0f, 0.0f},
      {"a pointer in the dead zone leaves the heading", 0, 5.0f, PI / 2.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    empty_round();
    player.heading = c.heading;
    if (c.key) input.key_down[c.key] = 1;
    if (!std::isnan(c.pointer_dx)) {
      input.pointer_down = 1;
      input.pointer_x = player.x + c.pointer_dx;
      input.pointer_y = player.y;
    }
    float thrust_vx = 0.0f, thrust_vy = 0.0f;
    {
      // The same step without the press gives the swimming part.
      Player saved = player;
      player_steps(1);
      thrust_vx = player.vx;
      thrust_vy = player.vy;
      player = saved;
    }
    press_key('X');
    player_steps(1);
    EXPECT_NEAR(player.vx - thrust_vx, 520.0f * c.dx, 1e-3f) << c.name;
    EXPECT_NEAR(player.vy - thrust_vy, 520.0f * c.dy, 1e-3f) << c.name;
    // The dash burst leaves from the tail; the trail particle, if any, from
    // the centre.
    int at_tail = 0;
    for (const Particle& p : particles) {
      if (p.life <= 0.0f) continue;
      if (std::fabs(p.x - (player.x - player.size * c.dx)) < 1e-3f &&
          std::fabs(p.y - (player.y - player.size * c.dy)) < 1e-3f) {
        at_tail++;
      }
    }
    EXPECT_EQ(at_tail, 14) << c.name;
  }
}

TEST_F(RoundTest, DashTrailFollowsWhileDashing) {
  press_key(VK_SPACE);
  player_steps(18);  // the dash step and 17 more
  EXPECT_FLOAT_EQ(player.dash_time, 0.0f);
  // With probability 0.8 in each of the 17 dashing steps, beside the 14 of
  // the burst.
  int trail = live_particles() - 14;
  EXPECT_GE(trail, 8);
  EXPECT_LE(trail, 17);
  player_steps(10);
  EXPECT_EQ(live_particles(), 14 + trail);
}

TEST_F(RoundTest, TurningFollowsTheMotionAboveTwentyUnits) {
  struct Case {
    float vx, vy, heading, expected;
  };
  const float PI = 3.14159265f;
  const float K = 9.0f / 60.0f;
  const Case cases[] = {
      {15.0f, 0.0f, 1.0f, 1.0f},  // slow: keeps its heading
      {0.0f, 100.0f, 0.0f, PI / 2.0f * K},
      {100.0f, 0.0f, 1.0f, 1.0f - K},
      // Across the back: from 3.0 towards -3.0 the short way, through pi.
      {100.0f * std::cos(-3.0f), 100.0f * std::sin(-3.0f), 3.0f, 3.0f + (2.0f * PI - 6.0f) * K},
  };
  for (const Case& c : cases) {
    empty_round();
    // Drag first scales the velocity; the direction stays.
    player.vx = c.vx / (1.0f - 2.2f / 60.0f);
    player.vy = c.vy / (1.0f - 2.2f / 60.0f);
    player.heading = c.heading;
    player_steps(1);
    EXPECT_NEAR(player.heading, c.expected, 1e-4f) << c.vx << " " << c.vy;
  }
}

TEST_F(RoundTest, DragSlowsAFishWithNoInput) {
  player.vx = 100.0f;
  player_steps(3);
  EXPECT_NEAR(player.vx, 100.0f * std::pow(1.0f - 2.2f / 60.0f, 3.0f), 1e-3f);
}

TEST_F(RoundTest, BoundsHoldTheFishInsideTheReef) {
  struct Case {
    float x, y, ex, ey;
  };
  const Case cases[] = {
      {-100.0f, -100.0f, 50.0f, 95.0f},
      {2000.0f, 2000.0f, 1230.0f, 685.0f},
      {640.0f, 360.0f, 640.0f, 360.0f},
  };
  for (const Case& c : cases) {
    empty_round();
    player.size = 50.0f;
    player.x = c.x;
    player.y = c.y;
    player_steps(1);
    EXPECT_FLOAT_EQ(player.x, c.ex);
    EXPECT_FLOAT_EQ(player.y, c.ey);
  }
}

TEST_F(RoundTest, TimersRunOutAfterWholeSteps) {
  struct Case {
    float* timer;
    float start;
    int steps;  // steps until it reads 0
  };
  const Case cases[] = {{&player.dash_time, 0.28f, 17},
                        {&player.dash_cooldown, 1.3f, 78},
                        {&player.hurt_time, 1.6f, 96},
                        {&player.hurt_time, 0.01f, 1}};
  for (const Case& c : cases) {
    empty_round();
    *c.timer = c.start;
    player_steps(c.steps - 1);
    EXPECT_GT(*c.timer, 0.005f) << c.start;
    player_steps(1);
    EXPECT_EQ(*c.timer, 0.0f) << c.start;
    player_steps(1);
    EXPECT_EQ(*c.timer, 0.0f) << c.start;
  }
}

TEST_F(RoundTest, ThePlayerStaysStillOutsideARound) {
  const int states[] = {STATE_TITLE, STATE_WON, STATE_SWALLOWED, STATE_PAUSED};
  for (int s : states) {
    empty_round();
    game_state = s;
    player.vx = 100.0f;
    input.key_down[VK_RIGHT] = 1;
    run_steps(10);
    EXPECT_FLOAT_EQ(player.x, 640.0f) << s;
    EXPECT_FLOAT_EQ(player.vx, 100.0f) << s;
  }
}

}  // namespace
