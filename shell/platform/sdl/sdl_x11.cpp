// Losing the X display. Xlib takes a broken connection (the server ended,
// the socket closed) for a fatal error: its default handling prints a line
// and calls exit(1) from inside whichever call noticed it, so the shell's
// shutdown would never run, the audio thread would never be joined and the
// device never released. Since libX11 1.7 that exit can be replaced for a
// display (XSetIOErrorExitHandler); when the replacement returns, Xlib marks
// the display as broken and later calls on it return without waiting on the
// connection. The two handlers here report the loss and return; the
// platform then ends the loop the usual way. The I/O error
// handler is replaced as well because the default one prints Xlib's own
// line, and the program says what happened in its own words.
#include "shell/platform/sdl/sdl_x11.h"

#include <SDL2/SDL.h>

#if defined(HALVOK_SDL_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL2/SDL_syswm.h>

static void (*lost_callback)() = nullptr;
static Display* watched_display = nullptr;

static void report_loss() {
  if (lost_callback != nullptr) lost_callback();
}

static int on_io_error(Display* display) {
  (void)display;
  report_loss();
  return 0;
}

static void on_io_error_exit(Display* display, void* unused) {
  (void)display;
  (void)unused;
  report_loss();
}

bool sdl_x11_watch_display(SDL_Window* window, void (*on_lost)()) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
    return false;
  }
  lost_callback = on_lost;
  if (info.info.x11.display == watched_display) return true;
  watched_display = info.info.x11.display;
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(watched_display, on_io_error_exit, nullptr);
  return true;
}

#else

bool sdl_x11_watch_display(SDL_Window* window, void (*on_lost)()) {
  (void)window;
  (void)on_lost;
  return false;
}

#endif
