// Controls: what the player asks for this step, from every source at once.
//
// Each fixed step the shell fills the one record `controls` from the keys,
// the game pads, the pointer and the fingers on a touch screen, before the
// game's update. The games read their move, action, start and pause from
// it; the pointer's own steering rules stay with each game, which reads
// `input` for them.
#pragma once

#include <cstdint>

#include "shell/platform/pads.h"

enum ControlSource {
  SOURCE_NONE = 0,
  SOURCE_KEYS = 1,
  SOURCE_POINTER = 2,
  SOURCE_PAD = 3,
  SOURCE_TOUCH = 4,  // fingers on a touch screen (they also move the pointer)
};

struct Controls {
  float move_x;         // -1..1, to the right
  float move_y;         // -1..1, downwards; (move_x, move_y) never longer than 1
  bool action_held;     // the game's action (dash, boost) held
  bool action_pressed;  // ... went down since the last step
  bool start_pressed;   // start or play again
  bool pause_pressed;   // pause, or go on from a pause
  bool resume_pressed;  // go on from a pause only (the pad's east button)
  bool hidden;          // the game went out of sight: a running round pauses
  int source;           // ControlSource that moved last; kept while none does
};
extern Controls controls;

// The keys that are a game's action, chosen by the game at its start-up.
const int CONTROLS_MAX_ACTION_KEYS = 8;
struct ControlsConfig {
  uint8_t action_keys[CONTROLS_MAX_ACTION_KEYS];
  int action_key_count;
};
extern ControlsConfig controls_config;

// What the pads have reported, per slot.
struct PadState {
  bool connected;
  uint32_t buttons;  // 1 << PadButton while held
  uint32_t pressed;  // 1 << PadButton if it went down since the last step
  float stick_x, stick_y;
  float trigger;
};
extern PadState pads[PAD_SLOTS];
// The pad that drives: the first one to move, until it is unplugged; -1
// while none has. The other pads' input is not read meanwhile.
extern int controls_pad;

// The stick's radial dead zone and the trigger's press point.
const float STICK_DEAD_ZONE = 0.2f;
const float TRIGGER_THRESHOLD = 0.5f;

// A raw stick reading as a move: zero inside the dead zone, rescaled so that
// it grows from 0 at the dead zone's edge to 1 at full travel, never longer
// than 1, pointing where the stick does.
void stick_to_move(float x, float y, float* mx, float* my);

// Fingers on a touch screen. The first finger down steers: it is the
// pointer (shell_pointer's down, moves and up), as the mouse's button is.
// While it is down, every other finger that goes down is the game's
// action: its touch is a press, and the action is held until that finger
// lifts. When the steering finger lifts first, the fingers still down are
// neither, until they lift too; the next finger down steers again.
enum TouchEvent { TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2 };
enum TouchRole { TOUCH_STEER = 0, TOUCH_ACTION = 1, TOUCH_NEITHER = 2 };
const int TOUCH_MAX_FINGERS = 10;
struct TouchState {
  int64_t id[TOUCH_MAX_FINGERS];  // the platform's names of the fingers down
  uint8_t role[TOUCH_MAX_FINGERS];
  int count;            // fingers down, in id[0 .. count-1]
  bool action_pressed;  // an action finger went down since the last step
  bool pause_pressed;   // the page's pause control was tapped since the last step
  bool touched;         // any finger went down or moved since the last step
};
extern TouchState touch;

// A platform's finger event: `id` names the finger from its down to its
// up (a cancelled touch is an up); x and y are client pixels, as for
// shell_pointer. A finger beyond TOUCH_MAX_FINGERS, and moves and ups of
// fingers not down, are ignored.
void shell_touch(int event, int64_t id, float x, float y);
// Every finger let go at once (focus lost, the page hidden, the graphics
// lost): the steering finger's pointer comes up, nothing stays held.
void shell_touch_release_all();
// The pause control a touch screen shows was tapped: a pause, as Escape.
void shell_touch_pause();

// Fills `controls` for this step from `input` and `pads`, and takes the
// pads' pressed flags (they count once, as the keys' do).
void controls_update();
// Every pad slot empty and `controls` back to nothing (tests, start-up).
void controls_reset();
