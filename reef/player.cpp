// The player's fish: keys or a held pointer give a swimming direction; the
// fish accelerates under a soft speed limit and water drag, keeps inside the
// reef, turns towards its motion and dashes on a press.
#include <algorithm>
#include <cmath>

#include "reef/world.h"

Player player;

float player_speed_limit(float size) {
  return 300.0f - 1.3f * size;
}

// Whole-step lengths such as the 1.3 s cool-down (78 steps) would otherwise
// keep a float residue of a few millionths of a second and last one step
// longer; what is left below a ten-thousandth of a second counts as run out.
float run_down(float t, float dt) {
  float left = t - dt;
  return timer_run_out(left) ? 0.0f : left;
}

static bool dash_pressed() {
  return controls.action_pressed;
}

void update_player(float dt) {
  Player& p = player;

  // 1. The controls' move: keys (opposite keys cancel, diagonals have
  // length 1), a stick proportionally less below full deflection.
  float dirx = controls.move_x;
  float diry = controls.move_y;

  // 2. A held pointer outside the dead zone pulls towards itself, at full
  // strength from 90 units away.
  if (input.pointer_down) {
    float dx = input.pointer_x - p.x;
    float dy = input.pointer_y - p.y;
    float d2 = dx * dx + dy * dy;
    if (d2 > POINTER_DEAD_ZONE * POINTER_DEAD_ZONE) {
      float d = std::sqrt(d2);
      float k = std::min(1.0f, d / POINTER_FULL_DISTANCE);
      dirx = dx / d * k;
      diry = dy / d * k;
    }
  }

  // 3. Swimming: thrust, the soft speed limit, then drag.
  float vx = p.vx + dirx * PLAYER_ACCEL * dt;
  float vy = p.vy + diry * PLAYER_ACCEL * dt;
  float s = std::sqrt(vx * vx + vy * vy);
  float m = player_speed_limit(p.size);
  if (p.dash_time > 0.0f) m *= PLAYER_DASH_LIMIT_FACTOR;
  if (s > m) {
    float k = (s + (m - s) * std::min(1.0f, PLAYER_LIMIT_RATE * dt)) / s;
    vx *= k;
    vy *= k;
  }
  float drag = 1.0f - std::min(1.0f, PLAYER_DRAG * dt);
  vx *= drag;
  vy *= drag;
  p.vx = vx;
  p.vy = vy;

  // 4. Moving and bounds; hitting a bound leaves the velocity alone.
  p.x = std::min(std::max(p.x + p.vx * dt, p.size), 1280.0f - p.size);
  p.y = std::min(std::max(p.y + p.vy * dt, 70.0f + 0.5f * p.size), 720.0f - 0.7f * p.size);

  // 5. Turning towards the motion, only when faster than 20 units/s.
  float speed2 = p.vx * p.vx + p.vy * p.vy;
  if (speed2 > PLAYER_TURN_MIN_SPEED * PLAYER_TURN_MIN_SPEED) {
    const float delta = wrap_angle(std::atan2(p.vy, p.vx) - p.heading);
    p.heading += delta * std::min(1.0f, PLAYER_TURN_RATE * dt);
  }

  // 6. Tail and fins beat faster with speed.
  p.swim_phase += (0.04f * std::sqrt(speed2) + 4.0f) * dt;

  // 7. Timers.
  p.dash_time = run_down(p.dash_time, dt);
  p.dash_cooldown = run_down(p.dash_cooldown, dt);
  p.hurt_time = run_down(p.hurt_time, dt);

  // 8. Dash: the impulse takes effect from the next step's movement. A press
  // during the cool-down is lost.
  if (dash_pressed() && p.dash_cooldown <= 0.0f) {
    float ddx = dirx;
    float ddy = diry;
    float d2 = ddx * ddx + ddy * ddy;
    if (d2 > 0.01f) {
      float d = std::sqrt(d2);
      ddx /= d;
      ddy /= d;
    } else {
      ddx = std::cos(p.heading);
      ddy = std::sin(p.heading);
    }
    p.dash_time = DASH_DURATION;
    p.dash_cooldown = DASH_COOLDOWN;
    p.vx += DASH_IMPULSE * ddx;
    p.vy += DASH_IMPULSE * ddy;
    play_cue(CUE_DASH);
    fire_burst(BURST_DASH, p.x - p.size * ddx, p.y - p.size * ddy);
  }

  // 9. Dash trail.
  if (p.dash_time > 0.0f && rand01() < 0.8f) fire_burst(BURST_DASH_TRAIL, p.x, p.y);
}
