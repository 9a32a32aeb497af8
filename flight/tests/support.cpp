/*
 * Resets the game's globals and drives them for tests. Key helpers write the shared input record,
 * the step helpers advance the whole shell or just the plane, and the counters scan the voice and
 * particle tables for results. These globals outlive a single test, so fresh_world must run before
 * the next one.
 */
#include "flight/tests/support.h"

#include <cmath>
#include <cstring>

// Keeps audio_lock_init to one call per process, however often the world is reset.
static bool lock_ready = false;

void fresh_world() {
  if (!lock_ready) {
    audio_lock_init();
    lock_ready = true;
  }
  std::memset(&input, 0, sizeof input);
  controls_reset();
  clear_voices();
  music_callback = nullptr;
  rng_state.store(TEST_SEED, std::memory_order_relaxed);
  shell_clock = 0.0f;
  shell_clock_total = 0.0;
  game_state = STATE_TITLE;
  state_time = 0.0f;
  best_time = 123.0f;  // game_init must clear it
  music_level.store(1.0f, std::memory_order_relaxed);
  wind_level.store(0.3f, std::memory_order_relaxed);
  music_state = MusicState{0.0, 0.0, 0, 0.0f, 0.0f, 9.0f, 0.0f, 0.0f, 0.0f};
  std::memset(particles, 0, sizeof particles);
  trail_timer = 0.0f;
  camera.fov = 1.0f;
  shell_game = &flight_game;
  game_init();
}

void step() {
  shell_step();
}

void steps(int n) {
  for (int i = 0; i < n; i++) shell_step();
}

void key_press(int code) {
  input.key_down[code] = 1;
  input.key_pressed[code] = 1;
}

void key_release(int code) {
  // key_pressed stays set, so a press released before the next step still shows there.
  input.key_down[code] = 0;
}

void clear_voices() {
  std::memset(voice_table, 0, sizeof voice_table);
}

int active_voices() {
  int n = 0;
  for (int i = 0; i < VOICE_COUNT; i++) n += voice_table[i].active ? 1 : 0;
  return n;
}

int live_particles() {
  int n = 0;
  for (int i = 0; i < PARTICLE_COUNT; i++) n += particles[i].life > 0.0f ? 1 : 0;
  return n;
}

void face_plane(float dx, float dz) {
  float len = std::sqrt(dx * dx + dz * dz);
  plane.fwd = Vec3{dx / len, 0.0f, dz / len};
  // With x first, (0, 1) gives heading 0 and (1, 0) gives a quarter turn, matching fwd.
  plane.heading = std::atan2(dx, dz);
  plane.pitch = 0.0f;
  plane.roll = 0.0f;
}

void aim_through_ring(int k, float behind) {
  const Ring& r = rings[k];
  face_plane(r.nx, r.nz);
  // Uses the fwd just set by face_plane: for normal (0, 0, 1) and behind 3, the plane sits at r.z
  // - 3.
  plane.pos = Vec3{r.x - behind * plane.fwd.x, r.y, r.z - behind * plane.fwd.z};
}

bool plane_step_with_controls(float dt) {
  controls_update();
  return plane_step(dt);
}
