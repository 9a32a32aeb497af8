// The camera's update rules: a slow orbit on the title, a chase view while
// flying and a drift up and away from the plane when a round ends. The
// matrices are made from this record by the presentation.
#include <cmath>

#include "flight/world.h"

Camera camera = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f};

void camera_title() {
  float t = shell_clock;
  camera.eye.x = 340.0f * std::sin(0.12f * t);
  camera.eye.y = 110.0f;
  camera.eye.z = 340.0f * std::cos(0.12f * t);
  camera.target.x = 0.0f;
  camera.target.y = 10.0f;
  camera.target.z = 0.0f;
}

void camera_follow(float dt, bool boosting) {
  const Vec3& pos = plane.pos;
  const Vec3& fwd = plane.fwd;
  // 15 units behind the plane in the ground plane.
  float hx = fwd.x;
  float hz = fwd.z;
  float h_sq = hx * hx + hz * hz;
  float desired_x = pos.x;
  float desired_z = pos.z;
  if (h_sq > 1e-12f) {
    float h = std::sqrt(h_sq);
    desired_x = pos.x - 15.0f * hx / h;
    desired_z = pos.z - 15.0f * hz / h;
  }
  float k = min1(4.0f * dt);
  camera.eye.x += (desired_x - camera.eye.x) * k;
  camera.eye.z += (desired_z - camera.eye.z) * k;

  // Never closer than 3 above the ground or the sea under the camera; it
  // drops when the plane climbs and rises when it dives.
  float ground = terrain_height(desired_x, desired_z);
  if (ground < 0.0f) ground = 0.0f;
  float above_ground = ground + 3.0f;
  float chase = pos.y + 4.5f - 4.0f * plane.pitch;
  float desired_y = above_ground > chase ? above_ground : chase;
  camera.eye.y += (desired_y - camera.eye.y) * k;

  // Looks 8 units ahead of the plane.
  float k2 = min1(8.0f * dt);
  camera.target.x += (pos.x + 8.0f * fwd.x - camera.target.x) * k2;
  camera.target.y += (pos.y + 8.0f * fwd.y - camera.target.y) * k2;
  camera.target.z += (pos.z + 8.0f * fwd.z - camera.target.z) * k2;

  float fov_target = boosting ? 1.15f : 1.0f;
  camera.fov += (fov_target - camera.fov) * min1(3.0f * dt);
}

void camera_end(float dt) {
  const Vec3& pos = plane.pos;
  float dx = camera.eye.x - pos.x;
  float dy = camera.eye.y - pos.y;
  float dz = camera.eye.z - pos.z;
  // The camera backs away at 15 % of its distance per second and climbs 6
  // per second. Left alone that distance grows without bound: the view would
  // soon reach past the far clip plane and later overflow. So from
  // END_CAMERA_EASE_DISTANCE on the retreat slows in proportion to what is
  // left of the way to END_CAMERA_MAX_DISTANCE and comes to rest there,
  // without a jolt; each step covers under a hundredth of what is left, so
  // the distance never passes the stop.
  float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  float retreat = 1.0f;
  if (!(distance < END_CAMERA_EASE_DISTANCE)) {
    retreat =
        (END_CAMERA_MAX_DISTANCE - distance) / (END_CAMERA_MAX_DISTANCE - END_CAMERA_EASE_DISTANCE);
    if (!(retreat > 0.0f)) retreat = 0.0f;
  }
  camera.eye.x += dx * 0.15f * dt * retreat;
  camera.eye.z += dz * 0.15f * dt * retreat;
  camera.eye.y += (dy * 0.15f * dt + 6.0f * dt) * retreat;
  float k = min1(2.0f * dt);
  camera.target.x += (pos.x - camera.target.x) * k;
  camera.target.y += (pos.y - camera.target.y) * k;
  camera.target.z += (pos.z - camera.target.z) * k;
}

void camera_reset() {
  const Vec3& pos = plane.pos;
  const Vec3& fwd = plane.fwd;
  camera.eye.x = pos.x - 24.0f * fwd.x;
  camera.eye.y = rings[0].y + 12.0f - 24.0f * fwd.y;
  camera.eye.z = pos.z - 24.0f * fwd.z;
  camera.target = pos;
}
