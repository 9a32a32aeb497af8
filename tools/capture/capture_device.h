// The capture tool's graphics device: one per build, chosen at link time.
//   egl_device.cpp   the OpenGL renderer (shell_gl) on an EGL surfaceless
//                    context and a framebuffer object: the Linux build
//   d3d9_device.cpp  the Direct3D 9 renderer (shell_d3d9) on a hidden
//                    window, the frame read with GetRenderTargetData: the
//                    Windows build
// Each gives these functions plus the seam's device services that its
// renderer leaves to the context's owner, so that the run itself
// (capture_run.cpp) is the same code for both.
#pragma once

#include <cstdint>

// The device's name, for messages ("OpenGL on EGL", "Direct3D 9").
const char* capture_device_name();
// Before the shell creates the device: what the renderer needs of its host
// for a back buffer of w x h pixels (the window Direct3D 9 draws on).
// False with the reason in capture_device_error().
bool capture_device_prepare(int w, int h);
// The last drawn frame, w x h, as red, green and blue bytes, top row first.
// False with the reason in capture_device_error().
bool capture_device_read_rgb(int w, int h, uint8_t* rgb);
// While set, the frames drawn are built and sent as always but the device
// leaves out its clears and draw calls, so that a frame nobody reads costs
// no rasterizing; its state stays as a drawn frame leaves it.
void capture_device_skip_draws(bool skip);
// Why the last step of the device failed, or "".
const char* capture_device_error();
