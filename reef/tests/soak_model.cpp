// The reef's half of the harness: its five states and their table, the
// bounds and rules every record keeps after every step, frame and block, and
// a player that eats, flees and dashes well enough to light the reef.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "harness/model.h"
#include "harness/model_kit.h"
#include "reef/presentation.h"
#include "reef/world.h"
#include "shell/audio.h"
#include "shell/kit/records.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"

const char* const model_name = "marivell";
const GameDescriptor* const model_game = &reef_game;
const int model_state_count = 5;

static const char* const STATE_NAMES[5] = {"TITLE", "PLAYING", "PAUSED", "WON", "SWALLOWED"};

const char* model_state_name(int state) {
  return state >= 0 && state < 5 ? STATE_NAMES[state] : "?";
}
int model_state() {
  return game_state;
}
int model_play_state() {
  return STATE_PLAYING;
}
bool model_is_end_state(int state) {
  return state == STATE_WON || state == STATE_SWALLOWED;
}

// The world at one moment, byte for byte: every record of the reef's list
// (REEF_RECORDS, reef/world.h) and the shell's generator.
struct ReefWorld {
  REEF_RECORDS(RECORD_FIELD)
  uint32_t rng;
};

static void take(ReefWorld& w) {
  std::memset(&w, 0, sizeof w);
#define TAKE(name) record_read(w.name, ::name);
  REEF_RECORDS(TAKE)
#undef TAKE
  w.rng = rng_state.load(std::memory_order_relaxed);
}

// The first record that differs between two moments, or null.
static const char* changed_record(const ReefWorld& a, const ReefWorld& b) {
#define DIFFERS(name) \
  if (std::memcmp(&a.name, &b.name, sizeof a.name) != 0) return #name;
  REEF_RECORDS(DIFFERS)
#undef DIFFERS
  return nullptr;
}

static ReefWorld before_step;
static ReefWorld before_frame;
static StepPresses step_presses;
static const StateIds STATE_IDS = {STATE_TITLE, STATE_PLAYING, STATE_PAUSED};

// What the run has seen, for the report.
static long long rounds_started;
static long long rounds_won;
static long long rounds_swallowed;
static int32_t highest_level;
static float largest_size;
static int32_t best_round_score;

// The player's view of the state (see model_bot).
static BotScreens bot_screens = {-1, 0.0, 0.0};

static bool finite(float v) {
  return std::isfinite(v);
}

static bool between(float v, float lo, float hi) {
  return v >= lo && v <= hi;
}

// A few thousandths of slack for bounds computed in float by the game.
static const float SLACK = 1e-3f;

static const char* name(int s) {
  return model_state_name(s);
}

void model_program_start() {
  game_state = STATE_TITLE;
  state_time = 0.0f;
  best_score = 0;
  glow.store(0.3f, std::memory_order_relaxed);
  music_mood.store(MOOD_NORMAL, std::memory_order_relaxed);
  bot_screens.state = -1;
}

void model_after_init() {
  rounds_started = rounds_won = rounds_swallowed = 0;
  highest_level = 0;
  largest_size = 0.0f;
  best_round_score = 0;
  // The title screen opens with the six fish of the round reset and ten more.
  if (game_state == STATE_TITLE && count_fish() != 16) {
    harness_fail("the title screen opened with %d fish, not 16", count_fish());
  }
}

void model_before_step() {
  take(before_step);
  step_presses = read_step_presses();
}

// ---------------------------------------------------------------------------
// The checks of one record kind each.

static void check_player() {
  const Player& p = player;
  if (!finite(p.x) || !finite(p.y) || !finite(p.vx) || !finite(p.vy) || !finite(p.size) ||
      !finite(p.heading) || !finite(p.dash_time) || !finite(p.dash_cooldown) ||
      !finite(p.hurt_time) || !finite(p.swim_phase)) {
    harness_fail("player record not finite: pos (%g, %g) v (%g, %g) size %g heading %g",
                 (double)p.x, (double)p.y, (double)p.vx, (double)p.vy, (double)p.size,
                 (double)p.heading);
    return;
  }
  if (!between(p.size, START_SIZE, 130.0f)) {
    harness_fail("player size %g outside [14, 130]", (double)p.size);
  }
  // The bounds of the player's step, at the smallest size the fish ever has:
  // eating and stings change the size between steps, never the position.
  if (!between(p.x, START_SIZE - SLACK, 1280.0f - START_SIZE + SLACK) ||
      !between(p.y, 70.0f + 0.5f * START_SIZE - SLACK, 720.0f - 0.7f * START_SIZE + SLACK)) {
    harness_fail("player at (%g, %g) with size %g, outside the swimming area", (double)p.x,
                 (double)p.y, (double)p.size);
  }
  if (!between(p.dash_time, 0.0f, DASH_DURATION) ||
      !between(p.dash_cooldown, 0.0f, DASH_COOLDOWN) ||
      !between(p.hurt_time, 0.0f, STING_PROTECTION)) {
    harness_fail("player timers dash %g cooldown %g hurt %g out of range", (double)p.dash_time,
                 (double)p.dash_cooldown, (double)p.hurt_time);
  }
  if (p.vx * p.vx + p.vy * p.vy > 4000.0f * 4000.0f) {
    harness_fail("player speed %g", (double)std::sqrt(p.vx * p.vx + p.vy * p.vy));
  }
}

static void check_fish() {
  const ReefWorld& b = before_step;
  const bool started = game_state == STATE_PLAYING &&
                       (b.game_state == STATE_TITLE || model_is_end_state(b.game_state));
  int active = 0;
  for (int i = 0; i < FISH_CAPACITY; ++i) {
    const Fish& f = fish[i];
    if (f.active > 1) harness_fail("fish %d has active = %d", i, f.active);
    if (!f.active) continue;
    ++active;
    if (!finite(f.x) || !finite(f.y) || !finite(f.vx) || !finite(f.vy) || !finite(f.size) ||
        !finite(f.hue) || !finite(f.swim_phase) || !finite(f.heading)) {
      harness_fail("fish %d not finite: pos (%g, %g) v (%g, %g) size %g", i, (double)f.x,
                   (double)f.y, (double)f.vx, (double)f.vy, (double)f.size);
      return;
    }
    if (!between(f.size, 6.0f, 130.0f)) harness_fail("fish %d size %g", i, (double)f.size);
    if (f.vy != 0.0f || !between(std::fabs(f.vx), 55.0f * 0.85f - SLACK, 120.0f + SLACK)) {
      harness_fail("fish %d cruising velocity (%g, %g)", i, (double)f.vx, (double)f.vy);
    }
    if (!between(f.y, 70.0f, 680.0f)) harness_fail("fish %d at y = %g", i, (double)f.y);
    // Inside the leaving bounds, or further out but moving in: the bigger
    // fish a round start parks at -300 or 1580, where they stand in the
    // step of the start and from which they only come nearer (or stand, in
    // a paused step). A fish moving out past a side has left.
    const bool left_side = f.x < 0.0f;
    const bool parked = started && f.x == (left_side ? -300.0f : 1580.0f);
    const Fish& was = b.fish[i];
    const bool coming_in = !started && was.active && (left_side ? f.x >= was.x : f.x <= was.x);
    const bool inside = between(f.x, -3.0f * f.size - 60.0f, 1340.0f + 3.0f * f.size);
    if (!(inside || ((parked || coming_in) && between(f.x, -300.0f, 1580.0f)))) {
      harness_fail("fish %d of size %g at x = %g, beyond the edges it leaves by", i, (double)f.size,
                   (double)f.x);
    }
    if (!between(f.hue, 0.0f, 1.0f)) harness_fail("fish %d hue %g", i, (double)f.hue);
  }
  // The title keeps 16 at most; a round at most the spawner's cap plus the
  // one fish it lets in at the cap.
  const int cap = game_state == STATE_TITLE ? 16 : (2 * level + 9 > 6 ? 2 * level + 9 : 6);
  if (active > cap) {
    harness_fail("%d fish in %s at level %d (at most %d)", active, name(game_state), level, cap);
  }
}

static void check_jellies() {
  int active = 0;
  for (int i = 0; i < JELLY_CAPACITY; ++i) {
    const Jelly& j = jellies[i];
    if (j.active > 1) harness_fail("jelly %d has active = %d", i, j.active);
    if (!j.active) continue;
    ++active;
    if (!finite(j.x) || !finite(j.y) || !finite(j.size) || !finite(j.phase) || !finite(j.hue)) {
      harness_fail("jelly %d not finite: (%g, %g) size %g", i, (double)j.x, (double)j.y,
                   (double)j.size);
      return;
    }
    if (!between(j.size, 26.0f + 4.0f - SLACK, 26.0f + 4.0f * (float)LEVEL_CAP + 12.0f + SLACK)) {
      harness_fail("jelly %d size %g", i, (double)j.size);
    }
    // Spawned at x 150..1130 with a sway of at most 14 / 0.6 either way.
    if (!between(j.y, -3.0f * j.size, 800.0f) || !between(j.x, 150.0f - 47.0f, 1130.0f + 47.0f)) {
      harness_fail("jelly %d at (%g, %g)", i, (double)j.x, (double)j.y);
    }
    if (!between(j.hue, 0.75f, 0.95f + SLACK)) harness_fail("jelly %d hue %g", i, (double)j.hue);
  }
  if (active > 0 && level == 0 && game_state != STATE_TITLE) {
    harness_fail("%d jellies in a round still at level 0", active);
  }
}

static void check_motes_and_bubbles() {
  for (int m = 0; m < MOTE_COUNT; ++m) {
    const Mote& o = motes[m];
    if (!finite(o.x) || !finite(o.y) || !finite(o.vx) || !finite(o.vy) || !finite(o.size) ||
        !finite(o.phase) || !finite(o.hue)) {
      harness_fail("mote %d not finite", m);
      return;
    }
    if (!between(o.y, 60.0f, 730.0f) || !between(o.vy, -22.0f, -8.0f) ||
        !between(o.vx, -10.0f, 10.0f) || !between(o.size, 2.5f, 4.5f) || std::fabs(o.x) > 1e5f) {
      harness_fail("mote %d at (%g, %g) v (%g, %g) size %g", m, (double)o.x, (double)o.y,
                   (double)o.vx, (double)o.vy, (double)o.size);
    }
  }
  for (int b = 0; b < BUBBLE_COUNT; ++b) {
    const Bubble& u = bubbles[b];
    if (!finite(u.x) || !finite(u.y) || !finite(u.size) || !finite(u.rise_speed) ||
        !finite(u.phase)) {
      harness_fail("bubble %d not finite", b);
      return;
    }
    // The sway follows shell_clock, which runs on while the round is paused:
    // a bubble paused and resumed often drifts, by at most its sway speed
    // (10 a second) over the 37 s it takes the slowest to rise.
    if (!between(u.y, -10.0f, 730.0f) || !between(u.x, -400.0f, 1680.0f) ||
        !between(u.size, 2.0f, 7.0f) || !between(u.rise_speed, 20.0f, 60.0f)) {
      harness_fail("bubble %d at (%g, %g) size %g rising %g", b, (double)u.x, (double)u.y,
                   (double)u.size, (double)u.rise_speed);
    }
  }
}

static void check_particles() {
  for (int i = 0; i < PARTICLE_CAPACITY; ++i) {
    const Particle& p = particles[i];
    if (!finite(p.life)) {
      harness_fail("particle %d life %g", i, (double)p.life);
      return;
    }
    if (p.life <= 0.0f) continue;
    if (!finite(p.x) || !finite(p.y) || !finite(p.vx) || !finite(p.vy) || !finite(p.max_life) ||
        !finite(p.size)) {
      harness_fail("particle %d not finite: (%g, %g) v (%g, %g)", i, (double)p.x, (double)p.y,
                   (double)p.vx, (double)p.vy);
      return;
    }
    // The longest life of the table (2.0 s) times 1.2; the largest size (18) times 1.3.
    if (p.life > p.max_life || p.max_life > 2.4f + SLACK || !between(p.size, 0.0f, 23.4f + SLACK)) {
      harness_fail("particle %d life %g of %g, size %g", i, (double)p.life, (double)p.max_life,
                   (double)p.size);
    }
    if (!between(p.x, -2000.0f, 3300.0f) || !between(p.y, -2000.0f, 2700.0f)) {
      harness_fail("particle %d at (%g, %g)", i, (double)p.x, (double)p.y);
    }
    if ((p.color >> 24) != 0xFFu) harness_fail("particle %d colour %08X", i, p.color);
  }
}

// ---------------------------------------------------------------------------
// The rules of the step.

static bool world_frozen(const ReefWorld& b) {
  return std::memcmp(&b.player, &player, sizeof player) == 0 &&
         std::memcmp(b.fish, fish, sizeof fish) == 0 &&
         std::memcmp(b.motes, motes, sizeof motes) == 0 &&
         std::memcmp(b.jellies, jellies, sizeof jellies) == 0 &&
         std::memcmp(b.particles, particles, sizeof particles) == 0 &&
         std::memcmp(b.bubbles, bubbles, sizeof bubbles) == 0 && b.score == score &&
         b.play_time == play_time && b.play_steps == play_steps && b.combo_timer == combo_timer &&
         b.fish_spawn_timer == fish_spawn_timer && b.jelly_spawn_timer == jelly_spawn_timer;
}

static void check_transition() {
  const ReefWorld& b = before_step;
  const StateMove move = check_state_table(STATE_IDS, b.game_state, game_state, b.state_time,
                                           state_time, step_presses);
  if (!move.valid || b.game_state == game_state) return;
  const int s1 = game_state;
  if (move.start) {
    rounds_started++;
    if (score != 0 || fish_eaten != 0 || level != 0 || combo != 0 || play_time != 0.0f ||
        player.size != START_SIZE || player.x != 640.0f || player.y != 360.0f ||
        jelly_spawn_timer != FIRST_JELLY_DELAY || count_fish() != 6) {
      harness_fail("the round did not start from its reset: score %d level %d size %g, %d fish",
                   score, level, (double)player.size, count_fish());
    }
    for (int i = 0; i < JELLY_CAPACITY; ++i) {
      if (jellies[i].active) harness_fail("jelly %d survived the round reset", i);
    }
    for (int i = 0; i < PARTICLE_CAPACITY; ++i) {
      if (particles[i].life > 0.0f) {
        harness_fail("particle %d survived the round reset", i);
        break;
      }
    }
  }
  if (s1 == STATE_WON) {
    rounds_won++;
    if (player.size < WIN_SIZE) harness_fail("won at size %g", (double)player.size);
  }
  if (s1 == STATE_SWALLOWED) rounds_swallowed++;
}

static void check_round_values() {
  const ReefWorld& b = before_step;
  const int s0 = b.game_state;
  const int s1 = game_state;
  const bool started = s1 == STATE_PLAYING && (s0 == STATE_TITLE || model_is_end_state(s0));
  const bool ended = s0 == STATE_PLAYING && model_is_end_state(s1);

  // The best score only improves, and only when a round ends.
  if (ended) {
    const int32_t expected = score > b.best_score ? score : b.best_score;
    if (best_score != expected) {
      harness_fail("best score %d after a round of %d (was %d)", best_score, score, b.best_score);
    }
  } else if (best_score != b.best_score) {
    harness_fail("best score changed from %d to %d in %s", b.best_score, best_score, name(s1));
  }
  if (score < 0 || fish_eaten < 0 || combo < 0) {
    harness_fail("score %d, fish eaten %d, combo %d", score, fish_eaten, combo);
  }
  if (!started && s0 != STATE_TITLE) {
    // Within a round: the score, the meals and the level never fall.
    if (score < b.score || fish_eaten < b.fish_eaten || level < b.level) {
      harness_fail("within a round score %d -> %d, fish %d -> %d, level %d -> %d", b.score, score,
                   b.fish_eaten, fish_eaten, b.level, level);
    }
    if (s0 != STATE_PLAYING && (score != b.score || level != b.level)) {
      harness_fail("score or level changed in %s", name(s0));
    }
  }
  if (level < 0 || level > LEVEL_CAP) harness_fail("level %d", level);
  if (!between(combo_timer, 0.0f, COMBO_WINDOW)) {
    harness_fail("combo timer %g", (double)combo_timer);
  }
  // The window ends with its last whole step: a timer that ran out stands
  // at 0, never on a residue of a step.
  if (combo_timer > 0.0f && timer_run_out(combo_timer)) {
    harness_fail("combo timer %g left on a float residue", (double)combo_timer);
  }
  if (s0 == STATE_PLAYING && s1 == STATE_PLAYING && combo_timer <= 0.0f && combo != 0) {
    harness_fail("combo %d with its window over", combo);
  }

  // The round's clock runs only while playing, a step at a time, and whole
  // steps are whole seconds.
  const bool played = s0 == STATE_PLAYING && s1 != STATE_PAUSED;
  const int32_t expected_steps = started ? 0 : (played ? b.play_steps + 1 : b.play_steps);
  if (play_steps != expected_steps || play_time != (float)play_steps / (float)STEPS_PER_SECOND) {
    harness_fail("play_time %g (%d steps) after %g (%d steps) in %s -> %s", (double)play_time,
                 play_steps, (double)b.play_time, b.play_steps, name(s0), name(s1));
  }

  const float g = glow.load(std::memory_order_relaxed);
  if (!between(g, 0.0f, 1.0f)) harness_fail("glow %g", (double)g);
  if (s0 == STATE_PLAYING && s1 == STATE_PLAYING) {
    float want = (player.size - START_SIZE) / GLOW_SPAN;
    want = want < 0.0f ? 0.0f : (want > 1.0f ? 1.0f : want);
    if (g != want) harness_fail("glow %g for size %g", (double)g, (double)player.size);
  }
  const int32_t mood = music_mood.load(std::memory_order_relaxed);
  const int32_t want_mood =
      s1 == STATE_WON ? MOOD_WON : (s1 == STATE_SWALLOWED ? MOOD_SWALLOWED : MOOD_NORMAL);
  if (s1 == STATE_TITLE ? mood != b.music_mood : mood != want_mood) {
    harness_fail("music mood %d in %s", mood, name(s1));
  }
  if (!between(shake, 0.0f, 14.0f) || !between(reef_light, 0.0f, 1.0f)) {
    harness_fail("shake %g, reef light %g", (double)shake, (double)reef_light);
  }
  if (s1 == STATE_PLAYING && reef_light > 0.6f + SLACK) {
    harness_fail("reef light %g while playing", (double)reef_light);
  }

  // A paused step (and the step that pauses) leaves the world as it was.
  if ((s0 == STATE_PAUSED || (s0 == STATE_PLAYING && s1 == STATE_PAUSED)) && !world_frozen(b)) {
    harness_fail("the world moved in a paused step (%s -> %s)", name(s0), name(s1));
  }
  if (rng_state.load(std::memory_order_relaxed) == 0) harness_fail("rng_state is 0");

  if (level > highest_level) highest_level = level;
  if (player.size > largest_size) largest_size = player.size;
  if (ended && score > best_round_score) best_round_score = score;
}

void model_after_step() {
  check_transition();
  check_round_values();
  check_player();
  check_fish();
  check_jellies();
  check_motes_and_bubbles();
  check_particles();
  check_voice_table();
}

// ---------------------------------------------------------------------------
// Frames: the presentation reads the world and never changes it; it draws
// from the generator only while the screen shakes, two numbers a frame.

void model_before_render() {
  take(before_frame);
}

static uint32_t xorshift(uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

void model_after_render() {
  ReefWorld now;
  take(now);
  const ReefWorld& b = before_frame;
  // The generator is the one value that may change; the rest must not.
  now.rng = b.rng;
  if (std::memcmp(&now, &b, sizeof now) != 0) {
    const char* record = changed_record(now, b);
    harness_fail("game_render changed the world (%s, %s)", record ? record : "the generator",
                 name(game_state));
    return;
  }
  if (!harness.options.threads) {
    const uint32_t rng = rng_state.load(std::memory_order_relaxed);
    const uint32_t want = shake > 0.0f ? xorshift(xorshift(b.rng)) : b.rng;
    if (rng != want) {
      harness_fail("game_render drew from the generator %s",
                   shake > 0.0f ? "other than twice" : "with no shake");
    }
  }
  if (shake > 0.0f ? (std::fabs(shake_offset_x) > shake || std::fabs(shake_offset_y) > shake)
                   : (shake_offset_x != 0.0f || shake_offset_y != 0.0f)) {
    harness_fail("shake offsets (%g, %g) for a shake of %g", (double)shake_offset_x,
                 (double)shake_offset_y, (double)shake);
  }
}

// ---------------------------------------------------------------------------
// Audio: the music's state after every block mixed on the main thread.

static double last_music_clock = -1.0;
static long long blocks_seen = 0;

static void check_music(bool full) {
  if (!std::isfinite(music_clock) || !finite(music_time) || !finite(next_note_time) ||
      !finite(lead_freq) || !finite(lead_age) || !between(lead_phase, 0.0f, 1.0f) || echo_pos < 0 ||
      echo_pos >= ECHO_LENGTH) {
    harness_fail("music state: clock %g, lead %g Hz phase %g, echo at %d", music_clock,
                 (double)lead_freq, (double)lead_phase, echo_pos);
    return;
  }
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 2; ++k) {
      if (!between(pad_phase[c][k], 0.0f, 1.0f)) {
        harness_fail("pad phase [%d][%d] = %g", c, k, (double)pad_phase[c][k]);
      }
    }
  }
  if (full) {
    for (int i = 0; i < ECHO_LENGTH; ++i) {
      if (!finite(echo_line[i]) || std::fabs(echo_line[i]) > 1e4f) {
        harness_fail("echo line [%d] = %g", i, (double)echo_line[i]);
        return;
      }
    }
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
  if (music_clock <= last_music_clock) {
    harness_fail("the music clock went from %.9g to %.9g", last_music_clock, music_clock);
  }
  last_music_clock = music_clock;
  check_music(++blocks_seen % 256 == 0);
}

void model_after_run() {
  check_music(true);
}

// ---------------------------------------------------------------------------
// The player looks a second ahead along sixteen headings: where the fish
// that can swallow it and the jellies' sting zones will be, and how near the
// food worth the most for its distance it gets. It takes the heading that
// keeps clear and eats best, and dashes when even that one passes close.

void model_bot(BotCommand* out) {
  if (game_state != bot_screens.state) bot_enter_state(&bot_screens, STATE_IDS, game_state);
  if (bot_press_on_screens(&bot_screens, STATE_IDS, game_state, 640.0f, 360.0f, out)) return;
  if (bot_pauses_now_and_then(out)) return;

  const float px = player.x, py = player.y, ps = player.size;
  // The food worth the most for its distance.
  float best = 0.0f, tx = px, ty = py;
  for (const Fish& f : fish) {
    if (!f.active || f.size >= 0.9f * ps || f.x < 20.0f || f.x > 1260.0f) continue;
    const float d = std::hypot(f.x - px, f.y - py) + 40.0f;
    const float worth = 0.32f * f.size * f.size / d;
    if (worth > best) best = worth, tx = f.x, ty = f.y;
  }
  for (const Mote& m : motes) {
    if (m.y < 80.0f || m.y > 710.0f || m.x < 20.0f || m.x > 1260.0f) continue;
    const float d = std::hypot(m.x - px, m.y - py) + 40.0f;
    const float worth = 5.0f / d;
    if (worth > best) best = worth, tx = m.x, ty = m.y;
  }

  static const float AHEAD[4] = {0.15f, 0.35f, 0.6f, 0.9f};
  const bool guarded = player.hurt_time > 0.3f;
  const float hunt = 45.0f + 6.0f * (float)level;
  const float speed = 300.0f;
  float best_total = -1e30f, best_dx = 0.0f, best_dy = 0.0f, best_gap = 1e9f;
  for (int k = 0; k < 16; ++k) {
    const float a = (float)k * (6.2831853f / 16.0f);
    const float dx = std::cos(a), dy = std::sin(a);
    float danger = 0.0f, nearest = 1e9f;
    for (int t = 0; t < 4; ++t) {
      const float dt = AHEAD[t];
      float qx = px + dx * speed * dt, qy = py + dy * speed * dt;
      qx = qx < ps ? ps : (qx > 1280.0f - ps ? 1280.0f - ps : qx);
      qy = qy < 70.0f + 0.5f * ps ? 70.0f + 0.5f * ps
                                  : (qy > 720.0f - 0.7f * ps ? 720.0f - 0.7f * ps : qy);
      const float weight = 1.0f / (1.0f + 2.0f * dt);
      if (!guarded) {
        for (const Fish& f : fish) {
          if (!f.active || f.size <= 1.1f * ps) continue;
          // It cruises on and closes in on where the player is now.
          const float hx = px - f.x, hy = py - f.y, hd = std::hypot(hx, hy) + 1e-3f;
          const float pull = hd < 230.0f + f.size ? hunt * dt / hd : 0.0f;
          const float fx = f.x + f.vx * dt + hx * pull, fy = f.y + hy * pull;
          const float gap = std::hypot(qx - fx, qy - fy) - (0.85f * f.size + 0.4f * ps);
          if (t == 0 && gap < nearest) nearest = gap;
          if (gap < 140.0f) danger += weight * (140.0f - gap) * (140.0f - gap);
        }
      }
      for (const Jelly& j : jellies) {
        if (!j.active || guarded) continue;
        const float jx = j.x, jy = j.y + 0.3f * j.size - 40.0f * dt;
        const float gap = std::hypot(qx - jx, qy - jy) - (0.6f * ps + 0.9f * j.size);
        if (gap < 50.0f) danger += 0.5f * weight * (50.0f - gap) * (50.0f - gap);
      }
      // Big fish come in at the sides.
      if (qx < 120.0f) danger += weight * (120.0f - qx) * 2.0f;
      if (qx > 1160.0f) danger += weight * (qx - 1160.0f) * 2.0f;
    }
    const float fx = px + dx * speed * 0.35f, fy = py + dy * speed * 0.35f;
    const float food = best > 0.0f ? -0.6f * std::hypot(fx - tx, fy - ty) : 0.0f;
    const float total = food - danger;
    if (total > best_total) best_total = total, best_dx = dx, best_dy = dy, best_gap = nearest;
  }
  out->pointer = true;
  out->x = px + 120.0f * best_dx;
  out->y = py + 120.0f * best_dy;
  if (best_gap < 25.0f && player.dash_cooldown <= 0.0f) out->tap = VK_SPACE;
}

void model_summary(char* out, size_t size) {
  std::snprintf(out, size,
                "rounds %lld: %lld won, %lld swallowed; best score %d, highest level %d, "
                "largest fish %.1f",
                rounds_started, rounds_won, rounds_swallowed, (int)best_round_score,
                (int)highest_level, (double)largest_size);
}
