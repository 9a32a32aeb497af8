// The controls of a step, filled from the keys, the pads and the pointer.
//
// The keys give exactly what the games used to read themselves: a direction
// of length 1 or 0 from the arrows and W, A, S, D (opposite keys cancel), the
// game's action keys, Enter or Space (or a pointer press) to start, Escape to
// pause. A pad adds its left stick (dead zone, then proportional) and D-pad
// to the move, A and the right trigger to the action, A to start, START to
// pause and B to go on from a pause. On a touch screen a second finger is
// the action while the first steers, and the page's pause control pauses.
#include "shell/controls.h"

#include <cmath>
#include <cstring>

#include "shell/shell.h"

Controls controls;
ControlsConfig controls_config;
PadState pads[PAD_SLOTS];

// The trigger's crossing of its press point is kept as one more pressed bit.
static const int PAD_TRIGGER_BIT = PAD_BUTTON_COUNT;

static uint32_t bit(int b) {
  return 1u << b;
}

void shell_pad_connect(int pad) {
  if (pad < 0 || pad >= PAD_SLOTS) return;
  std::memset(&pads[pad], 0, sizeof pads[pad]);
  pads[pad].connected = true;
}

void shell_pad_disconnect(int pad) {
  if (pad < 0 || pad >= PAD_SLOTS) return;
  std::memset(&pads[pad], 0, sizeof pads[pad]);
}

void shell_pad_button(int pad, int button, bool down) {
  if (pad < 0 || pad >= PAD_SLOTS || !pads[pad].connected) return;
  if (button < 0 || button >= PAD_BUTTON_COUNT) return;
  PadState& p = pads[pad];
  if (down) {
    if (!(p.buttons & bit(button))) p.pressed |= bit(button);
    p.buttons |= bit(button);
  } else {
    p.buttons &= ~bit(button);
  }
}

static float clamp_axis(float v) {
  if (!(v >= -1.0f)) return v > 1.0f ? 1.0f : -1.0f;  // NaN counts as -1
  return v > 1.0f ? 1.0f : v;
}

void shell_pad_stick(int pad, float x, float y) {
  if (pad < 0 || pad >= PAD_SLOTS || !pads[pad].connected) return;
  pads[pad].stick_x = clamp_axis(x);
  pads[pad].stick_y = clamp_axis(y);
}

void shell_pad_trigger(int pad, float value) {
  if (pad < 0 || pad >= PAD_SLOTS || !pads[pad].connected) return;
  PadState& p = pads[pad];
  if (!(value >= 0.0f)) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  if (p.trigger < TRIGGER_THRESHOLD && value >= TRIGGER_THRESHOLD)
    p.pressed |= bit(PAD_TRIGGER_BIT);
  p.trigger = value;
}

void stick_to_move(float x, float y, float* mx, float* my) {
  *mx = 0.0f;
  *my = 0.0f;
  const float len = std::sqrt(x * x + y * y);
  if (!(len > STICK_DEAD_ZONE)) return;
  const float m = (len - STICK_DEAD_ZONE) / (1.0f - STICK_DEAD_ZONE);
  // At full travel the direction alone, so that a stick held hard right is
  // bit for bit the right arrow, and held hard diagonally the two keys.
  if (m >= 1.0f) {
    *mx = x / len;
    *my = y / len;
  } else {
    *mx = x / len * m;
    *my = y / len * m;
  }
}

int controls_pad = -1;

// Anything a pad does: a button held or pressed, the stick out of its dead
// zone, the trigger pulled.
static bool pad_active(const PadState& p) {
  if (!p.connected) return false;
  if (p.buttons != 0 || p.pressed != 0 || p.trigger >= TRIGGER_THRESHOLD) return true;
  return std::sqrt(p.stick_x * p.stick_x + p.stick_y * p.stick_y) > STICK_DEAD_ZONE;
}

static bool held(int a, int b) {
  return input.key_down[a] || input.key_down[b];
}

static bool any_action_key(const uint8_t* keys) {
  for (int i = 0; i < controls_config.action_key_count && i < CONTROLS_MAX_ACTION_KEYS; i++) {
    if (keys[controls_config.action_keys[i]]) return true;
  }
  return false;
}

void controls_update() {
  Controls c = {};
  c.source = controls.source;

  // Digital directions: the arrows, W/A/S/D and every D-pad, each held
  // direction counting once.
  bool left = held(VK_LEFT, 'A');
  bool right = held(VK_RIGHT, 'D');
  bool up = held(VK_UP, 'W');
  bool down = held(VK_DOWN, 'S');
  const bool keys_move = left || right || up || down;
  uint32_t pad_buttons = 0;
  uint32_t pad_pressed = 0;
  bool trigger_held = false;
  float sx = 0.0f;
  float sy = 0.0f;
  bool stick_moved = false;
  // The first pad that moves drives; the others wait until it is unplugged.
  if (controls_pad >= 0 && !pads[controls_pad].connected) controls_pad = -1;
  for (int i = 0; i < PAD_SLOTS && controls_pad < 0; i++) {
    if (pad_active(pads[i])) controls_pad = i;
  }
  for (int i = 0; i < PAD_SLOTS; i++) {
    PadState& p = pads[i];
    const uint32_t pressed = p.pressed;
    p.pressed = 0;
    if (!p.connected || i != controls_pad) continue;
    pad_buttons |= p.buttons;
    pad_pressed |= pressed;
    if (p.trigger >= TRIGGER_THRESHOLD) trigger_held = true;
    float mx, my;
    stick_to_move(p.stick_x, p.stick_y, &mx, &my);
    if (mx != 0.0f || my != 0.0f) {
      sx += mx;
      sy += my;
      stick_moved = true;
    }
  }
  left = left || (pad_buttons & bit(PAD_DPAD_LEFT));
  right = right || (pad_buttons & bit(PAD_DPAD_RIGHT));
  up = up || (pad_buttons & bit(PAD_DPAD_UP));
  down = down || (pad_buttons & bit(PAD_DPAD_DOWN));

  float ix = 0.0f;
  float iy = 0.0f;
  if (left) ix -= 1.0f;
  if (right) ix += 1.0f;
  if (up) iy -= 1.0f;
  if (down) iy += 1.0f;
  const float len2 = ix * ix + iy * iy;
  if (len2 > 1e-12f) {
    const float len = std::sqrt(len2);
    ix /= len;
    iy /= len;
  }
  if (stick_moved) {
    // Sticks and directions add up, opposite ones cancel, and the sum is
    // never longer than one key's push.
    if (len2 > 1e-12f) {
      sx += ix;
      sy += iy;
      const float l = std::sqrt(sx * sx + sy * sy);
      if (l > 1.0f) {
        sx /= l;
        sy /= l;
      }
    } else if (sx * sx + sy * sy > 1.0f) {
      const float l = std::sqrt(sx * sx + sy * sy);
      sx /= l;
      sy /= l;
    }
    c.move_x = sx;
    c.move_y = sy;
  } else {
    c.move_x = ix;
    c.move_y = iy;
  }

  const uint32_t pad_action = bit(PAD_A);
  bool finger_action = false;
  for (int i = 0; i < touch.count; ++i)
    finger_action = finger_action || touch.role[i] == TOUCH_ACTION;
  c.action_held =
      any_action_key(input.key_down) || (pad_buttons & pad_action) || trigger_held || finger_action;
  c.action_pressed = any_action_key(input.key_pressed) ||
                     (pad_pressed & (pad_action | bit(PAD_TRIGGER_BIT))) || touch.action_pressed;
  c.start_pressed = input.key_pressed[VK_RETURN] || input.key_pressed[VK_SPACE] ||
                    input.pointer_pressed || (pad_pressed & bit(PAD_A));
  c.pause_pressed =
      input.key_pressed[VK_ESCAPE] || (pad_pressed & bit(PAD_START)) || touch.pause_pressed;
  c.resume_pressed = (pad_pressed & bit(PAD_B)) != 0;
  c.hidden = input.hidden != 0;

  // Which source moved last: keys, then the pointer, then fingers (which
  // move the pointer too), then a pad, so that in one step a pad's move
  // wins.
  bool any_key_pressed = false;
  for (int k = 0; k < 256 && !any_key_pressed; k++) any_key_pressed = input.key_pressed[k] != 0;
  if (keys_move || any_key_pressed) c.source = SOURCE_KEYS;
  if (input.pointer_down || input.pointer_pressed) c.source = SOURCE_POINTER;
  if (touch.count > 0 || touch.touched || touch.pause_pressed) c.source = SOURCE_TOUCH;
  const uint32_t pad_dpad =
      bit(PAD_DPAD_UP) | bit(PAD_DPAD_DOWN) | bit(PAD_DPAD_LEFT) | bit(PAD_DPAD_RIGHT);
  if (stick_moved || (pad_buttons & pad_dpad) || pad_pressed || trigger_held) {
    c.source = SOURCE_PAD;
  }
  controls = c;
}

void controls_reset() {
  std::memset(pads, 0, sizeof pads);
  controls = Controls{};
  controls_pad = -1;
  touch = TouchState{};
}
