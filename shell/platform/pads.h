// The pad seam: a platform reports what its game pads do, the shell decides
// what it means. A backend calls these from its message drain (or its poll of
// the pads); the mapping to moves, actions, start and pause is controls.cpp's.
#pragma once

#include <cstdint>

// Pad slots the shell keeps; a backend numbers its pads 0 .. PAD_SLOTS - 1.
const int PAD_SLOTS = 4;

// Buttons, as bits of PadState::buttons.
enum PadButton {
  PAD_A = 0,  // south face button (cross)
  PAD_B,      // east face button (circle)
  PAD_X,
  PAD_Y,
  PAD_START,
  PAD_BACK,
  PAD_LB,
  PAD_RB,
  PAD_DPAD_UP,
  PAD_DPAD_DOWN,
  PAD_DPAD_LEFT,
  PAD_DPAD_RIGHT,
  PAD_BUTTON_COUNT
};

// A pad was plugged in / unplugged. Unplugging lets go of everything it held.
void shell_pad_connect(int pad);
void shell_pad_disconnect(int pad);
// A button went down or up. A down of a button already down is not a press.
void shell_pad_button(int pad, int button, bool down);
// The left stick, each axis in -1..1 (x to the right, y downwards).
void shell_pad_stick(int pad, float x, float y);
// The right trigger, 0..1.
void shell_pad_trigger(int pad, float value);
