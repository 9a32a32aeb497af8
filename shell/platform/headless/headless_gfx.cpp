// Headless platform, graphics half: a recording renderer.
//
// What it is: a device that draws nothing and remembers everything: every
// call in order with its arguments and the blend mode current at the time,
// and the vertices of every draw. A test scripts its failures: the API
// missing, any of the three creation attempts failing, the device lost or
// waiting for a reset, resets failing, the texture not created or not
// locked. The texture memory is real, with a pitch wider than a row, so the
// upload's pitch handling is visible.
// Limits: no rasterisation; pixels are the OpenGL path's business.
// Dependencies: the C++ standard library.
#include "shell/platform/headless/headless.h"

// The locked texture's row pitch: wider than the 2048 bytes of a row.
static const int HEADLESS_TEXTURE_PITCH = 2048 + 64;

void headless_reset_gfx3d();

void headless_reset_gfx() {
  headless_reset_gfx3d();
  headless.gfx_available = true;
  for (int i = 0; i < 3; ++i) headless.create_fails[i] = false;
  headless.create_attempts = 0;
  headless.device_status = DEVICE_OK;
  headless.reset_failures = 0;
  headless.texture_create_fails = false;
  headless.texture_lock_fails = false;
  headless.device_exists = false;
  headless.gfx_open = false;
  headless.texture_exists = false;
  headless.texture.clear();
  headless.texture_pitch = HEADLESS_TEXTURE_PITCH;
  headless.last_params = PresentParams{0, 0, 0};
  headless.record = true;
  headless.calls.clear();
  headless.draw_vertices.clear();
  headless.device_blend = -1;
  headless.draw_calls = 0;
  headless.drawn_vertices = 0;
  headless.frames_presented = 0;
  headless.on_draw = nullptr;
  headless.on_draw_world = nullptr;
}

void headless_clear_log() {
  headless.calls.clear();
  headless.draw_vertices.clear();
  headless.world_vertices.clear();
}

int headless_count(int kind) {
  int n = 0;
  for (const HeadlessCall& c : headless.calls) n += c.kind == kind;
  return n;
}

HeadlessCall* headless_log_call(int kind, int a, int b, int c, int d) {
  if (!headless.record) return nullptr;
  HeadlessCall call = {};
  call.kind = kind;
  call.a = a;
  call.b = b;
  call.c = c;
  call.d = d;
  call.blend = headless.device_blend;
  call.first = -1;
  headless.calls.push_back(call);
  return &headless.calls.back();
}

// The headless platform stands for Windows in the tests: its failures read
// as Direct3D 9's.
const char* platform_gfx_unavailable_text() {
  return "Direct3D 9 is not available.";
}
const char* platform_no_device_text() {
  return "Could not create a Direct3D 9 device.";
}

bool platform_gfx_open() {
  headless_log_call(HCALL_GFX_OPEN, headless.gfx_available);
  headless.gfx_open = headless.gfx_available;
  return headless.gfx_open;
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  const int attempt = headless.create_attempts++;
  const bool fails = attempt < 3 && headless.create_fails[attempt];
  headless_log_call(HCALL_DEVICE_CREATE, params.back_buffer_width, params.back_buffer_height,
                    hardware_vertex_processing, params.depth_format);
  if (fails) return false;
  headless.device_exists = true;
  headless.last_params = params;
  return true;
}

int platform_device_status() {
  return headless.device_status;
}

bool platform_device_reset(const PresentParams& params) {
  bool ok = true;
  if (headless.reset_failures > 0) {
    headless.reset_failures--;
    ok = false;
  }
  headless_log_call(HCALL_RESET, params.back_buffer_width, params.back_buffer_height, ok);
  if (ok) {
    headless.last_params = params;
    headless.device_status = DEVICE_OK;
  }
  return ok;
}

void platform_begin_scene() {
  headless_log_call(HCALL_BEGIN_SCENE);
}
void platform_end_scene() {
  headless_log_call(HCALL_END_SCENE);
}

void platform_present() {
  headless_log_call(HCALL_PRESENT);
  headless.frames_presented++;
  headless.ticks += headless.frame_ticks;
}

void platform_set_viewport(int x, int y, int w, int h) {
  headless_log_call(HCALL_VIEWPORT, x, y, w, h);
}

void platform_clear(Color color, float depth, uint32_t stencil) {
  HeadlessCall* c = headless_log_call(HCALL_CLEAR, (int)stencil);
  if (c != nullptr) {
    c->color = color;
    c->depth = depth;
  }
}

void platform_device_release() {
  headless_log_call(HCALL_DEVICE_RELEASE);
  headless.device_exists = false;
}

void platform_gfx_close() {
  headless_log_call(HCALL_GFX_CLOSE);
  headless.gfx_open = false;
}

bool platform_texture_create() {
  headless_log_call(HCALL_TEXTURE_CREATE, !headless.texture_create_fails);
  if (headless.texture_create_fails) return false;
  headless.texture.assign((size_t)headless.texture_pitch / 4 * ATLAS_SIZE, 0xDEADBEEFu);
  headless.texture_exists = true;
  return true;
}

uint8_t* platform_texture_lock(int* pitch) {
  headless_log_call(HCALL_TEXTURE_LOCK, !headless.texture_lock_fails);
  if (headless.texture_lock_fails || !headless.texture_exists) return nullptr;
  *pitch = headless.texture_pitch;
  return reinterpret_cast<uint8_t*>(headless.texture.data());
}

void platform_texture_unlock() {
  headless_log_call(HCALL_TEXTURE_UNLOCK);
}

void platform_texture_release() {
  headless_log_call(HCALL_TEXTURE_RELEASE);
  headless.texture_exists = false;
}

void platform_set_2d_state(bool with_texture) {
  headless_log_call(HCALL_STATE_2D, with_texture);
}

void platform_set_blend(int mode) {
  headless.device_blend = mode;
  headless_log_call(HCALL_BLEND, mode);
}

void platform_draw_triangles(const Vertex* vertices, int count) {
  if (headless.on_draw) headless.on_draw(vertices, count);
  headless.draw_calls++;
  headless.drawn_vertices += count;
  HeadlessCall* c = headless_log_call(HCALL_DRAW, count);
  if (c != nullptr) {
    c->first = (int)headless.draw_vertices.size();
    headless.draw_vertices.insert(headless.draw_vertices.end(), vertices, vertices + count);
  }
}
