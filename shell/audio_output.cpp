// The audio output thread: four blocks of 512 samples kept in the device's
// queue, each refilled by the mixer as soon as the device has played it.
#include "shell/audio.h"
#include "shell/platform.h"
#include "shell/shell.h"

int16_t audio_buffers[AUDIO_BLOCKS][BLOCK_SAMPLES];

bool audio_output_start() {
  if (!platform_audio_open()) return false;
  for (int i = 0; i < AUDIO_BLOCKS; ++i) {
    platform_audio_prepare(i, audio_buffers[i]);
    mix_block(audio_buffers[i]);
    platform_audio_write(i);
  }
  return true;
}

// Finished blocks are refilled in index order, not in the order the device
// finished them.
void audio_output_refill() {
  for (int i = 0; i < AUDIO_BLOCKS; ++i) {
    if (!platform_audio_done(i)) continue;
    mix_block(audio_buffers[i]);
    platform_audio_clear_done(i);
    platform_audio_write(i);
  }
}

void audio_output_stop() {
  platform_audio_close();
}

int audio_thread_main() {
  if (!audio_output_start()) return 0;
  while (shell_running.load(std::memory_order_relaxed)) {
    // A time-out is treated like a signal: a missed event costs a poll.
    platform_audio_wait(AUDIO_WAIT_MS);
    audio_output_refill();
  }
  audio_output_stop();
  return 0;
}
