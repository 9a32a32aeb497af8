// Program life: start-up, the fixed-step main loop with its pacing, and
// shutdown. Also the shared generator and colour helper.
#include "shell/shell.h"

#include <cmath>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/renderer.h"

std::atomic<bool> shell_running{true};
float shell_clock = 0.0f;
double shell_clock_total = 0.0;
double shell_accumulator = 0.0;
const GameDescriptor* shell_game = nullptr;

std::atomic<uint32_t> rng_state{RNG_INITIAL};

uint32_t rng_next() {
  uint32_t x = rng_state.load(std::memory_order_relaxed);
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_state.store(x, std::memory_order_relaxed);
  return x;
}

float rand01() {
  return (float)(rng_next() >> 8) * (1.0f / 16777216.0f);
}

void rng_seed(uint32_t tick_count) {
  uint32_t x = rng_state.load(std::memory_order_relaxed) ^ (tick_count * 0x9E3779B1u);
  // xorshift never leaves 0: the one tick count in 2^32 that cancels the
  // start value would leave a generator that draws nothing but zeros.
  if (x == 0) x = RNG_INITIAL;
  rng_state.store(x, std::memory_order_relaxed);
}

Color mix_color(Color a, Color b, float t) {
  Color out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = (int)((a >> shift) & 0xFFu);
    const int cb = (int)((b >> shift) & 0xFFu);
    const int c = (int)((float)ca + 0.5f + (float)(cb - ca) * t);
    out |= ((Color)c & 0xFFu) << shift;
  }
  return out;
}

// ---------------------------------------------------------------------------
// The loop.

static uint64_t loop_frequency = 1;
static uint64_t loop_last_counter = 0;

// Seconds from one counter reading to a later one. A counter that steps
// backwards (a faulty timer, a counter that differs between processor
// cores) gives no elapsed time rather than an unsigned difference near
// 2^64, which the clamp would turn into four update steps.
static double seconds_between(uint64_t from, uint64_t to) {
  if (to < from) return 0.0;
  return (double)(to - from) / (double)loop_frequency;
}

// The clock's step as the float the games have always added, carried in
// double so that the total neither rounds visibly nor stops growing.
static const double CLOCK_STEP = (double)0.016666668f;
static const double STEP_SECONDS = 1.0 / 60.0;
static const double TWO_STEPS = 1.0 / 30.0;

void shell_step() {
  controls_update();
  shell_game->update(FIXED_STEP);
  shell_clock_total += CLOCK_STEP;
  shell_clock = (float)shell_clock_total;
  shell_clear_pressed();
}

float step_time_after(float seconds) {
  const long steps = std::lround((double)seconds * 60.0) + 1;
  return (float)((double)steps / 60.0);
}

int shell_advance(double dt) {
  if (dt > FRAME_TIME_CLAMP) dt = FRAME_TIME_CLAMP;
  if (dt < 0.0) dt = 0.0;
  shell_accumulator += dt;
  int steps = 0;
  if (shell_accumulator >= STEP_SECONDS) {
    for (;;) {
      shell_step();
      ++steps;
      const double before = shell_accumulator;
      shell_accumulator -= STEP_SECONDS;
      if (before < TWO_STEPS || steps == MAX_STEPS_PER_FRAME) break;
    }
    // Time left over after the last allowed step is dropped, so a stall
    // never makes the game run ahead by more than four steps.
    if (steps == MAX_STEPS_PER_FRAME) shell_accumulator = 0.0;
  }
  return steps;
}

// The display-paced clock of shell_advance_at.
struct FrameClock {
  bool started;    // a frame's time has been seen
  bool phased;     // the accumulator's phase is set
  double last;     // the previous frame's time, seconds
  double period;   // the frames' mean spacing, seconds
  bool must_draw;  // the next pass draws even without a step
};
static FrameClock frame_clock = {false, false, 0.0, 0.0, true};

// How fast the mean spacing follows the frames, and how much of the phase's
// error one frame takes back, at most PHASE_NUDGE_MAX.
static const double PERIOD_FOLLOW = 0.05;
static const double PHASE_GAIN = 0.05;
static const double PHASE_NUDGE_MAX = 0.0002;
// A spacing within this fraction of 1/60 s over n (n = 1 .. 4) holds the
// phase.
static const double PHASE_LOCK_TOLERANCE = 0.02;

void shell_frame_clock_reset() {
  frame_clock = FrameClock{false, false, 0.0, 0.0, true};
}

// Nudges the accumulator towards half a frame past a step boundary when the
// frames come at 1/60 s over a whole number.
static void hold_phase() {
  const double ratio = STEP_SECONDS / frame_clock.period;
  const long n = std::lround(ratio);
  if (n < 1 || n > 4 || std::fabs(ratio / (double)n - 1.0) > PHASE_LOCK_TOLERANCE) return;
  const double frame = STEP_SECONDS / (double)n;
  double error = shell_accumulator - frame * 0.5;
  error -= frame * std::floor(error / frame + 0.5);
  double nudge = -error * PHASE_GAIN;
  if (nudge > PHASE_NUDGE_MAX) nudge = PHASE_NUDGE_MAX;
  if (nudge < -PHASE_NUDGE_MAX) nudge = -PHASE_NUDGE_MAX;
  shell_accumulator += nudge;
  if (shell_accumulator < 0.0) shell_accumulator = 0.0;
}

int shell_advance_at(double now_seconds) {
  if (!frame_clock.started) {
    frame_clock.started = true;
    frame_clock.last = now_seconds;
    return 0;
  }
  double dt = now_seconds - frame_clock.last;
  frame_clock.last = now_seconds;
  if (!(dt > 0.0)) return shell_advance(0.0);  // a repeated or earlier time
  if (dt > FRAME_TIME_CLAMP) {
    frame_clock.phased = false;
  } else if (!frame_clock.phased) {
    frame_clock.phased = true;
    frame_clock.period = dt;
    shell_accumulator = dt * 0.5;
  } else {
    frame_clock.period += (dt - frame_clock.period) * PERIOD_FOLLOW;
    hold_phase();
  }
  const int steps = shell_advance(dt);
  if (steps == MAX_STEPS_PER_FRAME) frame_clock.phased = false;
  return steps;
}

bool shell_loop_pass_at(double now_seconds) {
  int w0 = 0, h0 = 0;
  platform_client_size(&w0, &h0);
  platform_pump_messages();
  if (!shell_running.load(std::memory_order_relaxed)) return false;
  const int steps = shell_advance_at(now_seconds);
  int w = 0, h = 0;
  platform_client_size(&w, &h);
  if (w != w0 || h != h0) frame_clock.must_draw = true;
  if (shell_device_check() == FRAME_SKIP) {
    frame_clock.must_draw = true;  // the picture is gone with the device
  } else if (steps > 0 || frame_clock.must_draw) {
    frame_clock.must_draw = false;
    shell_frame();
  }
  return shell_running.load(std::memory_order_relaxed);
}

void shell_loop_begin() {
  loop_frequency = platform_counter_frequency();
  if (loop_frequency == 0) loop_frequency = 1;
  loop_last_counter = platform_counter();
  shell_accumulator = 0.0;
}

bool shell_loop_pass() {
  platform_pump_messages();
  if (!shell_running.load(std::memory_order_relaxed)) return false;

  const uint64_t now = platform_counter();
  const double dt = seconds_between(loop_last_counter, now);
  loop_last_counter = now;
  shell_advance(dt);

  if (shell_device_check() == FRAME_SKIP) {
    platform_sleep(LOST_DEVICE_WAIT_MS);
  } else {
    shell_frame();
    const double e = seconds_between(now, platform_counter());
    if (e < PACING_THRESHOLD) platform_sleep((uint32_t)((PACING_TARGET - e) * 1000.0));
  }
  return shell_running.load(std::memory_order_relaxed);
}

bool shell_start(const GameDescriptor* game) {
  shell_game = game;
  const char* caption = game->caption;
  rng_seed(platform_tick_count());

  int screen_w = 0, screen_h = 0;
  platform_screen_size(&screen_w, &screen_h);
  if (screen_w <= 0 || screen_h <= 0) {
    screen_w = 1280;
    screen_h = 720;
  }
  platform_window_create(caption, screen_w, screen_h);

  if (!shell_create_device(caption)) return false;

  build_atlas();
  audio_lock_init();
  game->init();
  // The sound: a pushing platform gets the output thread, a pulling one its
  // device opened, the four blocks mixed, and the pulls begun.
  if (platform_audio_delivery() == AUDIO_PULL) {
    audio_pull_start();
  } else {
    platform_thread_start(audio_thread_main);
  }
  platform_timer_period_begin();

  shell_loop_begin();
  return true;
}

void shell_shutdown() {
  // The audio thread sees shell_running fall within one 30 ms wait, resets
  // and closes its output; joining it (rather than waiting a fixed time)
  // guarantees nothing it uses is released under it. A pulled device is
  // closed here, which ends its callbacks.
  platform_timer_period_end();
  shell_running.store(false, std::memory_order_relaxed);
  if (platform_audio_delivery() == AUDIO_PULL) {
    audio_pull_stop();
  } else {
    platform_thread_join();
  }
  shell_release_device();
}

int shell_run(const GameDescriptor* game) {
  if (!shell_start(game)) return 1;
  if (shell_running.load(std::memory_order_relaxed)) {
    while (shell_loop_pass()) {
    }
  }
  shell_shutdown();
  return 0;
}
