// The camera's matrices and the software projection.
#include <cmath>
#include <cstring>

#include "flight/tests/presentation_fixture.h"

namespace {

void expect_matrix(const Mat4& got, const float (&want)[4][4], float tolerance) {
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) {
      EXPECT_NEAR(got.m[r][c], want[r][c], tolerance) << "row " << r << ", column " << c;
    }
  }
}

// (x, y, z, 1) x m.
Vec3 transform(const Mat4& m, Vec3 p) {
  return Vec3{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
              p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
              p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

struct LookAtCase {
  Vec3 eye, target;
  float want[4][4];
};

TEST(CameraMatrices, LookAtRowsForKnownEyesAndTargets) {
  const LookAtCase cases[] = {
      // Along +z from 10 behind the origin: axes unchanged, moved 10 ahead.
      {{0, 0, -10}, {0, 0, 0}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}}},
      // Along -x from (10, 5, 0): right is +z, forward -x.
      {{10, 5, 0}, {0, 5, 0}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, -5, 10, 1}}},
      // Down a 45-degree slope along +z: up tilts back toward -z.
      {{0, 10, 0},
       {0, 0, 10},
       {{1, 0, 0, 0},
        {0, 0.70710678f, -0.70710678f, 0},
        {0, 0.70710678f, 0.70710678f, 0},
        {0, -7.0710678f, 7.0710678f, 1}}},
  };
  for (const LookAtCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z);
    expect_matrix(look_at_matrix(c.eye, c.target), c.want, 1e-5f);
  }
}

TEST(CameraMatrices, TargetLiesStraightAheadAtItsDistance) {
  const Vec3 eye = {120.0f, 40.0f, -75.0f};
  const Vec3 target = {-30.0f, 12.0f, 55.0f};
  const Vec3 p = transform(look_at_matrix(eye, target), target);
  const float d = std::sqrt(150.0f * 150.0f + 28.0f * 28.0f + 130.0f * 130.0f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 1e-3f);
  EXPECT_NEAR(p.z, d, 1e-3f);
}

TEST(CameraMatrices, DegenerateLookAtStaysFinite) {
  // Eye on the target, and a camera looking straight down.
  const Mat4 same = look_at_matrix(Vec3{5, 5, 5}, Vec3{5, 5, 5});
  const Mat4 down = look_at_matrix(Vec3{0, 50, 0}, Vec3{0, 0, 0});
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) {
      EXPECT_TRUE(std::isfinite(same.m[r][c]));
      EXPECT_TRUE(std::isfinite(down.m[r][c]));
    }
  }
  // Looking down, the ground point below is straight ahead 50 away.
  const Vec3 p = transform(down, Vec3{0, 0, 0});
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  EXPECT_NEAR(p.z, 50.0f, 1e-4f);
}

TEST(CameraMatrices, PerspectiveRowsAndDepthRange) {
  const float c = 1.0f / std::tan(0.5f);  // fov 1.0
  const float want[4][4] = {
      {0.5625f * c, 0, 0, 0}, {0, c, 0, 0}, {0, 0, 1.0007148f, 1}, {0, 0, -1.0007148f, 0}};
  const Mat4 p = perspective_matrix(1.0f);
  expect_matrix(p, want, 1e-6f);
  // Depth 0 at the near plane (1) and 1 at the far plane (1400).
  EXPECT_NEAR((1.0f * p.m[2][2] + p.m[3][2]) / 1.0f, 0.0f, 1e-6f);
  EXPECT_NEAR((1400.0f * p.m[2][2] + p.m[3][2]) / 1400.0f, 1.0f, 1e-5f);
}

TEST(CameraMatrices, MultiplyIsRowTimesColumn) {
  const Mat4 a = {{{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 1}}};
  const Mat4 b = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 1}, {0, 5, 0, 1}}};
  const float ab[4][4] = {{2, 6, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 1}, {6, 5, 0, 1}};
  const float ba[4][4] = {{2, 4, 0, 0}, {0, 3, 0, 0}, {3, 0, 4, 1}, {3, 5, 0, 1}};
  expect_matrix(mat4_multiply(a, b), ab, 0.0f);
  expect_matrix(mat4_multiply(b, a), ba, 0.0f);
}

TEST_F(PresentationTest, CameraMatricesFollowTheCameraRecord) {
  camera.eye = Vec3{10, 20, 30};
  camera.target = Vec3{-5, 0, 80};
  camera.fov = 1.15f;
  camera_matrices();
  const Mat4 v = look_at_matrix(camera.eye, camera.target);
  const Mat4 p = perspective_matrix(1.15f);
  EXPECT_EQ(0, std::memcmp(&v, &view_matrix, sizeof v));
  EXPECT_EQ(0, std::memcmp(&p, &proj_matrix, sizeof p));
}

struct ProjectCase {
  Vec3 p;
  bool visible;
  float sx, sy;
};

TEST_F(PresentationTest, ProjectPointVisibilityAndCanvasPosition) {
  // From the origin along +z with a 90-degree field of view (c = 1).
  camera.eye = Vec3{0, 0, 0};
  camera.target = Vec3{0, 0, 1};
  camera.fov = 2.0f * std::atan(1.0f);
  camera_matrices();
  const ProjectCase cases[] = {
      {{0, 0, 0.1f}, true, 640, 360},      // W exactly 0.1 is visible
      {{0, 0, 0.0999f}, false, 0, 0},      // just too close
      {{1, 0, 2}, true, 820, 360},         // X / W = 0.28125
      {{0, 1, 2}, true, 640, 180},         // Y / W = 0.5
      {{-8, -6, 2}, true, -800, 1440},     // off the canvas: no edge test
      {{0, 0, -5}, false, 0, 0},           // straight behind
      {{0.2f, 0.1f, -0.5f}, false, 0, 0},  // behind, X / W would land inside
  };
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "point " << c.p.x << "," << c.p.y << "," << c.p.z);
    float sx = -7.0f;
    float sy = -7.0f;
    ASSERT_EQ(c.visible, project_point(c.p.x, c.p.y, c.p.z, &sx, &sy));
    if (c.visible) {
      EXPECT_NEAR(sx, c.sx, 1e-3f);
      EXPECT_NEAR(sy, c.sy, 1e-3f);
    } else {
      EXPECT_EQ(-7.0f, sx);  // nothing written
      EXPECT_EQ(-7.0f, sy);
    }
  }
}

// The end screens' resting view. The camera backs away from where the round
// ended and comes to rest; the picture it rests on must still be the sea in
// its fog: every point of the canvas looks down onto the sea (the horizon is
// out of view, so no bare sky shows), the sea floor there lies inside the
// far clip plane and inside the drawn sea, and the place where the round
// ended lies short of the fog's full extent.

const float FAR_PLANE = 1400.0f;
// The lowest the height grid can lie: the open sea floor at -20 with the
// calmer noise of at most 0.4 x 36 x 0.5 below it.
const float DEEPEST_FLOOR = -27.2f;

struct EndScreenCase {
  const char* what;
  float height;  // of the plane when the round ends
  float pitch;
  float speed;
  bool boosting;
};

// Flies the plane straight for three seconds at the case's pitch and speed
// along +x with the chase camera behind it, so that the camera lags as it
// does in play, ending at the case's height.
void fly_to_round_end(const EndScreenCase& c) {
  plane.pitch = c.pitch;
  plane.fwd = Vec3{std::cos(c.pitch), std::sin(c.pitch), 0.0f};
  plane.heading = 1.5707964f;
  const int steps = 180;
  const float run = c.speed * FIXED_STEP * (float)steps;
  plane.pos = Vec3{-200.0f - run * plane.fwd.x, c.height - run * plane.fwd.y, 150.0f};
  camera.eye = Vec3{plane.pos.x - 24.0f, plane.pos.y + 9.0f, plane.pos.z};
  camera.target = plane.pos;
  camera.fov = 1.0f;
  for (int i = 0; i < steps; i++) {
    plane.pos.x += plane.fwd.x * c.speed * FIXED_STEP;
    plane.pos.y += plane.fwd.y * c.speed * FIXED_STEP;
    camera_follow(FIXED_STEP, c.boosting);
  }
}

void expect_fogged_sea_view() {
  camera_matrices();
  const Mat4& v = view_matrix;
  const Vec3 right = {v.m[0][0], v.m[1][0], v.m[2][0]};
  const Vec3 up = {v.m[0][1], v.m[1][1], v.m[2][1]};
  const Vec3 ahead = {v.m[0][2], v.m[1][2], v.m[2][2]};
  float farthest = 0.0f;
  int misses = 0;
  for (int row = 0; row <= 18; row++) {
    for (int col = 0; col <= 32; col++) {
      // The view direction through canvas point (40 col, 40 row), scaled to
      // a depth of 1.
      const float a = ((float)col * 40.0f / 640.0f - 1.0f) / proj_matrix.m[0][0];
      const float b = (1.0f - (float)row * 40.0f / 360.0f) / proj_matrix.m[1][1];
      const Vec3 d = {ahead.x + a * right.x + b * up.x, ahead.y + a * right.y + b * up.y,
                      ahead.z + a * right.z + b * up.z};
      if (!(d.y < 0.0f)) {
        misses++;  // at or above the horizon: sky
        continue;
      }
      const float depth = (DEEPEST_FLOOR - camera.eye.y) / d.y;
      const float x = camera.eye.x + depth * d.x;
      const float z = camera.eye.z + depth * d.z;
      if (!(depth < FAR_PLANE && std::fabs(x) < SEA_HALF && std::fabs(z) < SEA_HALF)) misses++;
      farthest = std::fmax(farthest, depth);
    }
  }
  EXPECT_EQ(misses, 0) << "canvas points that do not show the sea; the farthest sea floor lies "
                       << farthest << " deep";
  float clip[4];
  project_clip(plane.pos.x, plane.pos.y, plane.pos.z, clip);
  EXPECT_LT(clip[3], FOG_END) << "the place where the round ended is lost in the fog";
}

// What the canvas shows below the horizon, frame by frame, through the real
// chase and end cameras: every canvas point whose ray goes down meets the
// sea the 3D pass draws (inside the far clip plane and the sea's square), or
// lies under the 2D pass's sea in full fog, painted over the sky where the
// sea lies past the far clip plane. Anything else would be the bare sky
// below the horizon, cut off from the sea by a straight edge.

bool inside_triangle(Point2 p, Point2 a, Point2 b, Point2 c) {
  const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
  const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
  const float e = 1e-3f;
  return (d1 >= -e && d2 >= -e && d3 >= -e) || (d1 <= e && d2 <= e && d3 <= e);
}

// Draws one frame and returns how many of the canvas points, every 40 units
// across and every 4 down (the gap under a level horizon is some 15 tall),
// look down at neither the drawn sea nor the fogged sea past it.
int bare_sky_below_the_horizon() {
  begin_frame();
  headless_clear_log();
  draw_world();
  const std::vector<Point2> fogged = vertices_in_color(frame_vertices(), SEA_FOGGED);
  const Mat4& v = view_matrix;
  const Vec3 right = {v.m[0][0], v.m[1][0], v.m[2][0]};
  const Vec3 up = {v.m[0][1], v.m[1][1], v.m[2][1]};
  const Vec3 ahead = {v.m[0][2], v.m[1][2], v.m[2][2]};
  int bare = 0;
  for (int row = 0; row <= 180; row++) {
    for (int col = 0; col <= 32; col++) {
      const Point2 p = {(float)col * 40.0f, (float)row * 4.0f};
      const float a = (p.x / 640.0f - 1.0f) / proj_matrix.m[0][0];
      const float b = (1.0f - p.y / 360.0f) / proj_matrix.m[1][1];
      const Vec3 d = {ahead.x + a * right.x + b * up.x, ahead.y + a * right.y + b * up.y,
                      ahead.z + a * right.z + b * up.z};
      if (!(d.y < 0.0f)) continue;  // at or above the horizon: the sky is right
      const float depth = -camera.eye.y / d.y;
      const float x = camera.eye.x + depth * d.x;
      const float z = camera.eye.z + depth * d.z;
      if (depth < FAR_PLANE && std::fabs(x) < SEA_HALF && std::fabs(z) < SEA_HALF) continue;
      bool covered = false;
      for (size_t t = 0; t + 2 < fogged.size() && !covered; t += 3) {
        covered = inside_triangle(p, fogged[t], fogged[t + 1], fogged[t + 2]);
      }
      if (!covered) bare++;
    }
  }
  return bare;
}

TEST_F(PresentationTest, TheSeaReachesTheHorizonThroughTheChaseAndEndCameras) {
  const EndScreenCase cases[] = {
      {"a dive into the sea", 0.8f, -0.5f, 50.0f, false},
      {"level over the sea, low", 6.0f, 0.0f, 44.0f, false},
      {"into a hillside", 40.0f, 0.0f, 44.0f, false},
      {"the clock out at the ceiling", 130.0f, 0.0f, 44.0f, false},
      {"the clock out at the ceiling while boosting", 130.0f, 0.0f, 72.0f, true},
      {"the last ring, climbing", 60.0f, 0.4f, 38.0f, false},
  };
  for (const EndScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_frame();
    fly_to_round_end(c);
    EXPECT_EQ(0, bare_sky_below_the_horizon()) << "behind the plane, as the round ends";
    game_state = STATE_CRASHED;
    // The first half minute of the end screen, four frames a second, and
    // the view at rest.
    for (int second4 = 1; second4 <= 120; second4++) {
      for (int i = 0; i < 15; i++) camera_end(FIXED_STEP);
      const int bare = bare_sky_below_the_horizon();
      if (bare != 0) {
        ADD_FAILURE() << bare << " points of bare sky " << second4 * 0.25f
                      << " s into the end screen";
        break;
      }
    }
    for (int i = 0; i < 270 * 60; i++) camera_end(FIXED_STEP);
    EXPECT_EQ(0, bare_sky_below_the_horizon()) << "5 minutes into the end screen";
  }
}

TEST_F(PresentationTest, EndScreensComeToRestOnTheSeaInItsFog) {
  const EndScreenCase cases[] = {
      {"a dive into the sea", 0.8f, -0.5f, 50.0f, false},
      {"a boosted dive into the sea", 0.8f, -0.6f, 80.0f, true},
      {"into a hillside", 40.0f, 0.0f, 44.0f, false},
      {"the clock out at the ceiling", 130.0f, 0.0f, 44.0f, false},
      {"the clock out at the ceiling while boosting", 130.0f, 0.0f, 72.0f, true},
      {"the last ring, climbing", 60.0f, 0.4f, 38.0f, false},
  };
  for (const EndScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_frame();
    fly_to_round_end(c);
    game_state = STATE_CRASHED;
    for (int i = 0; i < 30 * 60; i++) camera_end(FIXED_STEP);
    {
      SCOPED_TRACE("30 s into the end screen");
      expect_fogged_sea_view();
    }
    for (int i = 0; i < 270 * 60; i++) camera_end(FIXED_STEP);
    {
      SCOPED_TRACE("5 minutes into the end screen");
      expect_fogged_sea_view();
    }
  }
}

}  // namespace
