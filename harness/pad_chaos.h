// The random player's game pads, one pass at a time.
#pragma once

// Now and then plugs a pad in or out; moves the sticks, presses and lets go
// of buttons and pulls the triggers of the pads plugged in.
void harness_pad_chaos();
