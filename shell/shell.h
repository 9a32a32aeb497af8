// The game shell: program life, the fixed-step loop, input, the canvas
// transform and the frame bracket, plus the small helpers both games share.
//
// A game plugs in as a GameDescriptor (game.h) handed to shell_run, and by
// filling music_callback (audio.h). Everything here is platform-independent;
// the few services it needs of the operating system are in platform.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/game.h"

// 0xAARRGGBB, alpha in the top byte; multiplied with the atlas texel.
typedef uint32_t Color;

// ---------------------------------------------------------------------------
// Windows virtual-key codes, under their Windows names. The Win32 backend
// includes windows.h first, so these only fill in what it has not defined;
// game code never needs windows.h.
#ifndef VK_BACK
#define VK_BACK 0x08
#endif
#ifndef VK_TAB
#define VK_TAB 0x09
#endif
#ifndef VK_CLEAR
#define VK_CLEAR 0x0C
#endif
#ifndef VK_RETURN
#define VK_RETURN 0x0D
#endif
#ifndef VK_SHIFT
#define VK_SHIFT 0x10
#endif
#ifndef VK_CONTROL
#define VK_CONTROL 0x11
#endif
#ifndef VK_MENU
#define VK_MENU 0x12
#endif
#ifndef VK_PAUSE
#define VK_PAUSE 0x13
#endif
#ifndef VK_CAPITAL
#define VK_CAPITAL 0x14
#endif
#ifndef VK_ESCAPE
#define VK_ESCAPE 0x1B
#endif
#ifndef VK_SPACE
#define VK_SPACE 0x20
#endif
#ifndef VK_PRIOR
#define VK_PRIOR 0x21
#endif
#ifndef VK_NEXT
#define VK_NEXT 0x22
#endif
#ifndef VK_END
#define VK_END 0x23
#endif
#ifndef VK_HOME
#define VK_HOME 0x24
#endif
#ifndef VK_LEFT
#define VK_LEFT 0x25
#endif
#ifndef VK_UP
#define VK_UP 0x26
#endif
#ifndef VK_RIGHT
#define VK_RIGHT 0x27
#endif
#ifndef VK_DOWN
#define VK_DOWN 0x28
#endif
#ifndef VK_SNAPSHOT
#define VK_SNAPSHOT 0x2C
#endif
#ifndef VK_INSERT
#define VK_INSERT 0x2D
#endif
#ifndef VK_DELETE
#define VK_DELETE 0x2E
#endif
#ifndef VK_LWIN
#define VK_LWIN 0x5B
#endif
#ifndef VK_RWIN
#define VK_RWIN 0x5C
#endif
#ifndef VK_APPS
#define VK_APPS 0x5D
#endif
#ifndef VK_NUMPAD0
#define VK_NUMPAD0 0x60
#endif
#ifndef VK_NUMPAD1
#define VK_NUMPAD1 0x61
#endif
#ifndef VK_NUMPAD2
#define VK_NUMPAD2 0x62
#endif
#ifndef VK_NUMPAD3
#define VK_NUMPAD3 0x63
#endif
#ifndef VK_NUMPAD4
#define VK_NUMPAD4 0x64
#endif
#ifndef VK_NUMPAD5
#define VK_NUMPAD5 0x65
#endif
#ifndef VK_NUMPAD6
#define VK_NUMPAD6 0x66
#endif
#ifndef VK_NUMPAD7
#define VK_NUMPAD7 0x67
#endif
#ifndef VK_NUMPAD8
#define VK_NUMPAD8 0x68
#endif
#ifndef VK_NUMPAD9
#define VK_NUMPAD9 0x69
#endif
#ifndef VK_MULTIPLY
#define VK_MULTIPLY 0x6A
#endif
#ifndef VK_ADD
#define VK_ADD 0x6B
#endif
#ifndef VK_SUBTRACT
#define VK_SUBTRACT 0x6D
#endif
#ifndef VK_DECIMAL
#define VK_DECIMAL 0x6E
#endif
#ifndef VK_DIVIDE
#define VK_DIVIDE 0x6F
#endif
#ifndef VK_F1
#define VK_F1 0x70
#endif
#ifndef VK_F2
#define VK_F2 0x71
#endif
#ifndef VK_F3
#define VK_F3 0x72
#endif
#ifndef VK_F4
#define VK_F4 0x73
#endif
#ifndef VK_F5
#define VK_F5 0x74
#endif
#ifndef VK_F6
#define VK_F6 0x75
#endif
#ifndef VK_F7
#define VK_F7 0x76
#endif
#ifndef VK_F8
#define VK_F8 0x77
#endif
#ifndef VK_F9
#define VK_F9 0x78
#endif
#ifndef VK_F10
#define VK_F10 0x79
#endif
#ifndef VK_F11
#define VK_F11 0x7A
#endif
#ifndef VK_F12
#define VK_F12 0x7B
#endif
#ifndef VK_NUMLOCK
#define VK_NUMLOCK 0x90
#endif
#ifndef VK_SCROLL
#define VK_SCROLL 0x91
#endif
#ifndef VK_LSHIFT
#define VK_LSHIFT 0xA0
#endif
#ifndef VK_RSHIFT
#define VK_RSHIFT 0xA1
#endif
#ifndef VK_LCONTROL
#define VK_LCONTROL 0xA2
#endif
#ifndef VK_RCONTROL
#define VK_RCONTROL 0xA3
#endif
#ifndef VK_LMENU
#define VK_LMENU 0xA4
#endif
#ifndef VK_RMENU
#define VK_RMENU 0xA5
#endif
#ifndef VK_OEM_1
#define VK_OEM_1 0xBA
#endif
#ifndef VK_OEM_PLUS
#define VK_OEM_PLUS 0xBB
#endif
#ifndef VK_OEM_COMMA
#define VK_OEM_COMMA 0xBC
#endif
#ifndef VK_OEM_MINUS
#define VK_OEM_MINUS 0xBD
#endif
#ifndef VK_OEM_PERIOD
#define VK_OEM_PERIOD 0xBE
#endif
#ifndef VK_OEM_2
#define VK_OEM_2 0xBF
#endif
#ifndef VK_OEM_3
#define VK_OEM_3 0xC0
#endif
#ifndef VK_OEM_4
#define VK_OEM_4 0xDB
#endif
#ifndef VK_OEM_5
#define VK_OEM_5 0xDC
#endif
#ifndef VK_OEM_6
#define VK_OEM_6 0xDD
#endif
#ifndef VK_OEM_7
#define VK_OEM_7 0xDE
#endif

// ---------------------------------------------------------------------------
// Shared generator and colour helper.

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
// `code` is a Windows virtual-key code, the shell's one key vocabulary;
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

enum DepthFormat { DEPTH_D24S8 = 0, DEPTH_D16 = 1 };

// The one present-parameter record, kept for creation and every reset: the
// back buffer's size and its depth buffer's format. The backend supplies
// everything else its API asks for (on Direct3D 9 an X8R8G8B8 back buffer,
// discard swap, windowed, auto depth buffer, interval one; on OpenGL a
// double-buffered 8-bit RGB format without alpha, swap interval one).
struct PresentParams {
  int back_buffer_width;
  int back_buffer_height;
  int depth_format;  // DepthFormat
};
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
// shows the matching message box. Returns false when the program must end
// with exit code 1.
bool shell_create_device(const char* caption);

enum FrameDecision { FRAME_DRAW = 0, FRAME_SKIP = 1 };
// The per-frame device check, with the reset after a loss.
int shell_device_check();
// The frame bracket: resize, transform, scene, clear, viewports, begin_frame,
// shell_game's render, flush_batch, end scene, present.
void shell_frame();
// Releases the atlas texture, the device and the API object, in that order.
void shell_release_device();

extern const char* const MSG_NO_DIRECT3D;  // "Direct3D 9 is not available."
extern const char* const MSG_NO_DEVICE;    // "Could not create a Direct3D 9 device."
