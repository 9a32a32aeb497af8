// The harness engine: the run's set-up, the passes with their checks, the
// random player, the fault script, the audio pulled in step with game time,
// and the links between the shell and the game through which every step,
// frame and draw is checked.
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "harness/harness.h"
#include "harness/model.h"
#include "harness/pad_chaos.h"
#include "shell/audio.h"
#include "shell/keys.h"
#include "shell/platform.h"
#include "shell/platform/headless/headless.h"
#include "shell/render3d.h"
#include "shell/renderer.h"
#include "shell/shell.h"

HarnessRun harness;

// The shell's game time when the run was set up: runs in one process (the
// tests) each count from their own start.
static double clock_at_setup = 0.0;
// Blocks the device skipped while it was stalled: they are not owed.
static long long blocks_forgiven = 0;

static double wall_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The keys the games read: arrows, W A S D, the dash and boost keys, Enter
// and Escape.
static const uint32_t PLAY_KEYS[] = {VK_LEFT, VK_RIGHT, VK_UP,     VK_DOWN,  0x57,
                                     0x41,    0x53,     0x44,      VK_SPACE, 0x58,
                                     0x4B,    VK_SHIFT, VK_RETURN, VK_ESCAPE};
static const int PLAY_KEY_COUNT = (int)(sizeof PLAY_KEYS / sizeof PLAY_KEYS[0]);

// Client sizes the fault script tries: minimised, a single pixel, an 8K
// screen, the usual ones and some of extreme shape.
struct ClientSize {
  int w, h;
};
static const ClientSize CLIENT_SIZES[] = {{0, 0},      {1, 1},     {7680, 4320}, {1920, 1080},
                                          {1280, 720}, {800, 600}, {1366, 768},  {3, 2000},
                                          {2000, 3},   {0, 1080},  {2560, 1600}, {640, 360}};
static const int CLIENT_SIZE_COUNT = (int)(sizeof CLIENT_SIZES / sizeof CLIENT_SIZES[0]);

HarnessOptions harness_default_options() {
  HarnessOptions o;
  o.seed = 1;
  o.minutes = 5.0;
  o.wall_seconds = 0.0;
  o.threads = false;
  o.faults = true;
  o.texture_fails = false;
  o.no_audio = false;
  o.scripted_input = true;
  o.report_minutes = 0.0;
  return o;
}

double harness_time() {
  return shell_clock_total - clock_at_setup;
}

// splitmix64 for the seed, xorshift64* for the draws: the input's generator,
// kept apart from the game's rng_state so that the player never disturbs
// the game's own random draws.
double harness_rand01() {
  uint64_t x = harness.input_rng;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  harness.input_rng = x;
  return (double)((x * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
}

static int rand_below(int n) {
  const int k = (int)(harness_rand01() * (double)n);
  return k < n ? k : n - 1;
}

void harness_fail(const char* format, ...) {
  if (harness.failed) return;
  harness.failed = true;
  harness.failed_step = harness.steps;
  harness.failed_time = harness_time();
  va_list args;
  va_start(args, format);
  std::vsnprintf(harness.failure, sizeof harness.failure, format, args);
  va_end(args);
  // The loop ends at the end of this pass; the report names the first fault.
  shell_close();
}

// ---------------------------------------------------------------------------
// The sound card of a run with the real audio thread: it plays one block
// per 512/22050 s of wall time, as a device would, and reports it done.
// Touched only by the audio thread once it runs.

struct PacedDevice {
  bool started;
  int next_block;
  long long played;  // read by the main thread only after the join
  std::chrono::steady_clock::time_point next_due;
};
static PacedDevice paced;

static void paced_device_wait() {
  const std::chrono::nanoseconds block(
      (long long)(1e9 * (double)BLOCK_SAMPLES / (double)SAMPLE_RATE));
  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (!paced.started) {
    paced.started = true;
    paced.next_due = now + block;
  }
  if (now < paced.next_due) {
    std::chrono::nanoseconds wait = paced.next_due - now;
    const std::chrono::nanoseconds limit = std::chrono::milliseconds(AUDIO_WAIT_MS);
    if (wait > limit) wait = limit;
    std::this_thread::sleep_for(wait);
    return;
  }
  for (int i = 0; i < AUDIO_BLOCKS && paced.next_due <= now; ++i) {
    headless_audio_complete(paced.next_block);
    paced.played++;
    paced.next_block = (paced.next_block + 1) % AUDIO_BLOCKS;
    paced.next_due += block;
  }
  // A device that fell far behind does not try to catch up.
  if (paced.next_due <= now) paced.next_due = now + block;
}

// Between the shell and the game (below): the descriptor the shell runs.
static void checked_game_update(float dt);
static void checked_game_render();
static void checked_draw_triangles(const Vertex* vertices, int count);
static void checked_draw_world_triangles(const WorldVertex* vertices, int count);

static GameDescriptor harness_game;

// ---------------------------------------------------------------------------
// Set-up.

void harness_setup(const HarnessOptions& options) {
  headless_reset();
  std::memset(&harness, 0, sizeof harness);
  harness.options = options;
  clock_at_setup = shell_clock_total;
  blocks_forgiven = 0;
  paced = PacedDevice{};
  std::memset(&input, 0, sizeof input);
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  model_program_start();

  headless.tick_count = options.seed;
  headless.record = false;
  headless.keep_history = false;
  headless.texture_create_fails = options.texture_fails;
  headless.audio_available = !options.no_audio;
  headless.run_threads = options.threads;
  headless.on_audio_wait = options.threads ? paced_device_wait : nullptr;
  // The event queue keeps its memory from drain to drain; give it room once.
  headless.events.reserve(256);
  harness_game = GameDescriptor{model_game->caption, model_game->init, checked_game_update,
                                checked_game_render};
  shell_game = &harness_game;
  headless.on_draw = checked_draw_triangles;
  headless.on_draw_world = checked_draw_world_triangles;
  shell_running.store(true, std::memory_order_relaxed);

  uint64_t z = (uint64_t)options.seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  harness.input_rng = z != 0 ? z : 1;

  harness.mode = MODE_BOT;
  harness.mode_until = 5.0;
  harness.next_device_fault = 15.0 + 45.0 * harness_rand01();
  harness.next_resize = 10.0 + 30.0 * harness_rand01();
  harness.next_audio_stall = 20.0 + 60.0 * harness_rand01();
  harness.next_report = options.report_minutes * 60.0;
  harness.wall_start = wall_now();
}

// Start-up is over (game_init has run): the game's records as it left them,
// and the main thread's audio output primed.
static void begin_passes() {
  model_after_init();
  if (!harness.options.threads) {
    harness.audio_running = audio_output_start();
    harness.next_block = 0;
  }
}

// The end of a run, once the audio thread is joined.
static void finish_run() {
  if (harness.options.threads) harness.blocks_mixed = paced.played;
  if (harness.audio_running) {
    audio_output_stop();
    harness.audio_running = false;
  }
  if (!harness.failed) model_after_run();
}

// ---------------------------------------------------------------------------
// Audio on the main thread: the device finishes one block per 512/22050 s of
// game time, and the output refills it at once.

static long long blocks_due() {
  return (long long)(harness_time() * (double)SAMPLE_RATE / (double)BLOCK_SAMPLES) -
         blocks_forgiven;
}

void harness_audio_stall(bool on) {
  if (harness.audio_stalled && !on) blocks_forgiven += blocks_due() - harness.blocks_mixed;
  harness.audio_stalled = on;
}

static void pull_audio() {
  if (!harness.audio_running || harness.audio_stalled) return;
  const long long due = blocks_due();
  while (harness.blocks_mixed < due && !harness.failed) {
    const int b = harness.next_block;
    headless_audio_complete(b);
    harness.phase = PHASE_AUDIO;
    audio_output_refill();
    harness.phase = PHASE_LOOP;
    harness.blocks_mixed++;
    harness.next_block = (b + 1) % AUDIO_BLOCKS;
    model_after_block(audio_buffers[b]);
  }
}

// ---------------------------------------------------------------------------
// Input.

static void key_down(uint32_t code) {
  headless_key_down(code, code < 256 && harness.held[code], false);
  if (code < 256) harness.held[code] = true;
}

static void key_up(uint32_t code) {
  headless_key_up(code);
  if (code < 256) harness.held[code] = false;
}

void harness_canvas_to_client(float x, float y, float* cx, float* cy) {
  *cx = x * canvas_scale + canvas_offset_x;
  *cy = y * canvas_scale + canvas_offset_y;
}

void harness_tap_key(uint32_t code) {
  headless_key_down(code, false, false);
  headless_key_up(code);
  if (code < 256) harness.held[code] = false;
}

void harness_tap_pointer(float canvas_x, float canvas_y) {
  float cx = 0.0f, cy = 0.0f;
  harness_canvas_to_client(canvas_x, canvas_y, &cx, &cy);
  headless_pointer(POINTER_DOWN, cx, cy);
  headless_pointer(POINTER_UP, cx, cy);
  harness.pointer_held = false;
}

static void pointer_event(int event, float cx, float cy) {
  headless_pointer(event, cx, cy);
  harness.pointer_client_x = cx;
  harness.pointer_client_y = cy;
  if (event == POINTER_DOWN) harness.pointer_held = true;
  if (event == POINTER_UP) harness.pointer_held = false;
}

static void release_all() {
  for (int k = 0; k < 256; ++k) {
    if (harness.held[k]) key_up((uint32_t)k);
  }
  if (harness.pointer_held) {
    pointer_event(POINTER_UP, harness.pointer_client_x, harness.pointer_client_y);
  }
}

static void random_client_point(float* x, float* y) {
  const float w = (float)(headless.client_w > 0 ? headless.client_w : 1);
  const float h = (float)(headless.client_h > 0 ? headless.client_h : 1);
  *x = (float)((-0.1 + 1.2 * harness_rand01()) * w);
  *y = (float)((-0.1 + 1.2 * harness_rand01()) * h);
}

static void chaos_input() {
  if (harness_rand01() < 0.06) {
    const uint32_t k = PLAY_KEYS[rand_below(PLAY_KEY_COUNT)];
    if (harness.held[k]) {
      key_up(k);
    } else {
      key_down(k);
    }
  }
  // Auto-repeat of a held key.
  if (harness_rand01() < 0.03) {
    const uint32_t k = PLAY_KEYS[rand_below(PLAY_KEY_COUNT)];
    if (harness.held[k]) key_down(k);
  }
  if (harness_rand01() < 0.02) harness_tap_key(PLAY_KEYS[rand_below(PLAY_KEY_COUNT)]);
  // Any code at all, some beyond the 256 the input keeps.
  if (harness_rand01() < 0.004) {
    const uint32_t code = (uint32_t)rand_below(512);
    if (harness_rand01() < 0.5) {
      key_down(code);
    } else {
      key_up(code);
    }
  }
  // A key with Alt held (never F4, which ends the program).
  if (harness_rand01() < 0.002) {
    uint32_t code = (uint32_t)rand_below(256);
    if (code == VK_F4) code = VK_F5;
    headless_key_down(code, false, true);
    headless_key_up(code);
    harness.held[code] = false;
  }
  if (harness_rand01() < 0.004) {
    headless_focus_lost();
    std::memset(harness.held, 0, sizeof harness.held);
    harness.pointer_held = false;
    harness.focus_losses++;
  }
  float x = 0.0f, y = 0.0f;
  if (!harness.pointer_held) {
    if (harness_rand01() < 0.02) {
      random_client_point(&x, &y);
      pointer_event(POINTER_DOWN, x, y);
    } else if (harness_rand01() < 0.05) {
      random_client_point(&x, &y);
      pointer_event(POINTER_MOVE, x, y);  // hovering
    }
  } else if (harness_rand01() < 0.02) {
    pointer_event(POINTER_UP, harness.pointer_client_x, harness.pointer_client_y);
  } else if (harness_rand01() < 0.5) {
    // A drag: a random walk of a few percent of the client per pass.
    const float w = (float)(headless.client_w > 0 ? headless.client_w : 1);
    const float h = (float)(headless.client_h > 0 ? headless.client_h : 1);
    x = harness.pointer_client_x + (float)((harness_rand01() - 0.5) * 0.06 * w);
    y = harness.pointer_client_y + (float)((harness_rand01() - 0.5) * 0.06 * h);
    pointer_event(POINTER_MOVE, x, y);
  }
  harness_pad_chaos();
}

static void mash_input() {
  if (harness_rand01() >= 0.15) return;
  switch (rand_below(4)) {
    case 0:
      harness_tap_key(VK_RETURN);
      break;
    case 1:
      harness_tap_key(VK_SPACE);
      break;
    case 2:
      harness_tap_key(VK_ESCAPE);
      break;
    default: {
      if (harness.pointer_held) {
        pointer_event(POINTER_UP, harness.pointer_client_x, harness.pointer_client_y);
      } else {
        float x = 0.0f, y = 0.0f;
        random_client_point(&x, &y);
        pointer_event(POINTER_DOWN, x, y);
        pointer_event(POINTER_UP, x, y);
      }
      break;
    }
  }
}

static void bot_input() {
  BotCommand c;
  std::memset(&c, 0, sizeof c);
  model_bot(&c);
  for (int k = 0; k < 256; ++k) {
    if (c.hold[k] && !harness.held[k]) key_down((uint32_t)k);
    if (!c.hold[k] && harness.held[k]) key_up((uint32_t)k);
  }
  if (c.pointer) {
    float cx = 0.0f, cy = 0.0f;
    harness_canvas_to_client(c.x, c.y, &cx, &cy);
    pointer_event(harness.pointer_held ? POINTER_MOVE : POINTER_DOWN, cx, cy);
  } else if (harness.pointer_held) {
    pointer_event(POINTER_UP, harness.pointer_client_x, harness.pointer_client_y);
  }
  if (c.tap != 0 && c.tap < 256 && !harness.held[c.tap]) harness_tap_key(c.tap);
  if (c.tap_pointer && !harness.pointer_held) harness_tap_pointer(c.x, c.y);
}

static void choose_mode() {
  const double r = harness_rand01();
  double length = 0.0;
  if (r < 0.55) {
    harness.mode = MODE_BOT;
    length = 10.0 + 110.0 * harness_rand01();
  } else if (r < 0.75) {
    harness.mode = MODE_CHAOS;
    length = 2.0 + 18.0 * harness_rand01();
  } else if (r < 0.85) {
    harness.mode = MODE_MASH;
    length = 1.0 + 7.0 * harness_rand01();
  } else {
    harness.mode = MODE_IDLE;
    length = 1.0 + 14.0 * harness_rand01();
    release_all();
  }
  harness.mode_until = harness_time() + length;
}

static void script_input() {
  if (harness_time() >= harness.mode_until) choose_mode();
  harness.mode_passes[harness.mode]++;
  switch (harness.mode) {
    case MODE_BOT:
      bot_input();
      break;
    case MODE_CHAOS:
      chaos_input();
      break;
    case MODE_MASH:
      mash_input();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Faults: the device lost for a while, then waiting for a reset that fails a
// few times, then back; the client resized to odd sizes (directly or by a
// display change); the sound card stalling for seconds.

static void script_faults() {
  const double t = harness_time();
  switch (harness.device_phase) {
    case 0:
      if (t >= harness.next_device_fault) {
        headless.device_status = DEVICE_LOST;
        harness.device_phase = 1;
        harness.device_phase_until = t + 0.2 + 2.8 * harness_rand01();
        harness.device_episodes++;
      }
      break;
    case 1:
      if (t >= harness.device_phase_until) {
        headless.device_status = DEVICE_NOT_RESET;
        headless.reset_failures = rand_below(4);
        harness.device_phase = 2;
      }
      break;
    default:
      if (headless.device_status == DEVICE_OK) {
        harness.device_phase = 0;
        harness.next_device_fault = t + 20.0 + 70.0 * harness_rand01();
      }
      break;
  }

  if (t >= harness.next_resize) {
    const ClientSize s = CLIENT_SIZES[rand_below(CLIENT_SIZE_COUNT)];
    if (harness_rand01() < 0.5) {
      headless.client_w = s.w;
      headless.client_h = s.h;
    } else {
      headless.screen_w = s.w;
      headless.screen_h = s.h;
      HeadlessEvent e = {};
      e.kind = HEV_DISPLAY_CHANGE;
      headless_push(e);
    }
    // Now and then the reset to the new size fails once.
    if (harness.device_phase == 0 && harness_rand01() < 0.2) headless.reset_failures = 1;
    harness.resizes++;
    harness.next_resize = t + 10.0 + 50.0 * harness_rand01();
  }

  if (!harness.options.threads) {
    if (!harness.audio_stalled && t >= harness.next_audio_stall) {
      harness.audio_stalled = true;
      harness.audio_stall_until = t + 1.0 + 19.0 * harness_rand01();
      harness.audio_stalls++;
    } else if (harness.audio_stalled && t >= harness.audio_stall_until) {
      harness_audio_stall(false);
      harness.next_audio_stall = t + 30.0 + 170.0 * harness_rand01();
    }
  }
}

// The time a pass takes on top of the loop's own sleep: mostly quick frames
// with a little jitter, sometimes slow ones, now and then a stall of seconds.
static double scripted_pass_time() {
  const double r = harness_rand01();
  double frame = 0.0;
  if (r < 0.85) {
    frame = 0.003 * harness_rand01();
  } else if (r < 0.95) {
    frame = 0.005 + 0.011 * harness_rand01();
  } else {
    frame = 0.016 + 0.024 * harness_rand01();
  }
  headless.frame_ticks = (uint64_t)(frame * (double)headless.frequency);
  const double q = harness_rand01();
  if (q < 0.9) return 0.001 * harness_rand01();
  if (q < 0.995) return 0.001 + 0.019 * harness_rand01();
  return 0.1 + 2.4 * harness_rand01();
}

// ---------------------------------------------------------------------------
// Passes.

static void progress_line() {
  const double wall = wall_now() - harness.wall_start;
  std::fprintf(stderr, "%s: %.1f simulated minutes, %lld steps, %.1f s wall\n", model_name,
               harness_time() / 60.0, harness.steps, wall);
}

static void pass_begin(bool scripted, double extra) {
  harness.passes++;
  pull_audio();
  if (scripted) {
    if (harness.options.faults) script_faults();
    script_input();
    extra = scripted_pass_time();
  }
  if (extra > 0.0) headless_advance(extra);
  harness.pass_open = true;
  harness.pass_reading = headless.ticks;
  harness.pass_frame_ticks = headless.frame_ticks;
  harness.pass_expect_skip =
      headless.device_status == DEVICE_LOST ||
      (headless.device_status == DEVICE_NOT_RESET && headless.reset_failures > 0);
  harness.pass_steps_before = harness.steps;
  harness.pass_renders_before = harness.renders;
  harness.pass_frames_before = headless.frames_presented;
  if (harness.options.report_minutes > 0.0 && harness_time() >= harness.next_report) {
    progress_line();
    harness.next_report += harness.options.report_minutes * 60.0;
  }
}

// The pass's promises: at most four steps; a usable device gives exactly one
// frame and the pacing sleep; a lost one (or one whose reset fails) gives no
// frame and a wait of 50 ms.
static void pass_end() {
  harness.pass_open = false;
  if (!shell_running.load(std::memory_order_relaxed) || harness.failed) return;
  const long long steps = harness.steps - harness.pass_steps_before;
  const long long renders = harness.renders - harness.pass_renders_before;
  const int frames = headless.frames_presented - harness.pass_frames_before;
  const uint64_t elapsed = headless.ticks - harness.pass_reading;
  const uint64_t per_ms = headless.frequency / 1000u;
  if (steps > MAX_STEPS_PER_FRAME) harness_fail("%lld steps in one pass", steps);
  if (harness.pass_expect_skip) {
    if (renders != 0 || frames != 0) {
      harness_fail("a frame was drawn while the device was lost (%lld renders, %d presents)",
                   renders, frames);
    }
    if (elapsed != (uint64_t)LOST_DEVICE_WAIT_MS * per_ms) {
      harness_fail("a pass with the device lost took %.3f ms, not the 50 ms wait",
                   (double)elapsed * 1000.0 / (double)headless.frequency);
    }
    return;
  }
  if (renders != 1 || frames != 1) {
    harness_fail("a pass with a usable device gave %lld renders and %d presents", renders, frames);
    return;
  }
  const double e = (double)harness.pass_frame_ticks / (double)headless.frequency;
  const uint64_t sleep_ms = e < PACING_THRESHOLD ? (uint64_t)((PACING_TARGET - e) * 1000.0) : 0u;
  if (elapsed != harness.pass_frame_ticks + sleep_ms * per_ms) {
    harness_fail("a pass of a %.3f ms frame took %.3f ms, not the frame and a %llu ms sleep",
                 e * 1000.0, (double)elapsed * 1000.0 / (double)headless.frequency,
                 (unsigned long long)sleep_ms);
  }
}

static bool run_complete() {
  if (harness_time() < harness.options.minutes * 60.0) return false;
  if (harness.options.wall_seconds > 0.0 &&
      wall_now() - harness.wall_start < harness.options.wall_seconds) {
    return false;
  }
  return true;
}

// The soak's hook into the program's message drain: the end of the last
// pass, then the script of this one.
static void soak_pump() {
  if (headless.pump_count == 1) begin_passes();
  if (harness.pass_open) pass_end();
  if (harness.failed || run_complete()) {
    harness.done = !harness.failed;
    headless_close();
    return;
  }
  pass_begin(true, 0.0);
}

int harness_run_program() {
  headless.on_pump = soak_pump;
  const int code = shell_run(&harness_game);
  headless.on_pump = nullptr;
  finish_run();
  return code;
}

bool harness_start() {
  if (!shell_start(&harness_game)) return false;
  begin_passes();
  return true;
}

bool harness_pass(double extra) {
  pass_begin(harness.options.scripted_input, extra);
  const bool running = shell_loop_pass();
  pass_end();
  return running;
}

void harness_play(double seconds) {
  const double end = harness_time() + seconds;
  while (harness_time() < end && shell_running.load(std::memory_order_relaxed)) {
    harness_pass(0.0);
  }
}

void harness_stop() {
  shell_shutdown();
  finish_run();
}

// ---------------------------------------------------------------------------
// Between the shell and the game: the shell runs harness_game, whose update
// and render check around the game's own (model_game's), and the headless
// device shows every draw to the checks below before it records it
// (declared at the top, set by harness_setup).

static void checked_game_update(float dt) {
  const int before = model_state();
  if (!harness.failed) {
    if (dt != FIXED_STEP) harness_fail("game_update was given dt = %.9g", (double)dt);
    model_before_step();
  }
  harness.phase = PHASE_STEP;
  model_game->update(dt);
  harness.phase = PHASE_LOOP;
  harness.steps++;
  const int after = model_state();
  if (before != after && before >= 0 && before < HARNESS_MAX_STATES && after >= 0 &&
      after < HARNESS_MAX_STATES) {
    harness.transitions[before][after]++;
  }
  if (!harness.failed) model_after_step();
}

static void checked_game_render() {
  if (!harness.failed) {
    if (!std::isfinite(canvas_scale) || !(canvas_scale > 0.0f) || !std::isfinite(canvas_offset_x) ||
        !std::isfinite(canvas_offset_y)) {
      harness_fail("canvas transform scale %g offset (%g, %g) for a %d x %d back buffer",
                   (double)canvas_scale, (double)canvas_offset_x, (double)canvas_offset_y,
                   present_params.back_buffer_width, present_params.back_buffer_height);
    }
    if (present_params.back_buffer_width <= 0 || present_params.back_buffer_height <= 0) {
      harness_fail("a frame on a %d x %d back buffer", present_params.back_buffer_width,
                   present_params.back_buffer_height);
    }
    model_before_render();
  }
  harness.phase = PHASE_FRAME;
  model_game->render();
  harness.phase = PHASE_LOOP;
  harness.renders++;
  if (!harness.failed) {
    if (batch_count < 0 || batch_count > BATCH_CAPACITY || batch_count % 3 != 0) {
      harness_fail("batch_count %d at the end of game_render", batch_count);
    }
    if (current_blend != BLEND_ALPHA) {
      harness_fail("game_render left blend mode %d, not BLEND_ALPHA", current_blend);
    }
    model_after_render();
  }
}

static bool unit_range(float t) {
  return t >= 0.0f && t <= 1.0f;
}

static void checked_draw_triangles(const Vertex* vertices, int count) {
  harness.draws++;
  if (!harness.failed) {
    if (count <= 0 || count % 3 != 0 || count > BATCH_CAPACITY) {
      harness_fail("a draw of %d vertices", count);
    } else {
      for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || v.z != 0.0f || v.rhw != 1.0f ||
            !unit_range(v.u) || !unit_range(v.v)) {
          harness_fail("vertex %d of a draw of %d: (%g, %g, %g, %g) uv (%g, %g)", i, count,
                       (double)v.x, (double)v.y, (double)v.z, (double)v.rhw, (double)v.u,
                       (double)v.v);
          break;
        }
      }
    }
  }
}

static void checked_draw_world_triangles(const WorldVertex* vertices, int count) {
  harness.draws++;
  if (!harness.failed) {
    if (count <= 0 || count % 3 != 0) {
      harness_fail("a world draw of %d vertices", count);
    } else {
      for (int i = 0; i < count; ++i) {
        const WorldVertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !unit_range(v.u) ||
            !unit_range(v.v)) {
          harness_fail("world vertex %d of a draw of %d: (%g, %g, %g) uv (%g, %g)", i, count,
                       (double)v.x, (double)v.y, (double)v.z, (double)v.u, (double)v.v);
          break;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The report.

void harness_print_report(const char* program) {
  const double wall = wall_now() - harness.wall_start;
  const double sim = harness_time();
  std::printf("%s: seed %u, %.1f simulated minutes in %.1f s wall (%.1f x real time)%s\n", program,
              harness.options.seed, sim / 60.0, wall, wall > 0.0 ? sim / wall : 0.0,
              harness.options.threads ? ", audio thread running" : "");
  std::printf("  steps %lld, frames %lld, draws %lld, passes %lld, audio blocks %lld\n",
              harness.steps, harness.renders, harness.draws, harness.passes, harness.blocks_mixed);
  std::printf("  faults: %lld device losses, %lld resizes, %lld audio stalls, %lld focus losses\n",
              harness.device_episodes, harness.resizes, harness.audio_stalls, harness.focus_losses);
  std::printf("  input passes: bot %lld, chaos %lld, mash %lld, idle %lld\n",
              harness.mode_passes[MODE_BOT], harness.mode_passes[MODE_CHAOS],
              harness.mode_passes[MODE_MASH], harness.mode_passes[MODE_IDLE]);
  std::printf("  transitions:");
  for (int a = 0; a < model_state_count; ++a) {
    for (int b = 0; b < model_state_count; ++b) {
      if (harness.transitions[a][b] != 0) {
        std::printf(" %s>%s %lld", model_state_name(a), model_state_name(b),
                    harness.transitions[a][b]);
      }
    }
  }
  std::printf("\n");
  char summary[256];
  model_summary(summary, sizeof summary);
  std::printf("  %s\n", summary);
}
