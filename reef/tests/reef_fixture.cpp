#include "reef/tests/reef_fixture.h"

#include <cstring>

void fresh_reef() {
  headless_reset();
  memset(&input, 0, sizeof input);
  rng_state.store(TEST_SEED, std::memory_order_relaxed);
  shell_clock = 0.0f;
  shell_clock_total = 0.0;

  game_state = STATE_TITLE;
  state_time = 0.0f;
  best_score = 0;
  glow.store(0.3f, std::memory_order_relaxed);
  music_mood.store(MOOD_NORMAL, std::memory_order_relaxed);
  memset(&player, 0, sizeof player);
  memset(fish, 0, sizeof fish);
  memset(motes, 0, sizeof motes);
  memset(jellies, 0, sizeof jellies);
  memset(particles, 0, sizeof particles);
  memset(bubbles, 0, sizeof bubbles);

  music_time = 0.0f;
  music_clock = 0.0;
  next_note_time = 0.0f;
  lead_freq = 0.0f;
  lead_age = 10.0f;
  lead_phase = 0.0f;
  memset(pad_phase, 0, sizeof pad_phase);
  memset(echo_line, 0, sizeof echo_line);
  echo_pos = 0;
  music_callback = nullptr;

  clear_voices();
  shell_game = &reef_game;
  game_init();
}

void empty_round() {
  game_state = STATE_PLAYING;
  state_time = 0.0f;
  reset_round();
  memset(fish, 0, sizeof fish);
  for (int m = 0; m < MOTE_COUNT; m++) {
    motes[m].x = -5000.0f;
    motes[m].y = 700.0f;
    motes[m].vx = 0.0f;
    motes[m].vy = 0.0f;
  }
  fish_spawn_timer = 1e9f;
  jelly_spawn_timer = 1e9f;
  memset(&input, 0, sizeof input);
  clear_voices();
}

void run_steps(int n) {
  for (int i = 0; i < n; i++) shell_step();
}

void player_steps(int n) {
  for (int i = 0; i < n; i++) {
    controls_update();
    update_player(FIXED_STEP);
    shell_clear_pressed();
  }
}

void press_key(int code) {
  input.key_pressed[code] = 1;
}

void clear_voices() {
  memset(voice_table, 0, sizeof voice_table);
}

int active_voices() {
  int n = 0;
  for (const Voice& v : voice_table) n += v.active ? 1 : 0;
  return n;
}

int live_particles() {
  int n = 0;
  for (const Particle& p : particles) n += p.life > 0.0f ? 1 : 0;
  return n;
}

int voices_at(float hz) {
  int n = 0;
  for (const Voice& v : voice_table) {
    if (v.active && v.freq_start > hz - 0.01f && v.freq_start < hz + 0.01f) n++;
  }
  return n;
}

Fish& put_fish(int slot, float x, float y, float size) {
  Fish& f = fish[slot];
  memset(&f, 0, sizeof f);
  f.active = 1;
  f.x = x;
  f.y = y;
  f.size = size;
  return f;
}

Jelly& put_jelly(int slot, float x, float y, float size) {
  Jelly& j = jellies[slot];
  memset(&j, 0, sizeof j);
  j.active = 1;
  j.x = x;
  j.y = y;
  j.size = size;
  return j;
}

void peek_draws(float* out, int n) {
  uint32_t saved = rng_state.load(std::memory_order_relaxed);
  for (int i = 0; i < n; i++) out[i] = rand01();
  rng_state.store(saved, std::memory_order_relaxed);
}
