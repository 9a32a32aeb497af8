// The window-procedure rules: how key, focus, close and pointer messages
// change InputState. Every platform backend calls these for its messages.
#include <cstring>

#include "shell/keys.h"
#include "shell/platform.h"
#include "shell/shell.h"

InputState input;

void shell_key_down(uint32_t code, bool repeat, bool sys) {
  if (code > 255) return;
  if (!repeat) input.key_pressed[code] = 1;
  input.key_down[code] = 1;
  if (sys && code == VK_F4) shell_running.store(false, std::memory_order_relaxed);
}

void shell_key_up(uint32_t code) {
  if (code > 255) return;
  input.key_down[code] = 0;
}

void shell_focus_lost() {
  std::memset(input.key_down, 0, sizeof input.key_down);
  input.pointer_down = 0;
}

void shell_close() {
  shell_running.store(false, std::memory_order_relaxed);
}

void shell_pointer(int event, float x, float y) {
  input.pointer_x = (x - canvas_offset_x) / canvas_scale;
  input.pointer_y = (y - canvas_offset_y) / canvas_scale;
  if (event == POINTER_DOWN) {
    input.pointer_down = 1;
    input.pointer_pressed = 1;
    platform_capture_pointer(true);
  } else if (event == POINTER_UP) {
    input.pointer_down = 0;
    input.pointer_released = 1;
    platform_capture_pointer(false);
  }
}

void shell_hidden() {
  shell_focus_lost();
  input.hidden = 1;
}

void shell_display_change() {
  int w = 0, h = 0;
  platform_screen_size(&w, &h);
  platform_window_set_size(w, h);
}

bool shell_set_cursor(bool in_client) {
  if (!in_client) return false;
  platform_set_arrow_cursor();
  return true;
}

void shell_clear_pressed() {
  std::memset(input.key_pressed, 0, sizeof input.key_pressed);
  input.pointer_pressed = 0;
  input.pointer_released = 0;
  input.hidden = 0;
}
