// The game shell: program life, the fixed-step loop, input, the canvas
// transform and the frame bracket, plus the small helpers both games share.
//
// A game plugs in as a GameDescriptor (game.h) handed to shell_run, and by
// filling music_callback (audio.h). Everything here is platform-independent;
// the few services it needs of the operating system are in platform.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/color.h"
#include "shell/game.h"
#include "shell/present_params.h"

// ---------------------------------------------------------------------------
// Shared generator, angles and colour helper.

// Pi and two pi, the floats nearest to them (radians: a half and a whole
// turn).
const float PI_F = 3.14159265f;
const float TWO_PI_F = 6.28318531f;

// The one xorshift generator of the program. Shared by the main thread and
// the mixer with relaxed loads and stores: a draw lost or repeated between
// the two threads does no harm.
extern std::atomic<uint32_t> rng_state;
const uint32_t RNG_INITIAL = 0x9E3779B9u;
// x ^= x << 13; x ^= x >> 17; x ^= x << 5; stored and returned.
uint32_t rng_next();
// (rng_next() >> 8) * 2^-24, in [0, 1).
float rand01();
// The seed step of start-up: rng_state ^= tick * 0x9E3779B1 (mod 2^32).
void rng_seed(uint32_t tick_count);

// Byte by byte, alpha included: (int)(a + 0.5 + (b - a) * t), truncated.
Color mix_color(Color a, Color b, float t);

// ---------------------------------------------------------------------------
// Input.

struct InputState {
  uint8_t key_down[256];     // 1 while the key with that virtual-key code is held
  uint8_t key_pressed[256];  // 1 if it went down (first press) since the last step
  float pointer_x;           // canvas units, not clamped
  float pointer_y;
  uint8_t pointer_down;      // left button or finger held
  uint8_t pointer_pressed;   // went down since the last step
  uint8_t pointer_released;  // went up since the last step
  uint8_t hidden;            // the game went out of sight since the last step
};
extern InputState input;

// The window-procedure rules. Every backend turns its messages into these
// calls; they are the only writers of `input` besides the loop's clearing.
// `code` is a Windows virtual-key code (shell/keys.h), the shell's one key vocabulary;
// codes above 255 are ignored. `repeat`: the key was already down (bit 30
// of a Windows key message, an auto-repeat elsewhere). `sys` marks a system
// key (pressed with Alt held, WM_SYSKEYDOWN on Windows): with VK_F4 it ends
// the program.
void shell_key_down(uint32_t code, bool repeat, bool sys);
void shell_key_up(uint32_t code);
void shell_focus_lost();
// The game went out of the player's sight (a browser page hidden or left):
// everything held is let go as on a focus loss, and a running round pauses
// at the next step; in any other state nothing follows from it.
void shell_hidden();
void shell_close();
enum PointerEvent { POINTER_MOVE = 0, POINTER_DOWN = 1, POINTER_UP = 2 };
// x and y are client (back-buffer) pixels; mapped through the canvas
// transform of the last drawn frame. Down captures the pointer, up releases.
void shell_pointer(int event, float x, float y);
// The screen resolution changed: the window is fitted to the new screen.
void shell_display_change();
// Cursor query: in the client area the shell sets the arrow and returns true
// (the message is answered); elsewhere it returns false (default handling).
bool shell_set_cursor(bool in_client);
// The loop's clearing step: all key_pressed, pointer_pressed, pointer_released.
void shell_clear_pressed();

// ---------------------------------------------------------------------------
// Program life and the main loop.

// Cleared by the window procedure on close and on Alt+F4.
extern std::atomic<bool> shell_running;
// Seconds of game time, advanced by FIXED_STEP after every update and never
// reset. The running total is carried in double (shell_clock_total) so that
// it neither rounds visibly nor stops after days of play; games read this
// float copy of it.
extern float shell_clock;
extern double shell_clock_total;

const float FIXED_STEP = 1.0f / 60.0f;  // 0.016666668

// A time that counts whole fixed steps, one step on: `seconds` (a whole
// number of steps) plus 1/60, as the step count over 60, so that 18 steps
// are exactly 0.3 s and 72 exactly 1.2 s where a float sum of 18 steps is
// 0.30000004 and a delay of "more than 0.3 s" would end a step early.
float step_time_after(float seconds);
const int MAX_STEPS_PER_FRAME = 4;
const double FRAME_TIME_CLAMP = 0.1;
const double PACING_TARGET = 0.016;
const double PACING_THRESHOLD = 0.0155;
const uint32_t LOST_DEVICE_WAIT_MS = 50;

// Runs the whole program: start-up, the loop, shutdown. Returns the exit
// code: 0 after a normal exit, 1 when no graphics device could be made.
int shell_run(const GameDescriptor* game);
// shell_run's two ends, for a caller that drives the loop itself.
// Start-up: the game made shell_game, the seed, the window over the screen,
// the device, the atlas, the audio lock, the game's init, the audio thread
// (a pulling platform: its device started), the timer period, the loop's
// clock. False (exit code 1) when no graphics device could be made.
bool shell_start(const GameDescriptor* game);
// Shutdown: the timer period ended, shell_running off, the audio thread
// joined (a pulling platform: its device closed), then the device released.
void shell_shutdown();

// The loop's pieces, also driven directly by tests and tools.
// Start-up step 10: frequency, last counter value, accumulator 0.
void shell_loop_begin();
// One pass of the main loop. Returns false once the program is to shut down.
bool shell_loop_pass();
// One fixed step: shell_game's update, the clock, the pressed flags cleared.
void shell_step();
// Adds dt (clamped to 0.1 s; a negative dt counts as 0) to the accumulator
// and runs the fixed steps it pays for, at most MAX_STEPS_PER_FRAME.
// Returns the number of steps run.
int shell_advance(double dt);
extern double shell_accumulator;

// The browser's loop, paced by the display: each frame comes with the
// time the display shows it (requestAnimationFrame's timestamp), in
// seconds. The first frame only starts the clock. The first measured frame
// sets the accumulator's phase to half a frame, so that frame times
// steadily near 1/60 s, jittering by a millisecond or two, give exactly one
// step a frame, and at 120 Hz one step every other frame. While the frames
// come at a whole fraction of 1/60 s (60, 120, 180, 240 Hz), the phase is
// held there by nudges of at most 0.2 ms a frame, so that a display a
// little off 60 Hz neither drifts into a frame of 0 steps next to one of 2
// nor runs slow. After a stall (a frame longer than the 0.1 s clamp, or
// one that ran the four steps of MAX_STEPS_PER_FRAME) the next frame sets
// the phase anew. Returns the number of steps run.
int shell_advance_at(double now_seconds);
// Forgets the frames seen (start-up, tests): the next one starts the clock.
void shell_frame_clock_reset();
// One pass of the browser's loop at a frame's timestamp: the drain, the
// steps shell_advance_at pays for, the device check, and a frame, drawn
// only when a step ran or the picture needs it anew (the first frame, a
// new drawing-buffer size, the device back after a loss): a frame without
// a step would draw the same picture again. Returns false once the
// program is to shut down.
bool shell_loop_pass_at(double now_seconds);

// Game hooks, defined by each game under these names and reached by the
// shell only through the game's GameDescriptor.
void game_init();
void game_update(float dt);
void game_render();

// ---------------------------------------------------------------------------
// Device, canvas transform and the frame bracket.

// The one present-parameter record (shell/present_params.h), kept for
// creation and every reset.
extern PresentParams present_params;

// Back-buffer pixels per canvas unit and the pixel position of canvas (0, 0).
extern float canvas_scale;
extern float canvas_offset_x;
extern float canvas_offset_y;
const float CANVAS_WIDTH = 1280.0f;
const float CANVAS_HEIGHT = 720.0f;

// Fits the canvas into a back buffer of w x h pixels.
void canvas_fit(int w, int h);

// Creates the graphics API object and the device with its fallbacks, or
// shows the matching message box, in the platform's words
// (platform_gfx_unavailable_text, platform_no_device_text). Returns false
// when the program must end with exit code 1.
bool shell_create_device(const char* caption);

enum FrameDecision { FRAME_DRAW = 0, FRAME_SKIP = 1 };
// The per-frame device check, with the reset after a loss.
int shell_device_check();
// The frame bracket: resize, transform, scene, clear, viewports, begin_frame,
// shell_game's render, flush_batch, end scene, present.
void shell_frame();
// Releases the atlas texture, the device and the API object, in that order.
void shell_release_device();
