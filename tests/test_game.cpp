// The test game's hooks: they record what the shell shows them, and let a
// test add behaviour (draw something, close the window) through plain
// function pointers.
#include "tests/test_game.h"

#include <cstring>

TestGame test_game;

static void test_game_init() {
  test_game.init_calls++;
  test_game.init_log_size = headless.calls.size();
  test_game.init_window_created = headless.window_created;
  test_game.init_atlas_texture = atlas_texture;
  test_game.init_thread_started = headless.thread_started;
  test_game.init_audio_lock_inits = audio_lock_inits;
  test_game.init_timer_period_depth = headless.timer_period_depth;
  test_game.init_rng_state = rng_state.load();
  if (test_game.on_init) test_game.on_init();
}

static void test_game_update(float dt) {
  if (test_game.update_calls < MAX_UPDATES_SEEN) {
    UpdateSeen& u = test_game.updates[test_game.update_calls];
    u.dt = dt;
    u.clock = shell_clock;
    u.key_pressed = input.key_pressed[test_game.watch_key & 0xFF];
    u.key_down = input.key_down[test_game.watch_key & 0xFF];
    u.pointer_down = input.pointer_down;
    u.pointer_pressed = input.pointer_pressed;
    u.pointer_released = input.pointer_released;
  }
  test_game.update_calls++;
  if (test_game.on_update) test_game.on_update();
}

static void test_game_render() {
  test_game.render_calls++;
  test_game.render_blend = current_blend;
  test_game.render_batch_count = batch_count;
  test_game.render_log_size = headless.calls.size();
  if (test_game.on_render) test_game.on_render();
}

const GameDescriptor test_game_descriptor = {"Shell Tests", test_game_init, test_game_update,
                                             test_game_render};

const GameDescriptor* test_game_captioned(const char* caption) {
  static GameDescriptor captioned;
  captioned = test_game_descriptor;
  captioned.caption = caption;
  return &captioned;
}

void reset_shell_state() {
  headless_reset();
  std::memset(&test_game, 0, sizeof test_game);
  test_game.watch_key = 'A';

  input = InputState{};
  shell_running.store(true);
  shell_clock = 0.0f;
  shell_clock_total = 0.0;
  shell_accumulator = 0.0;
  shell_frame_clock_reset();
  present_params = PresentParams{};
  canvas_scale = 1.0f;
  canvas_offset_x = 0.0f;
  canvas_offset_y = 0.0f;

  batch_count = 0;
  current_blend = -1;
  atlas_texture = false;

  std::memset(voice_table, 0, sizeof voice_table);
  std::memset(mix_buffer, 0, sizeof mix_buffer);
  std::memset(audio_buffers, 0, sizeof audio_buffers);
  music_callback = nullptr;
  rng_state.store(RNG_INITIAL);
  shell_game = &test_game_descriptor;
}

std::vector<int> calls_of(int kind) {
  std::vector<int> found;
  for (size_t i = 0; i < headless.calls.size(); ++i) {
    if (headless.calls[i].kind == kind) found.push_back((int)i);
  }
  return found;
}

std::vector<int> call_kinds() {
  std::vector<int> kinds;
  for (const HeadlessCall& c : headless.calls) kinds.push_back(c.kind);
  return kinds;
}
