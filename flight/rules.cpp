// The rule book of the flight game: the six states, the round clock with its
// bonus per ring, the three ways a round ends, the best time, and the two
// hooks the shell calls.
#include "flight/presentation.h"
#include "flight/world.h"
#include "shell/audio.h"
#include "shell/keys.h"

int32_t game_state = STATE_TITLE;
float state_time;
float time_left;
float flight_time;
float best_time;
int32_t next_ring;
std::atomic<float> music_level{1.0f};
std::atomic<float> wind_level{0.3f};

static void set_music(float level) {
  music_level.store(level, std::memory_order_relaxed);
}
static void set_wind(float level) {
  wind_level.store(level, std::memory_order_relaxed);
}

static void enter_state(int32_t state) {
  game_state = state;
  state_time = 0.0f;
}

// The boost keys.
static const uint8_t FLIGHT_ACTION_KEYS[] = {VK_SPACE, KEY_X, KEY_K};

void game_init() {
  use_action_keys(FLIGHT_ACTION_KEYS, 3);
  build_heightmap();
  build_terrain_mesh();
  build_ring_mesh();
  build_plane_mesh();
  place_clouds();
  upload_world_meshes();
  best_time = 0.0f;
  course_reset();
  music_callback = flight_music;
}

// A flying step after the Escape test. The order matters: the clock falls
// before the ring test, the ring test runs before the ground test and the
// ground test before the clock test.
static void flying_step(float dt) {
  flight_time += dt;
  time_left -= dt;

  bool boosting = plane_step(dt);

  if (next_ring < RING_COUNT && ring_crossed(rings[next_ring], plane_prev_pos, plane.pos)) {
    Ring& ring = rings[next_ring];
    ring.flash = 1.0f;
    ring.passed = 1;
    time_left += next_ring < 10 ? RING_BONUS_EARLY : RING_BONUS_LATE;
    plane.boost_energy += 0.25f;
    if (plane.boost_energy > 1.0f) plane.boost_energy = 1.0f;
    fire_burst(BURST_RING, ring.x, ring.y, ring.z);
    play_cue(CUE_RING, ring_chime_pitch(next_ring));
    next_ring++;
    if (next_ring == RING_COUNT) {
      enter_state(STATE_WON);
      set_music(1.0f);
      if (best_time == 0.0f || flight_time < best_time) best_time = flight_time;
      play_cue(CUE_FANFARE, 1.0f);
      return;
    }
  }

  if (plane_is_down(plane.pos)) {
    enter_state(STATE_CRASHED);
    set_music(0.0f);
    const Vec3& p = plane.pos;
    fire_burst(BURST_CRASH_FLASH, p.x, p.y, p.z);
    fire_burst(terrain_height(p.x, p.z) >= 0.0f ? BURST_CRASH_EARTH : BURST_CRASH_SPRAY, p.x, p.y,
               p.z);
    play_cue(CUE_CRASH, 1.0f);
    return;
  }

  if (time_left <= 0.0f) {
    time_left = 0.0f;
    enter_state(STATE_OUT_OF_TIME);
    set_music(0.0f);
    play_cue(CUE_TIMEOUT, 1.0f);
    return;
  }

  trail_step(dt);
  camera_follow(dt, boosting);
}

static void start_round() {
  course_reset();
  enter_state(STATE_FLYING);
  set_music(1.0f);
}

void game_update(float dt) {
  // Whole steps in the state are whole seconds (see step_time_after).
  state_time = step_time_after(state_time);

  // Effects fade in every state, paused included.
  particles_step(dt);
  for (int i = 0; i < RING_COUNT; i++) {
    rings[i].flash -= RING_FLASH_FADE * dt;
    if (rings[i].flash < 0.0f) rings[i].flash = 0.0f;
  }

  switch (game_state) {
    case STATE_TITLE:
      camera_title();
      set_wind(0.25f);
      if (title_start_due(state_time)) {
        start_round();
        play_cue(CUE_TAKEOFF, 1.0f);
      }
      break;
    case STATE_PAUSED:
      // Only a resume; the plane, the clock and the camera stay frozen.
      if (resume_pressed()) game_state = STATE_FLYING;
      break;
    case STATE_WON:
    case STATE_CRASHED:
    case STATE_OUT_OF_TIME:
      set_wind(0.15f);
      camera_end(dt);
      // A restart plays no take-off whoosh; there is no way back to the title.
      if (end_restart_due(state_time)) start_round();
      break;
    case STATE_FLYING:
      if (pause_pressed()) {
        game_state = STATE_PAUSED;
        break;
      }
      flying_step(dt);
      break;
    default:
      break;
  }
}
