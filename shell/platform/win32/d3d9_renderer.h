// The Direct3D 9 renderer behind the seam's graphics services, shared by
// every host that can give it a window: the Win32 platform's game window
// (win32_platform.cpp) and a hidden window of the capture tool on the
// headless system half (tools/capture).
//
// The host makes the window and hands it over before the shell creates the
// device; everything else (the API object, the device with its present
// parameters, status and reset, the frame bracket, viewport and clear, the
// atlas texture, the 2D state, blending, triangle lists and the 3D
// services) is the seam's functions in d3d9_renderer.cpp.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

// Where a finished frame goes: shown in the window, or kept in the back
// buffer (present does nothing) for d3d9_read_back_buffer_rgb to read.
enum D3d9Output { D3D9_PRESENT = 0, D3D9_KEEP_IN_BACK_BUFFER = 1 };

// The window the device is created on and, with D3D9_PRESENT, presents to.
void d3d9_renderer_set_window(HWND window, int output);

// Reads the back buffer into rgb (w x h x 3 bytes, red, green, blue), top
// row first: GetRenderTargetData into a surface in system memory, then a
// read lock of it. False when there is no device, the back buffer is not
// w x h in X8R8G8B8 or A8R8G8B8, or a call fails; the reason is in
// d3d9_renderer_error().
bool d3d9_read_back_buffer_rgb(int w, int h, uint8_t* rgb);

// While set, clears and draw calls are left out and everything else (render
// states, transforms, textures, meshes) is done as always, so that the
// device is in the same state after a frame whether it was drawn or not: a
// host that reads only some frames (the capture tool) sets it for the
// others.
void d3d9_renderer_skip_draws(bool skip);

// Why the last failing call failed, or "".
const char* d3d9_renderer_error();
