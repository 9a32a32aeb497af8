// The paper plane: keys or a held pointer become bank and climb, the boost
// spends and regains its energy, the speed follows its target less the climb
// drag, a soft edge turns the plane home and a hard ceiling holds it down.
#include <cmath>

#include "flight/world.h"

Plane plane;
Vec3 plane_prev_pos;
Vec3 trail_points[TRAIL_LENGTH];
int32_t trail_count;
float trail_timer;

static bool boost_held() {
  return controls.action_held;
}

static bool boost_went_down() {
  return controls.action_pressed;
}

bool plane_step(float dt) {
  // The controls' move: keys scaled to unit length when not zero, a stick
  // proportionally less below full deflection.
  const float h = controls.move_x;
  const float v = controls.move_y;
  float target_roll = -STEER_BANK * h;
  float target_pitch = -STEER_CLIMB * v;

  // A held pointer steers by its offset from the centre point instead.
  if (input.pointer_down) {
    if (input.pointer_y < POINTER_CENTRE_Y - POINTER_RANGE) {
      target_pitch = STEER_CLIMB;
    } else {
      target_pitch = -STEER_CLIMB * min1((input.pointer_y - POINTER_CENTRE_Y) / POINTER_RANGE);
    }
    if (input.pointer_x < POINTER_CENTRE_X - POINTER_RANGE) {
      target_roll = STEER_BANK;
    } else {
      target_roll = -STEER_BANK * min1((input.pointer_x - POINTER_CENTRE_X) / POINTER_RANGE);
    }
  }

  plane.roll += (target_roll - plane.roll) * min1(BANK_RATE * dt);
  plane.pitch += (target_pitch - plane.pitch) * min1(CLIMB_RATE * dt);
  plane.heading += -TURN_RATE * dt * plane.roll;

  // Boost, judged on the energy before this step.
  float energy = plane.boost_energy;
  bool can_boost = energy > BOOST_THRESHOLD;
  if (can_boost && boost_went_down()) play_cue(CUE_BOOST, 1.0f);
  bool boosting = can_boost && boost_held();
  float target_speed;
  if (boosting) {
    plane.boost_energy = energy - BOOST_USE * dt;
    if (plane.boost_energy < 0.0f) plane.boost_energy = 0.0f;
    target_speed = BOOST_SPEED;
  } else {
    plane.boost_energy = energy + BOOST_RECHARGE * dt;
    if (plane.boost_energy > 1.0f) plane.boost_energy = 1.0f;
    target_speed = CRUISE_SPEED;
  }

  // Climbing settles below the target speed, diving above it.
  plane.speed +=
      min1(SPEED_RESPONSE * dt) * ((target_speed - plane.speed) - CLIMB_DRAG * plane.pitch);

  float cp = std::cos(plane.pitch);
  plane.fwd.x = cp * std::sin(plane.heading);
  plane.fwd.y = std::sin(plane.pitch);
  plane.fwd.z = cp * std::cos(plane.heading);
  plane_prev_pos = plane.pos;
  plane.pos.x += plane.fwd.x * plane.speed * dt;
  plane.pos.y += plane.fwd.y * plane.speed * dt;
  plane.pos.z += plane.fwd.z * plane.speed * dt;

  // Soft world edge: outside the square the plane is turned toward home.
  // Neither the position is clamped nor fwd recomputed until the next step.
  float ax = std::fabs(plane.pos.x);
  float az = std::fabs(plane.pos.z);
  if ((ax > az ? ax : az) > WORLD_EDGE) {
    float desired = std::atan2(-plane.pos.x, -plane.pos.z);
    // Into [-pi, pi]: a diff of exactly -pi (a plane heading 0 on the
    // x = 0 line beyond the edge) is left as it is, so the plane turns home
    // the way it always has; the kit's wrap_angle would make it +pi.
    float diff = desired - plane.heading;
    while (diff > PI_F) diff -= TWO_PI_F;
    while (diff < -PI_F) diff += TWO_PI_F;
    plane.heading += diff * min1(HOME_TURN_RATE * dt);
  }

  // Hard ceiling: held at 130 with the climb damped; diving away is free.
  if (plane.pos.y > CEILING) {
    plane.pos.y = CEILING;
    if (plane.pitch > 0.0f) plane.pitch *= 0.9f;
  }

  wind_level.store(0.2f + plane.speed / 120.0f, std::memory_order_relaxed);

  if (boosting) {
    uint32_t value = rng_next();
    if ((value >> 8) < 10066330u) {
      fire_burst(BURST_SPARK, plane.pos.x - 2.0f * plane.fwd.x, plane.pos.y - 2.0f * plane.fwd.y,
                 plane.pos.z - 2.0f * plane.fwd.z);
    }
  }
  return boosting;
}

void trail_step(float dt) {
  trail_timer += dt;
  if (trail_timer > TRAIL_INTERVAL) {
    trail_timer = 0.0f;
    for (int k = TRAIL_LENGTH - 1; k > 0; k--) trail_points[k] = trail_points[k - 1];
    trail_points[0].x = plane.pos.x - 1.6f * plane.fwd.x;
    trail_points[0].y = plane.pos.y - 1.6f * plane.fwd.y;
    trail_points[0].z = plane.pos.z - 1.6f * plane.fwd.z;
    if (trail_count < TRAIL_LENGTH) trail_count++;
  }
}
