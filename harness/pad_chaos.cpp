// The random player's game pads: pads plugged in and out at random, sticks
// pushed anywhere (drift inside the dead zone, full travel, corners beyond
// the unit circle), buttons held and let go, the trigger pulled, all through
// the headless platform's pad events.
#include "harness/pad_chaos.h"

#include "harness/harness.h"
#include "shell/platform/headless/headless.h"
#include "shell/platform/pads.h"

static struct {
  bool connected[PAD_SLOTS];
  uint32_t held[PAD_SLOTS];
} chaos;

static int below(int n) {
  const int k = (int)(harness_rand01() * (double)n);
  return k < n ? k : n - 1;
}

static float axis() {
  switch (below(4)) {
    case 0:
      return (float)((harness_rand01() - 0.5) * 0.3);  // drift
    case 1:
      return harness_rand01() < 0.5 ? -1.0f : 1.0f;
    default:
      return (float)(harness_rand01() * 2.0 - 1.0);
  }
}

void harness_pad_chaos() {
  if (harness_rand01() < 0.003) {
    const int pad = below(PAD_SLOTS);
    if (chaos.connected[pad]) {
      headless_pad_disconnect(pad);
    } else {
      headless_pad_connect(pad);
    }
    chaos.connected[pad] = !chaos.connected[pad];
    chaos.held[pad] = 0;
  }
  for (int pad = 0; pad < PAD_SLOTS; pad++) {
    if (!chaos.connected[pad]) continue;
    if (harness_rand01() < 0.05) headless_pad_stick(pad, axis(), axis());
    if (harness_rand01() < 0.03) {
      const int b = below(PAD_BUTTON_COUNT);
      const bool down = (chaos.held[pad] & (1u << b)) == 0;
      headless_pad_button(pad, b, down);
      chaos.held[pad] ^= 1u << b;
    }
    if (harness_rand01() < 0.01) headless_pad_trigger(pad, (float)harness_rand01());
  }
}
