// The game that the shell's unit tests plug in: its three hooks as small
// recording doubles, and the helpers every test file shares (a fresh machine,
// the call log, a fixture that starts from it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/audio.h"
#include "shell/platform.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"

// What one game_update call saw.
struct UpdateSeen {
  float dt;
  float clock;  // shell_clock at the call
  uint8_t key_pressed;
  uint8_t key_down;
  uint8_t pointer_down;
  uint8_t pointer_pressed;
  uint8_t pointer_released;
};

const int MAX_UPDATES_SEEN = 256;

struct TestGame {
  int init_calls;
  int update_calls;
  int render_calls;
  // The key whose flags each update records.
  uint32_t watch_key;
  UpdateSeen updates[MAX_UPDATES_SEEN];

  // The world as game_init found it.
  size_t init_log_size;  // recorded device calls before game_init
  bool init_window_created;
  bool init_atlas_texture;
  bool init_thread_started;
  int init_audio_lock_inits;
  int init_timer_period_depth;
  uint32_t init_rng_state;

  // The frame as game_render found it.
  int render_blend;
  int render_batch_count;
  size_t render_log_size;

  // Optional extra behaviour of each hook, set by a test.
  void (*on_init)();
  void (*on_update)();
  void (*on_render)();
};
extern TestGame test_game;

// The test game as the shell runs it, caption "Shell Tests"; shell_game
// after reset_shell_state().
extern const GameDescriptor test_game_descriptor;
// The same hooks under another caption (one at a time), for shell_run.
const GameDescriptor* test_game_captioned(const char* caption);

// Puts the headless machine and every shell global back to program start.
void reset_shell_state();

// Indices into headless.calls of every call of one kind, in order.
std::vector<int> calls_of(int kind);
// The kinds of all recorded calls, in order.
std::vector<int> call_kinds();

// Every test starts from a fresh machine and a fresh shell.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_shell_state(); }
};
