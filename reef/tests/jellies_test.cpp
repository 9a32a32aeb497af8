// Jellies: spawning, rising, and the sting with its shrink and throw.
#include <cmath>
#include <cstring>
#include <ostream>

#include "reef/tests/reef_fixture.h"
#include "shell/keys.h"

namespace {

TEST_F(RoundTest, SpawnJellyDrawsInItsOrder) {
  const int levels[] = {1, 4};
  for (int l : levels) {
    memset(jellies, 0, sizeof jellies);
    jellies[0].active = 1;
    level = l;
    float r[4];
    peek_draws(r, 4);
    spawn_jelly();
    const Jelly& j = jellies[1];
    EXPECT_EQ(j.active, 1);
    EXPECT_FLOAT_EQ(j.size, 26.0f + 4.0f * (float)l + 12.0f * r[0]);
    EXPECT_FLOAT_EQ(j.x, 150.0f + 980.0f * r[1]);
    EXPECT_FLOAT_EQ(j.y, 800.0f);
    EXPECT_FLOAT_EQ(j.phase, 10.0f * r[2]);
    EXPECT_FLOAT_EQ(j.hue, 0.75f + 0.2f * r[3]);
  }
  // All four taken: nothing, and no draws.
  for (Jelly& j : jellies) j.active = 1;
  uint32_t before = rng_state.load();
  spawn_jelly();
  EXPECT_EQ(rng_state.load(), before);
}

TEST_F(RoundTest, JelliesRiseInStrokesAndSway) {
  struct Case {
    float phase;
  };
  const Case cases[] = {{0.0f}, {0.7f}, {2.0f}};
  for (const Case& c : cases) {
    Jelly& j = put_jelly(0, 500.0f, 600.0f, 30.0f);
    j.phase = c.phase;
    update_jellies(FIXED_STEP);
    float ph = c.phase + FIXED_STEP;
    EXPECT_FLOAT_EQ(j.phase, ph);
    EXPECT_NEAR(j.y, 600.0f - (22.0f + 40.0f * std::fmax(0.0f, std::sin(2.2f * ph))) / 60.0f,
                1e-4f);
    EXPECT_NEAR(j.x, 500.0f + 14.0f * std::sin(0.6f * ph) / 60.0f, 1e-4f);
  }
  // Freed once well above the top edge.
  Jelly& j = put_jelly(0, 500.0f, -89.5f, 30.0f);
  j.phase = 2.0f;  // between strokes: 22 units/s
  update_jellies(FIXED_STEP);
  EXPECT_EQ(j.active, 1);
  update_jellies(FIXED_STEP);
  EXPECT_EQ(j.active, 0);
}

struct StingCase {
  const char* name;
  float jelly_dy;  // jelly centre minus player centre, y only
  bool stung;
};

void PrintTo(const StingCase& c, std::ostream* os) {
  *os << c.name;
}

class StingZone : public RoundTest, public ::testing::WithParamInterface<StingCase> {};

// Player 14, jelly 30: from above within 0.6 x 14 + 1.2 x 30 = 44.4, from
// below within 0.6 x 14 + 0.6 x 30 = 26.4.
TEST_P(StingZone, TheZoneSitsUnderTheBell) {
  const StingCase& c = GetParam();
  put_jelly(0, player.x, player.y + c.jelly_dy, 30.0f);
  EXPECT_EQ(sting_player(), c.stung) << c.name;
  EXPECT_EQ(player.hurt_time > 0.0f, c.stung) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Reef, StingZone,
                         ::testing::Values(StingCase{"above, inside", -44.3f, true},
                                           StingCase{"above, outside", -44.5f, false},
                                           StingCase{"below, inside", 26.3f, true},
                                           StingCase{"below, outside", 26.5f, false},
                                           StingCase{"at the centre", 0.0f, true}));

TEST_F(RoundTest, StingShrinksToNoLessThanTheStartSize) {
  struct Case {
    float before, after;
  };
  const Case cases[] = {{15.0f, 14.0f}, {50.0f, 43.0f}, {14.0f, 14.0f}, {30.0f, 25.8f}};
  for (const Case& c : cases) {
    empty_round();
    player.size = c.before;
    put_jelly(0, player.x - 10.0f, player.y, 30.0f);
    ASSERT_TRUE(sting_player());
    EXPECT_NEAR(player.size, c.after, 1e-4f) << c.before;
    EXPECT_FLOAT_EQ(player.hurt_time, 1.6f);
    EXPECT_FLOAT_EQ(shake, 8.0f);
    EXPECT_EQ(live_particles(), 24);
    EXPECT_EQ(voices_at(330.0f), 1);
    EXPECT_EQ(voices_at(5000.0f), 1);
  }
}

TEST_F(RoundTest, StingThrowsThePlayerAwayFromTheBell) {
  struct Case {
    float jx, jy;  // jelly centre relative to the player
    float vx, vy;  // expected velocity
  };
  const Case cases[] = {
      {-10.0f, 0.0f, 420.0f, 0.0f},
      {0.0f, -30.0f, 0.0f, 420.0f},  // from above: thrown down, though the zone sits lower
      {15.0f, 20.0f, -252.0f, -336.0f},
      {0.0f, 0.0f, 0.0f, 0.0f},  // centres together
  };
  for (const Case& c : cases) {
    empty_round();
    player.vx = -999.0f;
    player.vy = 555.0f;
    put_jelly(0, player.x + c.jx, player.y + c.jy, 30.0f);
    ASSERT_TRUE(sting_player());
    EXPECT_NEAR(player.vx, c.vx, 1e-3f);
    EXPECT_NEAR(player.vy, c.vy, 1e-3f);
  }
}

TEST_F(RoundTest, TwoJelliesStingOnce) {
  player.size = 30.0f;
  put_jelly(0, player.x - 10.0f, player.y, 30.0f);
  put_jelly(2, player.x + 10.0f, player.y, 30.0f);
  EXPECT_TRUE(sting_player());
  EXPECT_NEAR(player.size, 25.8f, 1e-4f);
  EXPECT_FLOAT_EQ(player.vx, 420.0f);  // from the first jelly in slot order
  EXPECT_EQ(voices_at(330.0f), 1);
  EXPECT_EQ(live_particles(), 24);
  // Protected: no jelly stings again until hurt_time runs out.
  EXPECT_FALSE(sting_player());
  player.hurt_time = 0.0f;
  EXPECT_TRUE(sting_player());
}

TEST_F(RoundTest, StingInADashStepReplacesTheDash) {
  input.key_down[VK_RIGHT] = 1;
  press_key(VK_SPACE);
  put_jelly(0, player.x + 20.0f, player.y - 10.0f, 30.0f);
  jellies[0].phase = 2.0f;
  run_steps(1);
  EXPECT_GT(player.dash_time, 0.0f);  // the dash happened
  float dx = player.x - jellies[0].x;
  float dy = player.y - jellies[0].y;
  float d = std::sqrt(dx * dx + dy * dy);
  EXPECT_NEAR(player.vx, 420.0f * dx / d, 1e-3f);
  EXPECT_NEAR(player.vy, 420.0f * dy / d, 1e-3f);
  EXPECT_EQ(voices_at(3000.0f), 1);
  EXPECT_EQ(voices_at(330.0f), 1);
}

TEST_F(RoundTest, AStingNeverLowersTheLevel) {
  player.size = 24.5f;
  level = 1;
  put_jelly(0, player.x, player.y, 30.0f);
  run_steps(1);
  EXPECT_NEAR(player.size, 0.86f * 24.5f, 1e-4f);
  EXPECT_EQ(level, 1);
  EXPECT_FLOAT_EQ(glow.load(), (player.size - 14.0f) / 48.0f);
  EXPECT_FLOAT_EQ(shake, 8.0f);
}

}  // namespace
