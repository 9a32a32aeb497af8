// The OpenGL renderer behind the seam's drawing services, 2D and 3D, shared
// by every context that can host it: the SDL window (shell/platform/sdl) and
// an EGL surfaceless context rendering into a framebuffer object
// (tools/capture).
//
// The context's owner creates the context and makes it current, then calls
// gl_renderer_init; on a resize it tells the renderer the new target size;
// it presents by itself. Everything else (viewport, clear, atlas texture,
// 2D state, blend, triangle lists) is the seam's functions in
// gl_renderer.cpp, and the 3D services (transforms, light, material, fog,
// culling, the transparent pass, meshes in buffers that live as long as the
// renderer) are in gl_renderer3d.cpp.
#pragma once

#include <cstdint>

// The context's entry-point lookup (SDL_GL_GetProcAddress, eglGetProcAddress).
typedef void* (*GlProcLookup)(const char* name);

// Loads the entry points, compiles the programs (for an OpenGL 3.3 core
// context, or OpenGL ES 3.0 when `es` is set; the shader text differs only in
// its version line) and makes the vertex arrays and the stream buffers.
// False when an entry point is missing or a program does not build; the
// reason is in gl_renderer_error().
bool gl_renderer_init(GlProcLookup lookup, bool es);
// After the context was lost and given back (a browser's WebGL): every
// object made anew in the new context, the atlas uploaded again from its
// memory and every mesh from the renderer's copy of it.
bool gl_renderer_restore(GlProcLookup lookup);
// Deletes the renderer's objects, meshes included; the context must still be
// current.
void gl_renderer_shutdown();
const char* gl_renderer_error();
// The version string of the current context ("4.5 (Core Profile) Mesa ...").
const char* gl_renderer_version();

// The size of the target drawn into, in pixels. Viewports arrive with a
// top-left origin as on Direct3D 9 and are flipped to GL's bottom-left one
// with this height.
void gl_renderer_set_target_size(int w, int h);

// Swap interval and presentation are the context owner's; an offscreen
// owner renders into a framebuffer object made here: colour RGBA8 plus a
// depth buffer of 24 bits with 8 of stencil, or of 16 bits (depth_16).
bool gl_offscreen_create(int w, int h, bool depth_16);
void gl_offscreen_release();
// Reads the target's pixels into rgb (w x h x 3 bytes), top row first.
void gl_read_pixels_rgb(int w, int h, uint8_t* rgb);
// Waits until every queued command has been carried out.
void gl_finish();
// While set, clears and draw calls are left out and everything else (state,
// uniforms, uploads into the stream buffers, meshes, the atlas) is done as
// always, so that the device is in the same state after a frame whether it
// was drawn or not: a host that reads only some frames (the capture tool)
// sets it for the others. Init clears it.
void gl_renderer_skip_draws(bool skip);

// The GLSL body shared by both languages (without its version line), for
// tests that build it on a context of either kind.
extern const char* const GL_VERTEX_SHADER_BODY;
extern const char* const GL_FRAGMENT_SHADER_BODY;
extern const char* const GL_VERTEX_SHADER_3D_BODY;
extern const char* const GL_FRAGMENT_SHADER_3D_BODY;
