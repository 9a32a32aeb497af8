// The school and the motes: spawning, swimming, leaving, and the player's
// meetings with fish (eaten, swallowing, bumping).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "reef/tests/reef_fixture.h"

namespace {

TEST_F(RoundTest, SpawnFishDrawsInItsOrder) {
  const uint32_t seeds[] = {1u, 0xDEADBEEFu, 0x0BADF00Du, 12345u, 0x80000000u, 777u};
  for (uint32_t seed : seeds) {
    memset(fish, 0, sizeof fish);
    fish[0].active = 1;  // the next fish takes the lowest free slot
    rng_state.store(seed);
    float r[7];
    peek_draws(r, 7);
    spawn_fish();
    const Fish& f = fish[1];
    bool big = r[0] < 0.22f;
    float size = big ? std::min(130.0f, 14.0f * (1.25f + 0.75f * r[1]))
                     : std::max(6.0f, 14.0f * (0.35f + 0.5f * r[1]));
    bool right = r[2] >= 0.5f;
    float speed = (55.0f + 65.0f * r[4]) * (size > 14.0f ? 0.85f : 1.0f);
    EXPECT_EQ(f.active, 1);
    EXPECT_FLOAT_EQ(f.size, size) << seed;
    EXPECT_FLOAT_EQ(f.y, 90.0f + 560.0f * r[3]) << seed;
    EXPECT_FLOAT_EQ(f.x, right ? 1300.0f + 2.0f * size : -20.0f - 2.0f * size) << seed;
    EXPECT_FLOAT_EQ(f.vx, right ? -speed : speed) << seed;
    EXPECT_FLOAT_EQ(f.vy, 0.0f);
    EXPECT_FLOAT_EQ(f.hue, r[5]) << seed;
    EXPECT_FLOAT_EQ(f.swim_phase, 10.0f * r[6]) << seed;
    EXPECT_FLOAT_EQ(f.heading, right ? 3.14159265f : 0.0f) << seed;
    EXPECT_EQ(count_fish(), 2);
  }
}

TEST_F(RoundTest, SpawnedSizesFollowThePlayer) {
  struct Case {
    int level;
    float big_share;
  };
  const Case cases[] = {{0, 0.22f}, {4, 0.38f}};
  for (const Case& c : cases) {
    level = c.level;
    float small_min = 1e9f, small_max = 0.0f, big_min = 1e9f, big_max = 0.0f;
    int bigs = 0;
    const int N = 5000;
    for (int i = 0; i < N; i++) {
      memset(fish, 0, sizeof fish);
      spawn_fish();
      float s = fish[0].size;
      if (s > 14.0f) {
        bigs++;
        big_min = std::min(big_min, s);
        big_max = std::max(big_max, s);
        EXPECT_LT(std::fabs(fish[0].vx), 120.0f * 0.85f + 1e-3f);
      } else {
        small_min = std::min(small_min, s);
        small_max = std::max(small_max, s);
      }
      EXPECT_GE(fish[0].y, 90.0f);
      EXPECT_LT(fish[0].y, 650.0f);
    }
    EXPECT_FLOAT_EQ(small_min, 6.0f);  // 4.9 raised to the floor
    EXPECT_LT(small_max, 11.9f);
    EXPECT_GT(small_max, 11.8f);
    EXPECT_GE(big_min, 17.5f);
    EXPECT_LT(big_min, 17.6f);
    EXPECT_LT(big_max, 28.0f);
    EXPECT_GT(big_max, 27.9f);
    EXPECT_NEAR((float)bigs / N, c.big_share, 0.02f) << c.level;
  }
}

TEST_F(RoundTest, BigFishAreCappedAt130) {
  player.size = 80.0f;  // beyond any real round, where the cap bites
  int capped = 0;
  for (int i = 0; i < 2000; i++) {
    memset(fish, 0, sizeof fish);
    spawn_fish();
    EXPECT_LE(fish[0].size, 130.0f);
    capped += fish[0].size == 130.0f ? 1 : 0;
  }
  EXPECT_GT(capped, 0);
}

TEST_F(RoundTest, FullSchoolRefusesAndDrawsNothing) {
  for (int i = 0; i < FISH_CAPACITY; i++) put_fish(i, 100.0f, 100.0f, 10.0f);
  uint32_t before = rng_state.load();
  spawn_fish();
  EXPECT_EQ(rng_state.load(), before);
  EXPECT_EQ(count_fish(), FISH_CAPACITY);
}

// ---------------------------------------------------------------------------
// Meetings.

enum Outcome { EATEN, SWALLOWED, BUMPED, NOTHING };

struct MeetCase {
  const char* name;
  float size_ratio;  // fish size over the player's
  float distance;    // centre to centre, the fish right of the player
  float hurt_time;
  int outcome;
};

void PrintTo(const MeetCase& c, std::ostream* os) {
  *os << c.name;
}

class Meeting : public RoundTest, public ::testing::WithParamInterface<MeetCase> {};

TEST_P(Meeting, SizeAndDistanceDecide) {
  const MeetCase& c = GetParam();
  player.size = 20.0f;
  player.hurt_time = c.hurt_time;
  float fs = c.size_ratio * player.size;
  put_fish(0, player.x + c.distance, player.y, fs);
  bool swallowed = meet_fish();
  switch (c.outcome) {
    case EATEN:
      EXPECT_FALSE(swallowed) << c.name;
      EXPECT_EQ(fish[0].active, 0) << c.name;
      EXPECT_FLOAT_EQ(player.size, std::sqrt(400.0f + 0.32f * fs * fs)) << c.name;
      EXPECT_FLOAT_EQ(player.vx, 0.0f) << c.name;
      EXPECT_EQ(fish_eaten, 1) << c.name;
      break;
    case SWALLOWED:
      EXPECT_TRUE(swallowed) << c.name;
      EXPECT_EQ(game_state, STATE_SWALLOWED) << c.name;
      break;
    case BUMPED:
      EXPECT_FALSE(swallowed) << c.name;
      EXPECT_TRUE(fish[0].active) << c.name;
      EXPECT_FLOAT_EQ(player.size, 20.0f) << c.name;
      EXPECT_FLOAT_EQ(player.vx, -120.0f) << c.name;  // pushed away, to the left
      EXPECT_FLOAT_EQ(player.vy, 0.0f) << c.name;
      break;
    case NOTHING:
      EXPECT_FALSE(swallowed) << c.name;
      EXPECT_TRUE(fish[0].active) << c.name;
      EXPECT_FLOAT_EQ(player.size, 20.0f) << c.name;
      EXPECT_FLOAT_EQ(player.vx, 0.0f) << c.name;
      break;
  }
  if (c.outcome != SWALLOWED) {
    EXPECT_EQ(game_state, STATE_PLAYING) << c.name;
  }
}

// Player size 20: a fish of 18 (0.9) or 22 (1.1) is neutral.
INSTANTIATE_TEST_SUITE_P(
    Reef, Meeting,
    ::testing::Values(
        MeetCase{"just under 0.9 is eaten", 0.899f, 5.0f, 0.0f, EATEN},
        MeetCase{"exactly 0.9 only bumps", 0.9f, 5.0f, 0.0f, BUMPED},
        MeetCase{"exactly 1.1 only bumps", 1.1f, 5.0f, 0.0f, BUMPED},
        MeetCase{"just over 1.1 swallows", 1.101f, 5.0f, 0.0f, SWALLOWED},
        // A small fish: eaten within 0.35 fs + ps = 23.5, bumped within 0.8 (fs + ps) = 24.
        MeetCase{"small fish at its eating distance", 0.5f, 23.4f, 0.0f, EATEN},
        MeetCase{"small fish just outside it bumps", 0.5f, 23.7f, 0.0f, BUMPED},
        MeetCase{"small fish out of reach", 0.5f, 24.1f, 0.0f, NOTHING},
        // A big fish of 40: swallows within 0.85 fs + 0.4 ps = 42, bumps within 48.
        MeetCase{"big fish swallows within reach", 2.0f, 41.9f, 0.0f, SWALLOWED},
        MeetCase{"big fish outside its reach bumps", 2.0f, 45.0f, 0.0f, BUMPED},
        MeetCase{"big fish out of reach", 2.0f, 48.1f, 0.0f, NOTHING},
        MeetCase{"a protected player passes through", 2.0f, 10.0f, 0.5f, NOTHING},
        MeetCase{"a protected player is still bumped outside", 2.0f, 45.0f, 0.5f, BUMPED},
        MeetCase{"a protected player still eats", 0.5f, 5.0f, 0.5f, EATEN},
        MeetCase{"centres together do not bump", 1.0f, 0.0f, 0.0f, NOTHING}));

TEST_F(RoundTest, BumpsRepeatInEveryStepOfOverlap) {
  player.size = 20.0f;
  put_fish(0, player.x + 45.0f, player.y, 40.0f);
  meet_fish();
  meet_fish();
  EXPECT_FLOAT_EQ(player.vx, -240.0f);
}

TEST_F(RoundTest, TwoFishInOneStepGrowThePlayerInTurn) {
  // 12.9 is not edible at size 14 (under 12.6 is), but is after the first meal.
  put_fish(0, player.x, player.y, 10.0f);
  put_fish(1, player.x, player.y, 12.9f);
  meet_fish();
  float after_first = std::sqrt(196.0f + 0.32f * 100.0f);
  EXPECT_EQ(fish[1].active, 0);
  EXPECT_FLOAT_EQ(player.size, std::sqrt(after_first * after_first + 0.32f * 12.9f * 12.9f));
  EXPECT_EQ(score, 1 * 40 + 2 * 51);
  EXPECT_EQ(combo, 2);
  EXPECT_EQ(live_particles(), 36);
  EXPECT_EQ(voices_at(900.0f - 6.0f * 10.0f), 1);
  EXPECT_EQ(voices_at(900.0f - 6.0f * 12.9f), 1);
}

TEST(EatCue, PitchFallsWithTheFishSize) {
  EXPECT_FLOAT_EQ(eat_cue_pitch(10.0f), 840.0f);
  EXPECT_FLOAT_EQ(eat_cue_pitch(100.0f), 300.0f);
  EXPECT_FLOAT_EQ(eat_cue_pitch(120.0f), 300.0f);
}

// ---------------------------------------------------------------------------
// Swimming.

struct SwimCase {
  const char* name;
  int state;
  bool player_present;
  float size;
  float dx;    // fish x minus player x (same y)
  float push;  // expected extra x speed beyond the cruise, units/s
};

void PrintTo(const SwimCase& c, std::ostream* os) {
  *os << c.name;
}

class Swimming : public RoundTest, public ::testing::WithParamInterface<SwimCase> {};

TEST_P(Swimming, HuntFleeAndScatter) {
  const SwimCase& c = GetParam();
  game_state = c.state;
  level = 2;
  Fish& f = put_fish(0, player.x + c.dx, player.y, c.size);
  f.vx = 30.0f;
  f.swim_phase = 0.0f;
  float x0 = f.x;
  update_world(FIXED_STEP, c.player_present);
  EXPECT_NEAR((fish[0].x - x0) * 60.0f, 30.0f + c.push, 1e-2f) << c.name;
}

// Player size 14: hunting above 15.4, fleeing below 12.6; level 2 hunts at 57.
INSTANTIATE_TEST_SUITE_P(
    Reef, Swimming,
    ::testing::Values(
        SwimCase{"big fish hunts", STATE_PLAYING, true, 20.0f, 100.0f, -57.0f},
        SwimCase{"big fish out of range", STATE_PLAYING, true, 20.0f, 250.5f, 0.0f},
        SwimCase{"small fish flees", STATE_PLAYING, true, 8.0f, -100.0f, -70.0f},
        SwimCase{"small fish at 169.9 flees", STATE_PLAYING, true, 8.0f, 169.9f, 70.0f},
        SwimCase{"small fish at 170 does not", STATE_PLAYING, true, 8.0f, 170.0f, 0.0f},
        SwimCase{"neutral fish ignores", STATE_PLAYING, true, 14.0f, 50.0f, 0.0f},
        SwimCase{"no hunting on the title", STATE_TITLE, false, 20.0f, 100.0f, 0.0f},
        SwimCase{"no hunting when swallowed", STATE_SWALLOWED, false, 20.0f, 100.0f, 0.0f},
        SwimCase{"the won school scatters", STATE_WON, false, 20.0f, 100.0f, 260.0f},
        SwimCase{"scattering from the left", STATE_WON, false, 8.0f, -300.0f, -260.0f}));

TEST_F(RoundTest, FishWobbleTurnAndStayInTheWater) {
  Fish& f = put_fish(0, 300.0f, 75.0f, 10.0f);
  f.vx = 60.0f;
  f.swim_phase = 3.0f;
  f.heading = 0.0f;
  update_world(FIXED_STEP, false);
  float phase = 3.0f + (40.0f / 10.0f + 3.0f) / 60.0f;
  float ey = 18.0f * std::sin(0.35f * phase);
  EXPECT_FLOAT_EQ(fish[0].swim_phase, phase);
  EXPECT_NEAR(fish[0].y, 75.0f + ey / 60.0f, 1e-4f);
  EXPECT_NEAR(fish[0].heading, std::atan2(ey, 60.0f) * 4.0f / 60.0f, 1e-5f);
  // The wobble cannot carry it out of the band 70 to 680.
  fish[0].y = 69.0f;
  fish[0].swim_phase = 9.0f;  // wobble upwards
  update_world(FIXED_STEP, false);
  EXPECT_FLOAT_EQ(fish[0].y, 70.0f);
  fish[0].y = 700.0f;
  update_world(FIXED_STEP, false);
  EXPECT_FLOAT_EQ(fish[0].y, 680.0f);
}

TEST_F(RoundTest, FishLeaveBeyondThreeSizesOutWhenMovingOut) {
  struct Case {
    const char* name;
    int state;
    bool player_present;
    float player_x;  // the player at y = 300 too
    float size;
    float x;
    float vx;
    bool stays;
  };
  // Size 20: freed left of -120 or right of 1400 when this step's motion
  // points outwards (or nowhere); one still moving in stays. Size 8: -84.
  const Case cases[] = {
      {"past the left", STATE_PLAYING, false, 640.0f, 20.0f, -120.5f, 0.0f, false},
      {"just inside the left", STATE_PLAYING, false, 640.0f, 20.0f, -119.5f, 0.0f, true},
      {"past the right", STATE_PLAYING, false, 640.0f, 20.0f, 1400.5f, 0.0f, false},
      {"just inside the right", STATE_PLAYING, false, 640.0f, 20.0f, 1399.5f, 0.0f, true},
      {"where the right spawns", STATE_PLAYING, false, 640.0f, 20.0f, 1340.0f, 0.0f, true},
      {"cruising out to the left", STATE_PLAYING, false, 640.0f, 20.0f, -120.5f, -50.0f, false},
      {"cruising out to the right", STATE_PLAYING, false, 640.0f, 20.0f, 1400.5f, 50.0f, false},
      {"parked left, swimming in", STATE_PLAYING, false, 640.0f, 20.0f, -300.0f, 50.0f, true},
      {"parked right, swimming in", STATE_PLAYING, false, 640.0f, 20.0f, 1580.0f, -50.0f, true},
      {"past the left, hunting in", STATE_PLAYING, true, 20.0f, 20.0f, -130.0f, -30.0f, true},
      // Turned back: out by the side it came in by.
      {"won, scattered back out left", STATE_WON, false, 640.0f, 20.0f, -120.5f, 50.0f, false},
      {"won, scattered back out right", STATE_WON, false, 640.0f, 20.0f, 1400.5f, -50.0f, false},
      {"won, scattered from where it parked", STATE_WON, false, 640.0f, 20.0f, -300.0f, 50.0f,
       false},
      {"fleeing back out left", STATE_PLAYING, true, 20.0f, 8.0f, -84.5f, 50.0f, false},
  };
  for (const Case& c : cases) {
    game_state = c.state;
    player.x = c.player_x;
    player.y = 300.0f;
    Fish& f = put_fish(0, c.x, 300.0f, c.size);
    f.vx = c.vx;
    f.swim_phase = 0.0f;
    update_world(FIXED_STEP, c.player_present);
    EXPECT_EQ(fish[0].active != 0, c.stays) << c.name;
  }
}

TEST_F(RoundTest, TheWonSchoolLeavesTheReef) {
  // Fish that came in from either side and are pushed back out the way they
  // came by the lit fish's scatter leave as they pass that side, and the
  // whole school of a round start is gone well within a minute.
  player.x = 300.0f;
  player.y = 360.0f;
  put_fish(0, 200.0f, 360.0f, 20.0f).vx = 80.0f;   // from the left, behind the lit fish
  put_fish(1, 1100.0f, 360.0f, 20.0f).vx = 80.0f;  // from the left, scattered on
  put_fish(2, 400.0f, 360.0f, 20.0f).vx = -80.0f;  // from the right, scattered back
  put_fish(3, 150.0f, 200.0f, 33.4f).vx = 100.0f;  // a big one from the left
  game_state = STATE_WON;
  const float left_bound[4] = {-120.0f, 0.0f, 0.0f, -3.0f * 33.4f - 60.0f};  // right: 1400
  const bool leaves_left[4] = {true, false, false, true};
  float last_x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int steps = 0;
  while (count_fish() > 0 && steps < 600) {
    bool was_active[4];
    for (int i = 0; i < 4; i++) was_active[i] = fish[i].active != 0;
    run_steps(1);
    steps++;
    // A freed slot keeps the position the fish left from.
    for (int i = 0; i < 4; i++) {
      if (was_active[i]) last_x[i] = fish[i].x;
    }
  }
  EXPECT_EQ(count_fish(), 0) << "after " << steps << " steps";
  for (int i = 0; i < 4; i++) {
    // Freed in the step it passed its side, a step's travel from the bound.
    if (leaves_left[i]) {
      EXPECT_LT(last_x[i], left_bound[i]) << i;
      EXPECT_GT(last_x[i], left_bound[i] - 8.0f) << i;
    } else {
      EXPECT_GT(last_x[i], 1400.0f) << i;
      EXPECT_LT(last_x[i], 1400.0f + 8.0f) << i;
    }
  }

  // A whole round-start school, the parked big fish included.
  reset_round();
  game_state = STATE_WON;
  ASSERT_EQ(count_fish(), 6);
  run_steps(60 * 20);
  EXPECT_EQ(count_fish(), 0);
}

TEST_F(RoundTest, BiggerFishParkedAtARoundStartSwimIn) {
  // A round start parks the fish bigger than the player far off either
  // side; they are on their way in and must not count as leaving.
  int parked = 0;
  for (int seed = 1; seed <= 50 && parked < 10; ++seed) {
    rng_state.store((uint32_t)seed * 2654435761u);
    reset_round();
    update_world(FIXED_STEP, false);
    for (int i = 0; i < FISH_CAPACITY; ++i) {
      if (fish[i].size > 14.0f && (fish[i].x < -250.0f || fish[i].x > 1530.0f)) {
        ++parked;
        EXPECT_TRUE(fish[i].active) << "seed " << seed << " slot " << i;
      }
    }
  }
  EXPECT_GT(parked, 0);
}

// ---------------------------------------------------------------------------
// Motes.

TEST_F(RoundTest, MoteSpawnDrawsInItsOrder) {
  const bool modes[] = {false, true};
  for (bool anywhere : modes) {
    float r[7];
    peek_draws(r, 7);
    spawn_mote(5, anywhere);
    const Mote& m = motes[5];
    int k = 0;
    EXPECT_FLOAT_EQ(m.x, 1280.0f * r[k++]);
    EXPECT_FLOAT_EQ(m.y, anywhere ? 70.0f + 650.0f * r[k++] : 730.0f);
    EXPECT_FLOAT_EQ(m.vx, 20.0f * r[k++] - 10.0f);
    EXPECT_FLOAT_EQ(m.vy, 14.0f * r[k++] - 22.0f);
    EXPECT_FLOAT_EQ(m.size, 2.5f + 2.0f * r[k++]);
    EXPECT_FLOAT_EQ(m.phase, 10.0f * r[k++]);
    EXPECT_FLOAT_EQ(m.hue, 0.42f + 0.18f * r[k++]);
  }
}

TEST_F(RoundTest, MotesRiseSwayAndRespawnBelow) {
  Mote& m = motes[0];
  m.x = 500.0f;
  m.y = 400.0f;
  m.vx = 5.0f;
  m.vy = -20.0f;
  m.phase = 1.0f;
  shell_clock = 2.0f;
  update_world(FIXED_STEP, true);
  EXPECT_FLOAT_EQ(m.y, 400.0f - 20.0f / 60.0f);
  EXPECT_FLOAT_EQ(m.x, 500.0f + (5.0f + 8.0f * std::sin(1.0f + 1.6f)) / 60.0f);
  // Rising above 60: back below the screen, nothing else this step.
  m.y = 60.2f;
  float r[7];
  peek_draws(r, 7);
  update_world(FIXED_STEP, true);
  EXPECT_FLOAT_EQ(m.y, 730.0f);
  EXPECT_FLOAT_EQ(m.x, 1280.0f * r[0]);
  EXPECT_FLOAT_EQ(m.hue, 0.42f + 0.18f * r[5]);
}

}  // namespace
