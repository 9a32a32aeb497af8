// The capture tool's graphics device on Windows: the Direct3D 9 renderer
// (shell/platform/win32/d3d9_renderer.cpp), the very path the games draw
// through, on a window of the tool's own that is never shown.
//
// What it is: a plain window class with the default window procedure, one
// hidden popup window of the back buffer's size, handed to the renderer
// with its frames kept in the back buffer (present does nothing); a frame
// is read with GetRenderTargetData into a surface in system memory. The
// clock, the messages and the audio stay the headless system half's: the
// window only carries the device and gets no input.
// Limits: the device is what Direct3D 9 gives on the default adapter (under
// Wine, wined3d on the X server's OpenGL, so an X display is needed).
// Dependencies: user32 (the window), the Direct3D 9 renderer.
#include <cstdio>

#include "shell/platform/win32/d3d9_renderer.h"
#include "tools/capture/capture_device.h"

struct D3d9CaptureDevice {
  HWND window;
  char error[256];
};
static D3d9CaptureDevice capture_d3d9;

// The headless system half resets its graphics counterpart with itself; this
// device keeps nothing a test would reset.
void headless_reset_gfx() {}

const char* capture_device_name() {
  return "Direct3D 9";
}

bool capture_device_prepare(int w, int h) {
  capture_d3d9.error[0] = '\0';
  if (capture_d3d9.window != NULL) return true;
  const HINSTANCE instance = GetModuleHandleA(NULL);
  WNDCLASSA window_class;
  ZeroMemory(&window_class, sizeof window_class);
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.lpszClassName = "HalvokCapture";
  if (RegisterClassA(&window_class) == 0) {
    std::snprintf(capture_d3d9.error, sizeof capture_d3d9.error,
                  "RegisterClassA failed (error %lu)", (unsigned long)GetLastError());
    return false;
  }
  // Never shown: WS_VISIBLE is not in the style and ShowWindow is not called.
  capture_d3d9.window = CreateWindowExA(0, "HalvokCapture", "Halvok capture", WS_POPUP, 0, 0, w, h,
                                        NULL, NULL, instance, NULL);
  if (capture_d3d9.window == NULL) {
    std::snprintf(capture_d3d9.error, sizeof capture_d3d9.error,
                  "CreateWindowExA failed (error %lu)", (unsigned long)GetLastError());
    return false;
  }
  d3d9_renderer_set_window(capture_d3d9.window, D3D9_KEEP_IN_BACK_BUFFER);
  return true;
}

bool capture_device_read_rgb(int w, int h, uint8_t* rgb) {
  return d3d9_read_back_buffer_rgb(w, h, rgb);
}

// The window's own failures first, then the renderer's.
void capture_device_skip_draws(bool skip) {
  d3d9_renderer_skip_draws(skip);
}

const char* capture_device_error() {
  return capture_d3d9.error[0] != '\0' ? capture_d3d9.error : d3d9_renderer_error();
}
