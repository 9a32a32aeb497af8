// The X display's loss, noticed instead of ending the process. Kept apart
// from the rest of the SDL platform so that Xlib's macros (None, Status,
// Bool ...) stay out of it.
#pragma once

struct SDL_Window;

// When the window is on an X display: installs handlers through which a
// broken connection to that display calls on_lost (on the thread whose Xlib
// call found it, here always the main thread) and lets the program run on,
// every later Xlib call on that display returning at once. Returns false,
// doing nothing, for a window on another kind of display or in a build
// without X. Calling it again for a window on the same display only updates
// the callback.
bool sdl_x11_watch_display(SDL_Window* window, void (*on_lost)());
