// The platform seam: the few operating-system services the shell needs.
//
// Free functions, one implementation per platform, chosen at link time:
//   shell/platform/win32     Win32 window, Direct3D 9, waveOut
//   shell/platform/sdl       SDL2 window and audio, OpenGL 3.3 core
//   shell/platform/headless  scripted clock and events, recording renderer,
//                            audio that the caller completes
// Every rule (the loop's arithmetic, the message rules, the letterbox, the
// device fallbacks and recovery, the audio block rotation) lives in shell/;
// a backend only makes system calls and reports their results.
#pragma once

#include <cstdint>

#include "shell/shell.h"

struct Vertex;
struct MeshVertex;
struct WorldVertex;
struct Scene3D;
struct Material3D;

// ---------------------------------------------------------------------------
// Time.

uint64_t platform_counter();            // monotonic high-resolution counter
uint64_t platform_counter_frequency();  // its ticks per second
uint32_t platform_tick_count();         // milliseconds since boot (the seed)
void platform_sleep(uint32_t ms);
void platform_timer_period_begin();  // 1 ms scheduler resolution
void platform_timer_period_end();

// ---------------------------------------------------------------------------
// Window and messages.

// The primary screen's size in pixels (may report 0 or less when unknown).
void platform_screen_size(int* w, int* h);
// Creates the borderless window at (0, 0) with the given size and shows it.
void platform_window_create(const char* caption, int w, int h);
// Moves and sizes the window to (0, 0, w, h) (display change).
void platform_window_set_size(int w, int h);
// Drains all pending messages; each one becomes a call of the shell's input
// rules (shell_key_down, shell_pointer, shell_close ...).
void platform_pump_messages();
// The window's client area in back-buffer pixels.
void platform_client_size(int* w, int* h);
void platform_message_box(const char* text, const char* caption);
void platform_capture_pointer(bool on);
void platform_set_arrow_cursor();

// ---------------------------------------------------------------------------
// Graphics device.

// The API object (Direct3DCreate9 on Windows). False: not available.
bool platform_gfx_open();
// One creation attempt with the given parameters.
bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing);
enum DeviceStatus { DEVICE_OK = 0, DEVICE_LOST = 1, DEVICE_NOT_RESET = 2 };
int platform_device_status();  // the cooperative-level test
bool platform_device_reset(const PresentParams& params);
void platform_begin_scene();
void platform_end_scene();
void platform_present();
void platform_set_viewport(int x, int y, int w, int h);  // depth range 0 to 1
// Clears target and depth buffer (and stencil) over the viewport.
void platform_clear(Color color, float depth, uint32_t stencil);
void platform_device_release();
void platform_gfx_close();

// The atlas texture: 512 x 512, one level, A8R8G8B8, survives resets.
bool platform_texture_create();
// Returns the level's memory and its row pitch in bytes, or null.
uint8_t* platform_texture_lock(int* pitch);
void platform_texture_unlock();
void platform_texture_release();

// The 2D state: pre-transformed vertices, the atlas (if it exists) times the
// vertex colour for colour and alpha, no depth test, no lighting, no culling,
// blending on, no fog, linear filtering, clamped addressing.
void platform_set_2d_state(bool with_texture);
// Source alpha / inverse source alpha, or source alpha / one.
void platform_set_blend(int mode);
// A triangle list of count vertices (a multiple of 3) from memory.
void platform_draw_triangles(const Vertex* vertices, int count);

// ---------------------------------------------------------------------------
// 3D services (shell/render3d.h). A game that uses them calls begin_frame()
// afterwards, which restores the complete 2D state.

// Row-major, row-vector 4 x 4 matrix for the world, view or projection stage.
void platform_set_transform(int kind, const float m[16]);
// The opaque pass's state and light 0 (see Scene3D).
void platform_begin_3d(const Scene3D& scene);
void platform_set_material(const Material3D& material);
// Vertex colours as the material's diffuse and ambient source, or not.
void platform_set_vertex_colors(bool on);
// Counter-clockwise faces culled (true) or no culling (false).
void platform_set_culling(bool cull_ccw);
// The transparent pass: lighting off, alpha blending (source alpha, inverse
// source alpha), depth writes off with the depth test kept, no culling, fog
// kept; stage 0 modulates the atlas with the vertex colour when textured.
void platform_begin_transparent_3d(bool textured);
void platform_set_depth_writes(bool on);
// Clears only the depth buffer, over the current viewport.
void platform_clear_depth(float depth);
// Static geometry kept by the device for the whole run and through resets:
// returns a handle, or -1 when the buffers could not be made.
int platform_mesh_create(const MeshVertex* vertices, int vertex_count, const uint16_t* indices,
                         int index_count);
void platform_draw_mesh(int mesh, int triangle_count);
// Triangle lists from memory.
void platform_draw_mesh_triangles(const MeshVertex* vertices, int vertex_count);
void platform_draw_world_triangles(const WorldVertex* vertices, int vertex_count);
// Gives back every mesh (at shutdown, before the device goes).
void platform_mesh_release_all();

// ---------------------------------------------------------------------------
// Audio sink: 22050 Hz, mono, signed 16-bit, four blocks of 512 samples in
// rotation, each reported back when the device has played it.

// Opens the default output device. False: no device, the program runs silent.
bool platform_audio_open();
// Ties block `index` (0..3) to its memory of BLOCK_SAMPLES samples.
void platform_audio_prepare(int index, int16_t* samples);
// Queues block `index` for playing.
void platform_audio_write(int index);
// True when the device has finished with block `index`.
bool platform_audio_done(int index);
void platform_audio_clear_done(int index);
// Waits for a finished block, at most ms milliseconds.
void platform_audio_wait(uint32_t ms);
// Stops the device, gives back all blocks, closes it.
void platform_audio_close();

// One extra thread, for the audio output.
void platform_thread_start(int (*body)());
// Waits until that thread has returned (no-op if it never started).
void platform_thread_join();
