// The world pass on the recording device: the sky and the sun in 2D, the
// order and states of the 3D pass, the rings, the plane, the sea, the
// sprites and the trail.
#include <cmath>
#include <cstring>

#include "flight/tests/presentation_fixture.h"

namespace {

// A frame as the shell starts it: the 2D state set, the log cleared.
void draw_one_frame() {
  begin_frame();
  headless_clear_log();
  draw_world();
}

Color alpha_of(Color c) {
  return c >> 24;
}

TEST_F(PresentationTest, SkyIsTwoOpaqueBandsDrawnFirst) {
  draw_one_frame();
  ASSERT_FALSE(headless.calls.empty());
  const HeadlessCall& first = headless.calls[0];
  ASSERT_EQ(HCALL_DRAW, first.kind);
  ASSERT_GE(first.a, 12);  // then the sea past the far clip plane
  EXPECT_EQ(BLEND_ALPHA, first.blend);
  struct Corner {
    float x, y;
    Color c;
  };
  const Corner want[12] = {
      {0, 0, 0xFF4A8FD8},      {1280, 0, 0xFF4A8FD8},      {1280, 446.4f, 0xFFCFE6F5},
      {0, 0, 0xFF4A8FD8},      {1280, 446.4f, 0xFFCFE6F5}, {0, 446.4f, 0xFFCFE6F5},
      {0, 446.4f, 0xFFCFE6F5}, {1280, 446.4f, 0xFFCFE6F5}, {1280, 720, 0xFF9CC8E0},
      {0, 446.4f, 0xFFCFE6F5}, {1280, 720, 0xFF9CC8E0},    {0, 720, 0xFF9CC8E0},
  };
  for (int i = 0; i < 12; i++) {
    const Vertex& v = headless.draw_vertices[first.first + i];
    EXPECT_NEAR(want[i].x - 0.5f, v.x, 1e-3f) << i;
    EXPECT_NEAR(want[i].y - 0.5f, v.y, 1e-3f) << i;
    EXPECT_EQ(want[i].c, v.color) << i;
    EXPECT_EQ(SOLID_UV, v.u);
    EXPECT_EQ(SOLID_UV, v.v);
  }
}

TEST_F(PresentationTest, SunGlowAndDiscAreAdditiveAtTheProjectedPoint) {
  // Looking straight at the sun: it lands on the canvas centre.
  camera.target = Vec3{camera.eye.x + SUN_DIRECTION.x, camera.eye.y + SUN_DIRECTION.y,
                       camera.eye.z + SUN_DIRECTION.z};
  draw_one_frame();
  const HeadlessCall* sun = nullptr;
  for (const HeadlessCall& c : headless.calls) {
    if (c.kind == HCALL_DRAW && c.blend == BLEND_ADDITIVE) sun = &c;
  }
  ASSERT_NE(nullptr, sun);
  ASSERT_EQ(12, sun->a);
  const Vertex* v = &headless.draw_vertices[sun->first];
  // The glow: half-size 220 in CELL_GLOW; then the disc: 27.504131 in CELL_DISC.
  EXPECT_NEAR(420.0f - 0.5f, v[0].x, 0.01f);
  EXPECT_NEAR(140.0f - 0.5f, v[0].y, 0.01f);
  EXPECT_NEAR(860.0f - 0.5f, v[2].x, 0.01f);
  EXPECT_NEAR(580.0f - 0.5f, v[2].y, 0.01f);
  EXPECT_EQ(0x80FFF6D8u, v[0].color);
  EXPECT_EQ(CELL_GLOW.u1, v[2].u);
  EXPECT_NEAR(640.0f - 27.504131f - 0.5f, v[6].x, 0.01f);
  EXPECT_NEAR(640.0f + 27.504131f - 0.5f, v[8].x, 0.01f);
  EXPECT_EQ(0xFFFFFCF0u, v[6].color);
  EXPECT_EQ(CELL_DISC.u0, v[6].u);
  EXPECT_EQ(CELL_DISC.u1, v[8].u);
}

TEST_F(PresentationTest, SeaPastTheFarClipPlaneFillsTheGapUnderTheHorizon) {
  // The fixture's camera looks level from 30 above the sea: the horizon
  // runs across the middle of the canvas (y 360), and the sea meets the far
  // clip plane (1400) where the ray drops 30 in 1400, c x 30 / 1400 x 360
  // below it (c = 1 / tan 0.5). Between the two lies the sea in full fog,
  // reaching one canvas unit over that cut.
  draw_one_frame();
  const std::vector<Point2> fogged = vertices_in_color(frame_vertices(), SEA_FOGGED);
  ASSERT_EQ(6u, fogged.size());
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const Point2& p : fogged) {
    x0 = std::fmin(x0, p.x);
    x1 = std::fmax(x1, p.x);
    y0 = std::fmin(y0, p.y);
    y1 = std::fmax(y1, p.y);
  }
  const float cut = 360.0f + 360.0f / std::tan(0.5f) * 30.0f / 1400.0f;
  EXPECT_NEAR(0.0f, x0, 1e-3f);
  EXPECT_NEAR(1280.0f, x1, 1e-3f);
  EXPECT_NEAR(360.0f, y0, 1e-3f);
  EXPECT_NEAR(cut + 1.0f, y1, 1e-2f);

  // Looking down steeply from low over the sea, the far cut lies above the
  // canvas: nothing to fill.
  camera.eye = Vec3{0.0f, 30.0f, 0.0f};
  camera.target = Vec3{0.0f, 0.0f, 20.0f};
  draw_one_frame();
  EXPECT_TRUE(vertices_in_color(frame_vertices(), SEA_FOGGED).empty());
}

TEST_F(PresentationTest, SunIsSkippedBehindTheCamera) {
  // The fixture's camera looks along +z; the sun lies toward -z.
  draw_one_frame();
  EXPECT_EQ(1, headless_count(HCALL_DRAW));  // the sky only
  for (const HeadlessCall& c : headless.calls) {
    if (c.kind == HCALL_DRAW) {
      EXPECT_NE(BLEND_ADDITIVE, c.blend);
    }
  }
}

TEST_F(PresentationTest, PassOrderAndStates) {
  // Two rings left: 18 (next) and 19; the plane flying with a short trail.
  for (int i = 0; i < 18; i++) rings[i].passed = 1;
  next_ring = 18;
  trail_count = 3;
  for (int k = 0; k < 3; k++) trail_points[k] = Vec3{(float)k, 30.0f, 0.0f};
  draw_one_frame();

  const std::vector<LoggedCall> want = {
      {HCALL_DRAW, 12 + 6, 0},  // the sky and the sea past the far clip plane, flushed by
                                // the switch to additive
      {HCALL_BLEND, BLEND_ADDITIVE, 0},
      {HCALL_BLEND, BLEND_ALPHA, 0},
      {HCALL_TRANSFORM, TRANSFORM_VIEW, 0},
      {HCALL_TRANSFORM, TRANSFORM_PROJECTION, 0},
      {HCALL_BEGIN_3D, 0, 0},
      {HCALL_MATERIAL, 0, 0},
      {HCALL_CLEAR_DEPTH, 0, 0},
      {HCALL_TRANSFORM, TRANSFORM_WORLD, 0},
      {HCALL_DRAW_MESH, 0, 32768},  // terrain
      {HCALL_VERTEX_COLORS, 0, 0},
      {HCALL_TRANSFORM, TRANSFORM_WORLD, 0},
      {HCALL_MATERIAL, 0, 0},
      {HCALL_DRAW_MESH, 1, 448},  // ring 18
      {HCALL_TRANSFORM, TRANSFORM_WORLD, 0},
      {HCALL_MATERIAL, 0, 0},
      {HCALL_DRAW_MESH, 1, 448},  // ring 19
      {HCALL_VERTEX_COLORS, 1, 0},
      {HCALL_MATERIAL, 0, 0},
      {HCALL_TRANSFORM, TRANSFORM_WORLD, 0},
      {HCALL_CULLING, 0, 0},
      {HCALL_DRAW_MESH_TRIANGLES, 12, 0},  // the plane
      {HCALL_CULLING, 1, 0},
      {HCALL_TRANSFORM, TRANSFORM_WORLD, 0},
      {HCALL_TRANSPARENT_3D, 0, 0},
      {HCALL_DRAW_WORLD_TRIANGLES, 1536, 0},  // sea
      {HCALL_TRANSPARENT_3D, 1, 0},
      {HCALL_DRAW_WORLD_TRIANGLES, 6 + 180 * 6, 0},  // shadow and cloud puffs
      {HCALL_DRAW_WORLD_TRIANGLES, 12, 0},           // trail
      {HCALL_DEPTH_WRITES, 1, 0},
      {HCALL_STATE_2D, 1, 0},
      {HCALL_BLEND, BLEND_ALPHA, 0},
  };
  const std::vector<LoggedCall> got = call_log();
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(want[i].kind, got[i].kind) << "call " << i;
    EXPECT_EQ(want[i].a, got[i].a) << "call " << i;
    if (want[i].kind == HCALL_DRAW_MESH) {
      EXPECT_EQ(want[i].b, got[i].b) << "call " << i;
    }
  }

  // The states of the opaque pass.
  EXPECT_EQ(0xFF4A5468u, headless.scene.ambient);
  EXPECT_NEAR(-0.4580879f, headless.scene.light_direction[0], 1e-6f);
  EXPECT_NEAR(-0.8143786f, headless.scene.light_direction[1], 1e-6f);
  EXPECT_NEAR(0.3562906f, headless.scene.light_direction[2], 1e-6f);
  EXPECT_EQ(1.0f, headless.scene.light_diffuse[0]);
  EXPECT_EQ(0.96f, headless.scene.light_diffuse[1]);
  EXPECT_EQ(0.88f, headless.scene.light_diffuse[2]);
  EXPECT_EQ(320.0f, headless.scene.fog_start);
  EXPECT_EQ(950.0f, headless.scene.fog_end);
  EXPECT_EQ(0xFFCFE6F5u, headless.scene.fog_color);
  EXPECT_EQ(1.0f, headless.calls[7].depth);
  EXPECT_EQ(0, headless_count(HCALL_CLEAR));  // the sky stays
  EXPECT_EQ(0, std::memcmp(headless.transforms[TRANSFORM_VIEW], &view_matrix, sizeof view_matrix));
  EXPECT_EQ(
      0, std::memcmp(headless.transforms[TRANSFORM_PROJECTION], &proj_matrix, sizeof proj_matrix));
  // The world transform and material left behind: identity and white.
  const Mat4 id = mat4_identity();
  EXPECT_EQ(0, std::memcmp(headless.transforms[TRANSFORM_WORLD], &id, sizeof id));
  EXPECT_EQ(0, std::memcmp(&headless.material, &MATERIAL_WHITE, sizeof MATERIAL_WHITE));
  // The 2D state is back with an empty batch.
  EXPECT_EQ(0, batch_count);
  EXPECT_EQ(BLEND_ALPHA, current_blend);
}

TEST_F(PresentationTest, MeshesAreHandedToTheDeviceOnce) {
  terrain_mesh = -1;
  ring_mesh = -1;
  upload_world_meshes();
  ASSERT_EQ(2, headless_count(HCALL_MESH_CREATE));
  EXPECT_EQ(0, headless.calls[0].a);
  EXPECT_EQ(16641, headless.calls[0].b);
  EXPECT_EQ(98304, headless.calls[0].c);
  EXPECT_EQ(1, headless.calls[1].a);
  EXPECT_EQ(261, headless.calls[1].b);
  EXPECT_EQ(1344, headless.calls[1].c);
  EXPECT_EQ(0, terrain_mesh);
  EXPECT_EQ(1, ring_mesh);
}

TEST_F(PresentationTest, MeshesTheDeviceCouldNotMakeAreNotDrawn) {
  headless.mesh_create_fails = true;
  upload_world_meshes();
  EXPECT_EQ(-1, terrain_mesh);
  EXPECT_EQ(-1, ring_mesh);
  draw_one_frame();
  EXPECT_EQ(0, headless_count(HCALL_DRAW_MESH));
  // Everything else is still drawn.
  EXPECT_EQ(1, headless_count(HCALL_DRAW_MESH_TRIANGLES));
  EXPECT_EQ(2, world_draw_count());
  EXPECT_EQ(1, headless_count(HCALL_STATE_2D));
}

struct RingCase {
  int ring;
  uint8_t passed;
  float flash;
  float scale;  // 0: not drawn
  const Material3D* material;
};

TEST_F(PresentationTest, RingScalesAndMaterials) {
  next_ring = 5;
  shell_clock = 3.14159265f / 12.0f;  // sin(6 T) = 1: the next ring at its widest
  const RingCase cases[] = {
      {0, 1, 0.0f, 0.0f, nullptr},            // flown, flash gone
      {1, 1, 1.0f, 1.0f, &MATERIAL_GOLD},     // just flown
      {2, 1, -0.1f, 0.0f, nullptr},           // flash below 0
      {3, 1, 0.5f, 1.3f, &MATERIAL_GOLD},     // fading and swelling
      {4, 1, 0.01f, 1.594f, &MATERIAL_GOLD},  // almost gone, nearly 1.6
      {5, 0, 0.0f, 1.05f, &MATERIAL_GOLD},    // next: the pulse
      {6, 0, 0.0f, 1.0f, &MATERIAL_BRIGHT},   // the one after the next
      {7, 0, 0.0f, 1.0f, &MATERIAL_RING},    {19, 0, 0.0f, 1.0f, &MATERIAL_RING},
  };
  for (const RingCase& c : cases) {
    rings[c.ring].passed = c.passed;
    rings[c.ring].flash = c.flash;
  }
  for (const RingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring " << c.ring);
    EXPECT_NEAR(c.scale, ring_draw_scale(c.ring), 1e-5f);
    if (c.material != nullptr) {
      EXPECT_EQ(c.material, &ring_material(c.ring));
    }
  }
  draw_one_frame();
  int ring_draws = 0;
  for (const HeadlessCall& call : headless.calls) {
    ring_draws += call.kind == HCALL_DRAW_MESH && call.a == ring_mesh;
  }
  EXPECT_EQ(RING_COUNT - 2, ring_draws);  // rings 0 and 2 skipped
}

TEST(RingMaterials, ColoursOfTheThreeKinds) {
  const float gold[3] = {1.0f, 0.8f, 0.25f};
  const float gold_glow[3] = {0.55f, 0.4f, 0.1f};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(gold[k], MATERIAL_GOLD.diffuse[k]);
    EXPECT_EQ(gold[k], MATERIAL_GOLD.ambient[k]);
    EXPECT_EQ(gold_glow[k], MATERIAL_GOLD.emissive[k]);
    EXPECT_EQ(0.95f, MATERIAL_BRIGHT.diffuse[k]);
    EXPECT_EQ(0.15f, MATERIAL_BRIGHT.emissive[k]);
    EXPECT_EQ(0.0f, MATERIAL_RING.emissive[k]);
    EXPECT_EQ(1.0f, MATERIAL_WHITE.diffuse[k]);
    EXPECT_EQ(0.0f, MATERIAL_WHITE.emissive[k]);
  }
  EXPECT_EQ(0.75f, MATERIAL_RING.diffuse[0]);
  EXPECT_EQ(0.82f, MATERIAL_RING.diffuse[1]);
  EXPECT_EQ(0.95f, MATERIAL_RING.ambient[2]);
  EXPECT_EQ(1.0f, MATERIAL_GOLD.diffuse[3]);
}

Vec3 row(const Mat4& m, int r) {
  return Vec3{m.m[r][0], m.m[r][1], m.m[r][2]};
}
float dot3(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST(RingWorldMatrix, AxesFollowTheNormal) {
  const Vec3 normals[] = {{0.6f, 0.0f, 0.8f}, {0.0f, 0.6f, 0.8f}, {-0.48f, 0.6f, -0.64f}};
  for (const Vec3& n : normals) {
    SCOPED_TRACE(testing::Message() << "normal " << n.x << "," << n.y << "," << n.z);
    Ring r = {};
    r.x = 10.0f;
    r.y = 20.0f;
    r.z = 30.0f;
    r.nx = n.x;
    r.ny = n.y;
    r.nz = n.z;
    const Mat4 m = ring_world_matrix(r, 1.5f);
    const Vec3 a = row(m, 0), b = row(m, 1), z = row(m, 2);
    // Three orthogonal axes of length s, the third along the normal.
    EXPECT_NEAR(2.25f, dot3(a, a), 1e-5f);
    EXPECT_NEAR(2.25f, dot3(b, b), 1e-5f);
    EXPECT_NEAR(0.0f, dot3(a, b), 1e-5f);
    EXPECT_NEAR(0.0f, dot3(a, z), 1e-5f);
    EXPECT_NEAR(0.0f, dot3(b, z), 1e-5f);
    EXPECT_NEAR(1.5f * n.x, z.x, 1e-6f);
    EXPECT_NEAR(1.5f * n.z, z.z, 1e-6f);
    EXPECT_EQ(0.0f, a.y);         // the side stays level
    EXPECT_GT(b.y, 0.0f);         // the upright points up
    EXPECT_EQ(10.0f, m.m[3][0]);  // centred on the ring
    EXPECT_EQ(20.0f, m.m[3][1]);
    EXPECT_EQ(30.0f, m.m[3][2]);
    EXPECT_EQ(1.0f, m.m[3][3]);
  }
  // A ring with no normal collapses instead of going to NaN.
  Ring flat = {};
  const Mat4 m = ring_world_matrix(flat, 1.0f);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(0.0f, m.m[0][k]);
    EXPECT_EQ(0.0f, m.m[1][k]);
  }
}

TEST_F(PresentationTest, PlaneMatrixBanksClimbsAndTurns) {
  plane.pos = Vec3{5.0f, 40.0f, -7.0f};
  plane.heading = 0.5f;
  plane.pitch = 0.3f;
  plane.roll = 0.0f;
  Mat4 m = plane_world_matrix();
  // The nose, local +z, points along the forward vector of the flight model.
  const Vec3 nose = row(m, 2);
  EXPECT_NEAR(std::cos(0.3f) * std::sin(0.5f), nose.x, 1e-6f);
  EXPECT_NEAR(std::sin(0.3f), nose.y, 1e-6f);
  EXPECT_NEAR(std::cos(0.3f) * std::cos(0.5f), nose.z, 1e-6f);
  EXPECT_EQ(5.0f, m.m[3][0]);
  EXPECT_EQ(40.0f, m.m[3][1]);
  EXPECT_EQ(-7.0f, m.m[3][2]);
  // A positive roll lifts the right wing: a bank toward a left turn.
  plane.heading = 0.0f;
  plane.pitch = 0.0f;
  plane.roll = 0.4f;
  m = plane_world_matrix();
  const Vec3 right_wing = row(m, 0);
  EXPECT_NEAR(std::cos(0.4f), right_wing.x, 1e-6f);
  EXPECT_NEAR(std::sin(0.4f), right_wing.y, 1e-6f);
  EXPECT_NEAR(0.0f, right_wing.z, 1e-6f);
}

struct StateCase {
  int state;
  bool plane_and_shadow;
  bool trail;
};

TEST_F(PresentationTest, PlaneShadowAndTrailByState) {
  trail_count = 5;
  for (int k = 0; k < 5; k++) trail_points[k] = Vec3{(float)k, 30.0f, 0.0f};
  const StateCase cases[] = {
      {STATE_TITLE, false, false}, {STATE_FLYING, true, true},   {STATE_PAUSED, true, true},
      {STATE_WON, true, true},     {STATE_CRASHED, false, true}, {STATE_OUT_OF_TIME, true, true},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state);
    game_state = c.state;
    draw_one_frame();
    EXPECT_EQ(c.plane_and_shadow ? 1 : 0, headless_count(HCALL_DRAW_MESH_TRIANGLES));
    EXPECT_EQ(c.plane_and_shadow, plane_shown());
    ASSERT_EQ(c.trail ? 3 : 2, world_draw_count());
    EXPECT_EQ((c.plane_and_shadow ? 6 : 0) + 180 * 6, (int)world_draw(1).size());
    if (c.trail) {
      EXPECT_EQ(24, (int)world_draw(2).size());
    }
  }
}

TEST_F(PresentationTest, SeaGridAndItsColours) {
  build_sea(0.0f);
  // Square (0, 0) first, as two triangles; the last square reaches +3000.
  const float first[6][2] = {{-3000, -3000}, {-2625, -3000}, {-2625, -2625},
                             {-3000, -3000}, {-2625, -2625}, {-3000, -2625}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(first[i][0], sea_vertices[i].x);
    EXPECT_EQ(first[i][1], sea_vertices[i].z);
  }
  EXPECT_EQ(3000.0f, sea_vertices[SEA_VERTEX_COUNT - 4].x);
  EXPECT_EQ(3000.0f, sea_vertices[SEA_VERTEX_COUNT - 4].z);
  for (const WorldVertex& v : sea_vertices) {
    EXPECT_EQ(0.0f, v.y);
    EXPECT_EQ(0xD0u, alpha_of(v.color));
    EXPECT_EQ(0.0f, v.u);
    EXPECT_EQ(0.0f, v.v);
  }
  struct SeaCase {
    float x, z, t;
    Color c;
  };
  const SeaCase cases[] = {
      {0, 0, 0.0f, 0xD03191CD},          // w = 0.5
      {-3000, -3000, 0.0f, 0xD03596D0},  // w = 0.613
      {375, 0, 0.0f, 0xD041A7D9},        // w = 0.969
      {0, 0, 2.0f, 0xD03799D2},          // the swell moves with time
  };
  for (const SeaCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << c.x << "," << c.z << " at " << c.t);
    build_sea(c.t);
    int found = 0;
    for (const WorldVertex& v : sea_vertices) {
      if (v.x == c.x && v.z == c.z) {
        EXPECT_EQ(c.c, v.color);
        found++;
      }
    }
    EXPECT_GT(found, 0);
  }
  draw_one_frame();
  EXPECT_EQ(SEA_VERTEX_COUNT, (int)world_draw(0).size());
}

struct ShadowCase {
  float ground;    // heightmap everywhere
  float altitude;  // over max(ground, 0)
  Color alpha;
};

TEST_F(PresentationTest, ShadowFadesWithAltitude) {
  const ShadowCase cases[] = {
      {0.0f, 0.0f, 0x73},    {0.0f, 30.0f, 0x73},  {0.0f, 45.0f, 0x40},
      {0.0f, 59.4f, 0x03},   {0.0f, 60.0f, 0x00},  {0.0f, 61.0f, 0x00},
      {0.0f, 200.0f, 0x00},  {10.0f, 45.0f, 0x40},  // over land
      {-15.0f, 45.0f, 0x40},                        // over the sea floor: the sea counts
  };
  const Vec3 right = {1, 0, 0};
  const Vec3 up = {0, 1, 0};
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ground " << c.ground << ", altitude " << c.altitude);
    for (float& h : heightmap) h = c.ground;
    const float g = c.ground > 0.0f ? c.ground : 0.0f;
    plane.pos = Vec3{12.0f, g + c.altitude, -20.0f};
    ASSERT_EQ(6 + 180 * 6, build_world_sprites(right, up));
    const WorldVertex* q = world_sprites;
    EXPECT_EQ((c.alpha << 24) | 0x102030u, q[0].color);
    // Flat under the plane, 0.4 above the ground or the sea.
    EXPECT_NEAR(12.0f - 3.2f, q[0].x, 1e-5f);
    EXPECT_NEAR(g + 0.4f, q[0].y, 1e-5f);
    EXPECT_NEAR(-20.0f + 3.2f, q[0].z, 1e-5f);
    EXPECT_NEAR(12.0f + 3.2f, q[2].x, 1e-5f);
    EXPECT_NEAR(g + 0.4f, q[2].y, 1e-5f);
    EXPECT_NEAR(-20.0f - 3.2f, q[2].z, 1e-5f);
    EXPECT_EQ(CELL_GLOW.u0, q[0].u);
    EXPECT_EQ(CELL_GLOW.v1, q[2].v);
  }
}

TEST_F(PresentationTest, CloudPuffsFaceTheCamera) {
  game_state = STATE_TITLE;  // no shadow: the first cloud comes first
  clouds[0] = Cloud{100.0f, 200.0f, 50.0f, 40.0f};
  const Vec3 right = {1, 0, 0};
  const Vec3 up = {0, 1, 0};
  ASSERT_EQ(180 * 6, build_world_sprites(right, up));
  struct Puff {
    float x, y, z, half;
    Color c;
  };
  const Puff want[3] = {{100, 200, 50, 40, 0x90FFFFFF},
                        {120, 196, 50, 28, 0x80FFFFFF},
                        {78, 194, 42, 24, 0x80FFFFFF}};
  for (int p = 0; p < 3; p++) {
    SCOPED_TRACE(testing::Message() << "puff " << p);
    const WorldVertex* q = world_sprites + 6 * p;
    EXPECT_NEAR(want[p].x - want[p].half, q[0].x, 1e-4f);
    EXPECT_NEAR(want[p].y + want[p].half, q[0].y, 1e-4f);
    EXPECT_NEAR(want[p].z, q[0].z, 1e-4f);
    EXPECT_NEAR(want[p].x + want[p].half, q[2].x, 1e-4f);
    EXPECT_NEAR(want[p].y - want[p].half, q[2].y, 1e-4f);
    EXPECT_EQ(want[p].c, q[0].color);
    EXPECT_EQ(CELL_GLOW.u0, q[0].u);
    EXPECT_EQ(CELL_GLOW.v0, q[0].v);
    EXPECT_EQ(CELL_GLOW.u1, q[2].u);
    EXPECT_EQ(CELL_GLOW.v1, q[2].v);
  }
}

TEST_F(PresentationTest, ParticlesFadeAndSwell) {
  game_state = STATE_TITLE;
  struct ParticleCase {
    float life, max_life;
    bool drawn;
    Color alpha;
    float half;  // for size 2
  };
  const ParticleCase cases[] = {
      {1.0f, 1.0f, true, 0xE6, 2.0f},  // fresh: 0.9 alpha
      {0.5f, 1.0f, true, 0x73, 2.5f},  // half-way: 0.45, 1.25 times the size
      {0.0f, 1.0f, false, 0, 0},       // a free slot
      {-0.2f, 1.0f, false, 0, 0},     {0.05f, 1.0f, true, 0x0B, 2.95f},
  };
  int n = 0;
  for (const ParticleCase& c : cases) {
    Particle& p = particles[n++];
    p.x = (float)n;
    p.life = c.life;
    p.max_life = c.max_life;
    p.size = 2.0f;
    p.color = 0x7F123456u;
  }
  const Vec3 right = {1, 0, 0};
  const Vec3 up = {0, 1, 0};
  const int count = build_world_sprites(right, up);
  const WorldVertex* q = world_sprites + 180 * 6;
  int drawn = 0;
  n = 0;
  for (const ParticleCase& c : cases) {
    n++;
    if (!c.drawn) continue;
    SCOPED_TRACE(testing::Message() << "life " << c.life);
    EXPECT_EQ((c.alpha << 24) | 0x123456u, q[0].color);
    EXPECT_NEAR((float)n - c.half, q[0].x, 1e-5f);
    EXPECT_NEAR((float)n + c.half, q[2].x, 1e-5f);
    q += 6;
    drawn++;
  }
  EXPECT_EQ(180 * 6 + 6 * drawn, count);
}

TEST_F(PresentationTest, SpriteListCapacity) {
  // A full frame fits: the shadow, 180 cloud puffs and 300 particles.
  for (Particle& p : particles) {
    p.life = 1.0f;
    p.max_life = 1.0f;
  }
  EXPECT_EQ((1 + 180 + 300) * 6, build_world_sprites(Vec3{1, 0, 0}, Vec3{0, 1, 0}));
  // The last quad that fits, and the refusal after it.
  int count = WORLD_SPRITE_CAPACITY - 6;
  emit_world_quad(count, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 0}, 1.0f, 0xFFFFFFFF, CELL_GLOW);
  EXPECT_EQ(WORLD_SPRITE_CAPACITY, count);
  count = WORLD_SPRITE_CAPACITY - 5;
  emit_world_quad(count, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 0}, 1.0f, 0xFFFFFFFF, CELL_GLOW);
  EXPECT_EQ(WORLD_SPRITE_CAPACITY - 5, count);
}

TEST_F(PresentationTest, TrailRibbonFacesTheEyeAndFades) {
  trail_count = 5;
  for (int k = 0; k < 5; k++) trail_points[k] = Vec3{(float)k, 30.0f, 0.0f};
  ASSERT_EQ(2 * 4 * 3, build_trail(Vec3{0.0f, 40.0f, 0.0f}));
  // Seen from above, the ribbon spreads 0.16 to either side across z.
  const Color alpha_at_point[5] = {0x59, 0x47, 0x36, 0x24, 0x12};
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(testing::Message() << "segment " << k);
    const WorldVertex* q = trail_vertices + 6 * k;
    EXPECT_NEAR((float)k, q[0].x, 1e-6f);
    EXPECT_NEAR(-0.16f, q[0].z, 1e-6f);
    EXPECT_NEAR(0.16f, q[1].z, 1e-6f);
    EXPECT_NEAR((float)(k + 1), q[2].x, 1e-6f);
    EXPECT_NEAR(0.16f, q[2].z, 1e-6f);
    EXPECT_NEAR(-0.16f, q[5].z, 1e-6f);
    EXPECT_EQ((alpha_at_point[k] << 24) | 0xFFFFFFu, q[0].color);
    EXPECT_EQ((alpha_at_point[k] << 24) | 0xFFFFFFu, q[1].color);
    EXPECT_EQ((alpha_at_point[k + 1] << 24) | 0xFFFFFFu, q[2].color);
    EXPECT_EQ(SOLID_UV, q[0].u);
  }
}

TEST_F(PresentationTest, TrailLengths) {
  const int lengths[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 12}, {TRAIL_LENGTH, 162}};
  for (const auto& c : lengths) {
    trail_count = c[0];
    for (int k = 0; k < TRAIL_LENGTH; k++) trail_points[k] = Vec3{(float)k, 30.0f, 0.0f};
    EXPECT_EQ(c[1], build_trail(Vec3{0.0f, 40.0f, 0.0f})) << "trail of " << c[0];
  }
  // Two points on top of each other give a ribbon of no width, not NaN.
  trail_count = 3;
  trail_points[1] = trail_points[0];
  ASSERT_EQ(12, build_trail(Vec3{0.0f, 40.0f, 0.0f}));
  for (int i = 0; i < 6; i++) EXPECT_EQ(trail_points[0].z, trail_vertices[i].z);
}

}  // namespace
