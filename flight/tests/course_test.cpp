// The island and the course: value noise, the height grid, the ground
// query, the ring and ground tests and the reset of a round.
#include <cmath>
#include <cstring>
#include <ostream>

#include "flight/tests/support.h"

namespace {

struct NoiseCase {
  float x, z;
  float expected;
};

// Lattice values worked out by hand from the hash, divided by 65535.
const float V00 = 0.0f;
const float V10 = 29142.0f / 65535.0f;
const float V01 = 42021.0f / 65535.0f;
const float V11 = 9864.0f / 65535.0f;
const float VM10 = 6525.0f / 65535.0f;    // (-1, 0)
const float V0M1 = 30239.0f / 65535.0f;   // (0, -1)
const float VM1M1 = 48113.0f / 65535.0f;  // (-1, -1)

void PrintTo(const NoiseCase& c, std::ostream* os) {
  *os << "at " << c.x << " " << c.z;
}

class ValueNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(ValueNoise, AtAndBetweenLatticePoints) {
  const NoiseCase& c = GetParam();
  EXPECT_NEAR(value_noise(c.x, c.z), c.expected, 2e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ValueNoise,
    ::testing::Values(
        NoiseCase{0.0f, 0.0f, V00}, NoiseCase{1.0f, 0.0f, V10}, NoiseCase{0.0f, 1.0f, V01},
        NoiseCase{1.0f, 1.0f, V11}, NoiseCase{-1.0f, 0.0f, VM10}, NoiseCase{0.0f, -1.0f, V0M1},
        NoiseCase{5.0f, 7.0f, 6251.0f / 65535.0f}, NoiseCase{-3.0f, 2.0f, 19575.0f / 65535.0f},
        // Half way the smoothstep is one half.
        NoiseCase{0.5f, 0.0f, 0.5f * (V00 + V10)}, NoiseCase{0.0f, 0.5f, 0.5f * (V00 + V01)},
        NoiseCase{0.5f, 0.5f, 0.25f * (V00 + V10 + V01 + V11)},
        // At a quarter it is 0.15625.
        NoiseCase{0.25f, 0.0f, V00 + (V10 - V00) * 0.15625f},
        NoiseCase{0.0f, 0.75f, V00 + (V01 - V00) * 0.84375f},
        // Negative coordinates round toward minus infinity.
        NoiseCase{-0.5f, -0.5f, 0.25f * (VM1M1 + V0M1 + VM10 + V00)},
        NoiseCase{-0.5f, 0.0f, 0.5f * (VM10 + V00)}));

TEST(ValueNoiseRange, StaysWithinZeroAndOne) {
  for (float x = -40.0f; x < 40.0f; x += 0.37f) {
    for (float z = -40.0f; z < 40.0f; z += 0.41f) {
      const float v = value_noise(x, z);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
    }
  }
}

TEST_F(FlightWorld, HeightmapCentreIsTheTallHill) {
  // The big hill tops out at 1.1 x 95 - 14; the noise there is 0 - 0.5.
  EXPECT_FLOAT_EQ(heightmap[64 * GRID_SIZE + 64], 1.1f * 95.0f - 14.0f - 18.0f);
}

TEST_F(FlightWorld, OpenSeaFloorIsCalm) {
  int checked = 0;
  for (int row = 0; row < GRID_SIZE; row++) {
    for (int col = 0; col < GRID_SIZE; col++) {
      const float x = col * 8.0f - 512.0f;
      const float z = row * 8.0f - 512.0f;
      bool open_sea = true;
      for (const Hill& h : HILLS) {
        if (std::hypot(x - h.x, z - h.z) / h.radius < 1.4f) open_sea = false;
      }
      if (!open_sea) continue;
      const float height = heightmap[row * GRID_SIZE + col];
      EXPECT_GE(height, -27.2f) << col << "," << row;
      EXPECT_LE(height, -12.8f) << col << "," << row;
      checked++;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(FlightWorld, HeightmapHasIslandAndSea) {
  float highest = -100.0f;
  float lowest = 100.0f;
  for (float h : heightmap) {
    highest = std::fmax(highest, h);
    lowest = std::fmin(lowest, h);
  }
  EXPECT_GT(highest, 65.0f);   // some snow on the big hill
  EXPECT_LT(highest, 110.0f);  // the most the hill and the noise can add
  EXPECT_GE(lowest, -28.0f);   // a hill's fringe just above -10, full noise down
}

TEST_F(FlightWorld, HeightmapIsTheSameEveryRun) {
  static float first[GRID_POINTS];
  std::memcpy(first, heightmap, sizeof first);
  rng_state.store(0xDEADBEEFu);
  build_heightmap();
  EXPECT_EQ(std::memcmp(first, heightmap, sizeof first), 0);
}

// A height grid that is a tilted plane, h = 0.5 col + 0.25 row + 3, so that
// the query must give the plane's height everywhere inside.
class TiltedGrid : public FlightWorld {
 protected:
  void SetUp() override {
    FlightWorld::SetUp();
    for (int j = 0; j < GRID_SIZE; j++) {
      for (int i = 0; i < GRID_SIZE; i++)
        heightmap[j * GRID_SIZE + i] = 0.5f * i + 0.25f * j + 3.0f;
    }
  }
  void TearDown() override { build_heightmap(); }
  static float tilted(float x, float z) {
    return 0.5f * (x + 512.0f) / 8.0f + 0.25f * (z + 512.0f) / 8.0f + 3.0f;
  }
};

struct EdgeQuery {
  float x, z;
  bool outside;
};

void PrintTo(const EdgeQuery& q, std::ostream* os) {
  *os << "at " << q.x << " " << q.z;
}

class TerrainEdges : public TiltedGrid, public ::testing::WithParamInterface<EdgeQuery> {};

TEST_P(TerrainEdges, FarEdgeIsOutsideNearEdgeIsTheGrid) {
  const EdgeQuery& q = GetParam();
  if (q.outside) {
    EXPECT_EQ(terrain_height(q.x, q.z), -20.0f);
  } else {
    EXPECT_NEAR(terrain_height(q.x, q.z), tilted(q.x, q.z), 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TerrainEdges,
    ::testing::Values(EdgeQuery{512.0f, 0.0f, true}, EdgeQuery{0.0f, 512.0f, true},
                      EdgeQuery{512.0f, 512.0f, true}, EdgeQuery{-512.01f, 0.0f, true},
                      EdgeQuery{0.0f, -512.01f, true}, EdgeQuery{3000.0f, -3000.0f, true},
                      EdgeQuery{-512.0f, 0.0f, false}, EdgeQuery{0.0f, -512.0f, false},
                      EdgeQuery{-512.0f, -512.0f, false}, EdgeQuery{-512.0f, 100.0f, false},
                      // Just under 512 the cell index rounds up to the last
                      // grid point; the last cell is used at its far edge.
                      EdgeQuery{511.99997f, 0.0f, false}, EdgeQuery{0.0f, 511.99997f, false},
                      EdgeQuery{511.99997f, 511.99997f, false}, EdgeQuery{511.9f, -3.3f, false},
                      EdgeQuery{37.3f, 200.1f, false},
                      // Not a number, or infinite: outside, never an index.
                      EdgeQuery{std::nanf(""), 0.0f, true}, EdgeQuery{0.0f, std::nanf(""), true},
                      EdgeQuery{std::nanf(""), std::nanf(""), true},
                      EdgeQuery{-HUGE_VALF, 0.0f, true}, EdgeQuery{0.0f, HUGE_VALF, true}));

TEST_F(TiltedGrid, GridPointsReturnTheirValue) {
  heightmap[10 * GRID_SIZE + 20] = 99.0f;
  EXPECT_EQ(terrain_height(20 * 8.0f - 512.0f, 10 * 8.0f - 512.0f), 99.0f);
}

TEST_F(FlightWorld, CellDiagonalIsSharedByBothTriangles) {
  // Four unrelated corners; on the diagonal from (i+1, j) to (i, j+1) only
  // those two count, whichever triangle's formula is used.
  const int i = 40, j = 70;
  heightmap[j * GRID_SIZE + i] = 5.0f;
  heightmap[j * GRID_SIZE + i + 1] = 20.0f;
  heightmap[(j + 1) * GRID_SIZE + i] = -8.0f;
  heightmap[(j + 1) * GRID_SIZE + i + 1] = 60.0f;
  const float x0 = i * 8.0f - 512.0f;
  const float z0 = j * 8.0f - 512.0f;
  struct {
    float fx, fz;
  } on_diagonal[] = {{0.25f, 0.75f}, {0.5f, 0.5f}, {0.75f, 0.25f}};
  for (auto p : on_diagonal) {
    const float expected = 20.0f * p.fx + -8.0f * p.fz;
    EXPECT_NEAR(terrain_height(x0 + 8.0f * p.fx, z0 + 8.0f * p.fz), expected, 1e-4);
    // Just to either side the two triangles meet without a step.
    EXPECT_NEAR(terrain_height(x0 + 8.0f * p.fx - 0.001f, z0 + 8.0f * p.fz), expected, 0.02f);
    EXPECT_NEAR(terrain_height(x0 + 8.0f * p.fx + 0.001f, z0 + 8.0f * p.fz), expected, 0.02f);
  }
  // Inside each triangle only its own three corners count.
  EXPECT_NEAR(terrain_height(x0 + 2.0f, z0 + 2.0f), 5.0f + 15.0f * 0.25f - 13.0f * 0.25f, 1e-4);
  EXPECT_NEAR(terrain_height(x0 + 6.0f, z0 + 6.0f), 60.0f + (-68.0f) * 0.25f + (-40.0f) * 0.25f,
              1e-4);
  build_heightmap();
}

struct CrossCase {
  Vec3 p0, p1;
  bool passes;
};

void PrintTo(const CrossCase& c, std::ostream* os) {
  *os << "from " << c.p0.x << " " << c.p0.y << " " << c.p0.z << " to " << c.p1.x << " " << c.p1.y
      << " " << c.p1.z;
}

class RingCrossing : public ::testing::TestWithParam<CrossCase> {};

TEST_P(RingCrossing, OnlyBackToFrontInsideTheRadius) {
  const CrossCase& c = GetParam();
  const Ring ring = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f};
  EXPECT_EQ(ring_crossed(ring, c.p0, c.p1), c.passes);
  // The same cases around a tilted ring elsewhere.
  const float nx = 0.6f, nz = 0.8f;
  const Ring tilted = {100.0f, 50.0f, -20.0f, nx, 0.0f, nz, 0, 0.0f};
  // Local (x, y, z) -> world: x along (nz, 0, -nx), y up, z along the normal.
  auto world = [&](Vec3 p) {
    return Vec3{100.0f + p.x * nz + p.z * nx, 50.0f + p.y, -20.0f - p.x * nx + p.z * nz};
  };
  EXPECT_EQ(ring_crossed(tilted, world(c.p0), world(c.p1)), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RingCrossing,
    ::testing::Values(CrossCase{{0, 0, -1}, {0, 0, 1}, true},           // back to front
                      CrossCase{{0, 0, 1}, {0, 0, -1}, false},          // front to back
                      CrossCase{{0, 0, 0}, {0, 0, 1}, false},           // starts on the plane
                      CrossCase{{0, 0, -1}, {0, 0, 0}, true},           // ends on the plane
                      CrossCase{{11.6f, 0, -1}, {11.6f, 0, 1}, false},  // outside 11.5
                      CrossCase{{0, -11.6f, -1}, {0, -11.6f, 1}, false},
                      CrossCase{{11.4f, 0, -1}, {11.4f, 0, 1}, true},  // clips the tube
                      CrossCase{{8.0f, 8.0f, -1}, {8.0f, 8.0f, 1}, true},
                      CrossCase{{-20, 0, -1}, {20, 0, 3}, true},  // slanted, crossing at x = -10
                      CrossCase{{-20, 0, -1}, {20, 0, 1}, true},  // crossing at the centre
                      CrossCase{{0, 0, -3}, {0, 0, -1}, false},   // not reaching the plane
                      CrossCase{{0, 0, 1}, {0, 0, 3}, false}));   // already past it

struct DownCase {
  Vec3 p;
  bool down;
};

void PrintTo(const DownCase& c, std::ostream* os) {
  *os << "at " << c.p.x << " " << c.p.y << " " << c.p.z;
}

class GroundTest : public FlightWorld, public ::testing::WithParamInterface<DownCase> {};

TEST_P(GroundTest, SeaAndHillsCount) {
  const DownCase& c = GetParam();
  EXPECT_EQ(plane_is_down(c.p), c.down);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, GroundTest,
    ::testing::Values(DownCase{{0.0f, 0.79f, -480.0f}, true},  // the sea is ground at 0
                      DownCase{{0.0f, 0.81f, -480.0f}, false},
                      DownCase{{0.0f, -5.0f, -480.0f}, true},
                      DownCase{{0.0f, 73.29f, 0.0f}, true},  // the hilltop is at 72.5
                      DownCase{{0.0f, 73.31f, 0.0f}, false},
                      DownCase{{2000.0f, 0.5f, 0.0f}, true},  // outside the grid the sea
                      DownCase{{2000.0f, 1.0f, 0.0f}, false}));

// Ring centres worked out again in double precision.
struct Centre {
  double x, y_above, z;
};
Centre course_centre(int i) {
  const double pi = 3.14159265358979323846;
  const double a = 0.3 + i * pi / 10.0;
  const double r = 300.0 + 40.0 * std::cos(0.9 * i) + 90.0 * std::sin(1.7 * i);
  Centre c = {r * std::sin(a), 22.0 + 9.0 * (std::sin(2.3 * i) + 1.0), r * std::cos(a)};
  if (i == 6 || i == 14) {
    const double pull = i == 6 ? 0.55 : 0.6;
    c.x *= pull;
    c.z *= pull;
    c.y_above = 24.0;
  }
  return c;
}

float ground_or_sea(float x, float z) {
  return std::fmax(terrain_height(x, z), 0.0f);
}

TEST_F(FlightWorld, RingCentresFollowTheWobblyCircle) {
  for (int i = 0; i < RING_COUNT; i++) {
    const Centre c = course_centre(i);
    EXPECT_NEAR(rings[i].x, c.x, 1e-3) << "ring " << i;
    EXPECT_NEAR(rings[i].z, c.z, 1e-3) << "ring " << i;
    const float above = rings[i].y - ground_or_sea(rings[i].x, rings[i].z);
    EXPECT_NEAR(above, c.y_above, 1e-3) << "ring " << i;
    EXPECT_GE(above, 22.0f);
    EXPECT_LE(above, 40.0f);
    EXPECT_EQ(rings[i].passed, 0);
    EXPECT_EQ(rings[i].flash, 0.0f);
  }
}

TEST_F(FlightWorld, RingsSixAndFourteenCrossTheIsland) {
  for (int i : {6, 14}) {
    EXPECT_GT(terrain_height(rings[i].x, rings[i].z), 0.0f) << "ring " << i;
    EXPECT_FLOAT_EQ(rings[i].y, terrain_height(rings[i].x, rings[i].z) + 24.0f);
  }
}

TEST_F(FlightWorld, RingNormalsPointFromPredecessorToSuccessor) {
  for (int i = 0; i < RING_COUNT; i++) {
    const Ring& next = rings[(i + 1) % RING_COUNT];
    const Ring& prev = rings[(i + 19) % RING_COUNT];
    double dx = next.x - prev.x, dy = 0.3 * (next.y - prev.y), dz = next.z - prev.z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(rings[i].nx, dx / len, 1e-5) << "ring " << i;
    EXPECT_NEAR(rings[i].ny, dy / len, 1e-5) << "ring " << i;
    EXPECT_NEAR(rings[i].nz, dz / len, 1e-5) << "ring " << i;
  }
}

TEST_F(FlightWorld, StartPoseIsSeventyBehindRingZero) {
  const Ring& r0 = rings[0];
  EXPECT_NEAR(plane.pos.x, r0.x - 70.0f * r0.nx, 1e-3);
  EXPECT_NEAR(plane.pos.y, r0.y + 4.0f, 1e-4);
  EXPECT_NEAR(plane.pos.z, r0.z - 70.0f * r0.nz, 1e-3);
  // The nose points at the ring's centre.
  const float dx = r0.x - plane.pos.x, dy = r0.y - plane.pos.y, dz = r0.z - plane.pos.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  EXPECT_NEAR(plane.fwd.x, dx / len, 1e-5);
  EXPECT_NEAR(plane.fwd.y, dy / len, 1e-5);
  EXPECT_NEAR(plane.fwd.z, dz / len, 1e-5);
  EXPECT_NEAR(plane.heading, std::atan2(plane.fwd.x, plane.fwd.z), 1e-6);
  EXPECT_EQ(plane.pitch, 0.0f);
  EXPECT_EQ(plane.roll, 0.0f);
  EXPECT_EQ(plane.speed, 42.0f);
  EXPECT_EQ(plane.boost_energy, 1.0f);
  // The camera 24 behind along fwd, about 9 above the plane.
  EXPECT_NEAR(camera.eye.x, plane.pos.x - 24.0f * plane.fwd.x, 1e-3);
  EXPECT_NEAR(camera.eye.z, plane.pos.z - 24.0f * plane.fwd.z, 1e-3);
  EXPECT_NEAR(camera.eye.y, r0.y + 12.0f - 24.0f * plane.fwd.y, 1e-3);
  EXPECT_GT(camera.eye.y - plane.pos.y, 9.0f);
  EXPECT_LT(camera.eye.y - plane.pos.y, 10.0f);
  EXPECT_EQ(camera.target.x, plane.pos.x);
  EXPECT_EQ(camera.target.y, plane.pos.y);
}

TEST_F(FlightRound, ResetPutsEverythingBack) {
  steps(50);
  fire_burst(BURST_CRASH_FLASH, 0.0f, 0.0f, 0.0f);
  rings[0].passed = 1;
  rings[0].flash = 0.5f;
  next_ring = 1;
  plane.roll = 0.3f;
  plane.pitch = -0.2f;
  plane.speed = 70.0f;
  plane.boost_energy = 0.1f;
  time_left = 2.0f;
  const float timer = trail_timer;
  course_reset();
  EXPECT_EQ(next_ring, 0);
  EXPECT_EQ(rings[0].passed, 0);
  EXPECT_EQ(rings[0].flash, 0.0f);
  EXPECT_EQ(plane.roll, 0.0f);
  EXPECT_EQ(plane.pitch, 0.0f);
  EXPECT_EQ(plane.speed, 42.0f);
  EXPECT_EQ(plane.boost_energy, 1.0f);
  EXPECT_EQ(time_left, START_TIME);
  EXPECT_EQ(flight_time, 0.0f);
  EXPECT_EQ(trail_count, 0);
  EXPECT_EQ(trail_timer, timer);  // not reset between rounds
  EXPECT_EQ(live_particles(), 0);
}

TEST_F(FlightRound, AStraightStartFliesThroughRingZero) {
  // Nose on the centre from 70 back: with no input the first ring is flown
  // within two seconds.
  int n = 0;
  while (next_ring == 0 && n < 120) {
    step();
    n++;
  }
  EXPECT_EQ(next_ring, 1);
  EXPECT_EQ(game_state, STATE_FLYING);
}

}  // namespace
