// The flight model: keys and pointer, bank and climb, boost, speed, the
// world edge, the ceiling and the trail.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "flight/tests/support.h"
#include "shell/keys.h"

namespace {

// A plane far below the ceiling and inside the edge, level and facing +z.
// plane_step never tests the ground, so depth does not matter.
class PlaneModel : public FlightRound {
 protected:
  // The base set-up runs first so that the values below replace whatever it left in the plane.
  void SetUp() override {
    FlightRound::SetUp();
    face_plane(0.0f, 1.0f);
    plane.pos = Vec3{0.0f, -5000.0f, -300.0f};
    plane.speed = 42.0f;
    plane.boost_energy = 1.0f;
  }
  // Steps the plane, holding it on the spot so that it never reaches the
  // world edge while the controls settle.
  void settle(int n) {
    // The position is put back after the step, while roll, pitch, heading and speed carry over
    // from one step to the next. Presses are cleared as well, so a key press counts in one step
    // only; keys marked in key_down stay held.
    for (int i = 0; i < n; i++) {
      plane_step_with_controls(FIXED_STEP);
      plane.pos = Vec3{0.0f, -5000.0f, -300.0f};
      shell_clear_pressed();
    }
  }
};

struct KeyCase {
  int keys[2];
  float roll;
  float pitch;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be listed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "keys " << c.keys[0] << " " << c.keys[1];
}

class SteeringKeys : public PlaneModel, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SteeringKeys, SettleOnTheirTargets) {
  const KeyCase& c = GetParam();
  for (int k : c.keys) {
    // A zero fills an unused slot and holds nothing down.
    if (k) input.key_down[k] = 1;
  }
  // 400 steps of 1/60 s are plenty: the pitch, the slower of the two, closes 2.5/60 of its gap per
  // step, which leaves about 4e-8 of it at the end.
  settle(400);
  EXPECT_NEAR(plane.roll, c.roll, 1e-4);
  EXPECT_NEAR(plane.pitch, c.pitch, 1e-4);
}

// One over the square root of 2. Two keys at right angles share a steering vector of length 1, so
// left and climb together settle at 0.85 x 0.7071 = 0.601 and 0.55 x 0.7071 = 0.389.
const float DIAG = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Keys, SteeringKeys,
    ::testing::Values(KeyCase{{0, 0}, 0.0f, 0.0f},       // relaxes to level
                      KeyCase{{KEY_A, 0}, 0.85f, 0.0f},  // left banks positive
                      KeyCase{{VK_RIGHT, 0}, -0.85f, 0.0f},
                      KeyCase{{KEY_W, 0}, 0.0f, 0.55f},  // climb
                      KeyCase{{VK_DOWN, 0}, 0.0f, -0.55f},
                      KeyCase{{KEY_A, KEY_D}, 0.0f, 0.0f},  // both: no steering
                      KeyCase{{VK_LEFT, VK_RIGHT}, 0.0f, 0.0f},
                      KeyCase{{KEY_W, KEY_S}, 0.0f, 0.0f},                    // both: no climb
                      KeyCase{{KEY_A, KEY_W}, 0.85f * DIAG, 0.55f * DIAG}));  // unit length

TEST_F(PlaneModel, OpposingKeysKeepTheHeading) {
  input.key_down[KEY_A] = 1;
  input.key_down[KEY_D] = 1;
  const float heading = plane.heading;
  settle(60);
  // Compared exactly: the heading changes in proportion to the roll, so the roll must stay at zero
  // through the whole run.
  EXPECT_EQ(plane.heading, heading);
}

TEST_F(PlaneModel, BankTurnsAndSmoothsAtItsRate) {
  input.key_down[KEY_A] = 1;
  plane_step_with_controls(FIXED_STEP);
  // From level, one step closes 3.5/60 of the gap to 0.85, a roll of 0.0496. The heading then
  // turns by the roll just smoothed, -1.25/60 x 0.0496 = -0.00103; with the roll from before the
  // step it would not move at all.
  const float roll = 0.85f * 3.5f * FIXED_STEP;
  EXPECT_FLOAT_EQ(plane.roll, roll);
  EXPECT_FLOAT_EQ(plane.heading, -1.25f * FIXED_STEP * roll);  // a left bank turns the heading down
}

struct PointerCase {
  float x, y;
  float roll, pitch;
};

void PrintTo(const PointerCase& c, std::ostream* os) {
  *os << "at " << c.x << " " << c.y;
}

class PointerSteering : public PlaneModel, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerSteering, ReplacesTheKeys) {
  const PointerCase& c = GetParam();
  input.pointer_down = 1;
  input.pointer_x = c.x;
  input.pointer_y = c.y;
  // These two keys ask for a left bank and a dive. In the centre case, where both targets are 0,
  // any influence from them would show at once.
  input.key_down[VK_LEFT] = 1;  // ignored while the pointer is down
  input.key_down[KEY_S] = 1;
  settle(400);
  EXPECT_NEAR(plane.roll, c.roll, 1e-4);
  EXPECT_NEAR(plane.pitch, c.pitch, 1e-4);
}

// Full deflection lies 260 canvas units from the centre point (640, 420), and y grows downward, so
// a smaller y climbs. At x = 510 the offset is 130 / 260 = 0.5, half of 0.85. Each axis is limited
// on its own: the corner (380, 160) reaches both full targets, without the diagonal scaling the
// keys get.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerSteering,
    ::testing::Values(PointerCase{640.0f, 420.0f, 0.0f, 0.0f},     // the centre point
                      PointerCase{380.0f, 160.0f, 0.85f, 0.55f},   // full left and climb
                      PointerCase{-200.0f, -50.0f, 0.85f, 0.55f},  // beyond the canvas
                      PointerCase{900.0f, 680.0f, -0.85f, -0.55f},
                      PointerCase{1500.0f, 900.0f, -0.85f, -0.55f},
                      PointerCase{510.0f, 290.0f, 0.425f, 0.275f},  // half way
                      PointerCase{770.0f, 550.0f, -0.425f, -0.275f}));

TEST_F(PlaneModel, BoostKeysStillWorkUnderThePointer) {
  input.pointer_down = 1;
  input.pointer_x = 640.0f;
  input.pointer_y = 420.0f;
  key_press(KEY_K);
  // The step returns whether it boosted.
  EXPECT_TRUE(plane_step_with_controls(FIXED_STEP));
  EXPECT_LT(plane.boost_energy, 1.0f);
  EXPECT_EQ(active_voices(), 1);  // the boost whoosh
}

struct SpeedCase {
  int key;  // held besides the boost, or 0
  bool boost;
  float speed;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << "key " << c.key << (c.boost ? " boosting" : "");
}

class SpeedSettles : public PlaneModel, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedSettles, AtTheTargetLessTheClimbDrag) {
  const SpeedCase& c = GetParam();
  if (c.key) input.key_down[c.key] = 1;
  if (c.boost) input.key_down[VK_SPACE] = 1;
  // 20 seconds, far longer than one charge lasts, hence the refill before every step.
  for (int i = 0; i < 1200; i++) {
    plane.boost_energy = 1.0f;  // a boost that never runs dry
    plane_step_with_controls(FIXED_STEP);
    plane.pos = Vec3{0.0f, -5000.0f, -300.0f};
  }
  EXPECT_NEAR(plane.speed, c.speed, 1e-3);
}

// The settled speed is the target less 14 x pitch: climbing at 0.55 costs 7.7, giving 36.3, or
// 64.3 under boost, and diving gains the same, 51.7.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedSettles,
                         ::testing::Values(SpeedCase{0, false, 44.0f}, SpeedCase{0, true, 72.0f},
                                           SpeedCase{KEY_W, false, 44.0f - 14.0f * 0.55f},
                                           SpeedCase{KEY_S, false, 44.0f + 14.0f * 0.55f},
                                           SpeedCase{KEY_W, true, 72.0f - 14.0f * 0.55f}));

// At 0.45 a second, the charge from 1 down to 0.02 lasts 0.98 / 0.45 = 2.18 s, or 131 steps. That
// leaves 0.0175, and the first step that does not boost ends the loop after recharging to 0.0188.
// One more idle step gives 0.0202, so boosting resumes on the second pass of the loop below.
TEST_F(PlaneModel, FullBoostLastsAboutTwoSecondsAndResumesAbove002) {
  input.key_down[VK_SPACE] = 1;
  int boosted = 0;
  while (plane_step_with_controls(FIXED_STEP)) boosted++;
  EXPECT_NEAR(boosted * FIXED_STEP, 2.2f, 0.05f);
  // The key stays held: the energy climbs back, and every step boosts
  // exactly when the energy before it is above 0.02.
  int resumed_after = 0;
  for (int i = 0; i < 20; i++) {
    // Read before the step, because the step itself drains or recharges the energy it has just
    // tested.
    const float before = plane.boost_energy;
    const bool boosting = plane_step_with_controls(FIXED_STEP);
    EXPECT_EQ(boosting, before > BOOST_THRESHOLD) << "energy " << before;
    if (boosting && resumed_after == 0) resumed_after = i + 1;
  }
  EXPECT_GT(resumed_after, 0);
  EXPECT_LE(resumed_after, 3);
}

TEST_F(PlaneModel, EmptyBoostRechargesInTwelveAndAHalfSeconds) {
  plane.boost_energy = 0.0f;
  int n = 0;
  // At 0.08 a second a full charge takes about 750 steps. The cap of 2000 ends the loop if the
  // energy never gets there.
  while (plane.boost_energy < 1.0f && n < 2000) {
    plane_step_with_controls(FIXED_STEP);
    n++;
  }
  EXPECT_NEAR(n * FIXED_STEP, 12.5f, 0.05f);
}

struct ThresholdCase {
  float energy;
  bool boosts;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
  *os << "energy " << c.energy;
}

class BoostThreshold : public PlaneModel, public ::testing::WithParamInterface<ThresholdCase> {};

// The threshold is strict: exactly 0.02 does not boost, and recharges instead. It is tested before
// the drain, so 0.021 boosts for a full step although that leaves 0.0135.
TEST_P(BoostThreshold, NeedsMoreThan002) {
  const ThresholdCase& c = GetParam();
  plane.boost_energy = c.energy;
  key_press(VK_SPACE);
  const float speed = plane.speed;
  EXPECT_EQ(plane_step_with_controls(FIXED_STEP), c.boosts);
  // The whoosh depends on the boost taking hold, not on the key press alone: a press with too
  // little energy stays silent.
  EXPECT_EQ(active_voices(), c.boosts ? 1 : 0);
  if (c.boosts) {
    EXPECT_EQ(voice_table[0].freq_start, 400.0f);
    EXPECT_FLOAT_EQ(plane.boost_energy, c.energy - 0.45f * FIXED_STEP);
    EXPECT_GT(plane.speed, speed);
  } else {
    EXPECT_FLOAT_EQ(plane.boost_energy, c.energy + 0.08f * FIXED_STEP);
  }
}

INSTANTIATE_TEST_SUITE_P(Energies, BoostThreshold,
                         ::testing::Values(ThresholdCase{0.0f, false}, ThresholdCase{0.02f, false},
                                           ThresholdCase{0.021f, true}, ThresholdCase{1.0f, true}));

TEST_F(PlaneModel, HeldBoostKeyDoesNotRepeatTheWhoosh) {
  key_press(KEY_X);
  plane_step_with_controls(FIXED_STEP);
  // Ends the press but not the hold. A second whoosh from the next step would raise the voice
  // count to 2.
  shell_clear_pressed();
  plane_step_with_controls(FIXED_STEP);
  EXPECT_EQ(active_voices(), 1);
}

TEST_F(PlaneModel, BoostingDrainsAtItsRate) {
  plane.boost_energy = 0.021f;
  input.key_down[VK_SPACE] = 1;
  plane_step_with_controls(FIXED_STEP);
  EXPECT_EQ(plane.boost_energy, 0.021f - 0.45f * FIXED_STEP);
}

TEST_F(PlaneModel, BoostSparksComeAtAboutSixInTen) {
  input.key_down[VK_SPACE] = 1;
  int sparks = 0;
  for (int i = 0; i < 1000; i++) {
    plane.boost_energy = 1.0f;
    // Frees every slot, so that a spark from this step lands in slot 0 and one from an earlier
    // step is not counted again.
    std::memset(particles, 0, sizeof particles);
    plane_step_with_controls(FIXED_STEP);
    if (particles[0].life > 0.0f) {
      sparks++;
      // The spark starts 2 units behind the plane's position after the move, so this has to be
      // checked before the plane is put back below.
      EXPECT_NEAR(particles[0].x, plane.pos.x - 2.0f * plane.fwd.x, 1e-3);
      EXPECT_NEAR(particles[0].z, plane.pos.z - 2.0f * plane.fwd.z, 1e-3);
      EXPECT_EQ(particles[0].color, 0xFFFFE6A0u);
    }
    EXPECT_EQ(particles[1].life, 0.0f);  // one spark at most
    plane.pos = Vec3{0.0f, -5000.0f, -300.0f};
  }
  // Over 1000 draws at 0.6 the standard deviation is about 0.015, so the tolerance is nearly four
  // of them.
  EXPECT_NEAR(sparks / 1000.0, 0.6, 0.06);
}

TEST_F(PlaneModel, CeilingHoldsAndDampsTheClimb) {
  plane.pos.y = 129.9f;
  plane.pitch = 0.5f;
  input.key_down[KEY_W] = 1;
  plane_step_with_controls(FIXED_STEP);
  EXPECT_EQ(plane.pos.y, CEILING);
  // The pitch is smoothed first and damped after: 0.5 becomes 0.50208, then x 0.9 gives 0.45188.
  // Repeated, p = 0.9 x (p + (0.55 - p) / 24) comes to rest at 0.15, the value expected further
  // down.
  const float smoothed = 0.5f + (0.55f - 0.5f) * 2.5f * FIXED_STEP;
  EXPECT_FLOAT_EQ(plane.pitch, smoothed * 0.9f);
  for (int i = 0; i < 30; i++) plane_step_with_controls(FIXED_STEP);
  EXPECT_EQ(plane.pos.y, CEILING);
  // Held climbing, the damping and the smoothing meet at about 0.15.
  EXPECT_NEAR(plane.pitch, 0.15f, 0.01f);
  // It can dive away at once.
  input.key_down[KEY_W] = 0;
  input.key_down[KEY_S] = 1;
  // Starting from level, one step of smoothing gives a pitch of -0.023, already downward. From the
  // 0.15 held before, the nose would still point up after one step.
  plane.pitch = 0.0f;
  plane_step_with_controls(FIXED_STEP);
  EXPECT_LT(plane.pos.y, CEILING);
}

struct EdgeCase {
  Vec3 pos;
  float heading;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << "at " << c.pos.x << " " << c.pos.z << " heading " << c.heading;
}

class WorldEdge : public PlaneModel, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WorldEdge, TurnsTheShortWayHome) {
  const EdgeCase& c = GetParam();
  plane.pos = c.pos;
  plane.heading = c.heading;
  plane_step_with_controls(FIXED_STEP);
  // The move is made first and not clamped; fwd keeps the heading it was
  // made with.
  EXPECT_FLOAT_EQ(plane.fwd.x, std::sin(c.heading));
  EXPECT_FLOAT_EQ(plane.fwd.z, std::cos(c.heading));
  // The heading from the new position to the centre, in the model's convention where 0 faces +z
  // and a quarter turn faces +x.
  const float desired = std::atan2(-plane.pos.x, -plane.pos.z);
  float diff = desired - c.heading;
  // Keeps the turn on the short side. For the plane at z = 450 heading -3, the desired heading is
  // about 3.14 and the raw difference 6.14; it becomes -0.14, so the heading goes on down past -pi
  // instead of nearly all the way round.
  diff = std::remainder(diff, 2.0f * 3.14159265f);  // into [-pi, pi]
  EXPECT_NEAR(plane.heading - c.heading, diff * 1.2f * FIXED_STEP, 1e-5);
  // Left alone, the plane comes back inside the square without straying far.
  float farthest = 0.0f;
  int n = 0;
  for (; n < 1200; n++) {
    // The edge is a square, so the larger of the two coordinates decides, not the distance from
    // the centre.
    const float out = std::fmax(std::fabs(plane.pos.x), std::fabs(plane.pos.z));
    if (out < WORLD_EDGE) break;
    farthest = std::fmax(farthest, out);
    plane_step_with_controls(FIXED_STEP);
  }
  EXPECT_LT(n, 1200);
  EXPECT_LT(farthest, WORLD_EDGE + 120.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, WorldEdge,
    ::testing::Values(EdgeCase{{500.0f, 50.0f, 100.0f}, 0.0f},
                      EdgeCase{{-100.0f, 50.0f, -500.0f}, 6.3832f},  // wraps by -2 pi
                      EdgeCase{{0.0f, 50.0f, 450.0f}, -3.0f},        // wraps by +2 pi
                      EdgeCase{{-460.0f, 50.0f, 460.0f}, 2.0f}));

TEST_F(PlaneModel, InsideTheSquareNoTurnHome) {
  plane.pos = Vec3{441.0f, 50.0f, -441.0f};
  face_plane(0.0f, -1.0f);  // outward, but the move stays inside
  plane_step_with_controls(FIXED_STEP);
  // The direction home differs widely from this heading, so even one step of turning would show.
  EXPECT_FLOAT_EQ(plane.heading, PI_F);
}

TEST_F(PlaneModel, TrailGainsAPointEveryThirdStepUpToTwentyEight) {
  plane.pos = Vec3{0.0f, 50.0f, 0.0f};
  trail_timer = 0.0f;
  trail_count = 0;
  for (int n = 1; n <= 100; n++) {
    // A copy taken before the step, to compare with after the points have shifted.
    const Vec3 newest = trail_points[0];
    plane_step_with_controls(FIXED_STEP);
    // Runs after the plane's step, since a new point is set 1.6 behind the position and direction
    // that step produced.
    trail_step(FIXED_STEP);
    // The count grows by one every third step, reaches 28 at step 84 and stays there.
    EXPECT_EQ(trail_count, std::min(n / 3, TRAIL_LENGTH)) << "step " << n;
    if (n % 3 == 0) {
      EXPECT_FLOAT_EQ(trail_points[0].x, plane.pos.x - 1.6f * plane.fwd.x);
      EXPECT_FLOAT_EQ(trail_points[0].z, plane.pos.z - 1.6f * plane.fwd.z);
      EXPECT_EQ(trail_points[1].z, newest.z);  // moved one place back
    } else {
      EXPECT_EQ(trail_points[0].z, newest.z);
    }
  }
}

TEST_F(PlaneModel, WindFollowsTheSpeed) {
  plane.speed = 60.0f;
  plane_step_with_controls(FIXED_STEP);
  // The level uses the speed after the step, which has already begun to fall from 60 toward 44.
  EXPECT_FLOAT_EQ(wind_level.load(), 0.2f + plane.speed / 120.0f);
}

}  // namespace
