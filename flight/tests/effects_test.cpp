// The particle pool: bursts into the lowest free slots, the generator left
// alone when nothing spawns, and the drift of live particles.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <ostream>

#include "flight/tests/support.h"

namespace {

// Starts each test with a zeroed pool on top of the world set-up. A slot is live while its life is
// above zero, so every slot begins free and a burst fills from index 0.
class Particles : public FlightWorld {
 protected:
  void SetUp() override {
    FlightWorld::SetUp();
    std::memset(particles, 0, sizeof particles);
  }
  // Only life decides whether a slot is taken, so the other fields keep the zeroes from SetUp and
  // a later write to a slot shows up.
  static void fill_all_but(std::initializer_list<int> free_slots) {
    for (Particle& p : particles) p.life = 1.0f;
    for (int i : free_slots) particles[i].life = 0.0f;
  }
  // Replays n steps of the 32-bit xorshift generator apart from the game's own code. Comparing the
  // result with rng_state pins the exact number of draws. The state must not be zero, since
  // xorshift maps zero to itself.
  static uint32_t draws_after(uint32_t state, int n) {
    for (int i = 0; i < n; i++) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
    }
    return state;
  }
};

TEST_F(Particles, FullPoolSpawnsNothingAndLeavesTheGenerator) {
  fill_all_but({});
  // A marker that differs from the burst's x of 1, so overwriting a live slot would be noticed.
  particles[5].x = 7.0f;
  rng_state.store(TEST_SEED);
  particle_burst(1.0f, 2.0f, 3.0f, 30, 14.0f, 2.0f, 0xFFFFE6A0u, 1.0f);
  EXPECT_EQ(rng_state.load(), TEST_SEED);
  EXPECT_EQ(particles[5].x, 7.0f);
  for (const Particle& p : particles) EXPECT_EQ(p.life, 1.0f);
}

// The pool is empty here, so it is the count and not a lack of room that stops the spawn.
TEST_F(Particles, ZeroCountSpawnsNothing) {
  rng_state.store(TEST_SEED);
  particle_burst(0.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f);
  EXPECT_EQ(rng_state.load(), TEST_SEED);
  EXPECT_EQ(live_particles(), 0);
}

TEST_F(Particles, LowestFreeSlotsFirst) {
  fill_all_but({3, 7, 10, 299});
  rng_state.store(TEST_SEED);
  particle_burst(1.0f, 2.0f, 3.0f, 2, 14.0f, 2.0f, 0xFF112233u, 1.0f);
  EXPECT_EQ(particles[3].color, 0xFF112233u);
  EXPECT_EQ(particles[7].color, 0xFF112233u);
  EXPECT_EQ(particles[10].life, 0.0f);
  EXPECT_EQ(particles[299].life, 0.0f);
  EXPECT_EQ(rng_state.load(), draws_after(TEST_SEED, 10));  // five draws each
}

TEST_F(Particles, BurstLargerThanTheFreeSlotsFillsThemAndStops) {
  fill_all_but({3, 7, 10, 299});
  rng_state.store(TEST_SEED);
  particle_burst(1.0f, 2.0f, 3.0f, 10, 14.0f, 2.0f, 0xFF112233u, 1.0f);
  for (int i : {3, 7, 10, 299}) {
    EXPECT_GT(particles[i].life, 0.0f) << "slot " << i;
    EXPECT_EQ(particles[i].color, 0xFF112233u) << "slot " << i;
  }
  // Four spawns at five draws each make 20; the six particles that found no slot draw nothing.
  EXPECT_EQ(rng_state.load(), draws_after(TEST_SEED, 20));  // only four spawned
}

TEST_F(Particles, SpawnsWithinTheirRanges) {
  // Asking for the whole pool gives the range checks as many samples as one burst can.
  particle_burst(5.0f, 6.0f, 7.0f, PARTICLE_COUNT, 10.0f, 2.0f, 0xFFFFFFFFu, 1.0f);
  float vy_min = 100.0f, vy_max = -100.0f;
  for (const Particle& p : particles) {
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(p.z, 7.0f);
    EXPECT_GE(p.vx, -10.0f);
    EXPECT_LT(p.vx, 10.0f);
    EXPECT_GE(p.vz, -10.0f);
    EXPECT_LT(p.vz, 10.0f);
    // With speed 10 the vertical range is 10 * (1.5u - 0.5) for u in [0, 1), so -5 up to but not
    // including 10.
    EXPECT_GE(p.vy, -5.0f);  // biased upward
    EXPECT_LT(p.vy, 10.0f);
    // Size argument 2 times (0.6 + 0.7u) gives 1.2 to 2.6.
    EXPECT_GE(p.size, 1.2f);
    EXPECT_LT(p.size, 2.6f);
    EXPECT_GE(p.life, 0.6f);
    EXPECT_LT(p.life, 1.2f);
    EXPECT_EQ(p.max_life, p.life);
    vy_min = std::min(vy_min, p.vy);
    vy_max = std::max(vy_max, p.vy);
  }
  // The bounds above would also pass if every value were the same; these two show that the draws
  // spread close to both ends.
  EXPECT_LT(vy_min, -4.0f);
  EXPECT_GT(vy_max, 9.0f);
}

TEST_F(Particles, DrawsInTheirOrder) {
  // vz, vy, vx, size, life: each from its own draw, in that order.
  rng_state.store(TEST_SEED);
  particle_burst(0.0f, 0.0f, 0.0f, 1, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f);
  float u[5];
  uint32_t x = TEST_SEED;
  for (float& v : u) {
    x = draws_after(x, 1);
    // The top 24 bits fit a float exactly, so the quotient cannot round up to 1.
    v = (float)(x >> 8) / 16777216.0f;  // in [0, 1)
  }
  const Particle& p = particles[0];
  EXPECT_FLOAT_EQ(p.vz, 2.0f * u[0] - 1.0f);
  EXPECT_FLOAT_EQ(p.vy, 1.5f * u[1] - 0.5f);
  EXPECT_FLOAT_EQ(p.vx, 2.0f * u[2] - 1.0f);
  EXPECT_FLOAT_EQ(p.size, 0.6f + 0.7f * u[3]);
  EXPECT_FLOAT_EQ(p.life, (1.0f + u[4]) * 0.6f);
}

TEST_F(Particles, StepDriftsAndSlowsLiveParticlesOnly) {
  particles[0] = Particle{0.0f, 10.0f, 0.0f, 60.0f, -30.0f, 6.0f, 0.5f, 0.5f, 1.0f, 0u};
  particles[1] = Particle{1.0f, 1.0f, 1.0f, 60.0f, 60.0f, 60.0f, 0.0f, 0.5f, 1.0f, 0u};
  const float dt = FIXED_STEP;
  particles_step(dt);
  EXPECT_FLOAT_EQ(particles[0].life, 0.5f - dt);
  // The move uses the velocity from before the slowdown: 60 * 1/60 is exactly 1, where the slowed
  // 58.5 would give 0.975.
  EXPECT_FLOAT_EQ(particles[0].x, 1.0f);
  EXPECT_FLOAT_EQ(particles[0].y, 9.5f);  // no gravity
  EXPECT_FLOAT_EQ(particles[0].z, 0.1f);
  EXPECT_FLOAT_EQ(particles[0].vx, 60.0f * (1.0f - 1.5f * dt));
  EXPECT_FLOAT_EQ(particles[0].vy, -30.0f * (1.0f - 1.5f * dt));
  EXPECT_EQ(particles[1].x, 1.0f);  // a free slot stays as it is
  EXPECT_EQ(particles[1].life, 0.0f);
  // A particle runs out after its life and then stands still.
  for (int i = 0; i < 40; i++) particles_step(dt);
  // A life of 0.5 is about 30 steps, and 41 have run by now.
  EXPECT_LE(particles[0].life, 0.0f);
  const float x = particles[0].x;
  particles_step(dt);
  EXPECT_EQ(particles[0].x, x);
}

struct BurstCase {
  int burst;
  int count;
  Color color;
  float life;  // the row's life argument
};

void PrintTo(const BurstCase& c, std::ostream* os) {
  *os << BURSTS[c.burst].name;
}

// The pool starts empty, so a burst of count particles occupies exactly slots 0 to count - 1.
class BurstRows : public Particles, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstRows, FireTheirRow) {
  const BurstCase& c = GetParam();
  fire_burst(c.burst, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(live_particles(), c.count);
  for (int i = 0; i < c.count; i++) {
    EXPECT_EQ(particles[i].color, c.color);
    EXPECT_GE(particles[i].life, 0.6f * c.life);
    EXPECT_LT(particles[i].life, 1.2f * c.life);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BurstRows,
                         ::testing::Values(BurstCase{BURST_RING, 30, 0xFFFFE6A0u, 1.0f},
                                           BurstCase{BURST_CRASH_FLASH, 60, 0xFFFFFFFFu, 1.6f},
                                           BurstCase{BURST_CRASH_EARTH, 40, 0xFFB89A70u, 1.4f},
                                           BurstCase{BURST_CRASH_SPRAY, 40, 0xFFBFE8FFu, 1.4f},
                                           BurstCase{BURST_SPARK, 1, 0xFFFFE6A0u, 0.5f}));

// game_update steps the particles before it switches on the state, so a finished round does not
// freeze them.
TEST_F(Particles, KeepFadingOnTheEndScreens) {
  game_state = STATE_CRASHED;
  fire_burst(BURST_CRASH_FLASH, 0.0f, 10.0f, 0.0f);
  const float life = particles[0].life;
  const float y = particles[0].y;
  step();
  EXPECT_LT(particles[0].life, life);
  EXPECT_NE(particles[0].y, y);
}

}  // namespace
