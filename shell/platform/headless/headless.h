// The headless platform: no window, no GPU, no sound card.
//
// A scripted clock and event queue, a renderer that records every draw and
// state change, and an audio sink that the caller completes block by block.
// Every unit test and the tools run on it. Tests reach its state through the
// one record `headless` and the helpers below; headless_reset() puts all of
// it back to a fresh machine.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/platform.h"
#include "shell/render3d.h"
#include "shell/renderer.h"

// One scripted window message, delivered by the next message drain.
enum HeadlessEventKind {
  HEV_KEY_DOWN,  // code, repeat, sys
  HEV_KEY_UP,    // code
  HEV_FOCUS_LOST,
  HEV_CLOSE,
  HEV_POINTER,  // pointer event (PointerEvent), x, y in client pixels
  HEV_DISPLAY_CHANGE,
  HEV_PAD_CONNECT,     // pad
  HEV_PAD_DISCONNECT,  // pad
  HEV_PAD_BUTTON,      // pad, code = PadButton, repeat = went down (else up)
  HEV_PAD_STICK,       // pad, x, y in -1..1
  HEV_PAD_TRIGGER,     // pad, x in 0..1
  HEV_TOUCH,           // touch event (TouchEvent), pad = finger, x, y in client pixels
};
struct HeadlessEvent {
  int kind;
  uint32_t code;
  bool repeat;
  bool sys;
  int pointer_event;
  float x, y;
  int pad;  // pad slot, for the pad events
};

// Everything a recording renderer saw, in order.
enum HeadlessCallKind {
  HCALL_BEGIN_SCENE,
  HCALL_END_SCENE,
  HCALL_PRESENT,
  HCALL_VIEWPORT,  // a..d = x, y, w, h
  HCALL_CLEAR,     // color, depth
  HCALL_STATE_2D,  // a = with texture
  HCALL_BLEND,     // a = mode
  HCALL_DRAW,      // a = vertex count, first = index into draw_vertices
  HCALL_RESET,     // a, b = width, height; c = succeeded
  HCALL_TEXTURE_CREATE,
  HCALL_TEXTURE_LOCK,
  HCALL_TEXTURE_UNLOCK,
  HCALL_TEXTURE_RELEASE,
  HCALL_DEVICE_CREATE,  // a, b = width, height; c = hardware vp; d = depth format
  HCALL_DEVICE_RELEASE,
  HCALL_GFX_OPEN,
  HCALL_GFX_CLOSE,
  // 3D services.
  HCALL_TRANSFORM,  // a = TransformKind; the matrix is in transforms[a]
  HCALL_BEGIN_3D,
  HCALL_MATERIAL,
  HCALL_VERTEX_COLORS,         // a = on
  HCALL_CULLING,               // a = cull counter-clockwise
  HCALL_TRANSPARENT_3D,        // a = textured
  HCALL_DEPTH_WRITES,          // a = on
  HCALL_CLEAR_DEPTH,           // depth
  HCALL_MESH_CREATE,           // a = handle or -1, b = vertices, c = indices
  HCALL_DRAW_MESH,             // a = handle, b = triangles
  HCALL_DRAW_MESH_TRIANGLES,   // a = vertex count
  HCALL_DRAW_WORLD_TRIANGLES,  // a = vertex count, first = index into world_vertices
  HCALL_MESH_RELEASE_ALL,
};
struct HeadlessCall {
  int kind;
  int a, b, c, d;
  Color color;
  float depth;
  int blend;  // the blend mode current on the device at the call
  int first;  // HCALL_DRAW: first vertex in draw_vertices
};

struct HeadlessPlatform {
  // Clock: the counter runs only when told. Sleeps advance it by their
  // length (and are recorded); present advances it by frame_ticks.
  uint64_t frequency;  // 3,000,000 ticks a second: 1/60, 1/30 and 0.1 s are whole
  uint64_t ticks;
  uint64_t frame_ticks;
  uint32_t tick_count;
  std::vector<uint32_t> sleeps;  // kept only while keep_history is set
  int timer_period_depth;
  // Called at the start of every message drain, before the queued events
  // are delivered: lets a test script the run pass by pass.
  void (*on_pump)();
  int pump_count;
  std::vector<HeadlessEvent> events;

  // Window.
  int screen_w, screen_h;
  int client_w, client_h;
  bool window_created;
  const char* window_caption;
  int window_w, window_h;
  std::vector<const char*> message_boxes;  // texts shown
  const char* message_box_caption;
  bool pointer_captured;
  int arrow_cursor_sets;

  // Device script.
  bool gfx_available;
  bool create_fails[3];  // creation attempts 1..3 fail when set
  int create_attempts;
  int device_status;   // DeviceStatus reported by the cooperative-level test
  int reset_failures;  // the next this-many resets fail
  bool texture_create_fails;
  bool texture_lock_fails;
  bool device_exists;
  bool gfx_open;
  bool texture_exists;
  std::vector<uint32_t> texture;  // 512 rows of `texture_pitch` bytes
  int texture_pitch;
  PresentParams last_params;

  // Recording.
  bool record;  // when false only the counters below run
  std::vector<HeadlessCall> calls;
  std::vector<Vertex> draw_vertices;
  int device_blend;  // blend mode last set on the device, -1 at start
  int draw_calls;
  long long drawn_vertices;
  int frames_presented;
  // 3D: the last values set, the meshes made, the world vertices drawn.
  float transforms[3][16];
  Scene3D scene;
  Material3D material;
  bool mesh_create_fails;
  int mesh_count;
  std::vector<WorldVertex> world_vertices;
  // Observers of every draw, called with the vertices before the draw is
  // recorded (a checker between the shell and the device); none after
  // headless_reset().
  void (*on_draw)(const Vertex* vertices, int count);
  void (*on_draw_world)(const WorldVertex* vertices, int count);

  // Audio.
  bool audio_available;
  bool audio_open;
  int16_t* audio_blocks[4];
  bool audio_done[4];
  std::vector<int> audio_writes;      // block indices in write order (keep_history)
  std::vector<int16_t> audio_played;  // samples of blocks the test completed (keep_history)
  int audio_waits;
  uint32_t last_audio_wait_ms;
  void (*on_audio_wait)();
  bool audio_closed;
  // The delivery the platform reports: push (the default, the output thread
  // and the blocks above) or pull (the test calls audio_pull as the device's
  // callback would; platform_audio_play only records that pulls may begin).
  bool audio_pulls;
  bool audio_playing;

  // Histories: the sleeps, the audio writes and the played samples grow by
  // every pass and every block. A long run (hours of simulated play) turns
  // this off so that the machine stays at a fixed size and allocates
  // nothing while the game runs; the counters and the call log (`record`)
  // are unaffected. On after headless_reset().
  bool keep_history;

  // Thread: run for real, or only recorded.
  bool run_threads;
  bool thread_started;
  bool thread_joined;
  int (*thread_body)();
};
extern HeadlessPlatform headless;

// A fresh machine: 1920 x 1080 screen and client, everything working,
// recording on, no audio device completing blocks on its own.
void headless_reset();
void headless_push(const HeadlessEvent& e);
void headless_key_down(uint32_t code, bool repeat = false, bool sys = false);
void headless_key_up(uint32_t code);
void headless_pointer(int event, float x, float y);
// A finger's down, move or up (TouchEvent), delivered by the next drain.
void headless_touch(int event, int finger, float x, float y);
void headless_close();
void headless_focus_lost();
// Scripted pads, delivered by the next drain as a platform reports them.
void headless_pad_connect(int pad);
void headless_pad_disconnect(int pad);
void headless_pad_button(int pad, int button, bool down);
void headless_pad_stick(int pad, float x, float y);
void headless_pad_trigger(int pad, float value);
// Advances the counter by seconds (rounded to whole ticks).
void headless_advance(double seconds);
// Marks audio block index as played: its samples are appended to
// audio_played and its done flag set.
void headless_audio_complete(int index);
// Clears the call log and the recorded vertices.
void headless_clear_log();
// Appends one call to the record (when recording), with the blend current:
// the 2D and the 3D services record through it. Null when not recording.
HeadlessCall* headless_log_call(int kind, int a = 0, int b = 0, int c = 0, int d = 0);
// Number of recorded calls of one kind.
int headless_count(int kind);
