// The browser platform: the shell in a web page, built with Emscripten.
//
// What it is: the seam's system services as the browser's. One canvas
// (#canvas) fills the page; its drawing buffer has the page's size in device
// pixels (CSS size times the device-pixel ratio, so that HiDPI phones draw
// sharp), follows every resize and orientation change, and the shell
// letterboxes the 1280 x 720 canvas into it as into a desktop window. A
// WebGL 2 context on it is drawn by the shared OpenGL renderer
// (shell/platform/gl, its shaders as GLSL ES 3.00). The browser's frame
// callback runs one pass of the shell's loop (web_main.cpp), so the fixed
// steps, the 0.1 s clamp and the four-step limit are the shell's; nothing
// here sleeps (the browser paces the frames). The sound is a Web Audio
// context at 22050 Hz, mono (resampled by the page where the browser gives
// another rate), whose audio worklet plays the shell's blocks, taken whole
// through audio_pull_block and posted to it, or a script processor where
// there is no worklet (web_sound.js); browsers start such a context only
// after a gesture of the player, so the page resumes it on the first key,
// click or touch, and it is suspended while the page is hidden.
// Every browser event becomes a call of the shell's input rules, at once
// (the page has one thread, so an event never lands inside a pass):
//   keydown / keyup     -> shell_key_down / shell_key_up by KeyboardEvent.code
//                          (web_input.cpp); the keys the games use keep
//                          their default actions from the page
//   blur, page hidden   -> shell_hidden: every key and finger up, a running
//                          round pauses
//   mouse               -> shell_pointer in drawing-buffer pixels
//   fingers             -> shell_touch in drawing-buffer pixels: the first
//                          steers as the pointer, another is the action
//   the page's size     -> shell_display_change, when a pass finds it
//                          changed (resizes, turns, another density)
//   game pads           -> read each pass through the Gamepad API
//                          (web_input.cpp: the standard layout, or the
//                          stick and first buttons of another)
// Limits: the page cannot close itself, so Alt+F4 and the like are the
// browser's, never the game's. A lost WebGL context lets go of every key
// and finger and pauses a running round, as a hidden page does, and skips
// frames until the browser gives it back; the renderer's objects are then
// made anew and the atlas and meshes uploaded again from the renderer's
// copies. The drawing buffer is never asked to be larger than the browser
// gives: past its limit the canvas keeps the largest size it was given, at
// the page's shape, and the page's CSS stretches it. Without WebGL 2
// start-up fails with the shell's message shown on the page; without Web
// Audio the game runs silent.
// Dependencies: Emscripten's html5.h, WebGL 2, Web Audio, web_library.js.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "shell/platform/pads.h"
#include "shell/platform/web/web_gl.h"
#include "shell/platform/web/web_input.h"
#include "shell/shell.h"

// The page's half, in web_library.js.
extern "C" {
bool web_audio_open(int sample_rate);
void web_audio_play();
void web_audio_close();
void web_show_message(const char* caption, const char* text);
}

static const char* const CANVAS = "#canvas";

// The platform's whole state.
struct WebPlatform {
  intptr_t context;
  bool context_lost;      // the browser took the WebGL context away
  bool context_restored;  // ... and gave it back; the renderer is to be made anew
  int buffer_limit_w;     // the largest drawing buffer the browser gave, once it
  int buffer_limit_h;     // gave less than asked; 0 until then
  bool pad_connected[PAD_SLOTS];
  float audio_out[BLOCK_SAMPLES];  // one block, as the page's sound wants it
  int16_t audio_pull[BLOCK_SAMPLES];
};
static WebPlatform web = {0, false, false, 0, 0, {}, {}, {}};

// ---------------------------------------------------------------------------
// Time: the page's clock in microseconds.

uint64_t platform_counter() {
  return (uint64_t)(emscripten_get_now() * 1000.0);
}
uint64_t platform_counter_frequency() {
  return 1000000u;
}
// The wall clock's milliseconds: a page has no time since boot, and the
// time since it opened would give every visit the same seed.
uint32_t platform_tick_count() {
  return (uint32_t)(uint64_t)emscripten_date_now();
}
// The browser paces the frames; the page never blocks.
void platform_sleep(uint32_t ms) {
  (void)ms;
}
void platform_timer_period_begin() {}
void platform_timer_period_end() {}

// ---------------------------------------------------------------------------
// The canvas and the page's events.

// The page's size in device pixels (the canvas fills it).
void platform_screen_size(int* w, int* h) {
  double cw = 0.0, ch = 0.0;
  emscripten_get_element_css_size(CANVAS, &cw, &ch);
  const double ratio = emscripten_get_device_pixel_ratio();
  *w = (int)std::lround(cw * ratio);
  *h = (int)std::lround(ch * ratio);
  // Within the browser's limit, at the page's shape.
  if (web.buffer_limit_w > 0 && web.buffer_limit_h > 0 &&
      (*w > web.buffer_limit_w || *h > web.buffer_limit_h)) {
    const double s =
        std::fmin((double)web.buffer_limit_w / (double)*w, (double)web.buffer_limit_h / (double)*h);
    *w = (int)std::floor((double)*w * s);
    *h = (int)std::floor((double)*h * s);
    if (*w < 1) *w = 1;
    if (*h < 1) *h = 1;
  }
}

// The canvas at w x h, or at the drawing buffer the browser gave for it
// when that is smaller (each browser has a largest one): the canvas then
// takes the buffer's size, so that the shell draws into exactly the pixels
// there are, and the limit is kept for platform_screen_size.
static void set_canvas_size(int w, int h) {
  emscripten_set_canvas_element_size(CANVAS, w, h);
  if (web.context == 0) return;
  int bw = 0, bh = 0;
  if (emscripten_webgl_get_drawing_buffer_size((EMSCRIPTEN_WEBGL_CONTEXT_HANDLE)web.context, &bw,
                                               &bh) != EMSCRIPTEN_RESULT_SUCCESS) {
    return;
  }
  if (bw <= 0 || bh <= 0 || (bw >= w && bh >= h)) return;
  web.buffer_limit_w = bw;
  web.buffer_limit_h = bh;
  emscripten_set_canvas_element_size(CANVAS, bw, bh);
}

static void pointer_at(int event, double css_x, double css_y) {
  double cw = 0.0, ch = 0.0;
  emscripten_get_element_css_size(CANVAS, &cw, &ch);
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(CANVAS, &w, &h);
  const double sx = cw > 0.0 ? (double)w / cw : 1.0;
  const double sy = ch > 0.0 ? (double)h / ch : 1.0;
  shell_pointer(event, (float)(css_x * sx), (float)(css_y * sy));
}

static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
  const uint32_t vk = web_virtual_key(e->code);
  if (vk == 0) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    shell_key_down(vk, e->repeat != 0, false);
  } else {
    shell_key_up(vk);
  }
  return web_key_is_game_key(vk, e->ctrlKey || e->metaKey) ? EM_TRUE : EM_FALSE;
}

static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
  shell_hidden();
  return EM_FALSE;
}

static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) shell_hidden();
  return EM_FALSE;
}

// The canvas sits at the page's top left, so client coordinates are the
// canvas's. Moves and releases are followed over the whole page, so that a
// drag that leaves the canvas still ends.
static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    pointer_at(POINTER_MOVE, (double)e->clientX, (double)e->clientY);
    return EM_FALSE;
  }
  if (e->button != 0) return EM_FALSE;
  pointer_at(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? POINTER_DOWN : POINTER_UP, (double)e->clientX,
             (double)e->clientY);
  return EM_FALSE;
}

// Every finger that changed, by its identifier, to the shell's touch rule
// (a cancelled touch lifts). Touches keep the page from scrolling, zooming
// and making mouse events.
static EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
  int event = TOUCH_MOVE;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) event = TOUCH_DOWN;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) event = TOUCH_UP;
  double cw = 0.0, ch = 0.0;
  emscripten_get_element_css_size(CANVAS, &cw, &ch);
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(CANVAS, &w, &h);
  const double sx = cw > 0.0 ? (double)w / cw : 1.0;
  const double sy = ch > 0.0 ? (double)h / ch : 1.0;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    shell_touch(event, (int64_t)t.identifier, (float)((double)t.clientX * sx),
                (float)((double)t.clientY * sy));
  }
  return EM_TRUE;
}

// Playing on blind is no play: every key and finger lets go and a running
// round pauses, as when the page is hidden.
static EM_BOOL on_context_lost(int, const void*, void*) {
  web.context_lost = true;
  shell_hidden();
  return EM_TRUE;  // the browser may give it back
}

static EM_BOOL on_context_restored(int, const void*, void*) {
  web.context_lost = false;
  web.context_restored = true;
  return EM_TRUE;
}

void platform_window_create(const char* caption, int w, int h) {
  emscripten_set_window_title(caption);
  set_canvas_size(w, h);
  const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(page, nullptr, EM_TRUE, on_key);
  emscripten_set_keyup_callback(page, nullptr, EM_TRUE, on_key);
  emscripten_set_blur_callback(page, nullptr, EM_TRUE, on_blur);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on_visibility);
  emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mousemove_callback(page, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mouseup_callback(page, nullptr, EM_TRUE, on_mouse);
  emscripten_set_touchstart_callback(CANVAS, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(CANVAS, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(CANVAS, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(CANVAS, nullptr, EM_TRUE, on_touch);
  emscripten_set_webglcontextlost_callback(CANVAS, nullptr, EM_TRUE,
                                           (em_webgl_context_callback)on_context_lost);
  emscripten_set_webglcontextrestored_callback(CANVAS, nullptr, EM_TRUE,
                                               (em_webgl_context_callback)on_context_restored);
}

void platform_window_set_size(int w, int h) {
  if (w > 0 && h > 0) set_canvas_size(w, h);
}

void platform_client_size(int* w, int* h) {
  *w = 0;
  *h = 0;
  emscripten_get_canvas_element_size(CANVAS, w, h);
}

static void read_pads() {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  const int count = emscripten_get_num_gamepads();
  for (int slot = 0; slot < PAD_SLOTS; ++slot) {
    WebPadReading r = {};
    EmscriptenGamepadEvent g;
    if (slot < count && emscripten_get_gamepad_status(slot, &g) == EMSCRIPTEN_RESULT_SUCCESS &&
        g.connected) {
      r.connected = true;
      r.standard = std::strcmp(g.mapping, "standard") == 0;
      for (int b = 0; b < WEB_PAD_BUTTONS && b < g.numButtons; ++b) {
        r.pressed[b] = g.digitalButton[b] != 0;
      }
      if (r.standard && g.numButtons > 7) r.right_trigger = (float)g.analogButton[7];
      if (g.numAxes > 1) {
        r.stick_x = (float)g.axis[0];
        r.stick_y = (float)g.axis[1];
      }
    }
    web_pad_report(slot, r, &web.pad_connected[slot]);
  }
}

// The page's size or its device-pixel ratio changed (a resize, a phone
// turned, a window moved to a screen of another density): the canvas is
// fitted to it before the pass draws. Read once a pass rather than on the
// resize and orientation events, since a change of density sends neither.
static void display_check() {
  int sw = 0, sh = 0, cw = 0, ch = 0;
  platform_screen_size(&sw, &sh);
  platform_client_size(&cw, &ch);
  if (sw > 0 && sh > 0 && (sw != cw || sh != ch)) shell_display_change();
}

// Keys, the pointer and the page come as events of their own; the pads and
// the page's size are read here, once a pass.
void platform_pump_messages() {
  read_pads();
  display_check();
}

void platform_message_box(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  web_show_message(caption, text);
}

// The page follows the mouse everywhere by itself.
void platform_capture_pointer(bool on) {
  (void)on;
}
void platform_set_arrow_cursor() {}

// ---------------------------------------------------------------------------
// Graphics device: a WebGL 2 context on the canvas.

bool platform_gfx_open() {
  return true;
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  (void)hardware_vertex_processing;
  if (web.context == 0) {
    web.context = web_gl_context_create(CANVAS, params.depth_format != DEPTH_D16);
    if (web.context == 0) return false;
    // The canvas was sized before there was a buffer to compare with.
    int w = 0, h = 0;
    platform_client_size(&w, &h);
    set_canvas_size(w, h);
  }
  if (!gl_renderer_init(web_gl_lookup, true)) {
    std::fprintf(stderr, "WebGL 2: %s\n", gl_renderer_error());
    return false;
  }
  gl_renderer_set_target_size(params.back_buffer_width, params.back_buffer_height);
  return true;
}

int platform_device_status() {
  if (web.context_lost) return DEVICE_LOST;
  if (web.context_restored) return DEVICE_NOT_RESET;
  return DEVICE_OK;
}

// After a restore every object of the old context is gone: the renderer is
// made anew and uploads its copies of the atlas and the meshes.
bool platform_device_reset(const PresentParams& params) {
  if (web.context_restored) {
    if (!gl_renderer_restore(web_gl_lookup)) return false;
    web.context_restored = false;
  }
  gl_renderer_set_target_size(params.back_buffer_width, params.back_buffer_height);
  return true;
}

// The browser shows the drawing buffer when the frame callback returns.
void platform_present() {}

void platform_device_release() {
  if (web.context == 0) return;
  gl_renderer_shutdown();
  web_gl_context_destroy(web.context);
  web.context = 0;
}

void platform_gfx_close() {}

// ---------------------------------------------------------------------------
// Audio sink: the page's worklet or script processor pulls whole blocks.

int platform_audio_delivery() {
  return AUDIO_PULL;
}

bool platform_audio_open() {
  return web_audio_open(SAMPLE_RATE);
}

void platform_audio_play() {
  web_audio_play();
}

void platform_audio_close() {
  web_audio_close();
}

// Called by the page's sound (web_sound.js) for each block it queues: the
// rotation's next block (audio_pull_block) as floats in -1..1, in memory the
// page copies from.
extern "C" EMSCRIPTEN_KEEPALIVE float* web_audio_block() {
  audio_pull_block(web.audio_pull);
  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    web.audio_out[i] = (float)web.audio_pull[i] * (1.0f / 32768.0f);
  }
  return web.audio_out;
}
