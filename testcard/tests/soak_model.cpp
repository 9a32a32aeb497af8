// The test card's half of the harness: one state, and the promises its
// record keeps (one step counted per update, one press and one tone per key
// first pressed, one click per pointer press, nothing changed by drawing);
// its player taps a key now and then and clicks somewhere on the card.
#include <cstdio>
#include <cstring>

#include "harness/model.h"
#include "harness/model_kit.h"
#include "shell/shell.h"
#include "testcard/testcard.h"

const char* const model_name = "testcard";
const GameDescriptor* const model_game = &testcard_game;
const int model_state_count = 1;

const char* model_state_name(int state) {
  return state == 0 ? "CARD" : "?";
}
int model_state() {
  return 0;
}
int model_play_state() {
  return 0;
}
bool model_is_end_state(int state) {
  (void)state;
  return false;
}

static TestCardState before_step;
static TestCardState before_frame;
static int step_keys;      // keys first pressed in the step
static int step_last_key;  // the highest of them
static bool step_click;

static long long keys_seen;
static long long clicks_seen;

void model_program_start() {
  std::memset(&testcard, 0, sizeof testcard);
}

void model_after_init() {
  keys_seen = clicks_seen = 0;
  if (testcard.steps != 0 || testcard.tones != 0 || testcard.presses != 0) {
    harness_fail("game_init left steps %d, tones %d, presses %d", testcard.steps, testcard.tones,
                 testcard.presses);
  }
}

void model_before_step() {
  before_step = testcard;
  step_keys = 0;
  step_last_key = -1;
  for (int k = 0; k < 256; ++k) {
    if (input.key_pressed[k]) {
      step_keys++;
      step_last_key = k;
    }
  }
  step_click = input.pointer_pressed;
}

void model_after_step() {
  const TestCardState& b = before_step;
  const TestCardState& n = testcard;
  keys_seen += step_keys;
  if (step_click) clicks_seen++;
  if (n.steps != b.steps + 1) harness_fail("a step counted %d steps", n.steps - b.steps);
  if (n.presses != b.presses + step_keys || n.tones != b.tones + step_keys) {
    harness_fail("%d keys pressed in a step gave %d presses and %d tones", step_keys,
                 n.presses - b.presses, n.tones - b.tones);
  }
  if (step_keys > 0 && n.last_pressed != step_last_key) {
    harness_fail("the last key pressed is %d, not %d", n.last_pressed, step_last_key);
  }
  if (step_keys == 0 && n.last_pressed != b.last_pressed) {
    harness_fail("the last key pressed changed from %d to %d with no press", b.last_pressed,
                 n.last_pressed);
  }
  if (n.clicks != b.clicks + (step_click ? 1 : 0)) {
    harness_fail("a step with%s a click counted %d clicks", step_click ? "" : "out",
                 n.clicks - b.clicks);
  }
  check_voice_table();
}

void model_before_render() {
  before_frame = testcard;
}

void model_after_render() {
  if (std::memcmp(&before_frame, &testcard, sizeof testcard) != 0) {
    harness_fail("game_render changed the card's record");
  }
}

void model_after_block(const int16_t* block) {
  (void)block;
}

void model_after_run() {}

// A letter, a digit or Space now and then, and a click somewhere on the card.
void model_bot(BotCommand* out) {
  const double r = harness_rand01();
  if (r < 0.02) {
    static const char KEYS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    out->tap = (uint32_t)KEYS[(int)(harness_rand01() * (double)(sizeof KEYS - 1))];
  } else if (r < 0.03) {
    out->tap_pointer = true;
    out->x = (float)(harness_rand01() * 1280.0);
    out->y = (float)(harness_rand01() * 720.0);
  }
}

void model_summary(char* out, size_t size) {
  std::snprintf(out, size, "%lld keys pressed, %lld clicks, %d tones in the last start", keys_seen,
                clicks_seen, testcard.tones);
}
