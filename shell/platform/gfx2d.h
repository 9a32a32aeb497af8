// The 2D graphics seam: the device, its one texture (the atlas) and the
// state and draws of the canvas.
//
// What a backend owes: every function below, done by the graphics API and
// reported back. The device's creation attempts and their fallbacks, the
// recovery after a loss, the letterbox, the frame bracket and the batch are
// the shell's (shell/canvas.cpp, shell/batch.cpp): a backend makes one
// attempt when asked, reports the status it finds, and draws what it is
// given.
#pragma once

#include <cstdint>

#include "shell/color.h"
#include "shell/present_params.h"

struct Vertex;

// The API object (Direct3DCreate9 on Windows, the GL library elsewhere).
// False: not available.
bool platform_gfx_open();
// The two start-up failures in the graphics API's own words, each a
// sentence shown with the game's caption (platform_message_box): the API
// object not available, and no device from any of the creation attempts
// ("Direct3D 9 is not available." and "Could not create a Direct3D 9
// device." on Windows).
const char* platform_gfx_unavailable_text();
const char* platform_no_device_text();
// One creation attempt with the given parameters (hardware vertex
// processing is a request a backend without that choice ignores).
bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing);
enum DeviceStatus { DEVICE_OK = 0, DEVICE_LOST = 1, DEVICE_NOT_RESET = 2 };
// The device's state: usable, lost, or lost and ready to be reset. A device
// that is never lost always reports DEVICE_OK.
int platform_device_status();
bool platform_device_reset(const PresentParams& params);
void platform_begin_scene();
void platform_end_scene();
void platform_present();
void platform_set_viewport(int x, int y, int w, int h);  // depth range 0 to 1
// Clears target and depth buffer (and stencil) over the viewport.
void platform_clear(Color color, float depth, uint32_t stencil);
void platform_device_release();
void platform_gfx_close();

// The atlas texture: 512 x 512, one level, 8-bit alpha, red, green, blue
// (a 32-bit 0xAARRGGBB texel), kept through resets.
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
