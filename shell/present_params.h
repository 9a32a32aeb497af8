// What the graphics device is created and reset with: the back buffer's
// size and its depth buffer's format. The backend supplies everything else
// its API asks for (on Direct3D 9 an X8R8G8B8 back buffer, discard swap,
// windowed, auto depth buffer, interval one; on OpenGL a double-buffered
// 8-bit RGB format without alpha, swap interval one).
#pragma once

enum DepthFormat { DEPTH_D24S8 = 0, DEPTH_D16 = 1 };

struct PresentParams {
  int back_buffer_width;
  int back_buffer_height;
  int depth_format;  // DepthFormat
};
