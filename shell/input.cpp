// The window-procedure rules: how key, focus, close and pointer messages
// change InputState. Every platform backend calls these for its messages.
#include <cstring>

#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/shell.h"

InputState input;
TouchState touch;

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
  shell_touch_release_all();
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

static int finger_index(int64_t id) {
  for (int i = 0; i < touch.count; ++i) {
    if (touch.id[i] == id) return i;
  }
  return -1;
}

static bool steering_finger_down() {
  for (int i = 0; i < touch.count; ++i) {
    if (touch.role[i] == TOUCH_STEER) return true;
  }
  return false;
}

static void forget_finger(int i) {
  for (int j = i + 1; j < touch.count; ++j) {
    touch.id[j - 1] = touch.id[j];
    touch.role[j - 1] = touch.role[j];
  }
  --touch.count;
}

void shell_touch(int event, int64_t id, float x, float y) {
  const int i = finger_index(id);
  if (event == TOUCH_DOWN) {
    if (i >= 0 || touch.count == TOUCH_MAX_FINGERS) return;
    touch.touched = true;
    touch.id[touch.count] = id;
    if (!steering_finger_down()) {
      touch.role[touch.count++] = TOUCH_STEER;
      shell_pointer(POINTER_DOWN, x, y);
    } else {
      touch.role[touch.count++] = TOUCH_ACTION;
      touch.action_pressed = true;
    }
    return;
  }
  if (i < 0) return;
  const int role = touch.role[i];
  if (event == TOUCH_MOVE) {
    touch.touched = true;
    if (role == TOUCH_STEER) shell_pointer(POINTER_MOVE, x, y);
    return;
  }
  if (event != TOUCH_UP) return;
  forget_finger(i);
  if (role != TOUCH_STEER) return;
  shell_pointer(POINTER_UP, x, y);
  for (int j = 0; j < touch.count; ++j) touch.role[j] = TOUCH_NEITHER;
}

void shell_touch_release_all() {
  // The pointer a steering finger holds comes up where it is.
  if (steering_finger_down() && input.pointer_down) {
    input.pointer_down = 0;
    input.pointer_released = 1;
    platform_capture_pointer(false);
  }
  touch.count = 0;
}

void shell_touch_pause() {
  touch.pause_pressed = true;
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
  touch.action_pressed = false;
  touch.pause_pressed = false;
  touch.touched = false;
}
