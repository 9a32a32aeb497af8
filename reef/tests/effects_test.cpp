// Particle bursts, the burst table, hsv_color and the bubbles.
#include <cmath>
#include <cstring>
#include <ostream>

#include "reef/tests/reef_fixture.h"

namespace {

TEST_F(RoundTest, BurstOfEighteenIntoFiveFreeSlots) {
  for (Particle& p : particles) p.life = 1.0f;
  const int free_slots[] = {3, 100, 200, 500, 899};
  for (int s : free_slots) particles[s].life = 0.0f;
  particles[100].life = -0.5f;  // a particle that ran out leaves its slot free
  uint32_t before = rng_state.load();
  spawn_burst(10.0f, 20.0f, 18, 200.0f, 9.0f, 0xFF123456u, 0.7f);
  for (int s : free_slots) {
    EXPECT_GT(particles[s].life, 0.0f) << s;
    EXPECT_EQ(particles[s].color, 0xFF123456u) << s;
  }
  EXPECT_EQ(live_particles(), PARTICLE_CAPACITY);
  // Four draws for each of the five particles placed, none for the rest;
  // the particles that were alive are untouched.
  EXPECT_FLOAT_EQ(particles[4].life, 1.0f);
  uint32_t after = rng_state.load();
  rng_state.store(before);
  for (int i = 0; i < 20; i++) rng_next();
  EXPECT_EQ(rng_state.load(), after);
}

TEST_F(RoundTest, BurstTakesTheLowestFreeSlots) {
  particles[1].life = 1.0f;
  spawn_burst(0.0f, 0.0f, 3, 10.0f, 1.0f, 0xFFFFFFFFu, 1.0f);
  EXPECT_GT(particles[0].life, 0.0f);
  EXPECT_GT(particles[2].life, 0.0f);
  EXPECT_GT(particles[3].life, 0.0f);
  EXPECT_LE(particles[4].life, 0.0f);
}

TEST_F(RoundTest, ParticleTakesItsFourDrawsInOrder) {
  float r[4];
  peek_draws(r, 4);
  spawn_burst(300.0f, 200.0f, 1, 200.0f, 9.0f, 0xFFABCDEFu, 0.7f);
  const Particle& p = particles[0];
  float a = 6.2831855f * r[0];
  float v = 200.0f * (0.2f + 0.8f * r[1]);
  EXPECT_FLOAT_EQ(p.x, 300.0f);
  EXPECT_FLOAT_EQ(p.y, 200.0f);
  EXPECT_FLOAT_EQ(p.vx, v * std::cos(a));
  EXPECT_FLOAT_EQ(p.vy, v * std::sin(a));
  EXPECT_FLOAT_EQ(p.life, 0.7f * 0.6f * (1.0f + r[2]));
  EXPECT_FLOAT_EQ(p.max_life, p.life);
  EXPECT_FLOAT_EQ(p.size, 9.0f * (0.6f + 0.7f * r[3]));
}

TEST_F(RoundTest, BurstSpeedsAndLivesStayInTheirRanges) {
  spawn_burst(0.0f, 0.0f, 900, 200.0f, 10.0f, 0, 1.0f);
  float vmin = 1e9f, vmax = 0.0f;
  for (const Particle& p : particles) {
    float v = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    vmin = std::fmin(vmin, v);
    vmax = std::fmax(vmax, v);
    EXPECT_GE(p.life, 0.6f);
    EXPECT_LT(p.life, 1.2f);
    EXPECT_GE(p.size, 6.0f);
    EXPECT_LT(p.size, 13.0f);
  }
  EXPECT_GE(vmin, 40.0f - 1e-3f);
  EXPECT_LT(vmin, 42.0f);
  EXPECT_LE(vmax, 200.0f + 1e-3f);
  EXPECT_GT(vmax, 198.0f);
}

TEST_F(RoundTest, ParticlesKeepAboutTenPercentAfterASecond) {
  Particle& p = particles[0];
  p.life = 2.0f;
  p.vx = 200.0f;
  p.vy = -100.0f;
  update_particles(FIXED_STEP);
  // Moved with the velocity before damping.
  EXPECT_FLOAT_EQ(p.x, 200.0f / 60.0f);
  EXPECT_FLOAT_EQ(p.y, -100.0f / 60.0f);
  update_particles(FIXED_STEP);
  update_particles(FIXED_STEP);
  for (int i = 3; i < 60; i++) update_particles(FIXED_STEP);
  EXPECT_NEAR(p.vx / 200.0f, 0.106f, 0.002f);
  EXPECT_NEAR(p.vy / -100.0f, 0.106f, 0.002f);
  EXPECT_NEAR(p.life, 1.0f, 1e-4f);
  for (int i = 0; i < 61; i++) update_particles(FIXED_STEP);
  EXPECT_LE(p.life, 0.0f);
  float x_dead = p.x;
  update_particles(FIXED_STEP);
  EXPECT_FLOAT_EQ(p.x, x_dead);  // a free slot does not move
}

struct HsvCase {
  float h, s;
  Color expected;
};

void PrintTo(const HsvCase& c, std::ostream* os) {
  *os << "h " << c.h << " s " << c.s;
}

class Hsv : public ::testing::TestWithParam<HsvCase> {};

TEST_P(Hsv, ConvertsHueAndSaturation) {
  const HsvCase& c = GetParam();
  EXPECT_EQ(hsv_color(c.h, c.s), c.expected) << c.h << " " << c.s;
}

INSTANTIATE_TEST_SUITE_P(
    Reef, Hsv,
    ::testing::Values(HsvCase{0.0f, 0.5f, 0xFFFF8080u}, HsvCase{0.0f, 0.6f, 0xFFFF6666u},
                      HsvCase{0.0f, 0.0f, 0xFFFFFFFFu}, HsvCase{0.0f, 1.0f, 0xFFFF0000u},
                      HsvCase{1.0f / 3.0f, 1.0f, 0xFF00FF00u}, HsvCase{0.5f, 0.5f, 0xFF80FFFFu},
                      HsvCase{2.0f / 3.0f, 1.0f, 0xFF0000FFu}, HsvCase{0.25f, 0.5f, 0xFFBFFF80u},
                      HsvCase{1.25f, 0.5f, 0xFFBFFF80u}, HsvCase{-0.75f, 0.5f, 0xFFBFFF80u},
                      HsvCase{0.9f, 1.0f, 0xFFFF0099u},
                      // Just below a whole hue the fraction rounds up to 1: red again.
                      HsvCase{-1e-9f, 0.5f, 0xFFFF8080u}, HsvCase{-3e-8f, 1.0f, 0xFFFF0000u},
                      // Saturation outside 0..1 is clamped channel by channel.
                      HsvCase{0.0f, 1.5f, 0xFFFF0000u}));

TEST(BurstTable, RowsAsTheGameFiresThem) {
  struct Row {
    int burst;
    int count;
    float speed, size, saturation, life;
    Color color;
  };
  const Row rows[] = {
      {BURST_MOTE_EATEN, 4, 60.0f, 6.0f, 0.5f, 0.4f, 0},
      {BURST_FISH_EATEN, 18, 200.0f, 9.0f, 0.6f, 0.7f, 0},
      {BURST_DASH, 14, 160.0f, 7.0f, 0.0f, 0.5f, 0xFF7FE8FFu},
      {BURST_DASH_TRAIL, 1, 40.0f, 8.0f, 0.0f, 0.5f, 0xFF7FE8FFu},
      {BURST_STING, 24, 240.0f, 8.0f, 0.0f, 0.6f, 0xFFFF7FE0u},
      {BURST_SWALLOWED, 90, 380.0f, 16.0f, 0.0f, 1.4f, 0xFF9FF6FFu},
      {BURST_LEVEL_UP, 40, 300.0f, 10.0f, 0.0f, 0.9f, 0xFFFFF2B0u},
      {BURST_WIN, 160, 520.0f, 18.0f, 0.0f, 2.0f, 0xFFFFF2B0u},
      {BURST_WON_SPARKLE, 1, 40.0f, 10.0f, 0.5f, 1.5f, 0},
  };
  for (const Row& row : rows) {
    fresh_reef();
    memset(particles, 0, sizeof particles);
    fire_burst(row.burst, 100.0f, 200.0f, 0.3f);
    Color color = row.saturation > 0.0f ? hsv_color(0.3f, row.saturation) : row.color;
    EXPECT_EQ(live_particles(), row.count) << row.burst;
    for (const Particle& p : particles) {
      if (p.life <= 0.0f) continue;
      EXPECT_EQ(p.color, color) << row.burst;
      EXPECT_LE(std::sqrt(p.vx * p.vx + p.vy * p.vy), row.speed * 1.0001f) << row.burst;
      EXPECT_GE(p.life, row.life * 0.6f * 0.9999f) << row.burst;
      EXPECT_LT(p.life, row.life * 1.2f) << row.burst;
      EXPECT_GE(p.size, row.size * 0.6f * 0.9999f) << row.burst;
      EXPECT_LT(p.size, row.size * 1.3f) << row.burst;
      EXPECT_FLOAT_EQ(p.x, 100.0f);
    }
  }
}

TEST_F(ReefTest, BubblesArePlacedThenRiseAndSway) {
  fresh_reef();
  for (const Bubble& b : bubbles) {
    EXPECT_GE(b.x, 0.0f);
    EXPECT_LT(b.x, 1280.0f);
    EXPECT_GE(b.size, 2.0f);
    EXPECT_LT(b.size, 7.0f);
    EXPECT_GE(b.rise_speed, 20.0f);
    EXPECT_LT(b.rise_speed, 60.0f);
  }
  Bubble& b = bubbles[3];
  b.x = 400.0f;
  b.y = 300.0f;
  b.rise_speed = 30.0f;
  b.phase = 0.5f;
  shell_clock = 1.0f;
  update_bubbles(FIXED_STEP);
  EXPECT_FLOAT_EQ(b.y, 300.0f - 30.0f / 60.0f);
  EXPECT_FLOAT_EQ(b.x, 400.0f + 10.0f * std::sin(0.5f + 2.0f) / 60.0f);
}

TEST_F(ReefTest, BubbleAboveTheTopStartsAgainBelow) {
  for (Bubble& b : bubbles) b.y = 300.0f;
  Bubble& b = bubbles[0];
  b.x = 400.0f;
  b.y = -9.8f;
  b.size = 4.0f;
  b.rise_speed = 30.0f;
  b.phase = 2.0f;
  float r[1];
  peek_draws(r, 1);
  update_bubbles(FIXED_STEP);
  EXPECT_FLOAT_EQ(b.y, 730.0f);
  EXPECT_FLOAT_EQ(b.x, 1280.0f * r[0]);  // a new x and no sway in this step
  EXPECT_FLOAT_EQ(b.size, 4.0f);
  EXPECT_FLOAT_EQ(b.rise_speed, 30.0f);
  EXPECT_FLOAT_EQ(b.phase, 2.0f);
}

TEST_F(ReefTest, ParticlesMoveOnTheTitleAndEndScreens) {
  const int states[] = {STATE_TITLE, STATE_WON, STATE_SWALLOWED};
  for (int s : states) {
    game_state = s;
    memset(particles, 0, sizeof particles);
    particles[0].life = 5.0f;
    particles[0].vx = 60.0f;
    run_steps(1);
    EXPECT_FLOAT_EQ(particles[0].x, 1.0f) << s;
  }
}

}  // namespace
