// Game pads on SDL: the game controller API with SDL's built-in mapping
// database. Pads come and go through the device added and removed events;
// each open controller holds one of the shell's pad slots, and its buttons,
// left stick and right trigger are reported to the shell as they change.
#pragma once

#include <SDL2/SDL.h>

// Starts SDL's game controller subsystem; the pads already plugged in then
// arrive as added events. False when SDL has none (no pads, nothing else
// changes).
bool sdl_pads_open();
void sdl_pads_close();
// A controller event turned into the shell's pad reports. False for an
// event that is not a controller's.
bool sdl_pad_event(const SDL_Event& e);
// The shell's button for an SDL controller button, or -1 for none.
int sdl_pad_button(int sdl_button);
// An SDL axis value (-32768..32767) as -1..1.
float sdl_pad_axis(int value);
