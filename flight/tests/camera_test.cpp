// The camera's update rules: title orbit, chase view and end-screen retreat.
#include <cmath>

#include "flight/tests/support.h"

namespace {

float distance(Vec3 a, Vec3 b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(FlightWorld, TitleCircleTheIsland) {
  for (float t : {0.0f, 13.1f, 52.36f}) {
    shell_clock = t;
    camera_title();
    EXPECT_FLOAT_EQ(camera.eye.x, 340.0f * std::sin(0.12f * t));
    EXPECT_FLOAT_EQ(camera.eye.y, 110.0f);
    EXPECT_FLOAT_EQ(camera.eye.z, 340.0f * std::cos(0.12f * t));
    EXPECT_EQ(camera.target.x, 0.0f);
    EXPECT_EQ(camera.target.y, 10.0f);
    EXPECT_EQ(camera.target.z, 0.0f);
  }
}

TEST_F(FlightWorld, TitleStepsMoveTheOrbit) {
  steps(60);
  EXPECT_NEAR(camera.eye.x, 340.0f * std::sin(0.12f * 59.0f / 60.0f), 1e-2);
}

TEST_F(FlightRound, ChaseSettlesBehindAndAboveThePlane) {
  // Level flight at sea, well clear of everything.
  face_plane(1.0f, 0.0f);
  plane.pos = Vec3{-300.0f, 40.0f, -400.0f};
  camera.eye = Vec3{-324.0f, 49.0f, -400.0f};
  camera.target = plane.pos;
  for (int i = 0; i < 120; i++) {
    plane_step_with_controls(FIXED_STEP);
    camera_follow(FIXED_STEP, false);
  }
  // Behind the plane along its heading, at about the chase height.
  const float behind = (plane.pos.x - camera.eye.x);
  EXPECT_GT(behind, 15.0f);
  EXPECT_LT(behind, 30.0f);
  EXPECT_NEAR(camera.eye.z, plane.pos.z, 1e-3);
  EXPECT_NEAR(camera.eye.y, plane.pos.y + 4.5f, 0.2f);
  // Looking 8 ahead of it.
  EXPECT_GT(camera.target.x, plane.pos.x);
}

TEST_F(FlightRound, ChaseEyeReachesItsPlaceWhenThePlaneHolds) {
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{0.0f, 50.0f, -400.0f};
  plane.pitch = 0.3f;
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, false);
  EXPECT_NEAR(camera.eye.x, 0.0f, 1e-3);
  EXPECT_NEAR(camera.eye.z, -415.0f, 1e-3);
  EXPECT_NEAR(camera.eye.y, 50.0f + 4.5f - 4.0f * 0.3f, 1e-3);  // drops as the plane climbs
  EXPECT_NEAR(camera.target.z, -400.0f + 8.0f * plane.fwd.z, 1e-3);
}

TEST_F(FlightRound, ChaseNeverSinksBelowThreeAboveTheGround) {
  // A plane skimming low over the hilltop: the ground under the camera
  // decides its height.
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{0.0f, 60.0f, 0.0f};
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, false);
  const float ground = terrain_height(0.0f, -15.0f);
  ASSERT_GT(ground + 3.0f, plane.pos.y + 4.5f);
  EXPECT_NEAR(camera.eye.y, ground + 3.0f, 1e-3);
}

TEST_F(FlightRound, ChaseOverTheSeaKeepsThreeAboveTheWater) {
  face_plane(0.0f, 1.0f);
  plane.pos = Vec3{0.0f, -10.0f, -480.0f};  // below the waves, as in a crash
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, false);
  EXPECT_NEAR(camera.eye.y, 3.0f, 1e-3);
}

TEST_F(FlightRound, ChaseWithAVerticalNoseStaysOverThePlane) {
  plane.fwd = Vec3{0.0f, 1.0f, 0.0f};
  plane.pos = Vec3{10.0f, 80.0f, -450.0f};
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, false);
  EXPECT_TRUE(finite(camera.eye));
  EXPECT_NEAR(camera.eye.x, 10.0f, 1e-3);
  EXPECT_NEAR(camera.eye.z, -450.0f, 1e-3);
}

TEST_F(FlightRound, FieldOfViewWidensWhileBoosting) {
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, true);
  EXPECT_NEAR(camera.fov, 1.15f, 1e-4);
  camera_follow(FIXED_STEP, false);
  EXPECT_LT(camera.fov, 1.15f);
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, false);
  EXPECT_NEAR(camera.fov, 1.0f, 1e-4);
}

TEST_F(FlightRound, EndScreenBacksAwayAndClimbs) {
  camera.eye = Vec3{plane.pos.x - 15.0f, plane.pos.y + 4.5f, plane.pos.z};
  camera.target = Vec3{plane.pos.x + 8.0f, plane.pos.y, plane.pos.z};
  const Vec3 eye = camera.eye;
  camera_end(FIXED_STEP);
  EXPECT_FLOAT_EQ(camera.eye.x, eye.x - 15.0f * 0.15f * FIXED_STEP);
  EXPECT_FLOAT_EQ(camera.eye.z, eye.z);
  EXPECT_FLOAT_EQ(camera.eye.y, eye.y + 4.5f * 0.15f * FIXED_STEP + 6.0f * FIXED_STEP);
  for (int i = 0; i < 179; i++) camera_end(FIXED_STEP);
  // Three seconds on: the horizontal distance has grown by e^0.45.
  EXPECT_NEAR(plane.pos.x - camera.eye.x, 15.0f * std::exp(0.45f), 0.1f);
  // The target has come to rest on the plane.
  EXPECT_NEAR(camera.target.x, plane.pos.x, 0.05f);
}

TEST_F(FlightRound, LongEndScreenComesToRestWithoutAJolt) {
  game_state = STATE_CRASHED;
  camera.eye = Vec3{plane.pos.x - 15.0f, plane.pos.y + 4.5f, plane.pos.z};
  // Eleven minutes on the end screen, longer than the retreat once took to
  // overflow.
  float farthest = 0.0f;
  float last_move = 0.0f;
  float sharpest_slowdown = 1.0f;
  for (int i = 0; i < 11 * 60 * 60; i++) {
    const Vec3 before = camera.eye;
    step();
    farthest = std::fmax(farthest, distance(camera.eye, plane.pos));
    const float move = distance(camera.eye, before);
    // While the camera still moves at a speed anyone could see, each step
    // keeps most of the last one's speed: it eases to rest, never halts.
    if (last_move * 60.0f > 1.0f)
      sharpest_slowdown = std::fmin(sharpest_slowdown, move / last_move);
    last_move = move;
  }
  ASSERT_EQ(game_state, STATE_CRASHED);
  EXPECT_TRUE(finite(camera.eye));
  EXPECT_TRUE(finite(camera.target));
  // At rest at the stop, never beyond it.
  EXPECT_LE(farthest, END_CAMERA_MAX_DISTANCE);
  EXPECT_NEAR(distance(camera.eye, plane.pos), END_CAMERA_MAX_DISTANCE, 1.0f);
  EXPECT_EQ(last_move, 0.0f);
  EXPECT_GT(sharpest_slowdown, 0.98f);
  // The look direction stays well defined.
  EXPECT_GT(distance(camera.eye, camera.target), 0.9f * END_CAMERA_MAX_DISTANCE);
}

TEST_F(FlightRound, EndCameraBeyondItsStopStaysPut) {
  // An eye already past the stop (or a distance that is not a number) is
  // not moved away any further.
  camera.eye = Vec3{plane.pos.x - 2.0f * END_CAMERA_MAX_DISTANCE, plane.pos.y, plane.pos.z};
  const Vec3 eye = camera.eye;
  camera_end(FIXED_STEP);
  EXPECT_EQ(camera.eye.x, eye.x);
  EXPECT_EQ(camera.eye.y, eye.y);
  EXPECT_EQ(camera.eye.z, eye.z);
}

TEST_F(FlightRound, PausedAndEndScreensLeaveTheChaseFieldOfView) {
  for (int i = 0; i < 300; i++) camera_follow(FIXED_STEP, true);
  game_state = STATE_WON;
  steps(60);
  EXPECT_NEAR(camera.fov, 1.15f, 1e-4);  // kept until the next flying step
}

}  // namespace
