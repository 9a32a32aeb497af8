// The rule book of the reef: the five states, the order of one fixed step,
// score, combo, time bonus, level, glow, reef light, shake and the spawn
// schedules of fish and jellies.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "reef/world.h"
#include "shell/audio.h"
#include "shell/keys.h"

int32_t game_state = STATE_TITLE;
float state_time = 0.0f;
int32_t score = 0;
int32_t best_score = 0;
int32_t fish_eaten = 0;
int32_t level = 0;
int32_t combo = 0;
float combo_timer = 0.0f;
int32_t play_steps = 0;
float play_time = 0.0f;
float fish_spawn_timer = 0.0f;
float jelly_spawn_timer = 0.0f;
float shake = 0.0f;
float reef_light = 0.0f;
std::atomic<float> glow{0.3f};
std::atomic<int32_t> music_mood{MOOD_NORMAL};

// The dash keys.
static const uint8_t REEF_ACTION_KEYS[] = {VK_SPACE, 'X', 'K', VK_SHIFT};

void game_init() {
  use_action_keys(REEF_ACTION_KEYS, 4);
  for (int m = 0; m < MOTE_COUNT; m++) spawn_mote(m, true);
  place_bubbles();
  reset_round();
  for (int i = 0; i < 10; i++) spawn_fish();
  music_callback = reef_music;
}

void reset_round() {
  memset(fish, 0, sizeof(fish));
  memset(jellies, 0, sizeof(jellies));
  for (int i = 0; i < PARTICLE_CAPACITY; i++) particles[i].life = 0.0f;

  player.x = 640.0f;
  player.y = 360.0f;
  player.size = START_SIZE;
  player.vx = 0.0f;
  player.vy = 0.0f;
  player.heading = 0.0f;
  player.dash_time = 0.0f;
  player.dash_cooldown = 0.0f;
  player.hurt_time = 0.0f;

  combo_timer = 0.0f;
  play_steps = 0;
  play_time = 0.0f;
  fish_spawn_timer = 0.0f;
  shake = 0.0f;
  reef_light = 0.0f;
  score = 0;
  fish_eaten = 0;
  level = 0;
  combo = 0;
  jelly_spawn_timer = FIRST_JELLY_DELAY;

  // The first six fish start on screen near the edge they come from.
  for (int i = 0; i < 6; i++) {
    spawn_fish();
    float r = rand01();
    if (fish[i].vx > 0.0f) {
      fish[i].x = 240.0f * r - 40.0f;
    } else {
      fish[i].x = 1080.0f + 240.0f * r;
    }
  }
  // Bigger fish than the new player start further out.
  for (int i = 0; i < FISH_CAPACITY; i++) {
    if (fish[i].active && fish[i].size > START_SIZE) {
      fish[i].x = fish[i].vx > 0.0f ? -300.0f : 1580.0f;
    }
  }
}

void start_round() {
  reset_round();
  game_state = STATE_PLAYING;
  state_time = 0.0f;
  music_mood.store(MOOD_NORMAL, std::memory_order_relaxed);
  play_cue(CUE_ROUND_START);
}

void score_fish(float fs) {
  combo = combo_timer > 0.0f ? combo + 1 : 1;
  fish_eaten += 1;
  combo_timer = COMBO_WINDOW;
  score += combo * (int32_t)(4.0f * fs);
}

static void keep_best_score() {
  if (score > best_score) best_score = score;
}

void swallow_player() {
  game_state = STATE_SWALLOWED;
  state_time = 0.0f;
  music_mood.store(MOOD_SWALLOWED, std::memory_order_relaxed);
  fire_burst(BURST_SWALLOWED, player.x, player.y);
  play_cue(CUE_SWALLOWED);
  shake = 14.0f;
  keep_best_score();
}

void update_level() {
  int32_t l = (int32_t)((player.size - START_SIZE) / LEVEL_STEP);
  if (l > level && l <= LEVEL_CAP) {
    level = l;
    play_cue(CUE_LEVEL_UP);
    fire_burst(BURST_LEVEL_UP, player.x, player.y);
  }
}

void win_round() {
  state_time = 0.0f;
  game_state = STATE_WON;
  music_mood.store(MOOD_WON, std::memory_order_relaxed);
  play_cue(CUE_WIN_FANFARE);
  fire_burst(BURST_WIN, player.x, player.y);
  score += (int32_t)std::max(0.0f, 3000.0f - 15.0f * play_time);
  keep_best_score();
}

static void update_playing(float dt) {
  if (pause_pressed()) {
    game_state = STATE_PAUSED;
    return;
  }
  // The round's clock counts steps, so that whole steps are whole seconds
  // (a float sum of 6000 steps is 100.0069 s and would cost a point of the
  // time bonus).
  play_steps += 1;
  play_time = (float)play_steps / (float)STEPS_PER_SECOND;
  update_player(dt);
  // The window runs out with its last whole step: 1.6 s is 96 steps.
  combo_timer = run_down(combo_timer, dt);
  if (combo_timer <= 0.0f) combo = 0;
  update_world(dt, true);
  eat_motes();
  if (meet_fish()) return;  // swallowed: nothing more in this step
  sting_player();
  update_level();

  float g = clamp01((player.size - START_SIZE) / GLOW_SPAN);
  glow.store(g, std::memory_order_relaxed);
  reef_light += (0.6f * g - reef_light) * std::min(1.0f, 2.0f * dt);

  if (player.size >= WIN_SIZE) {
    win_round();
    return;
  }

  // Both countdowns run on below zero while they wait; one that has run out
  // to within its float residue counts as out.
  fish_spawn_timer -= dt;
  if (timer_run_out(fish_spawn_timer) && count_fish() <= 2 * level + 8) {
    spawn_fish();
    fish_spawn_timer = 0.4f + 0.7f * rand01();
  }

  jelly_spawn_timer -= dt;
  if (level >= 1 && timer_run_out(jelly_spawn_timer)) {
    spawn_jelly();
    jelly_spawn_timer = (float)(7 - level) + 5.0f * rand01();
  }
}

static void update_end_screen(float dt) {
  update_world(dt, false);
  if (game_state == STATE_WON) {
    reef_light = std::min(1.0f, reef_light + 0.5f * dt);
    if (rand01() < 0.3f) {
      float x = 1280.0f * rand01();
      float y = 80.0f + 640.0f * rand01();
      float hue = 0.1f + 0.5f * rand01();
      fire_burst(BURST_WON_SPARKLE, x, y, hue);
    }
  }
  if (end_restart_due(state_time)) start_round();
}

void game_update(float dt) {
  // Whole steps in the state are whole seconds (see step_time_after).
  state_time = step_time_after(state_time);
  shake = std::max(0.0f, shake - 40.0f * dt);

  switch (game_state) {
    case STATE_TITLE:
      update_world(dt, false);
      if (count_fish() <= 9) spawn_fish();
      if (title_start_due(state_time)) start_round();
      break;
    case STATE_PAUSED:
      if (resume_pressed()) game_state = STATE_PLAYING;
      break;
    case STATE_WON:
    case STATE_SWALLOWED:
      update_end_screen(dt);
      break;
    case STATE_PLAYING:
      update_playing(dt);
      break;
    default:
      break;
  }
}
