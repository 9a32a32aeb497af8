// ALSA's own error lines. Without a sound card, libasound prints eight lines
// of its configuration's failures on the error stream each time SDL tries to
// open its default device; the program says in one line of its own that it
// runs silent instead.
#pragma once

// Replaces libasound's error printer with one that prints nothing, when the
// library is installed (SDL loads the same copy at run time). Called once,
// before SDL's audio subsystem starts.
void sdl_alsa_quiet();
