// See sdl_alsa.h. libasound's error printer is set through
// snd_lib_error_set_handler, taken from the library SDL loads itself: the
// program does not link libasound, so a machine without it still starts.
// The handle stays open for the program's life, so that the printer set
// here is the one SDL's copy of the library uses.
#include "shell/platform/sdl/sdl_alsa.h"

#if defined(__linux__)
#include <dlfcn.h>

#include <cstdarg>

extern "C" {
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err,
                                 const char* fmt, ...);
typedef int (*AlsaSetErrorHandler)(AlsaErrorHandler handler);

static void alsa_say_nothing(const char* file, int line, const char* function, int err,
                             const char* fmt, ...) {
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  (void)fmt;
}
}

void sdl_alsa_quiet() {
  static void* library = nullptr;
  if (library != nullptr) return;
  library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  AlsaSetErrorHandler set_handler =
      reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(alsa_say_nothing);
}

#else

void sdl_alsa_quiet() {}

#endif
