// The Windows pads: XInput, loaded at run time on the first poll.
#pragma once

// Reads the connected pads (and, about once a second, each empty slot) and
// reports what changed to the shell. Called once per message drain.
void win32_xinput_poll();
