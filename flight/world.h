// The world of the flight game ORIVANE: the game states and rules, the
// paper plane's flight model, the island and its twenty rings, the particle
// bursts, the music and sound cues, the camera's update rules and the fixed
// geometry built on the CPU at start-up.
//
// Everything is a fixed-size global written only by game_update (and by
// game_init once). The presentation reads these records once per frame on
// the same thread. The music generator runs on the audio thread and reads
// only music_level and wind_level, which are relaxed atomics.
//
// World space: y up, x and z the ground plane, one unit shown as one metre,
// left-handed with row-vector matrices.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/kit/game_kit.h"
#include "shell/render3d.h"
#include "shell/shell.h"

struct Vec3 {
  float x, y, z;
};

// A fraction of a step's approach, at most the whole way.
inline float min1(float x) {
  return x < 1.0f ? x : 1.0f;
}
// 2^-23: a random number's top 23 bits as a fraction of 2 (noise, spreads).
const float TWO_POW_M23 = 1.0f / 8388608.0f;

// ---------------------------------------------------------------------------
// Game states and rules.

enum GameState {
  STATE_TITLE = 0,        // shown once, at program start
  STATE_FLYING = 1,       // a round is running
  STATE_PAUSED = 2,       // the round is frozen
  STATE_WON = 3,          // all twenty rings flown
  STATE_CRASHED = 4,      // the plane touched the sea or a hill
  STATE_OUT_OF_TIME = 5,  // the clock ran out
};

const int RING_COUNT = 20;
const float START_TIME = 28.0f;
const float RING_BONUS_EARLY = 6.5f;  // rings 0 to 9
const float RING_BONUS_LATE = 5.5f;   // rings 10 to 19
const float RING_FLASH_FADE = 1.5f;   // per second

// ORIVANE as the shell runs it: caption, game_init, game_update and
// game_render (flight/game.cpp).
extern const GameDescriptor flight_game;

extern int32_t game_state;  // GameState
extern float state_time;    // seconds in the current state (pause keeps counting)
extern float time_left;     // seconds on the clock
extern float flight_time;   // seconds flown this round
extern float best_time;     // shortest won round since start; 0 = none yet
extern int32_t next_ring;   // index of the next ring, 0..20

// Read by the music generator on the audio thread.
extern std::atomic<float> music_level;  // melody and bass play above 0.5
extern std::atomic<float> wind_level;   // loudness of the wind
static_assert(sizeof(std::atomic<float>) == 4, "the shared levels are 32-bit values");

// ---------------------------------------------------------------------------
// The paper plane.

struct Plane {
  float boost_energy;  // 0..1
  float speed;         // units per second
  float roll;          // bank; positive banks toward a left turn
  float pitch;         // climb angle; positive climbs
  float heading;       // atan2(fwd.x, fwd.z): 0 faces +z
  Vec3 fwd;            // unit forward vector
  Vec3 pos;
};
extern Plane plane;
// The plane's position before the move of the last plane_step: the start of
// the segment the ring test looks at.
extern Vec3 plane_prev_pos;

// The letter keys the plane reads, by virtual-key code (the capital's code).
const int KEY_A = 0x41;
const int KEY_D = 0x44;
const int KEY_K = 0x4B;
const int KEY_S = 0x53;
const int KEY_W = 0x57;
const int KEY_X = 0x58;

const float STEER_BANK = 0.85f;
const float STEER_CLIMB = 0.55f;
const float BANK_RATE = 3.5f;
const float CLIMB_RATE = 2.5f;
const float TURN_RATE = 1.25f;  // rad/s per unit of roll
const float CRUISE_SPEED = 44.0f;
const float BOOST_SPEED = 72.0f;
const float SPEED_RESPONSE = 1.6f;
const float CLIMB_DRAG = 14.0f;
const float BOOST_USE = 0.45f;       // energy per second
const float BOOST_RECHARGE = 0.08f;  // energy per second
const float BOOST_THRESHOLD = 0.02f;
const float WORLD_EDGE = 442.0f;
const float HOME_TURN_RATE = 1.2f;
const float CEILING = 130.0f;
// The pointer steers by its offset from this canvas point.
const float POINTER_CENTRE_X = 640.0f;
const float POINTER_CENTRE_Y = 420.0f;
const float POINTER_RANGE = 260.0f;

const int TRAIL_LENGTH = 28;
const float TRAIL_INTERVAL = 0.05f;
extern Vec3 trail_points[TRAIL_LENGTH];  // newest first
extern int32_t trail_count;              // 0..28
extern float trail_timer;                // seconds since the last point

// Controls, boost, speed and motion of one flying step. Returns whether the
// plane boosted in this step.
bool plane_step(float dt);
// Adds a trail point every time more than 0.05 s have gathered.
void trail_step(float dt);

// ---------------------------------------------------------------------------
// The island and the course.

const int GRID_SIZE = 129;  // points per side
const int GRID_POINTS = GRID_SIZE * GRID_SIZE;
const float GRID_SPACING = 8.0f;
const float GRID_HALF = 512.0f;  // the grid covers -512..512 in x and z
const float OUTSIDE_HEIGHT = -20.0f;

// Ground height at grid point (col, row), stored at row * 129 + col; the
// point lies at x = col * 8 - 512, z = row * 8 - 512.
extern float heightmap[GRID_POINTS];

struct Hill {
  float x, z;
  float radius;
  float height;
};
const int HILL_COUNT = 6;
extern const Hill HILLS[HILL_COUNT];

struct Ring {
  float x, y, z;     // centre
  float nx, ny, nz;  // unit normal: the direction it must be flown through
  uint8_t passed;
  float flash;  // 1 when flown, fades to 0
};
extern Ring rings[RING_COUNT];
const float RING_PASS_RADIUS_SQ = 132.25f;  // 11.5 squared

// Hashed value noise, smoothly interpolated between lattice points; [0, 1].
float value_noise(float x, float z);
void build_heightmap();
// Ground height anywhere, triangle-interpolated the way the terrain mesh is
// split; -20 outside the grid.
float terrain_height(float x, float z);
// Whether the move from p0 to p1 flies through the ring, back to front.
bool ring_crossed(const Ring& ring, Vec3 p0, Vec3 p1);
// Whether a plane at p touches the ground or the sea.
bool plane_is_down(Vec3 p);
// Rings, plane, clock, trail, camera and particles back to a round's start.
void course_reset();

// ---------------------------------------------------------------------------
// Particle bursts.

struct Particle {
  float x, y, z;
  float vx, vy, vz;
  float life;  // seconds left; the slot is free when 0 or less
  float max_life;
  float size;  // half-width of the drawn sprite
  Color color;
};
const int PARTICLE_COUNT = 300;
extern Particle particles[PARTICLE_COUNT];

// The bursts of the game, one row each, fired by name.
enum BurstName {
  BURST_RING = 0,         // a ring flown
  BURST_CRASH_FLASH = 1,  // crash, the white flash
  BURST_CRASH_EARTH = 2,  // crash over land
  BURST_CRASH_SPRAY = 3,  // crash over water
  BURST_SPARK = 4,        // a boost spark
  BURST_COUNT = 5,
};
struct BurstRow {
  const char* name;
  int count;
  float spread;
  float size;
  Color color;
  float life;
};
extern const BurstRow BURSTS[BURST_COUNT];

// Spawns up to count particles into the lowest free slots.
void particle_burst(float x, float y, float z, int count, float spread, float size, Color color,
                    float life);
// Fires one row of BURSTS at (x, y, z).
void fire_burst(int burst, float x, float y, float z);
void particles_step(float dt);

// ---------------------------------------------------------------------------
// Music and sound cues.

struct MusicState {
  // The music clock, carried in double between blocks as well as within
  // them: a float clock drifts by seconds within half an hour and stops
  // altogether after a few days.
  double music_time;
  double next_note_time;
  int32_t note_index;
  float note_freq;
  float lead_phase;
  float lead_time;  // seconds since the note started; 9 = silent
  float bass_phase;
  float wind_lp1, wind_lp2;
};
extern MusicState music_state;

const int MELODY_LENGTH = 16;
const int BASS_LENGTH = 4;
const int FANFARE_LENGTH = 6;
extern const int MELODY[MELODY_LENGTH];
extern const int BASS[BASS_LENGTH];
extern const int FANFARE[FANFARE_LENGTH];
const double NOTE_INTERVAL = 0.3;

// The music callback: wind, melody and bass added into mix.
void flight_music(float* mix, int count);

enum CueName {
  CUE_TAKEOFF = 0,
  CUE_BOOST = 1,
  CUE_RING = 2,  // pitched by the ring's index, ring_chime_pitch
  CUE_FANFARE = 3,
  CUE_CRASH = 4,
  CUE_TIMEOUT = 5,
  CUE_COUNT = 6,
};
// The cues' rows (see CueRow): the ring chime in multiples of the ring's
// pitch, the finish fanfare on FANFARE.
extern const CueRow CUE_ROWS[];
extern const int CUE_ROW_COUNT;

void play_cue(int cue, float pitch);
// The base note of ring k's chime: a whole tone higher per ring from C5,
// starting again every eighth ring.
float ring_chime_pitch(int ring_index);

// ---------------------------------------------------------------------------
// Camera update rules (the matrices are the presentation's).

struct Camera {
  Vec3 target;
  Vec3 eye;
  float fov;  // vertical, radians
};
extern Camera camera;

// The world's records, every fixed-size global the update writes (and
// nothing else does), listed once: X(name) for each. Whatever copies or
// compares the world goes over this list (the soak model's snapshots, the
// benchmark's saved round; see shell/kit/records.h), so that a record added
// here is in all of them. The geometry made once at start-up (the
// heightmap, the meshes, the clouds) and the music's state (the audio
// thread's) are not among them.
#define FLIGHT_RECORDS(X) \
  X(game_state)           \
  X(state_time)           \
  X(time_left)            \
  X(flight_time)          \
  X(best_time)            \
  X(next_ring)            \
  X(music_level)          \
  X(wind_level)           \
  X(plane)                \
  X(plane_prev_pos)       \
  X(rings)                \
  X(particles)            \
  X(trail_points)         \
  X(trail_count)          \
  X(trail_timer)          \
  X(camera)

// Where the end-screen camera comes to rest, as its distance from the plane.
// The retreat looks down on the plane from 50 to 65 degrees above it, so at
// 450 the top edge of the view meets the sea floor some 700 to 1350 away
// (the plane at the ceiling and the boost's wider view give the most),
// inside the far clip plane (1400): the picture is the sea and the island
// fading into the fog (full at 950) up to its top edge, with no bare sky
// above a cut, and the place where the round ended still shows through the
// fog. The retreat slows down from the first distance on and stops at the
// second.
const float END_CAMERA_EASE_DISTANCE = 225.0f;
const float END_CAMERA_MAX_DISTANCE = 450.0f;

void camera_title();
void camera_follow(float dt, bool boosting);
void camera_end(float dt);
void camera_reset();

// ---------------------------------------------------------------------------
// Geometry built at start-up, handed to device buffers by the presentation.

// MeshVertex (position, unit normal, colour) is the renderer's lit vertex.
const int TERRAIN_VERTEX_COUNT = GRID_POINTS;      // 16641
const int TERRAIN_INDEX_COUNT = 128 * 128 * 6;     // 98304
const int TERRAIN_TRIANGLE_COUNT = 128 * 128 * 2;  // 32768
extern MeshVertex terrain_vertices[TERRAIN_VERTEX_COUNT];
extern uint16_t terrain_indices[TERRAIN_INDEX_COUNT];

const int RING_SEGMENTS = 28;  // around the ring
const int RING_SIDES = 8;      // around the tube
const float RING_RADIUS = 11.0f;
const float RING_TUBE = 1.4f;
const int ring_vertex_count = (RING_SEGMENTS + 1) * (RING_SIDES + 1);  // 261
const int ring_index_count = RING_SEGMENTS * RING_SIDES * 6;           // 1344
extern MeshVertex ring_vertices[ring_vertex_count];
extern uint16_t ring_indices[ring_index_count];

const int PLANE_VERTEX_COUNT = 12;
extern MeshVertex plane_mesh[PLANE_VERTEX_COUNT];

struct Cloud {
  float x, y, z;
  float size;  // half-width of the main puff
};
const int CLOUD_COUNT = 60;
extern Cloud clouds[CLOUD_COUNT];

void build_terrain_mesh();
void build_ring_mesh();
void build_plane_mesh();
void place_clouds();
