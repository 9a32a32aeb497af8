// The browser's keys and game pads as the shell's: free of Emscripten, so
// that the mapping is tested on every build; web_platform.cpp makes the
// calls.
#pragma once

#include <cstdint>

// A KeyboardEvent's `code` (the key's place on the keyboard, whatever the
// layout: "KeyW" is W on QWERTY and Z on AZERTY, as a scan code is) as a
// Windows virtual-key code; 0 for a key the shell does not know.
uint32_t web_virtual_key(const char* code);
// True for the keys the games play with (arrows, W, A, S, D, Space, Enter,
// Escape, X, K, Shift): the page keeps their default actions (scrolling,
// activating a link) from happening. Never with Control or Meta held, so
// that the browser's own shortcuts keep working.
bool web_key_is_game_key(uint32_t virtual_key, bool ctrl_or_meta);

// One reading of a pad through the browser's Gamepad API, in its "standard"
// layout: buttons[0] south (A / cross), [1] east, [2] west, [3] north,
// [4] / [5] the shoulders, [6] / [7] the triggers, [8] back, [9] start,
// [12..15] the D-pad; axes[0] / axes[1] the left stick, right and down
// positive.
const int WEB_PAD_BUTTONS = 17;
struct WebPadReading {
  bool connected;
  bool standard;  // the browser knows the pad's layout
  bool pressed[WEB_PAD_BUTTONS];
  float right_trigger;  // buttons[7].value, 0..1
  float stick_x, stick_y;
};

// Tells the shell about pad slot `slot` after a reading: plugged in when it
// was not (`*connected` keeps what the shell was told), every button's
// state, the stick and the trigger (the shell's pad calls take a state
// already known as no change), or unplugged. A pad without the standard
// layout plays by its stick (axes 0 and 1) and its first buttons: buttons
// 0 to 3 as A, B, X and Y, 8 as BACK and 9 as START (the page tells the
// player so); its trigger is left alone (the caller gives none).
void web_pad_report(int slot, const WebPadReading& now, bool* connected);
