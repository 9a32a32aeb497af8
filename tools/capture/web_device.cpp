// The capture tool's device in a browser: the OpenGL renderer (shell_gl) on
// a WebGL 2 context of the capture page's canvas (#capture), drawing into a
// framebuffer object of the run's size, so that the page's own size never
// matters; the frame is read back with glReadPixels.
#include <cstdio>

#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "shell/platform/web/web_gl.h"
#include "tools/capture/capture_device.h"

struct WebDevice {
  intptr_t context;
  char error[256];
};
static WebDevice web_device = {0, {}};

const char* capture_device_name() {
  return "WebGL 2";
}

bool capture_device_prepare(int w, int h) {
  (void)w;
  (void)h;
  web_device.error[0] = '\0';
  return true;
}

bool capture_device_read_rgb(int w, int h, uint8_t* rgb) {
  if (web_device.context == 0) {
    std::snprintf(web_device.error, sizeof web_device.error, "no device to read the frame from");
    return false;
  }
  gl_read_pixels_rgb(w, h, rgb);
  return true;
}

void capture_device_skip_draws(bool skip) {
  gl_renderer_skip_draws(skip);
}

const char* capture_device_error() {
  return web_device.error;
}

void headless_reset_gfx() {}

bool platform_gfx_open() {
  return true;
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  (void)hardware_vertex_processing;
  if (web_device.context == 0) {
    web_device.context = web_gl_context_create("#capture", true);
    if (web_device.context == 0) {
      std::snprintf(web_device.error, sizeof web_device.error, "the browser has no WebGL 2");
      return false;
    }
  }
  bool ok = gl_renderer_init(web_gl_lookup, true);
  if (ok) {
    ok = gl_offscreen_create(params.back_buffer_width, params.back_buffer_height,
                             params.depth_format == DEPTH_D16);
  }
  if (!ok) {
    std::snprintf(web_device.error, sizeof web_device.error, "%s", gl_renderer_error());
    gl_renderer_shutdown();
    return false;
  }
  return true;
}

int platform_device_status() {
  return DEVICE_OK;
}

bool platform_device_reset(const PresentParams& params) {
  if (web_device.context == 0) return false;
  return gl_offscreen_create(params.back_buffer_width, params.back_buffer_height,
                             params.depth_format == DEPTH_D16);
}

// The page shows nothing of the run; the frames only queue.
void platform_present() {}

void platform_device_release() {
  if (web_device.context == 0) return;
  gl_renderer_shutdown();
  web_gl_context_destroy(web_device.context);
  web_device.context = 0;
}

void platform_gfx_close() {}
