// The flight game's half of the harness: its six states and their table,
// the rules every record keeps after every step, frame and block, and a
// pilot that flies the course ring by ring, over the hills, well enough to
// win, crash and run out of time.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "flight/presentation.h"
#include "flight/world.h"
#include "harness/model.h"
#include "harness/model_kit.h"
#include "shell/audio.h"
#include "shell/kit/records.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"

const char* const model_name = "orivane";
const GameDescriptor* const model_game = &flight_game;
const int model_state_count = 6;

static const char* const STATE_NAMES[6] = {"TITLE", "FLYING",  "PAUSED",
                                           "WON",   "CRASHED", "OUT_OF_TIME"};

const char* model_state_name(int state) {
  return state >= 0 && state < 6 ? STATE_NAMES[state] : "?";
}
int model_state() {
  return game_state;
}
int model_play_state() {
  return STATE_FLYING;
}
bool model_is_end_state(int state) {
  return state == STATE_WON || state == STATE_CRASHED || state == STATE_OUT_OF_TIME;
}

// The world at one moment, byte for byte: every record of the flight's
// list (FLIGHT_RECORDS, flight/world.h) and the shell's generator.
struct FlightWorld {
  FLIGHT_RECORDS(RECORD_FIELD)
  uint32_t rng;
};

static void take(FlightWorld& w) {
  std::memset(&w, 0, sizeof w);
#define TAKE(name) record_read(w.name, ::name);
  FLIGHT_RECORDS(TAKE)
#undef TAKE
  w.rng = rng_state.load(std::memory_order_relaxed);
}

// The first record that differs between two moments, or null.
static const char* changed_record(const FlightWorld& a, const FlightWorld& b) {
#define DIFFERS(name) \
  if (std::memcmp(&a.name, &b.name, sizeof a.name) != 0) return #name;
  FLIGHT_RECORDS(DIFFERS)
#undef DIFFERS
  return nullptr;
}

static FlightWorld before_step;
static FlightWorld before_frame;
static StepPresses step_presses;
static const StateIds STATE_IDS = {STATE_TITLE, STATE_FLYING, STATE_PAUSED};

// The course as game_init laid it: the same in every round.
static Ring course[RING_COUNT];
static double heightmap_sum;

static long long rounds_started;
static long long rounds_won;
static long long rounds_crashed;
static long long rounds_timed_out;
static int32_t most_rings;
static float fastest_win;

// The pilot's view of the state (see model_bot).
static BotScreens bot_screens = {-1, 0.0, 0.0};

static bool finite(float v) {
  return std::isfinite(v);
}
static bool finite3(Vec3 v) {
  return finite(v.x) && finite(v.y) && finite(v.z);
}
static bool between(float v, float lo, float hi) {
  return v >= lo && v <= hi;
}
static const float SLACK = 1e-3f;
static const char* name(int s) {
  return model_state_name(s);
}

static double sum_heightmap() {
  double s = 0.0;
  for (int i = 0; i < GRID_POINTS; ++i) s += (double)heightmap[i] * (double)(1 + i % 97);
  return s;
}

void model_program_start() {
  game_state = STATE_TITLE;
  state_time = 0.0f;
  best_time = 0.0f;
  music_level.store(1.0f, std::memory_order_relaxed);
  wind_level.store(0.3f, std::memory_order_relaxed);
  bot_screens.state = -1;
}

void model_after_init() {
  rounds_started = rounds_won = rounds_crashed = rounds_timed_out = 0;
  most_rings = 0;
  fastest_win = 0.0f;
  std::memcpy(course, rings, sizeof rings);
  heightmap_sum = sum_heightmap();
  for (int i = 0; i < RING_COUNT; ++i) {
    const Ring& r = rings[i];
    const float n = std::sqrt(r.nx * r.nx + r.ny * r.ny + r.nz * r.nz);
    if (!finite(r.x) || !finite(r.y) || !finite(r.z) || std::fabs(n - 1.0f) > 1e-4f) {
      harness_fail("ring %d at (%g, %g, %g) with a normal of length %g", i, (double)r.x,
                   (double)r.y, (double)r.z, (double)n);
    }
  }
}

void model_before_step() {
  take(before_step);
  step_presses = read_step_presses();
}

// ---------------------------------------------------------------------------
// Records.

static void check_plane(bool flew) {
  const Plane& p = plane;
  if (!finite(p.boost_energy) || !finite(p.speed) || !finite(p.roll) || !finite(p.pitch) ||
      !finite(p.heading) || !finite3(p.fwd) || !finite3(p.pos) || !finite3(plane_prev_pos)) {
    harness_fail("plane record not finite: pos (%g, %g, %g) speed %g heading %g", (double)p.pos.x,
                 (double)p.pos.y, (double)p.pos.z, (double)p.speed, (double)p.heading);
    return;
  }
  if (!between(p.boost_energy, 0.0f, 1.0f)) harness_fail("boost energy %g", (double)p.boost_energy);
  // Between the climbing cruise and the diving boost equilibria, 44 - 7.7
  // and 72 + 7.7, with the start speed of 42 inside.
  if (!between(p.speed, 25.0f, 90.0f)) harness_fail("plane speed %g", (double)p.speed);
  if (!between(p.roll, -STEER_BANK - SLACK, STEER_BANK + SLACK) ||
      !between(p.pitch, -STEER_CLIMB - SLACK, STEER_CLIMB + SLACK)) {
    harness_fail("plane roll %g pitch %g", (double)p.roll, (double)p.pitch);
  }
  const float len = std::sqrt(p.fwd.x * p.fwd.x + p.fwd.y * p.fwd.y + p.fwd.z * p.fwd.z);
  if (std::fabs(len - 1.0f) > 1e-3f) harness_fail("forward vector of length %g", (double)len);
  // The soft edge turns the plane home within a few of its turning circles.
  if (std::fabs(p.pos.x) > 900.0f || std::fabs(p.pos.z) > 900.0f || p.pos.y < -5.0f) {
    harness_fail("plane at (%g, %g, %g)", (double)p.pos.x, (double)p.pos.y, (double)p.pos.z);
  }
  if (flew && p.pos.y > CEILING)
    harness_fail("plane at height %g, over the ceiling", (double)p.pos.y);
}

static void check_course() {
  for (int i = 0; i < RING_COUNT; ++i) {
    const Ring& r = rings[i];
    if (r.x != course[i].x || r.y != course[i].y || r.z != course[i].z || r.nx != course[i].nx ||
        r.ny != course[i].ny || r.nz != course[i].nz) {
      harness_fail("ring %d moved from its place on the course", i);
      return;
    }
    if (!between(r.flash, 0.0f, 1.0f)) harness_fail("ring %d flash %g", i, (double)r.flash);
    if (r.passed != (i < next_ring ? 1 : 0)) {
      harness_fail("ring %d passed = %d with the next ring %d", i, r.passed, next_ring);
    }
  }
}

static void check_particles() {
  for (int i = 0; i < PARTICLE_COUNT; ++i) {
    const Particle& p = particles[i];
    if (!finite(p.life)) {
      harness_fail("particle %d life %g", i, (double)p.life);
      return;
    }
    if (p.life <= 0.0f) continue;
    if (!finite(p.x) || !finite(p.y) || !finite(p.z) || !finite(p.vx) || !finite(p.vy) ||
        !finite(p.vz) || !finite(p.max_life) || !finite(p.size)) {
      harness_fail("particle %d not finite", i);
      return;
    }
    // The longest life (1.6 s) times 1.2; the largest size (4) times 1.3.
    if (p.life > p.max_life || p.max_life > 1.92f + SLACK || !between(p.size, 0.0f, 5.2f + SLACK)) {
      harness_fail("particle %d life %g of %g, size %g", i, (double)p.life, (double)p.max_life,
                   (double)p.size);
    }
    if (std::fabs(p.x) > 1000.0f || std::fabs(p.z) > 1000.0f || !between(p.y, -50.0f, 200.0f)) {
      harness_fail("particle %d at (%g, %g, %g)", i, (double)p.x, (double)p.y, (double)p.z);
    }
  }
}

static void check_trail_and_camera() {
  if (trail_count < 0 || trail_count > TRAIL_LENGTH || !between(trail_timer, 0.0f, 0.07f)) {
    harness_fail("trail of %d points, timer %g", trail_count, (double)trail_timer);
  }
  for (int i = 0; i < TRAIL_LENGTH; ++i) {
    if (!finite3(trail_points[i])) {
      harness_fail("trail point %d not finite", i);
      break;
    }
  }
  if (!finite3(camera.eye) || !finite3(camera.target) || !between(camera.fov, 0.9f, 1.2f)) {
    harness_fail("camera eye (%g, %g, %g) target (%g, %g, %g) fov %g", (double)camera.eye.x,
                 (double)camera.eye.y, (double)camera.eye.z, (double)camera.target.x,
                 (double)camera.target.y, (double)camera.target.z, (double)camera.fov);
  }
  const float dx = camera.eye.x - plane.pos.x, dy = camera.eye.y - plane.pos.y,
              dz = camera.eye.z - plane.pos.z;
  if (model_is_end_state(game_state) &&
      std::sqrt(dx * dx + dy * dy + dz * dz) > END_CAMERA_MAX_DISTANCE * 1.2f) {
    harness_fail("the end camera backed away %g from the plane",
                 (double)std::sqrt(dx * dx + dy * dy + dz * dz));
  }
}

// ---------------------------------------------------------------------------
// The rules of the step.

static void check_step() {
  const FlightWorld& b = before_step;
  const int s0 = b.game_state;
  const int s1 = game_state;
  const float dt = FIXED_STEP;
  const StateMove move =
      check_state_table(STATE_IDS, s0, s1, b.state_time, state_time, step_presses);
  if (!move.valid) return;
  const bool start = move.start;
  const bool pause = move.pause;
  const bool end = move.end;
  // The plane moved in this step: flying, and not paused by it.
  const bool flew = s0 == STATE_FLYING && s1 != STATE_PAUSED;

  if (start) {
    rounds_started++;
    if (next_ring != 0 || time_left != START_TIME || flight_time != 0.0f ||
        plane.boost_energy != 1.0f || plane.speed != 42.0f || trail_count != 0) {
      harness_fail("the round did not start from its reset: ring %d, clock %g, flown %g", next_ring,
                   (double)time_left, (double)flight_time);
    }
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
      if (particles[i].life > 0.0f) {
        harness_fail("particle %d survived the course reset", i);
        break;
      }
    }
  }

  // Rings: only the next one can be passed, one a step at most.
  if (next_ring < 0 || next_ring > RING_COUNT) harness_fail("next ring %d", next_ring);
  const bool ring_passed = flew && next_ring == b.next_ring + 1;
  if (!start && next_ring != b.next_ring && !ring_passed) {
    harness_fail("next ring went from %d to %d in %s -> %s", b.next_ring, next_ring, name(s0),
                 name(s1));
  }
  if ((s1 == STATE_WON) != (next_ring == RING_COUNT)) {
    harness_fail("next ring %d in %s", next_ring, name(s1));
  }

  // The clock: down by the step while flying, up by the bonus of a ring,
  // exactly 0 once out of time, still otherwise.
  if (!between(time_left, 0.0f, START_TIME + 10.0f * RING_BONUS_EARLY + 10.0f * RING_BONUS_LATE)) {
    harness_fail("time left %g", (double)time_left);
  }
  if (!start) {
    float want = b.time_left;
    if (flew) {
      want = b.time_left - dt;
      if (ring_passed) want += b.next_ring < 10 ? RING_BONUS_EARLY : RING_BONUS_LATE;
    }
    if (s1 == STATE_OUT_OF_TIME && s0 == STATE_FLYING) want = 0.0f;
    if (time_left != want) {
      harness_fail("time left %g after %g in %s -> %s", (double)time_left, (double)b.time_left,
                   name(s0), name(s1));
    }
    const float want_flown = flew ? b.flight_time + dt : b.flight_time;
    if (flight_time != want_flown) {
      harness_fail("flight time %g after %g in %s -> %s", (double)flight_time,
                   (double)b.flight_time, name(s0), name(s1));
    }
  }
  if (s1 == STATE_OUT_OF_TIME && time_left != 0.0f)
    harness_fail("out of time with %g left", (double)time_left);

  // The best time: the shortest win, changed only by a win.
  if (s1 == STATE_WON && s0 == STATE_FLYING) {
    const float want =
        (b.best_time == 0.0f || flight_time < b.best_time) ? flight_time : b.best_time;
    if (best_time != want) {
      harness_fail("best time %g after a win in %g (was %g)", (double)best_time,
                   (double)flight_time, (double)b.best_time);
    }
    rounds_won++;
    if (fastest_win == 0.0f || flight_time < fastest_win) fastest_win = flight_time;
  } else if (best_time != b.best_time) {
    harness_fail("best time changed from %g to %g in %s", (double)b.best_time, (double)best_time,
                 name(s1));
  }
  if (best_time < 0.0f) harness_fail("best time %g", (double)best_time);
  if (end && s1 == STATE_CRASHED) rounds_crashed++;
  if (end && s1 == STATE_OUT_OF_TIME) rounds_timed_out++;

  // The music plays in flight and for a win, and falls silent after a crash
  // or a time-out.
  const float music = music_level.load(std::memory_order_relaxed);
  const float want_music = (s1 == STATE_CRASHED || s1 == STATE_OUT_OF_TIME) ? 0.0f : 1.0f;
  if (s1 != STATE_TITLE && music != want_music)
    harness_fail("music level %g in %s", (double)music, name(s1));
  const float wind = wind_level.load(std::memory_order_relaxed);
  if (!between(wind, 0.15f, 0.2f + 90.0f / 120.0f)) harness_fail("wind level %g", (double)wind);

  // Paused, the plane, the clock and the camera stay where they were (the
  // particles and the ring flashes go on).
  if (s0 == STATE_PAUSED || pause || s0 == STATE_TITLE || model_is_end_state(s0)) {
    if (!start && std::memcmp(&b.plane, &plane, sizeof plane) != 0) {
      harness_fail("the plane moved in %s -> %s", name(s0), name(s1));
    }
    if ((s0 == STATE_PAUSED || pause) && std::memcmp(&b.camera, &camera, sizeof camera) != 0) {
      harness_fail("the camera moved while paused");
    }
  }
  if (rng_state.load(std::memory_order_relaxed) == 0) harness_fail("rng_state is 0");

  check_plane(flew);
  if (next_ring > most_rings) most_rings = next_ring;
}

void model_after_step() {
  check_step();
  check_course();
  check_particles();
  check_trail_and_camera();
  check_voice_table();
  // The island never changes after start-up.
  if (harness.steps % 3600 == 0 && sum_heightmap() != heightmap_sum) {
    harness_fail("the heightmap changed");
  }
}

// ---------------------------------------------------------------------------
// Frames: the presentation reads the world and never changes it, and never
// draws from the generator.

void model_before_render() {
  take(before_frame);
}

static bool finite_matrix(const Mat4& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (!finite(m.m[r][c])) return false;
    }
  }
  return true;
}

void model_after_render() {
  FlightWorld now;
  take(now);
  if (harness.options.threads) now.rng = before_frame.rng;  // the mixer draws too
  if (std::memcmp(&now, &before_frame, sizeof now) != 0) {
    const char* record = changed_record(now, before_frame);
    harness_fail("game_render changed the world (%s, %s)", record ? record : "the generator",
                 name(game_state));
    return;
  }
  if (!finite_matrix(view_matrix) || !finite_matrix(proj_matrix)) {
    harness_fail("view or projection matrix not finite");
  }
}

// ---------------------------------------------------------------------------
// Audio.

static double last_music_time = -1.0;

static void check_music() {
  const MusicState& m = music_state;
  if (!std::isfinite(m.music_time) || !std::isfinite(m.next_note_time) || !finite(m.note_freq) ||
      !between(m.lead_phase, 0.0f, 1.0f) || !between(m.bass_phase, 0.0f, 1.0f) ||
      !finite(m.lead_time) || !finite(m.wind_lp1) || !finite(m.wind_lp2) ||
      std::fabs(m.wind_lp2) > 1.0f || m.note_index < 0) {
    harness_fail("music state: time %g, note %d at %g Hz, lead phase %g, bass phase %g",
                 m.music_time, m.note_index, (double)m.note_freq, (double)m.lead_phase,
                 (double)m.bass_phase);
  }
}

void model_after_block(const int16_t* block) {
  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    if (!finite(mix_buffer[i])) {
      harness_fail("mix buffer sample %d is %g", i, (double)mix_buffer[i]);
      return;
    }
    if (block[i] > 32000 || block[i] < -32000) {
      harness_fail("sample %d of a block is %d, beyond the soft clip", i, block[i]);
      return;
    }
  }
  if (music_state.music_time <= last_music_time) {
    harness_fail("the music clock went from %.9g to %.9g", last_music_time, music_state.music_time);
  }
  last_music_time = music_state.music_time;
  check_music();
}

void model_after_run() {
  check_music();
}

// ---------------------------------------------------------------------------
// The pilot: heads for the back of the next ring, then through it; climbs
// over the ground ahead; boosts on the straights. It steers by keys in some
// rounds and by a held pointer in others.

static bool bot_uses_pointer = false;
static float bot_skill = 1.0f;  // gain on the heading error; a poor pilot crashes more

static float wrap_angle(float a) {
  while (a > FLIGHT_PI) a -= FLIGHT_TWO_PI;
  while (a < -FLIGHT_PI) a += FLIGHT_TWO_PI;
  return a;
}

static float clampf(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

void model_bot(BotCommand* out) {
  if (game_state != bot_screens.state) {
    if (game_state == STATE_FLYING && bot_screens.state != STATE_PAUSED) {
      bot_uses_pointer = harness_rand01() < 0.5;
      bot_skill = (float)(0.6 + 1.4 * harness_rand01());
    }
    bot_enter_state(&bot_screens, STATE_IDS, game_state);
  }
  if (bot_press_on_screens(&bot_screens, STATE_IDS, game_state, 640.0f, 420.0f, out)) return;
  if (bot_pauses_now_and_then(out)) return;

  const Vec3 p = plane.pos;
  const Ring& r = rings[next_ring < RING_COUNT ? next_ring : RING_COUNT - 1];
  const float side = (p.x - r.x) * r.nx + (p.y - r.y) * r.ny + (p.z - r.z) * r.nz;
  // Behind the ring: straight for its centre. In front of it or level with
  // it: first round to a point well behind it.
  const float back = side < -8.0f ? 0.0f : 70.0f;
  const float tx = r.x - back * r.nx, ty = r.y - back * r.ny, tz = r.z - back * r.nz;
  const float dx = tx - p.x, dy = ty - p.y, dz = tz - p.z;
  const float horizontal = std::sqrt(dx * dx + dz * dz) + 1e-3f;
  const float heading_error = wrap_angle(std::atan2(dx, dz) - plane.heading);
  float roll = clampf(-1.6f * bot_skill * heading_error, -STEER_BANK, STEER_BANK);
  float climb = clampf(1.8f * std::atan2(dy, horizontal), -STEER_CLIMB, STEER_CLIMB);

  // Ground ahead: climb hard when the path comes within 14 of it.
  float clearance = 1e9f;
  for (int k = 1; k <= 6; ++k) {
    const float d = 15.0f * (float)k;
    const float x = p.x + plane.fwd.x * d, z = p.z + plane.fwd.z * d;
    float ground = terrain_height(x, z);
    if (ground < 0.0f) ground = 0.0f;
    const float y = p.y + plane.fwd.y * d;
    if (y - ground < clearance) clearance = y - ground;
  }
  if (clearance < 14.0f) {
    climb = STEER_CLIMB;
    roll *= 0.3f;
  }

  if (bot_uses_pointer) {
    out->pointer = true;
    // The pointer's offset from its centre point, in proportion.
    out->x = POINTER_CENTRE_X - roll / STEER_BANK * POINTER_RANGE;
    out->y = POINTER_CENTRE_Y - climb / STEER_CLIMB * POINTER_RANGE;
  } else {
    if (roll > 0.25f) out->hold[harness_rand01() < 0.5 ? KEY_A : VK_LEFT] = 1;
    if (roll < -0.25f) out->hold[harness_rand01() < 0.5 ? KEY_D : VK_RIGHT] = 1;
    if (climb > 0.15f) out->hold[KEY_W] = 1;
    if (climb < -0.15f) out->hold[KEY_S] = 1;
  }
  if (std::fabs(heading_error) < 0.25f && horizontal > 90.0f && clearance > 20.0f &&
      plane.boost_energy > 0.3f) {
    out->hold[VK_SPACE] = 1;
  }
}

void model_summary(char* out, size_t size) {
  std::snprintf(out, size,
                "rounds %lld: %lld won, %lld crashed, %lld out of time; most rings %d, "
                "fastest win %.2f s",
                rounds_started, rounds_won, rounds_crashed, rounds_timed_out, (int)most_rings,
                (double)fastest_win);
}
