// The geometry built at start-up: terrain colours, normals and winding, the
// ring torus, the paper plane and the clouds.
#include <cmath>
#include <cstring>
#include <ostream>

#include "flight/tests/support.h"

namespace {

Vec3 sub(Vec3 a, Vec3 b) {
  return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 cross(Vec3 a, Vec3 b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 position(const MeshVertex& v) {
  return Vec3{v.x, v.y, v.z};
}
Vec3 normal(const MeshVertex& v) {
  return Vec3{v.nx, v.ny, v.nz};
}

// A grid rebuilt to order for one test; the real island comes back after.
class TerrainMesh : public FlightWorld {
 protected:
  void TearDown() override {
    build_heightmap();
    build_terrain_mesh();
  }
  static void flat(float h) {
    for (float& v : heightmap) v = h;
  }
  static float& at(int i, int j) { return heightmap[j * GRID_SIZE + i]; }
};

struct BandCase {
  float h;
  Color colour;
};

void PrintTo(const BandCase& c, std::ostream* os) {
  *os << "height " << c.h;
}

class TerrainBands : public TerrainMesh, public ::testing::WithParamInterface<BandCase> {};

TEST_P(TerrainBands, ColourByHeight) {
  const BandCase& c = GetParam();
  flat(c.h);
  build_terrain_mesh();
  // Vertex (0, 0) carries no speckle, so its colour is the band's own.
  EXPECT_EQ(terrain_vertices[0].color, c.colour) << "h = " << c.h;
}

INSTANTIATE_TEST_SUITE_P(
    Heights, TerrainBands,
    ::testing::Values(
        BandCase{-40.0f, 0xFFC9B27Au},  // deep: darkest sand
        BandCase{-10.0f, mix_color(0xFFE8D7A0u, 0xFFC9B27Au, 0.5f)}, BandCase{1.4f, 0xFFE8D7A0u},
        BandCase{1.5f, 0xFFE8D7A0u},  // the sand-to-grass band starts here
        BandCase{3.25f, mix_color(0xFFE8D7A0u, 0xFF7DBA4Eu, 0.5f)}, BandCase{5.0f, 0xFF7DBA4Eu},
        BandCase{25.0f, mix_color(0xFF7DBA4Eu, 0xFF4E8F3Au, 0.5f)}, BandCase{45.0f, 0xFF4E8F3Au},
        BandCase{55.0f, mix_color(0xFF4E8F3Au, 0xFF8A8270u, 0.5f)}, BandCase{65.0f, 0xFF8A8270u},
        BandCase{71.0f, mix_color(0xFF8A8270u, 0xFFF4F4F8u, 0.5f)}, BandCase{90.0f, 0xFFF4F4F8u}));

struct CliffCase {
  float h;
  bool tinted;
};

void PrintTo(const CliffCase& c, std::ostream* os) {
  *os << "height " << c.h;
}

class CliffTint : public TerrainMesh, public ::testing::WithParamInterface<CliffCase> {};

TEST_P(CliffTint, OnlySteepGroundAboveFour) {
  const CliffCase& c = GetParam();
  flat(c.h);
  build_terrain_mesh();
  const Color level = terrain_vertices[5 * GRID_SIZE + 5].color;
  // The same height at (5, 5) on a steep slope.
  at(4, 5) = c.h + 60.0f;
  at(6, 5) = c.h - 60.0f;
  build_terrain_mesh();
  const MeshVertex& v = terrain_vertices[5 * GRID_SIZE + 5];
  ASSERT_LT(v.ny, 0.2f);
  if (c.tinted) {
    EXPECT_NE(v.color, level);
    // Fully cliff rock, darkened by the speckle only.
    for (int shift : {0, 8, 16}) {
      const int rock = (int)((0xFF7A7264u >> shift) & 0xFF);
      const int got = (int)((v.color >> shift) & 0xFF);
      EXPECT_LE(got, rock);
      EXPECT_GE(got, (int)(rock * 0.94f) - 1);
    }
  } else {
    EXPECT_EQ(v.color, level);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, CliffTint,
                         ::testing::Values(CliffCase{-20.0f, false}, CliffCase{1.0f, false},
                                           CliffCase{1.49f, false},  // the beach stays sand
                                           CliffCase{3.0f, false},   // at or below 4
                                           CliffCase{4.5f, true}, CliffCase{30.0f, true},
                                           CliffCase{80.0f, true}));

TEST_F(TerrainMesh, SpeckleDarkensByAtMostSixPercent) {
  flat(25.0f);
  build_terrain_mesh();
  const Color base = terrain_vertices[0].color;
  int darker = 0;
  for (const MeshVertex& v : terrain_vertices) {
    const int g = (int)((v.color >> 8) & 0xFF);
    const int g0 = (int)((base >> 8) & 0xFF);
    ASSERT_LE(g, g0);
    ASSERT_GE(g, (int)(g0 * 0.94f) - 1);
    darker += g < g0 ? 1 : 0;
    ASSERT_EQ(v.color >> 24, 0xFFu);
  }
  EXPECT_GT(darker, TERRAIN_VERTEX_COUNT / 2);
}

TEST_F(TerrainMesh, NormalsAreOneSidedAtTheBorder) {
  // A ramp rising 2 per grid step in x and 1 per step in z.
  for (int j = 0; j < GRID_SIZE; j++) {
    for (int i = 0; i < GRID_SIZE; i++) at(i, j) = 2.0f * i + 1.0f * j;
  }
  build_terrain_mesh();
  struct {
    int i, j;
    float dx, dz;
  } cases[] = {
      {64, 64, -4.0f, -2.0f},  // central differences inside
      {0, 64, -2.0f, -2.0f},   // one-sided at the left border: flatter
      {128, 64, -2.0f, -2.0f}, {64, 0, -4.0f, -1.0f}, {64, 128, -4.0f, -1.0f}, {0, 0, -2.0f, -1.0f},
  };
  for (auto c : cases) {
    const MeshVertex& v = terrain_vertices[c.j * GRID_SIZE + c.i];
    const float len = std::sqrt(c.dx * c.dx + 256.0f + c.dz * c.dz);
    EXPECT_FLOAT_EQ(v.nx, c.dx / len) << c.i << "," << c.j;
    EXPECT_FLOAT_EQ(v.ny, 16.0f / len) << c.i << "," << c.j;
    EXPECT_FLOAT_EQ(v.nz, c.dz / len) << c.i << "," << c.j;
  }
}

TEST_F(FlightWorld, TerrainVerticesSitOnTheGrid) {
  for (int j : {0, 17, 128}) {
    for (int i : {0, 64, 128}) {
      const MeshVertex& v = terrain_vertices[j * GRID_SIZE + i];
      EXPECT_EQ(v.x, i * 8.0f - 512.0f);
      EXPECT_EQ(v.z, j * 8.0f - 512.0f);
      EXPECT_EQ(v.y, heightmap[j * GRID_SIZE + i]);
      EXPECT_NEAR(normal(v).x * normal(v).x + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-5);
    }
  }
}

TEST_F(FlightWorld, TerrainTrianglesFaceUpAndSplitLikeTheGroundQuery) {
  EXPECT_EQ(terrain_indices[0], 0);
  EXPECT_EQ(terrain_indices[1], 129);
  EXPECT_EQ(terrain_indices[2], 1);
  EXPECT_EQ(terrain_indices[3], 130);
  EXPECT_EQ(terrain_indices[4], 1);
  EXPECT_EQ(terrain_indices[5], 129);
  for (int t = 0; t < TERRAIN_TRIANGLE_COUNT; t++) {
    const uint16_t* idx = &terrain_indices[t * 3];
    ASSERT_LT(idx[0], TERRAIN_VERTEX_COUNT);
    ASSERT_LT(idx[1], TERRAIN_VERTEX_COUNT);
    ASSERT_LT(idx[2], TERRAIN_VERTEX_COUNT);
    const Vec3 a = position(terrain_vertices[idx[0]]);
    const Vec3 b = position(terrain_vertices[idx[1]]);
    const Vec3 c = position(terrain_vertices[idx[2]]);
    // Clockwise seen from above: the front side faces up.
    ASSERT_GT(cross(sub(b, a), sub(c, a)).y, 0.0f) << "triangle " << t;
    // The drawn surface is the one the plane collides with.
    const float cx = (a.x + b.x + c.x) / 3.0f, cz = (a.z + b.z + c.z) / 3.0f;
    ASSERT_NEAR(terrain_height(cx, cz), (a.y + b.y + c.y) / 3.0f, 1e-3) << "triangle " << t;
  }
}

TEST_F(FlightWorld, RingTorusClosesOnItself) {
  const int row = RING_SIDES + 1;
  for (int b = 0; b <= RING_SIDES; b++) {
    const MeshVertex& first = ring_vertices[b];
    const MeshVertex& last = ring_vertices[RING_SEGMENTS * row + b];
    EXPECT_EQ(std::memcmp(&first, &last, sizeof first), 0) << "side " << b;
  }
  for (int a = 0; a <= RING_SEGMENTS; a++) {
    const MeshVertex& first = ring_vertices[a * row];
    const MeshVertex& last = ring_vertices[a * row + RING_SIDES];
    EXPECT_EQ(std::memcmp(&first, &last, sizeof first), 0) << "segment " << a;
  }
}

TEST_F(FlightWorld, RingVerticesLieOnTheTube) {
  for (const MeshVertex& v : ring_vertices) {
    // The nearest point of the centre-line circle of radius 11.
    const float r = std::hypot(v.x, v.y);
    const Vec3 centre = {11.0f * v.x / r, 11.0f * v.y / r, 0.0f};
    const Vec3 off = sub(position(v), centre);
    EXPECT_NEAR(std::sqrt(dot(off, off)), 1.4f, 1e-4);
    EXPECT_NEAR(dot(normal(v), normal(v)), 1.0f, 1e-5);
    EXPECT_NEAR(dot(normal(v), off) / 1.4f, 1.0f, 1e-4);  // pointing out of the tube
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
  }
}

TEST_F(FlightWorld, RingTrianglesFaceOutOfTheTube) {
  for (int t = 0; t < ring_index_count / 3; t++) {
    const uint16_t* idx = &ring_indices[t * 3];
    ASSERT_LT(idx[0], ring_vertex_count);
    ASSERT_LT(idx[1], ring_vertex_count);
    ASSERT_LT(idx[2], ring_vertex_count);
    const MeshVertex& a = ring_vertices[idx[0]];
    const MeshVertex& b = ring_vertices[idx[1]];
    const MeshVertex& c = ring_vertices[idx[2]];
    const Vec3 face = cross(sub(position(b), position(a)), sub(position(c), position(a)));
    // The front side (clockwise, kept by counter-clockwise culling) agrees
    // with the vertex normals.
    ASSERT_GT(dot(face, normal(a)), 0.0f) << "triangle " << t;
    ASSERT_GT(dot(face, normal(b)), 0.0f) << "triangle " << t;
    ASSERT_GT(dot(face, normal(c)), 0.0f) << "triangle " << t;
  }
}

TEST_F(FlightWorld, RingQuadsCoverTheTubeOnce) {
  // Each of the 28 x 8 quads appears as two triangles sharing a diagonal.
  int uses[ring_vertex_count] = {};
  for (uint16_t i : ring_indices) uses[i]++;
  const int row = RING_SIDES + 1;
  for (int a = 0; a <= RING_SEGMENTS; a++) {
    for (int b = 0; b <= RING_SIDES; b++) {
      const bool edge_a = a == 0 || a == RING_SEGMENTS;
      const bool edge_b = b == 0 || b == RING_SIDES;
      // Inner vertices touch six triangles, the seams fewer.
      if (!edge_a && !edge_b) {
        EXPECT_EQ(uses[a * row + b], 6) << a << "," << b;
      }
    }
  }
}

TEST_F(FlightWorld, PlaneWingsAreLitFromAbove) {
  for (int t = 0; t < 4; t++) {
    const MeshVertex* v = &plane_mesh[t * 3];
    EXPECT_NEAR(dot(normal(v[0]), normal(v[0])), 1.0f, 1e-5) << "triangle " << t;
    for (int k = 1; k < 3; k++) {
      EXPECT_EQ(v[k].nx, v[0].nx);  // flat shaded
      EXPECT_EQ(v[k].ny, v[0].ny);
      EXPECT_EQ(v[k].nz, v[0].nz);
    }
  }
  EXPECT_GT(plane_mesh[0].ny, 0.9f);  // left wing
  EXPECT_GT(plane_mesh[3].ny, 0.9f);  // right wing
  EXPECT_EQ(plane_mesh[0].color, 0xFFFDFCF6u);
  EXPECT_EQ(plane_mesh[6].color, 0xFFE4E0D4u);
  // The nose leads along +z.
  EXPECT_EQ(plane_mesh[0].z, 2.2f);
  EXPECT_EQ(plane_mesh[2].x, -1.9f);
  EXPECT_EQ(plane_mesh[4].x, 1.9f);
  // The keel faces stand upright: their normals lie across the plane.
  EXPECT_GT(std::fabs(plane_mesh[6].nx), 0.9f);
  EXPECT_GT(std::fabs(plane_mesh[9].nx), 0.9f);
}

TEST_F(FlightWorld, PlaneFacesAreLitOnTheirOuterSide) {
  // Each triangle's normal stands on its face, and points to the outer side:
  // the wings' up, each keel face's away from the centre line (x = 0) on the
  // side where that face lies.
  for (int t = 0; t < 4; t++) {
    SCOPED_TRACE(testing::Message() << "triangle " << t);
    const MeshVertex* v = &plane_mesh[t * 3];
    const Vec3 n = normal(v[0]);
    const Vec3 e1 = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
    const Vec3 e2 = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
    EXPECT_NEAR(dot(n, e1), 0.0f, 1e-5f);
    EXPECT_NEAR(dot(n, e2), 0.0f, 1e-5f);
    const float centre_x = (v[0].x + v[1].x + v[2].x) / 3.0f;
    if (t < 2) {
      EXPECT_GT(n.y, 0.9f);
    } else {
      ASSERT_NE(centre_x, 0.0f);
      EXPECT_GT(n.x * centre_x, 0.0f) << "the normal points into the keel";
    }
  }
  // A light from the right-hand side reaches the right keel face, not the
  // left one.
  const Vec3 from_right = {0.8f, 0.6f, 0.0f};
  EXPECT_GT(dot(normal(plane_mesh[9]), from_right), 0.5f);
  EXPECT_LT(dot(normal(plane_mesh[6]), from_right), -0.5f);
}

TEST_F(FlightWorld, SixtyCloudsInTheirBox) {
  for (const Cloud& c : clouds) {
    EXPECT_GE(c.x, -819.2f);
    EXPECT_LE(c.x, 819.2f);
    EXPECT_GE(c.z, -819.2f);
    EXPECT_LE(c.z, 819.2f);
    EXPECT_GE(c.y, 175.0f);
    EXPECT_LE(c.y, 230.0f);
    EXPECT_GE(c.size, 40.0f);
    EXPECT_LE(c.size, 80.0f);
  }
}

TEST_F(FlightWorld, CloudsComeFromTheGenerator) {
  rng_state.store(TEST_SEED);
  place_clouds();
  const Cloud first = clouds[0];
  // z, y, x and size, one draw each, in that order.
  rng_state.store(TEST_SEED);
  const float scale = 1.0f / 16777216.0f;
  const float u1 = (float)(rng_next() >> 8), u2 = (float)(rng_next() >> 8);
  const float u3 = (float)(rng_next() >> 8), u4 = (float)(rng_next() >> 8);
  EXPECT_FLOAT_EQ(first.z, u1 * 1638.4f * scale - 819.2f);
  EXPECT_FLOAT_EQ(first.y, 175.0f + u2 * 55.0f * scale);
  EXPECT_FLOAT_EQ(first.x, u3 * 1638.4f * scale - 819.2f);
  EXPECT_FLOAT_EQ(first.size, 40.0f * (1.0f + u4 * scale));
  // Another seed, another sky; the island stays the same.
  rng_state.store(0xCAFEF00Du);
  place_clouds();
  EXPECT_NE(clouds[0].x, first.x);
}

}  // namespace
