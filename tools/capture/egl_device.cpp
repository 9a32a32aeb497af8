// The capture tool's graphics device: the seam's device services on EGL.
//
// What it is: the API object is an EGL display on Mesa's surfaceless
// platform (EGL_PLATFORM_SURFACELESS_MESA), which needs no X server and no
// GPU (llvmpipe renders on the CPU); the device is an OpenGL 3.3 core (or
// OpenGL ES 3.0) context made current without a surface, with a framebuffer
// object of the back-buffer size as its target. Drawing is the shared
// OpenGL renderer's (shell/platform/gl/gl_renderer.cpp), the very path the
// SDL window uses.
// Limits: never lost; the EGL display is never terminated (see
// platform_gfx_close); a reset makes a new framebuffer of the new size (its
// content is gone, as a Direct3D back buffer's is after a reset); present
// lets one frame be drawn while the next is made and waits for the one
// before (the frame stays in the framebuffer to be read): with no swap to
// pace it, llvmpipe would otherwise queue the commands of every frame, some
// 0.7 MB a frame at 1280 x 720.
// Dependencies: libEGL with EGL_MESA_platform_surfaceless and
// EGL_KHR_surfaceless_context; the OpenGL renderer.
#include "tools/capture/egl_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstring>

#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "tools/capture/capture_device.h"

struct EglDevice {
  bool use_gles;
  EGLDisplay display;
  EGLContext context;
  char error[256];
  // The end of the last presented frame, and the entry points to wait on it.
  GLsync frame_done;
  PFNGLFENCESYNCPROC fence_sync;
  PFNGLCLIENTWAITSYNCPROC client_wait_sync;
  PFNGLDELETESYNCPROC delete_sync;
  PFNGLFLUSHPROC flush;
};
static EglDevice egl = {false,   EGL_NO_DISPLAY, EGL_NO_CONTEXT, {},     nullptr,
                        nullptr, nullptr,        nullptr,        nullptr};

void egl_device_use_gles(bool gles) {
  egl.use_gles = gles;
}
const char* egl_device_error() {
  return egl.error;
}

const char* capture_device_name() {
  return egl.use_gles ? "OpenGL ES on EGL" : "OpenGL on EGL";
}

// The context needs no window: nothing to make before the device.
bool capture_device_prepare(int w, int h) {
  (void)w;
  (void)h;
  egl.error[0] = '\0';
  return true;
}

bool capture_device_read_rgb(int w, int h, uint8_t* rgb) {
  if (egl.context == EGL_NO_CONTEXT) {
    std::snprintf(egl.error, sizeof egl.error, "no device to read the frame from");
    return false;
  }
  gl_read_pixels_rgb(w, h, rgb);
  return true;
}

void capture_device_skip_draws(bool skip) {
  gl_renderer_skip_draws(skip);
}

const char* capture_device_error() {
  return egl.error;
}

static bool has_extension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const size_t len = std::strlen(name);
  for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + len, name)) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[len] == ' ' || p[len] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// The headless system half resets its graphics counterpart with itself; this
// device keeps nothing a test would reset.
void headless_reset_gfx() {}

const char* platform_gfx_unavailable_text() {
  return "EGL is not available.";
}
const char* platform_no_device_text() {
  return egl.use_gles ? "Could not create an OpenGL ES 3.0 device."
                      : "Could not create an OpenGL 3.3 device.";
}

bool platform_gfx_open() {
  egl.error[0] = '\0';
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!has_extension(client, "EGL_MESA_platform_surfaceless")) {
    std::snprintf(egl.error, sizeof egl.error, "EGL has no surfaceless platform");
    return false;
  }
  egl.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (egl.display == EGL_NO_DISPLAY || eglInitialize(egl.display, &major, &minor) != EGL_TRUE) {
    std::snprintf(egl.error, sizeof egl.error, "the surfaceless EGL display does not initialise");
    egl.display = EGL_NO_DISPLAY;
    return false;
  }
  return true;
}

static void* gl_lookup(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void* (*egl_device_lookup())(const char* name) {
  return gl_lookup;
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  (void)hardware_vertex_processing;
  if (egl.display == EGL_NO_DISPLAY) return false;
  const char* ext = eglQueryString(egl.display, EGL_EXTENSIONS);
  if (!has_extension(ext, "EGL_KHR_surfaceless_context")) {
    std::snprintf(egl.error, sizeof egl.error,
                  "EGL cannot make a context current without a surface");
    return false;
  }
  if (eglBindAPI(egl.use_gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API) != EGL_TRUE) {
    std::snprintf(egl.error, sizeof egl.error, "EGL does not offer %s",
                  egl.use_gles ? "OpenGL ES" : "OpenGL");
    return false;
  }
  EGLConfig config = nullptr;
  if (!has_extension(ext, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE,
                             egl.use_gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLint found = 0;
    if (eglChooseConfig(egl.display, wanted, &config, 1, &found) != EGL_TRUE || found < 1) {
      std::snprintf(egl.error, sizeof egl.error, "EGL has no configuration for the context");
      return false;
    }
  }
  const EGLint gl_attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  const EGLint es_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                               EGL_NONE};
  egl.context =
      eglCreateContext(egl.display, config, EGL_NO_CONTEXT, egl.use_gles ? es_attribs : gl_attribs);
  if (egl.context == EGL_NO_CONTEXT) {
    std::snprintf(egl.error, sizeof egl.error, "EGL cannot create an %s context",
                  egl.use_gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
    return false;
  }
  bool ok = eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context) == EGL_TRUE;
  if (ok) ok = gl_renderer_init(gl_lookup, egl.use_gles);
  if (ok) {
    egl.fence_sync = reinterpret_cast<PFNGLFENCESYNCPROC>(gl_lookup("glFenceSync"));
    egl.client_wait_sync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(gl_lookup("glClientWaitSync"));
    egl.delete_sync = reinterpret_cast<PFNGLDELETESYNCPROC>(gl_lookup("glDeleteSync"));
    egl.flush = reinterpret_cast<PFNGLFLUSHPROC>(gl_lookup("glFlush"));
  }
  if (ok) {
    ok = gl_offscreen_create(params.back_buffer_width, params.back_buffer_height,
                             params.depth_format == DEPTH_D16);
  }
  if (!ok) {
    std::snprintf(egl.error, sizeof egl.error, "%s", gl_renderer_error());
    gl_renderer_shutdown();
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, egl.context);
    egl.context = EGL_NO_CONTEXT;
    return false;
  }
  return true;
}

int platform_device_status() {
  return DEVICE_OK;
}

bool platform_device_reset(const PresentParams& params) {
  if (egl.context == EGL_NO_CONTEXT) return false;
  return gl_offscreen_create(params.back_buffer_width, params.back_buffer_height,
                             params.depth_format == DEPTH_D16);
}

// Waits until the last presented frame is drawn, and forgets its fence.
static void wait_for_last_frame() {
  if (egl.frame_done == nullptr) return;
  while (egl.client_wait_sync(egl.frame_done, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) ==
         GL_TIMEOUT_EXPIRED) {
  }
  egl.delete_sync(egl.frame_done);
  egl.frame_done = nullptr;
}

// A window's swap would pace the frames; here present does: it waits for
// the frame before this one, marks the end of this one and sends it on, so
// that one frame is drawn while the next is made and no more queue up.
// Without a fence (not in OpenGL 3.3 or OpenGL ES 3.0, so not expected),
// glFinish.
void platform_present() {
  if (egl.context == EGL_NO_CONTEXT) return;
  if (egl.fence_sync == nullptr || egl.client_wait_sync == nullptr || egl.delete_sync == nullptr ||
      egl.flush == nullptr) {
    gl_finish();
    return;
  }
  wait_for_last_frame();
  egl.frame_done = egl.fence_sync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  egl.flush();
}

void platform_device_release() {
  if (egl.context == EGL_NO_CONTEXT) return;
  wait_for_last_frame();
  gl_renderer_shutdown();
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(egl.display, egl.context);
  egl.context = EGL_NO_CONTEXT;
}

// The display stays initialised for the life of the process (a later open
// gets it again): terminating it unloads Mesa's driver, which leaves some of
// its own allocations behind, and leak checkers would lay them at our door.
void platform_gfx_close() {
  egl.display = EGL_NO_DISPLAY;
}
