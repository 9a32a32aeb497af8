// The reef world of MARIVELL: the game states and rules, the player's fish,
// the school of fish and the food motes, the jellies, the particle bursts and
// bubbles, the generated music and the sound cues.
//
// Everything is a global record or a fixed array written only by game_update
// on the main thread; the presentation reads them once per frame. The only
// values shared with the audio thread are `music_mood` and `glow` (relaxed
// atomics) and the shell's `rng_state`.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/kit/game_kit.h"
#include "shell/shell.h"

// ---------------------------------------------------------------------------
// Game states and rules.

enum GameState {
  STATE_TITLE = 0,      // title screen; fish swim, no player
  STATE_PLAYING = 1,    // a round is running
  STATE_PAUSED = 2,     // the round is frozen
  STATE_WON = 3,        // the player's fish reached full glow
  STATE_SWALLOWED = 4,  // a bigger fish swallowed the player's fish
};

enum MusicMood { MOOD_NORMAL = 0, MOOD_WON = 1, MOOD_SWALLOWED = 2 };

const float START_SIZE = 14.0f;
const float WIN_SIZE = 62.0f;
const float GLOW_SPAN = 48.0f;  // WIN_SIZE - START_SIZE
const float LEVEL_STEP = 9.6f;  // units of size per level
const int32_t LEVEL_CAP = 4;
const float COMBO_WINDOW = 1.6f;
const float FIRST_JELLY_DELAY = 8.0f;
// Update steps in a second of game time: the shell's fixed step is 1/60 s.
const int32_t STEPS_PER_SECOND = 60;
// A timer with less than this left has run out. Counting down a whole number
// of steps in float leaves a residue of a few millionths of a second (1.6 s
// less 96 steps is 8.75e-7), which would otherwise last one step longer.
const float TIMER_EPSILON = 1e-4f;

extern int32_t game_state;       // a GameState; 0 at program start
extern float state_time;         // seconds since the current state was entered
extern int32_t score;            // points of the current round
extern int32_t best_score;       // highest round score since the program started
extern int32_t fish_eaten;       // fish eaten this round
extern int32_t level;            // difficulty 0..4, only rises within a round
extern int32_t combo;            // current multiplier, 0 when no combo runs
extern float combo_timer;        // seconds left in the combo window
extern int32_t play_steps;       // steps played this round (frozen while paused)
extern float play_time;          // the same in seconds, play_steps / STEPS_PER_SECOND
extern float fish_spawn_timer;   // countdown to the next fish
extern float jelly_spawn_timer;  // countdown to the next jelly
extern float shake;              // screen-shake amplitude, canvas units
extern float reef_light;         // brightness of the reef, 0..1
// Shared with the music on the audio thread: relaxed loads and stores.
extern std::atomic<float> glow;          // growth of the player's fish, 0..1
extern std::atomic<int32_t> music_mood;  // a MusicMood
static_assert(std::atomic<float>::is_always_lock_free, "glow must be a lock-free 32-bit value");
static_assert(std::atomic<int32_t>::is_always_lock_free, "music_mood must be lock-free");

// True once a countdown has run out, residue included.
inline bool timer_run_out(float t) {
  return t < TIMER_EPSILON;
}
// A countdown falls by dt and stops at 0 once it has run out.
float run_down(float t, float dt);

// The shell's hooks (declared in shell.h): game_init, game_update.
// reef_game (reef/game.cpp) hands them and game_render to the shell.
extern const GameDescriptor reef_game;
// Puts the round back to its start.
void reset_round();
// reset_round, then into STATE_PLAYING with the round-start cue.
void start_round();
// Scores one eaten fish of size fs: combo, fish count and points.
void score_fish(float fs);
// Ends the round in STATE_SWALLOWED (burst, cue, shake, best score).
void swallow_player();
// Raises `level` to the player's size, never lowering it.
void update_level();
// Ends the round in STATE_WON with the time bonus.
void win_round();

// ---------------------------------------------------------------------------
// The player's fish.

struct Player {
  float x, y;           // centre of the body
  float vx, vy;         // velocity, units/s
  float size;           // body radius
  float heading;        // facing angle, 0 = +x, pi/2 = +y (down)
  float dash_time;      // seconds left of the current dash
  float dash_cooldown;  // seconds until the next dash is allowed
  float hurt_time;      // protection after a sting: neither stung nor swallowed
  float swim_phase;     // tail and fin animation; not reset
};
extern Player player;

const float PLAYER_ACCEL = 1500.0f;
const float PLAYER_DASH_LIMIT_FACTOR = 2.6f;
const float PLAYER_LIMIT_RATE = 8.0f;
const float PLAYER_DRAG = 2.2f;
const float PLAYER_TURN_RATE = 9.0f;
const float PLAYER_TURN_MIN_SPEED = 20.0f;
const float DASH_IMPULSE = 520.0f;
const float DASH_DURATION = 0.28f;
const float DASH_COOLDOWN = 1.3f;
const float POINTER_DEAD_ZONE = 12.0f;
const float POINTER_FULL_DISTANCE = 90.0f;

// 300 - 1.3 x size, the soft speed limit outside a dash.
float player_speed_limit(float size);
// One step of the player's fish: steering, swimming, bounds, turning,
// animation, timers, dash and dash trail.
void update_player(float dt);

// ---------------------------------------------------------------------------
// The school of fish and the food motes.

struct Fish {
  uint8_t active;    // 0 = free slot
  float x, y;        // centre
  float vx, vy;      // cruising velocity, set at spawn (vy is always 0)
  float size;        // body radius, 6 to 130
  float hue;         // colour hue 0..1
  float swim_phase;  // animation and wobble phase
  float heading;     // facing angle, eases towards the direction of motion
};
const int FISH_CAPACITY = 40;
extern Fish fish[FISH_CAPACITY];

struct Mote {
  float x, y;
  float vx;     // sideways drift
  float vy;     // negative = rising
  float size;   // drawing radius
  float phase;  // sway and twinkle phase
  float hue;
};
const int MOTE_COUNT = 60;
extern Mote motes[MOTE_COUNT];

// (Re)initialises mote m: below the screen, or anywhere on it at start-up.
void spawn_mote(int m, bool anywhere);
// Fills the lowest free fish slot, sized relative to the player.
void spawn_fish();
// Number of active fish.
int count_fish();
// Moves the motes, bubbles, fish, jellies and particles, in that order.
void update_world(float dt, bool player_present);
// The player eats every mote it reaches.
void eat_motes();
// Fish meet the player in slot order: eaten, swallowing or bumping. Returns
// true when the player was swallowed (the step ends there).
bool meet_fish();
// Base pitch of the eat cue for a fish of size fs.
float eat_cue_pitch(float fs);

// ---------------------------------------------------------------------------
// Jellies.

struct Jelly {
  uint8_t active;  // 0 = free slot
  float x, y;      // centre of the bell
  float size;      // bell radius
  float phase;     // pulse phase, seconds
  float hue;       // violet to pink
};
const int JELLY_CAPACITY = 4;
extern Jelly jellies[JELLY_CAPACITY];

const float STING_PROTECTION = 1.6f;
const float STING_SHRINK = 0.86f;
const float STING_THROW_SPEED = 420.0f;

// Fills the lowest free jelly slot; nothing when all four are taken.
void spawn_jelly();
// Rising, pulsing and swaying; a jelly well above the screen is freed.
void update_jellies(float dt);
// The sting test. Returns true when the player was stung.
bool sting_player();

// ---------------------------------------------------------------------------
// Particles, bursts and bubbles.

struct Particle {
  float x, y;
  float vx, vy;
  float life;      // seconds left; the slot is free while life <= 0
  float max_life;  // life at spawn
  float size;      // drawing radius
  Color color;     // the drawer takes the RGB and sets its own alpha
};
const int PARTICLE_CAPACITY = 900;
extern Particle particles[PARTICLE_CAPACITY];

struct Bubble {
  float x, y;
  float size;
  float rise_speed;  // upward speed, units/s
  float phase;       // sway phase
};
const int BUBBLE_COUNT = 40;
extern Bubble bubbles[BUBBLE_COUNT];

// The world's records, every fixed-size global the update writes (and
// nothing else does), listed once: X(name) for each. Whatever copies or
// compares the world goes over this list (the soak model's snapshots, the
// benchmark's saved round; see shell/kit/records.h), so that a record added
// here is in all of them. The music's own state (below) is the audio
// thread's and not among them.
#define REEF_RECORDS(X) \
  X(game_state)         \
  X(state_time)         \
  X(score)              \
  X(best_score)         \
  X(fish_eaten)         \
  X(level)              \
  X(combo)              \
  X(combo_timer)        \
  X(play_steps)         \
  X(play_time)          \
  X(fish_spawn_timer)   \
  X(jelly_spawn_timer)  \
  X(shake)              \
  X(reef_light)         \
  X(glow)               \
  X(music_mood)         \
  X(player)             \
  X(fish)               \
  X(motes)              \
  X(jellies)            \
  X(particles)          \
  X(bubbles)

// Emits up to count particles at (x, y) into the lowest free slots.
void spawn_burst(float x, float y, int count, float speed, float size, Color color, float life);
// An opaque colour of hue h (wrapping) and saturation s at full value.
Color hsv_color(float h, float s);
void update_particles(float dt);
void place_bubbles();
void update_bubbles(float dt);

// The bursts of the game, one row each.
enum BurstName {
  BURST_MOTE_EATEN = 0,
  BURST_FISH_EATEN,
  BURST_DASH,
  BURST_DASH_TRAIL,
  BURST_STING,
  BURST_SWALLOWED,
  BURST_LEVEL_UP,
  BURST_WIN,
  BURST_WON_SPARKLE,
  BURST_COUNT
};
struct BurstRow {
  int32_t count;
  float speed;
  float size;
  Color color;       // used when saturation is 0
  float saturation;  // > 0: the colour is hsv_color(hue, saturation)
  float life;
};
extern const BurstRow BURSTS[BURST_COUNT];
// Fires the named burst at (x, y); hue is used only by rows coloured by hue.
void emit_burst(int burst, float x, float y, float hue = 0.0f);

// ---------------------------------------------------------------------------
// Music and sound cues.

extern const int32_t CHORD_NOTES[4][3];
extern const int32_t MELODY_NOTES[8];
extern const int32_t FANFARE_NOTES[11];

const int ECHO_LENGTH = 14700;  // 2/3 s at 22050 Hz

// The generator's state, written only by the audio thread.
extern float music_time;      // seconds of music generated
extern double music_clock;    // the same, as the running total the blocks carry
extern float next_note_time;  // music_time at which the next lead note starts
extern float lead_freq;       // Hz of the current lead note
extern float lead_age;        // seconds since the current lead note began
extern float lead_phase;      // cycles in [0, 1)
extern float pad_phase[3][2];
extern float echo_line[ECHO_LENGTH];
extern int32_t echo_pos;

// 440 x 2^((n - 69) / 12) Hz.
// The pad's chord row at music time t and mood.
int music_chord(double t, int32_t mood);
// One sample through the echo: returns dry + 0.45 x the delayed sample.
float echo_sample(float dry);
// The music callback: adds count samples of music into mix.
void reef_music(float* mix, int count);

enum CueName {
  CUE_ROUND_START = 0,
  CUE_MOTE,
  CUE_EAT,
  CUE_DASH,
  CUE_STING,
  CUE_SWALLOWED,
  CUE_LEVEL_UP,
  CUE_WIN_FANFARE,
  CUE_COUNT
};
// The cues' rows (see CueRow): fixed cues in Hz, the eat cue in multiples of
// its base pitch, the level-up arpeggio and the win fanfare on FANFARE_NOTES.
extern const CueRow CUE_ROWS[];
extern const int CUE_ROW_COUNT;
// Starts the named cue's voices in order.
void play_cue(int cue, float pitch = 1.0f);
