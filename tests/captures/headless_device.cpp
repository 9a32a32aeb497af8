// The capture run on the headless recording device: every step, every
// frame's draw calls and every sound block exactly as the capture tool runs
// them, with no pixels behind the draws. The sound of a run depends only on
// the game's steps and its random draws (a frame draws from the generator
// too, so the frames still run), hence the WAV is the capture tool's, byte
// for byte, in a fraction of its time.
#include <cstdio>

#include "tools/capture/capture_device.h"

static char device_error[128];

const char* capture_device_name() {
  return "headless";
}

bool capture_device_prepare(int w, int h) {
  (void)w;
  (void)h;
  device_error[0] = '\0';
  return true;
}

bool capture_device_read_rgb(int w, int h, uint8_t* rgb) {
  (void)w;
  (void)h;
  (void)rgb;
  std::snprintf(device_error, sizeof device_error,
                "the headless device keeps no pixels (the capture tool writes frames)");
  return false;
}

// The recording device draws nothing anyway.
void capture_device_skip_draws(bool skip) {
  (void)skip;
}

const char* capture_device_error() {
  return device_error;
}
