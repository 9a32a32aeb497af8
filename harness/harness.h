// The reliability harness: plays a game on the headless platform for as long
// as it is told, with seeded random input, a scripted clock, device and audio
// faults, and checks after every step, every frame, every draw and every
// mixed block that the game still keeps its promises.
//
// It is built once per game, with that game's model: the engine here knows
// only the shell and runs the game through its descriptor; the game's half (harness/model.h,
// one file per game) knows the game's records, its state table and how to
// play it well.
//
// Three programs use it: the soak driver (harness/soak_main.cpp, the whole
// program through shell_run, pass by pass from the platform's message
// drain), the fault tests and the allocation test (which hold the loop
// themselves, pass by pass, through harness_start and harness_pass).
//
// Every step, frame and draw goes through the harness on its way into the
// game or the device: the shell runs a descriptor whose update and render
// check around the game's own, and the headless device's draw observers
// (headless.on_draw, on_draw_world) see every draw, so the checks sit
// between the shell and the game without either of them knowing.
#pragma once

#include <cstddef>
#include <cstdint>

const int HARNESS_MAX_STATES = 8;

// Input modes of the random player.
enum HarnessMode {
  MODE_BOT = 0,    // the game's own skilled player (model_bot)
  MODE_CHAOS = 1,  // random keys held and tapped, pointer drags, focus loss
  MODE_MASH = 2,   // start, pause and resume presses in quick succession
  MODE_IDLE = 3,   // hands off
  MODE_COUNT = 4
};

// What the main thread is doing, for whoever counts what it costs.
enum HarnessPhase {
  PHASE_LOOP = 0,   // the shell's loop and the platform
  PHASE_STEP = 1,   // game_update
  PHASE_FRAME = 2,  // game_render
  PHASE_AUDIO = 3,  // a block refilled and mixed on the main thread
  PHASE_COUNT = 4
};

struct HarnessOptions {
  uint32_t seed;          // the tick count the game seeds from, and the input's seed
  double minutes;         // simulated minutes of play
  double wall_seconds;    // also run at least this long in wall time (0: no such limit)
  bool threads;           // the real audio thread mixes beside the loop
  bool faults;            // device losses, odd client sizes and audio stalls now and then
  bool texture_fails;     // the atlas texture cannot be made: the game runs untextured
  bool no_audio;          // no audio device: the game runs silent
  bool scripted_input;    // the random player drives the input (else the caller does)
  double report_minutes;  // a progress line every this many simulated minutes (0: none)
};
HarnessOptions harness_default_options();

// One thing the game would have had pressed and held in a pass. Keys are
// virtual-key codes; the pointer position is in canvas units.
struct BotCommand {
  uint8_t hold[256];
  bool pointer;  // hold the pointer (or a finger) at (x, y)
  float x, y;
  uint32_t tap;      // a key pressed and released in this pass, 0 for none
  bool tap_pointer;  // a click at (x, y) (when the pointer is not held)
};

struct HarnessRun {
  HarnessOptions options;

  // Counters of the run.
  long long steps;
  long long renders;
  long long draws;
  long long passes;
  long long blocks_mixed;
  long long device_episodes;
  long long resizes;
  long long audio_stalls;
  long long focus_losses;
  long long mode_passes[MODE_COUNT];
  long long transitions[HARNESS_MAX_STATES][HARNESS_MAX_STATES];
  double wall_start;

  // The first violated promise.
  bool failed;
  long long failed_step;
  double failed_time;
  char failure[512];

  // The random player.
  uint64_t input_rng;
  int mode;
  double mode_until;
  bool held[256];
  bool pointer_held;
  float pointer_client_x, pointer_client_y;

  // The fault script.
  int device_phase;  // 0 none, 1 lost, 2 waiting for a reset
  double next_device_fault;
  double device_phase_until;
  double next_resize;
  bool audio_stalled;
  double audio_stall_until;
  double next_audio_stall;

  // Audio pulled on the main thread, in step with game time.
  bool audio_running;
  int next_block;

  // The pass under way, for the checks at its end.
  bool pass_open;
  bool pass_expect_skip;
  uint64_t pass_reading;  // the counter value the loop reads for the pass
  uint64_t pass_frame_ticks;
  long long pass_steps_before;
  long long pass_renders_before;
  int pass_frames_before;

  int phase;  // a HarnessPhase
  bool done;  // the run has reached its length; the next drain closes the window
  double next_report;
};
extern HarnessRun harness;

// Records the first failure (with the step number) and asks the program to
// end; later failures are ignored. printf-style.
void harness_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A fresh machine and a fresh run with these options: headless reset, the
// seed, recording off (counters only), histories off, shell_running on.
void harness_setup(const HarnessOptions& options);

// The whole program through shell_run, driven from its message drain.
// Returns shell_run's exit code. harness.failed tells whether a check failed.
int harness_run_program();

// The same start-up, held by the caller: shell_start, then the pass checks
// armed. False when no device could be made.
bool harness_start();
// One pass of the loop after `extra` seconds of the caller's time (on top of
// the last pass's sleep and frame time), with the pass checks around it.
// Returns shell_loop_pass's result.
bool harness_pass(double extra);
// Passes until `seconds` more of game time have run (or the program ended).
void harness_play(double seconds);
// shell_run's shutdown (shell_shutdown: timer period, shell_running off,
// thread joined, device released), then the run's audio closed and its
// closing checks.
void harness_stop();

// The main thread's sound card stops finishing blocks (on), or goes on from
// now without making up for the blocks it skipped (off).
void harness_audio_stall(bool on);

// Game time in seconds (the shell's running total).
double harness_time();
// Uniform in [0, 1), from the input's own generator (never the game's).
double harness_rand01();
// A key pressed and released in one drain; a click at a canvas point.
void harness_tap_key(uint32_t code);
void harness_tap_pointer(float canvas_x, float canvas_y);
// Canvas units to client pixels through the last frame's transform.
void harness_canvas_to_client(float x, float y, float* cx, float* cy);
// The lines of the end-of-run report.
void harness_print_report(const char* program);
