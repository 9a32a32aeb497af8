// The graphics device's life and the frame bracket: creation with its
// fallbacks, the per-frame device check and recovery, the resize, the
// letterbox transform, the two viewports and the clear.
#include "shell/platform.h"
#include "shell/renderer.h"
#include "shell/shell.h"

PresentParams present_params = {1280, 720, DEPTH_D24S8};
float canvas_scale = 1.0f;
float canvas_offset_x = 0.0f;
float canvas_offset_y = 0.0f;

static const float INV_CANVAS_WIDTH = 1.0f / 1280.0f;
static const float INV_CANVAS_HEIGHT = 1.0f / 720.0f;

void canvas_fit(int w, int h) {
  const float sx = (float)w * INV_CANVAS_WIDTH;
  const float sy = (float)h * INV_CANVAS_HEIGHT;
  canvas_scale = sx < sy ? sx : sy;
  canvas_offset_x = ((float)w - 1280.0f * canvas_scale) * 0.5f;
  canvas_offset_y = ((float)h - 720.0f * canvas_scale) * 0.5f;
}

bool shell_create_device(const char* caption) {
  if (!platform_gfx_open()) {
    platform_message_box(platform_gfx_unavailable_text(), caption);
    return false;
  }
  int w = 0, h = 0;
  platform_client_size(&w, &h);
  present_params.back_buffer_width = w > 0 ? w : 1280;
  present_params.back_buffer_height = h > 0 ? h : 720;
  present_params.depth_format = DEPTH_D24S8;
  if (platform_device_create(present_params, true)) return true;
  if (platform_device_create(present_params, false)) return true;
  present_params.depth_format = DEPTH_D16;
  if (platform_device_create(present_params, false)) return true;
  platform_message_box(platform_no_device_text(), caption);
  return false;
}

int shell_device_check() {
  switch (platform_device_status()) {
    case DEVICE_LOST:
      return FRAME_SKIP;
    case DEVICE_NOT_RESET:
      return platform_device_reset(present_params) ? FRAME_DRAW : FRAME_SKIP;
    default:
      return FRAME_DRAW;
  }
}

// A client area of a new size (not a minimised 0 x 0 one) resets the device
// to it; when that fails the old size is put back and reset again.
static void follow_client_size() {
  int w = 0, h = 0;
  platform_client_size(&w, &h);
  if (w <= 0 || h <= 0) return;
  if (w == present_params.back_buffer_width && h == present_params.back_buffer_height) return;
  const int old_w = present_params.back_buffer_width;
  const int old_h = present_params.back_buffer_height;
  present_params.back_buffer_width = w;
  present_params.back_buffer_height = h;
  if (!platform_device_reset(present_params)) {
    present_params.back_buffer_width = old_w;
    present_params.back_buffer_height = old_h;
    platform_device_reset(present_params);
  }
}

void shell_frame() {
  follow_client_size();
  const int w = present_params.back_buffer_width;
  const int h = present_params.back_buffer_height;
  canvas_fit(w, h);

  platform_begin_scene();
  platform_set_viewport(0, 0, w, h);
  platform_clear(0xFF000000u, 1.0f, 0);
  platform_set_viewport((int)(canvas_offset_x + 0.5f), (int)(canvas_offset_y + 0.5f),
                        (int)(1280.0f * canvas_scale + 0.5f), (int)(720.0f * canvas_scale + 0.5f));
  begin_frame();
  shell_game->render();
  flush_batch();
  platform_end_scene();
  platform_present();
}

void shell_release_device() {
  if (atlas_texture) {
    platform_texture_release();
    atlas_texture = false;
  }
  platform_mesh_release_all();
  platform_device_release();
  platform_gfx_close();
}
