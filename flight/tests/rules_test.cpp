// The rule book: states, start and restart delays, pause, the order of the
// tests in a flying step, ring bonuses and the best time.
#include <cmath>
#include <ostream>

#include "flight/tests/support.h"
#include "shell/keys.h"

namespace {

// Relaxed order is enough here: each check compares one value and draws no conclusion from it
// about other memory.
float level(const std::atomic<float>& a) {
  return a.load(std::memory_order_relaxed);
}

TEST_F(FlightWorld, InitBuildsTheWorldAndStaysOnTheTitle) {
  EXPECT_EQ(game_state, STATE_TITLE);
  EXPECT_EQ(best_time, 0.0f);
  EXPECT_EQ(music_callback, &flight_music);
  EXPECT_EQ(time_left, START_TIME);
  EXPECT_EQ(next_ring, 0);
  EXPECT_FLOAT_EQ(heightmap[64 * GRID_SIZE + 64], 72.5f);  // the grid is built
  EXPECT_EQ(terrain_indices[5], 129);                      // the meshes are built
  EXPECT_EQ(level(music_level), 1.0f);
  EXPECT_EQ(level(wind_level), 0.3f);
}

// The step with the press counts too. At 60 steps a second, 16 quiet steps put the press at 17/60
// = 0.283 s and 17 put it at 18/60 = 0.3 s, which must still be refused; 18 give 0.317 s, the
// first that starts.
struct StartCase {
  int quiet_steps;  // steps before the one with the press
  int key;          // 0: a tap
  bool starts;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << "key " << c.key << " after " << c.quiet_steps << " steps";
}

class TitleStart : public FlightWorld, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TitleStart, NeedsMoreThanThreeTenthsOfASecond) {
  const StartCase& c = GetParam();
  steps(c.quiet_steps);
  if (c.key) {
    key_press(c.key);
  } else {
    input.pointer_pressed = 1;
  }
  step();
  // Expected for refused and accepted presses alike: the step that starts the round still sets the
  // title's wind, down from the 0.3 of init. The flight's own level, 0.2 + speed / 120, comes with
  // the first flying step.
  EXPECT_EQ(level(wind_level), 0.25f);
  if (c.starts) {
    EXPECT_EQ(game_state, STATE_FLYING);
    EXPECT_EQ(state_time, 0.0f);
    // The take-off whoosh.
    ASSERT_EQ(active_voices(), 1);
    EXPECT_EQ(voice_table[0].waveform, WAVE_NOISE);
    EXPECT_EQ(voice_table[0].freq_start, 600.0f);
    EXPECT_EQ(voice_table[0].freq_end, 3000.0f);
  } else {
    EXPECT_EQ(game_state, STATE_TITLE);
    EXPECT_EQ(active_voices(), 0);
    // The press is not remembered.
    steps(40);
    // Forty more steps go past 0.3 s in each refused case, so a stored press would have started
    // the round by now. The key was never released either, so holding it down does not count as a
    // new press.
    EXPECT_EQ(game_state, STATE_TITLE);
  }
}

INSTANTIATE_TEST_SUITE_P(Presses, TitleStart,
                         ::testing::Values(StartCase{0, VK_RETURN, false},
                                           StartCase{16, VK_SPACE, false},   // at 0.283 s
                                           StartCase{17, VK_RETURN, false},  // at 0.3 s
                                           StartCase{18, VK_RETURN, true},   // at 0.317 s
                                           StartCase{18, VK_SPACE, true}, StartCase{18, 0, true},
                                           StartCase{30, KEY_X, false}));  // not a start key

TEST_F(FlightWorld, StartingARoundResetsTheCourseAndTheMusic) {
  // The music, the clock and the next ring are moved off their start values first; otherwise the
  // checks below would pass even if the start reset nothing.
  music_level.store(0.0f, std::memory_order_relaxed);
  time_left = 3.0f;
  next_ring = 7;
  steps(20);
  key_press(VK_RETURN);
  step();
  ASSERT_EQ(game_state, STATE_FLYING);
  EXPECT_EQ(time_left, START_TIME);
  EXPECT_EQ(next_ring, 0);
  EXPECT_EQ(level(music_level), 1.0f);
}

// As on the title, the press step is counted: 71 quiet steps put the press at 72/60 = 1.2 s, which
// is refused, and 72 put it at 1.217 s, which restarts.
struct RestartCase {
  int end_state;
  int quiet_steps;
  bool restarts;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
  *os << "state " << c.end_state << " after " << c.quiet_steps << " steps";
}

class EndRestart : public FlightRound, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(EndRestart, NeedsMoreThanOnePointTwoSecondsAndIsSilent) {
  const RestartCase& c = GetParam();
  // The end state is written directly instead of being played out, and state_time is zeroed with
  // it because the delay is measured from there. The stale clock, ring and silent music tell a
  // real reset from a mere change of state.
  game_state = c.end_state;
  state_time = 0.0f;
  time_left = 0.0f;
  next_ring = 4;
  music_level.store(0.0f, std::memory_order_relaxed);
  steps(c.quiet_steps);
  EXPECT_EQ(level(wind_level), 0.15f);
  // Empties the voice table just before the press, so that the count at the end covers the press
  // step alone.
  clear_voices();
  key_press(VK_SPACE);
  step();
  if (c.restarts) {
    EXPECT_EQ(game_state, STATE_FLYING);
    EXPECT_EQ(state_time, 0.0f);
    EXPECT_EQ(time_left, START_TIME);
    EXPECT_EQ(next_ring, 0);
    EXPECT_EQ(level(music_level), 1.0f);
  } else {
    EXPECT_EQ(game_state, c.end_state);
    EXPECT_EQ(next_ring, 4);
  }
  // No take-off whoosh from an end screen.
  EXPECT_EQ(active_voices(), 0);
}

INSTANTIATE_TEST_SUITE_P(EndStates, EndRestart,
                         ::testing::Values(RestartCase{STATE_WON, 70, false},  // 1.183 s
                                           RestartCase{STATE_WON, 71, false},  // 1.2 s
                                           RestartCase{STATE_WON, 72, true},   // 1.217 s
                                           RestartCase{STATE_CRASHED, 72, true},
                                           RestartCase{STATE_OUT_OF_TIME, 10, false},
                                           RestartCase{STATE_OUT_OF_TIME, 200, true}));

TEST_F(FlightRound, PauseFreezesTheRoundWhileEffectsFade) {
  steps(30);
  fire_burst(BURST_RING, 0.0f, 50.0f, 0.0f);
  rings[3].flash = 1.0f;
  key_press(VK_ESCAPE);
  step();
  ASSERT_EQ(game_state, STATE_PAUSED);

  // The snapshot is taken after the pausing step, so what that step itself changed is already in
  // it.
  const Plane frozen = plane;
  const float clock = time_left;
  const float flown = flight_time;
  const Camera view = camera;
  const float life = particles[0].life;
  const float paused_at = state_time;
  // Escape goes up here so that the press further down is a fresh one.
  key_release(VK_ESCAPE);
  key_press(VK_LEFT);  // steering does nothing while paused
  steps(30);

  EXPECT_EQ(plane.pos.x, frozen.pos.x);
  EXPECT_EQ(plane.pos.z, frozen.pos.z);
  EXPECT_EQ(plane.roll, frozen.roll);
  EXPECT_EQ(time_left, clock);
  EXPECT_EQ(flight_time, flown);
  EXPECT_EQ(camera.eye.x, view.eye.x);
  EXPECT_EQ(camera.target.y, view.target.y);
  EXPECT_NEAR(particles[0].life, life - 30 * FIXED_STEP, 1e-4);
  // The flash was set before the pausing step and the particle's life read after it, hence 31
  // steps here and 30 above. At 1.5 a second the flash comes to 1 - 31 * 1.5 / 60 = 0.225, still
  // clear of the floor at 0.
  EXPECT_NEAR(rings[3].flash, 1.0f - 31 * 1.5f * FIXED_STEP, 1e-4);
  EXPECT_NEAR(state_time, paused_at + 30 * FIXED_STEP, 1e-4);  // not reset by the pause

  key_release(VK_LEFT);
  key_press(VK_ESCAPE);
  step();
  EXPECT_EQ(game_state, STATE_FLYING);
  EXPECT_GT(state_time, paused_at);  // not reset by the resume either
  EXPECT_EQ(time_left, clock);       // the resuming step does not fly
  step();
  EXPECT_LT(time_left, clock);
}

TEST_F(FlightRound, StartKeysAlsoResume) {
  key_press(VK_ESCAPE);
  step();
  ASSERT_EQ(game_state, STATE_PAUSED);
  input.pointer_pressed = 1;
  step();
  EXPECT_EQ(game_state, STATE_FLYING);
}

// The step takes the clock to 0, then the ring adds its bonus, and only then is the clock tested.
// With the clock tested before the ring, the round would end here.
TEST_F(FlightRound, RingInTheStepTheClockRunsOutStillCounts) {
  next_ring = 5;
  aim_through_ring(5, 0.3f);
  time_left = FIXED_STEP;
  step();
  EXPECT_EQ(game_state, STATE_FLYING);
  EXPECT_EQ(next_ring, 6);
  EXPECT_FLOAT_EQ(time_left, RING_BONUS_EARLY);
}

TEST_F(FlightRound, LastRingInTheStepTheClockRunsOutWins) {
  next_ring = 19;
  aim_through_ring(19, 0.3f);
  time_left = FIXED_STEP;
  step();
  EXPECT_EQ(game_state, STATE_WON);
  EXPECT_EQ(next_ring, RING_COUNT);
  // The bonus is paid even by the ring that ends the round: one step minus one step, plus the late
  // bonus.
  EXPECT_FLOAT_EQ(time_left, RING_BONUS_LATE);
  EXPECT_EQ(level(music_level), 1.0f);
  // The chime's three voices and the fanfare's six.
  EXPECT_EQ(active_voices(), 9);
}

TEST_F(FlightRound, RingPassedWhileCrashingChimesThenCrashes) {
  // A ring moved down to the waves far out at sea.
  next_ring = 3;
  // Half a unit above sea level, with its normal along +z, so that one step both passes the ring
  // and hits the water.
  rings[3] = Ring{0.0f, 0.5f, -480.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f};
  ASSERT_LT(terrain_height(0.0f, -480.0f), 0.0f);
  aim_through_ring(3, 0.3f);
  const float clock = time_left;
  step();
  EXPECT_EQ(next_ring, 4);
  EXPECT_EQ(rings[3].passed, 1);
  // The crashing step still runs the clock and pays for the ring.
  EXPECT_FLOAT_EQ(time_left, clock - FIXED_STEP + RING_BONUS_EARLY);
  EXPECT_EQ(game_state, STATE_CRASHED);
  EXPECT_EQ(level(music_level), 0.0f);
  // The chime first, then the crash.
  ASSERT_EQ(active_voices(), 5);
  // The chime fills voices 0 to 2 and the crash 3 and 4, so the places in the table show the order
  // of the two events.
  EXPECT_FLOAT_EQ(voice_table[0].freq_start, ring_chime_pitch(3));
  EXPECT_EQ(voice_table[3].waveform, WAVE_NOISE);
  EXPECT_EQ(voice_table[3].freq_start, 1500.0f);
  // 30 ring sparks and the 100 particles of the crash.
  EXPECT_EQ(live_particles(), 130);
}

// Both endings are due in the same step: the plane is at the waves and the clock reaches 0. Noise
// followed by a sine is the crash; a time-out would begin with a square wave.
TEST_F(FlightRound, GroundTestComesBeforeTheClock) {
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{0.0f, 0.5f, -480.0f};
  time_left = FIXED_STEP;
  step();
  EXPECT_EQ(game_state, STATE_CRASHED);
  ASSERT_EQ(active_voices(), 2);
  EXPECT_EQ(voice_table[0].waveform, WAVE_NOISE);
  EXPECT_EQ(voice_table[1].waveform, WAVE_SINE);
}

TEST_F(FlightRound, ClockRunningOutEndsTheRound) {
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{0.0f, 120.0f, -400.0f};
  // Half a step is left, so plain subtraction would give a negative clock. The exact 0 below shows
  // that it is clamped.
  time_left = 0.5f * FIXED_STEP;
  const Vec3 trail_before = trail_points[0];
  const int trail_before_count = trail_count;
  step();
  EXPECT_EQ(game_state, STATE_OUT_OF_TIME);
  EXPECT_EQ(time_left, 0.0f);
  EXPECT_EQ(state_time, 0.0f);
  EXPECT_EQ(level(music_level), 0.0f);
  ASSERT_EQ(active_voices(), 2);
  EXPECT_EQ(voice_table[0].waveform, WAVE_SQUARE);
  EXPECT_EQ(voice_table[1].delay, 0.3f);
  // A step that ends the round neither extends the trail.
  EXPECT_EQ(trail_count, trail_before_count);
  EXPECT_EQ(trail_points[0].x, trail_before.x);
}

// A crash throws two bursts, 60 white particles and then 40 in a colour that depends on the
// ground. The checks at 0, 59, 60 and 99 sit on the edges of the two, and rely on the table
// filling from index 0.
struct CrashCase {
  float x, y, z;
  Color second_burst;
};

void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << "at " << c.x << " " << c.z;
}

class CrashBursts : public FlightRound, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashBursts, EarthOverLandSprayOverWater) {
  const CrashCase& c = GetParam();
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{c.x, c.y, c.z};
  step();
  ASSERT_EQ(game_state, STATE_CRASHED);
  EXPECT_EQ(live_particles(), 100);
  EXPECT_EQ(particles[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(particles[59].color, 0xFFFFFFFFu);
  EXPECT_EQ(particles[60].color, c.second_burst);
  EXPECT_EQ(particles[99].color, c.second_burst);
}

INSTANTIATE_TEST_SUITE_P(Grounds, CrashBursts,
                         ::testing::Values(CrashCase{0.0f, 60.0f, 0.0f, 0xFFB89A70u},      // a hill
                                           CrashCase{0.0f, 0.3f, -480.0f, 0xFFBFE8FFu}));  // sea

// Flying through a later ring neither counts nor ends the round.
TEST_F(FlightRound, OnlyTheNextRingCanBePassed) {
  next_ring = 0;
  aim_through_ring(1, 0.3f);
  step();
  EXPECT_EQ(next_ring, 0);
  EXPECT_EQ(rings[1].passed, 0);
  EXPECT_EQ(game_state, STATE_FLYING);
}

struct BonusCase {
  int ring;
  float bonus;
};

void PrintTo(const BonusCase& c, std::ostream* os) {
  *os << "ring " << c.ring;
}

class RingBonus : public FlightRound, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(RingBonus, EarlyAndLateRings) {
  const BonusCase& c = GetParam();
  next_ring = c.ring;
  aim_through_ring(c.ring, 0.3f);
  // Half full leaves room under the cap of 1: one step of recharge and the ring's 0.25 give about
  // 0.751.
  plane.boost_energy = 0.5f;
  const float clock = time_left;
  step();
  EXPECT_EQ(next_ring, c.ring + 1);
  EXPECT_EQ(rings[c.ring].passed, 1);
  // Exactly 1, not 0.975, so the step fades the flashes before it tests the ring. The particle's x
  // below equals the ring's for the same reason: the new sparks have not moved yet.
  EXPECT_EQ(rings[c.ring].flash, 1.0f);
  EXPECT_FLOAT_EQ(time_left, clock - FIXED_STEP + c.bonus);
  EXPECT_NEAR(plane.boost_energy, 0.5f + 0.08f * FIXED_STEP + 0.25f, 1e-6);
  EXPECT_EQ(live_particles(), 30);
  EXPECT_EQ(particles[0].x, rings[c.ring].x);
  EXPECT_EQ(particles[0].color, 0xFFFFE6A0u);
}

// Rings 9 and 10 lie on either side of the change of bonus. Ring 18 is the last that does not also
// win the round.
INSTANTIATE_TEST_SUITE_P(Rings, RingBonus,
                         ::testing::Values(BonusCase{0, RING_BONUS_EARLY},
                                           BonusCase{9, RING_BONUS_EARLY},
                                           BonusCase{10, RING_BONUS_LATE},
                                           BonusCase{18, RING_BONUS_LATE}));

TEST_F(FlightRound, BoostEnergyFromARingIsCapped) {
  aim_through_ring(0, 0.3f);
  // Uncapped, the ring's 0.25 would take this past 1.15.
  plane.boost_energy = 0.9f;
  step();
  EXPECT_EQ(plane.boost_energy, 1.0f);
}

TEST_F(FlightRound, BestTimeChangesOnlyOnAWin) {
  struct Round {
    bool win;
    float flown;
    float best_after;
  };
  // The order of the rows matters: best_time carries over from round to round, as course_reset
  // leaves it alone. A best time of 0 means no win so far.
  const Round rounds[] = {
      {false, 30.0f, 0.0f},                         // a crash leaves "none yet"
      {true, 50.0f, 50.0f},                         // the first win always sets it
      {false, 10.0f, 50.0f}, {true, 60.0f, 50.0f},  // a slower win keeps it
      {true, 40.0f, 40.0f},
  };
  for (const Round& r : rounds) {
    course_reset();
    game_state = STATE_FLYING;
    // One step short, because the step below adds its own time before the win is judged.
    flight_time = r.flown - FIXED_STEP;
    if (r.win) {
      next_ring = 19;
      aim_through_ring(19, 0.3f);
    } else {
      face_plane(0.0f, 1.0f);
      plane.pos = Vec3{0.0f, 0.3f, -480.0f};
    }
    step();
    EXPECT_EQ(game_state, r.win ? STATE_WON : STATE_CRASHED);
    EXPECT_FLOAT_EQ(best_time, r.best_after);
  }
}

TEST_F(FlightRound, FlyingStepsRunTheClockAndTheWind) {
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{0.0f, 120.0f, -400.0f};
  steps(60);
  EXPECT_EQ(game_state, STATE_FLYING);
  // The tolerance allows for the rounding of 60 float additions of FIXED_STEP.
  EXPECT_NEAR(flight_time, 1.0f, 1e-4);
  EXPECT_NEAR(time_left, START_TIME - 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(level(wind_level), 0.2f + plane.speed / 120.0f);
  EXPECT_EQ(trail_count, 20);
}

TEST_F(FlightRound, FlashesFadeInEveryState) {
  for (int state : {STATE_TITLE, STATE_FLYING, STATE_PAUSED, STATE_WON}) {
    game_state = state;
    // Less than one step's fade of 1.5 / 60 = 0.025, so without a floor the flash would end at
    // -0.015.
    rings[2].flash = 0.01f;
    step();
    EXPECT_EQ(rings[2].flash, 0.0f) << "state " << state;  // not below 0
  }
}

}  // namespace
