// The SDL2 platform: the shell on Linux, and on anything else SDL2 runs on.
//
// What it is: the seam's system services as SDL2 calls. A borderless window
// over the primary display with the game's caption and the arrow cursor; an
// OpenGL 3.3 core context on it, drawn by the shared OpenGL renderer
// (shell/platform/gl), presented with a swap interval of 1 where the driver
// offers one; SDL's performance counter and delay for time; SDL audio at
// 22050 Hz, mono, signed 16-bit, its callback pulling the shell's four
// blocks of 512 samples in rotation (audio_pull), so that no thread of ours
// runs beside SDL's own.
// Every window message becomes a call of the shell's input rules:
//   key down / up      -> shell_key_down (virtual-key code, SDL's repeat flag
//                         as the repeat bit, Alt held as a system key, so
//                         Alt+F4 ends the program) / shell_key_up
//   focus lost         -> shell_focus_lost
//   quit, close        -> shell_close (SIGTERM and SIGINT arrive as quit)
//   mouse              -> shell_pointer in back-buffer pixels
//   fingers            -> shell_touch in back-buffer pixels (the first
//                         steers as the pointer, a second is the action);
//                         SDL's mouse events made up from fingers are left
//                         out
//   display changes    -> shell_display_change
// Window resizes need no message: the shell reads platform_client_size, the
// drawable size, every frame.
// Limits: the GL "device" is never lost, so its status is always usable and
// a reset only records the new size; the three creation attempts differ
// only in the depth buffer (24 bits with 8 of stencil, then at least 16
// bits without stencil), since GL has no choice of vertex processing. The
// depth buffer is part of the window's pixel format, which SDL fixes when
// the window is made, so an attempt with another depth buffer makes a new
// window with it (the old one goes once the new one exists). Under a compositor or Xvfb the swap
// interval may be refused or ignored, and the loop's own pacing keeps the
// rate. The timer period calls do nothing: Linux sleeps are already accurate
// to a millisecond. A display-resolution change is noticed through SDL's
// display events and by comparing the display's bounds at every drain.
// When no sound device opens the game runs silent and says so in one line
// (libasound's own lines are kept quiet: sdl_alsa.cpp). When no display
// answers, SDL would fall back on its offscreen or dummy video driver and
// the game would run unseen; the program entry refuses to start then, unless
// SDL_VIDEODRIVER asked for that driver. When the X display goes
// away (the server ends, the connection breaks) the loop ends as on a close
// (shell_close), so that shutdown closes the sound device and releases the
// graphics device as after any close. From then on no messages are drained and
// nothing is presented; the context's release is all that still reaches
// the dead display, and Xlib, told not to end the process, answers it at
// once (sdl_x11.cpp). The program entry reports the loss, exit code 1.
// Dependencies: SDL2 (video, events, audio, timer), OpenGL through SDL's
// context.
#include "shell/platform/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "shell/platform/sdl/sdl_alsa.h"
#include "shell/platform/sdl/sdl_keys.h"
#include "shell/platform/sdl/sdl_pads.h"
#include "shell/platform/sdl/sdl_x11.h"
#include "shell/shell.h"

// The platform's whole state.
struct SdlPlatform {
  bool video_ready;
  bool audio_subsystem_ready;
  SDL_Window* window;
  int window_depth;  // DepthFormat the window's pixel format was chosen with
  char caption[256];
  int window_w, window_h;  // the size asked for, for a window made anew
  bool display_lost;       // the connection to the display broke
  SDL_GLContext context;
  SDL_Cursor* arrow;
  int display_w, display_h;  // the display's bounds when last looked at

  // Audio sink: the device, pulling through the shell's audio_pull.
  SDL_AudioDeviceID audio_device;
  bool silence_reported;  // the line saying the game runs silent was printed
};
static SdlPlatform sdl;
SdlTestHooks sdl_test_hooks;

static bool video_init() {
  if (!sdl.video_ready) sdl.video_ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return sdl.video_ready;
}

// True when `driver` is one of the names in SDL's video driver hint (the
// SDL_VIDEODRIVER variable: one name, or several separated by commas).
static bool video_driver_asked_for(const char* driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (hint == nullptr) return false;
  const size_t length = SDL_strlen(driver);
  const char* item = hint;
  while (*item != '\0') {
    const char* end = item;
    while (*end != '\0' && *end != ',') ++end;
    if ((size_t)(end - item) == length && SDL_strncasecmp(item, driver, length) == 0) return true;
    item = *end == ',' ? end + 1 : end;
  }
  return false;
}

bool sdl_no_display() {
  if (!video_init()) return false;  // no driver at all: the device's failure says so
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) {
    return false;
  }
  return !video_driver_asked_for(driver);
}

// ---------------------------------------------------------------------------
// Time.

uint64_t platform_counter() {
  return SDL_GetPerformanceCounter();
}
uint64_t platform_counter_frequency() {
  return SDL_GetPerformanceFrequency();
}

// SDL's own tick count starts with the library, which would give every run
// the same seed; the performance counter runs from boot, like Windows's.
uint32_t platform_tick_count() {
  const uint64_t per_ms = SDL_GetPerformanceFrequency() / 1000u;
  return (uint32_t)(SDL_GetPerformanceCounter() / (per_ms > 0 ? per_ms : 1u));
}

void platform_sleep(uint32_t ms) {
  SDL_Delay(ms);
}
void platform_timer_period_begin() {}
void platform_timer_period_end() {}

// ---------------------------------------------------------------------------
// Window and messages.

void platform_screen_size(int* w, int* h) {
  *w = 0;
  *h = 0;
  SDL_Rect r;
  if (video_init() && SDL_GetDisplayBounds(0, &r) == 0) {
    *w = r.w;
    *h = r.h;
  }
}

// The context's format, asked for before a window is made: an
// X8R8G8B8-like back buffer (no alpha, so a compositor never shows the
// window through), double buffered, with the depth buffer of the device's
// depth format: 24 bits and 8 of stencil, or 16 bits (at least) and none.
static void set_context_format(int depth_format) {
  const bool d16 = depth_format == DEPTH_D16;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, d16 ? 16 : 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, d16 ? 0 : 8);
}

// Called from inside the Xlib call that found the connection broken: the
// loop ends as after a close.
static void display_lost() {
  if (sdl.display_lost) return;
  sdl.display_lost = true;
  shell_close();
}

bool sdl_display_lost() {
  return sdl.display_lost;
}

// Makes the window with a pixel format for the given depth format. A new
// window replaces the old one only once it exists, so a refused format
// leaves the window there was.
static bool open_window(int depth_format) {
  set_context_format(depth_format);
  SDL_Window* made = SDL_CreateWindow(
      sdl.caption, 0, 0, sdl.window_w, sdl.window_h,
      SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (made == nullptr) return false;
  if (sdl.window != nullptr) SDL_DestroyWindow(sdl.window);
  sdl.window = made;
  sdl.window_depth = depth_format;
  sdl_x11_watch_display(made, display_lost);
  return true;
}

void platform_window_create(const char* caption, int w, int h) {
  // The audio subsystem starts here, with the window, so that start-up only
  // opens its device.
  sdl_alsa_quiet();
  sdl.audio_subsystem_ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  sdl_pads_open();
  if (!video_init()) return;
  std::snprintf(sdl.caption, sizeof sdl.caption, "%s", caption);
  sdl.window_w = w;
  sdl.window_h = h;
  // The first attempt's format; a display that has none such still gets a
  // window, with the last attempt's.
  if (!open_window(DEPTH_D24S8)) open_window(DEPTH_D16);
  sdl.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (sdl.arrow != nullptr) SDL_SetCursor(sdl.arrow);
  platform_screen_size(&sdl.display_w, &sdl.display_h);
}

void platform_window_set_size(int w, int h) {
  sdl.window_w = w;
  sdl.window_h = h;
  if (sdl.window == nullptr) return;
  SDL_SetWindowPosition(sdl.window, 0, 0);
  SDL_SetWindowSize(sdl.window, w, h);
}

void platform_client_size(int* w, int* h) {
  *w = 0;
  *h = 0;
  if (sdl.window != nullptr) SDL_GL_GetDrawableSize(sdl.window, w, h);
}

// Mouse positions come in window units; on a HiDPI display the drawable has
// more pixels than the window has units.
static void pointer_scale(float* sx, float* sy) {
  *sx = 1.0f;
  *sy = 1.0f;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(sdl.window, &ww, &wh);
  SDL_GL_GetDrawableSize(sdl.window, &dw, &dh);
  if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
    *sx = (float)dw / (float)ww;
    *sy = (float)dh / (float)wh;
  }
}

static void key_event(const SDL_KeyboardEvent& key, bool down) {
  const uint32_t code = sdl_virtual_key(key.keysym.scancode, key.keysym.sym);
  if (code == 0) return;
  if (down) {
    shell_key_down(code, key.repeat != 0, sdl_is_sys_key(code, key.keysym.mod));
  } else {
    shell_key_up(code);
  }
}

bool sdl_finger_event(const SDL_Event& e, int w, int h) {
  int event = 0;
  switch (e.type) {
    case SDL_FINGERDOWN:
      event = TOUCH_DOWN;
      break;
    case SDL_FINGERMOTION:
      event = TOUCH_MOVE;
      break;
    case SDL_FINGERUP:
      event = TOUCH_UP;
      break;
    default:
      return false;
  }
  // A finger is named by its touch device and its number there.
  const int64_t id =
      (int64_t)((uint64_t)e.tfinger.fingerId * 16u + ((uint64_t)e.tfinger.touchId & 15u));
  shell_touch(event, id, e.tfinger.x * (float)w, e.tfinger.y * (float)h);
  return true;
}

static void display_check() {
  int w = 0, h = 0;
  platform_screen_size(&w, &h);
  if (w <= 0 || h <= 0 || (w == sdl.display_w && h == sdl.display_h)) return;
  sdl.display_w = w;
  sdl.display_h = h;
  shell_display_change();
}

void platform_pump_messages() {
  if (!sdl.video_ready || sdl.display_lost) return;
  float sx = 1.0f, sy = 1.0f;
  if (sdl.window != nullptr) pointer_scale(&sx, &sy);
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        shell_close();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            shell_close();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            shell_focus_lost();
            break;
          case SDL_WINDOWEVENT_ENTER:
            shell_set_cursor(true);
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            display_check();
            break;
          default:
            break;
        }
        break;
      case SDL_DISPLAYEVENT:
        display_check();
        break;
      case SDL_KEYDOWN:
        key_event(e.key, true);
        break;
      case SDL_KEYUP:
        key_event(e.key, false);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        shell_pointer(POINTER_MOVE, (float)e.motion.x * sx, (float)e.motion.y * sy);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT) {
          shell_pointer(POINTER_DOWN, (float)e.button.x * sx, (float)e.button.y * sy);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT) {
          shell_pointer(POINTER_UP, (float)e.button.x * sx, (float)e.button.y * sy);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int w = 0, h = 0;
        platform_client_size(&w, &h);
        sdl_finger_event(e, w, h);
        break;
      }
      default:
        sdl_pad_event(e);
        break;
    }
  }
  display_check();
}

// The text goes to the error stream, for a game started from a terminal,
// and into a message box over the game's window, for one started from a
// menu, which has no terminal to read (the box waits for its button, as on
// Windows). A message box needs a display: without a window SDL would try
// helper programs (it forks, which can hang a threaded process), so then
// the error stream is all; a failed start is never silent.
void platform_message_box(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  if (sdl.window != nullptr) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdl.window);
  }
}

// Capture keeps the button-up coming when it is released outside the window.
void platform_capture_pointer(bool on) {
  SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void platform_set_arrow_cursor() {
  if (sdl.arrow != nullptr) SDL_SetCursor(sdl.arrow);
}

// ---------------------------------------------------------------------------
// Graphics device: an OpenGL context on the window.

bool platform_gfx_open() {
  return video_init() && SDL_GL_LoadLibrary(nullptr) == 0;
}

const char* platform_gfx_unavailable_text() {
  return "OpenGL 3.3 is not available.";
}
const char* platform_no_device_text() {
  return "Could not create an OpenGL 3.3 device.";
}

static void* gl_lookup(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  (void)hardware_vertex_processing;
  if (sdl_test_hooks.device_attempt != nullptr && !sdl_test_hooks.device_attempt(params)) {
    return false;
  }
  if (!sdl.video_ready) return false;
  // A window whose pixel format has another depth buffer cannot take this
  // one: the attempt gets a window of its own format.
  if (sdl.window == nullptr || sdl.window_depth != params.depth_format) {
    if (!open_window(params.depth_format)) return false;
  }
  set_context_format(params.depth_format);
  sdl.context = SDL_GL_CreateContext(sdl.window);
  if (sdl.context == nullptr) return false;
  if (SDL_GL_MakeCurrent(sdl.window, sdl.context) != 0 || !gl_renderer_init(gl_lookup, false)) {
    SDL_GL_DeleteContext(sdl.context);
    sdl.context = nullptr;
    return false;
  }
  SDL_GL_SetSwapInterval(1);  // refused or ignored on some drivers; pacing holds
  gl_renderer_set_target_size(params.back_buffer_width, params.back_buffer_height);
  return true;
}

int platform_device_status() {
  return DEVICE_OK;
}

// The drawable follows the window by itself; the renderer needs its height
// to place viewports.
bool platform_device_reset(const PresentParams& params) {
  gl_renderer_set_target_size(params.back_buffer_width, params.back_buffer_height);
  return true;
}

void platform_present() {
  if (sdl.window == nullptr || sdl.context == nullptr || sdl.display_lost) return;
  SDL_GL_SwapWindow(sdl.window);
  if (sdl_test_hooks.presented != nullptr) sdl_test_hooks.presented(SDL_GetPerformanceCounter());
}

void platform_device_release() {
  if (sdl.context == nullptr) return;
  gl_renderer_shutdown();
  SDL_GL_DeleteContext(sdl.context);
  sdl.context = nullptr;
}

void platform_gfx_close() {
  if (sdl.video_ready) SDL_GL_UnloadLibrary();
}

// ---------------------------------------------------------------------------
// Audio sink: SDL pulls, and every pull is the shell's (audio_pull), so no
// thread of ours runs.

int platform_audio_delivery() {
  return AUDIO_PULL;
}

// Runs on SDL's audio thread, under SDL's device lock.
void sdl_audio_fill(void* unused, uint8_t* stream, int bytes) {
  (void)unused;
  audio_pull(reinterpret_cast<int16_t*>(stream), bytes / (int)sizeof(int16_t));
}

static void SDLCALL audio_callback(void* user, Uint8* stream, int len) {
  sdl_audio_fill(user, stream, len);
}

// Without a device the game runs silent: one line says so, once.
static bool audio_unavailable() {
  if (!sdl.silence_reported) {
    sdl.silence_reported = true;
    std::fprintf(stderr, "%s: no sound device could be opened; the game runs silent.\n",
                 sdl.caption[0] != '\0' ? sdl.caption : "game");
  }
  return false;
}

// The device opens paused: the shell mixes its four blocks first.
bool platform_audio_open() {
  if (!sdl.audio_subsystem_ready) return audio_unavailable();
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = BLOCK_SAMPLES;
  want.callback = audio_callback;
  SDL_AudioSpec have;
  // No format changes allowed: SDL converts for the device if it must, and
  // the callback always sees 22050 Hz mono 16-bit.
  sdl.audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return sdl.audio_device != 0 || audio_unavailable();
}

void platform_audio_play() {
  if (sdl.audio_device != 0) SDL_PauseAudioDevice(sdl.audio_device, 0);
}

// Closing waits for a running callback and stops them for good.
void platform_audio_close() {
  if (sdl.audio_device != 0) {
    SDL_CloseAudioDevice(sdl.audio_device);
    sdl.audio_device = 0;
  }
}

void sdl_shutdown() {
  sdl_pads_close();
  if (sdl.audio_subsystem_ready) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdl.audio_subsystem_ready = false;
}
