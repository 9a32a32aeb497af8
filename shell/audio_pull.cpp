// The pull side of the audio rotation: for a device that asks for samples
// from its own callback (SDL, a browser's audio worklet) rather than taking
// blocks the shell pushes. The same four blocks of 512 samples as the push
// rotation of audio_output.cpp, mixed by the same mix_block, in the same
// order and as far ahead: the four are mixed before the device starts, and
// each is mixed anew the moment its last sample goes out, so that three
// blocks and the rest of the current one (at most about 93 ms) always lie
// between a tone's start and its sound. No thread of the shell's is
// needed: the device's callback does the mixing, and the lock the mixer
// takes is the shell's audio_lock as on every path. A device that queues
// whole blocks itself takes them with audio_pull_block instead, the
// rotation's blocks then lying in its queue.
#include <cstring>
#include <mutex>

#include "shell/audio.h"
#include "shell/platform/audio_sink.h"

struct AudioPull {
  // Held by the device's callback for one pull and by start-up and shutdown;
  // taken before audio_lock (inside mix_block), never after it.
  std::mutex mutex;
  bool playing;  // the four blocks are mixed and the device may pull
  int current;   // the block being played
  int position;  // samples of it already played
  int handed;    // primed blocks handed to a device that queues whole blocks
};
static AudioPull audio_pull_state;

void audio_pull_prime() {
  // The device does not pull yet: the blocks are mixed outside the lock and
  // handed over with it.
  for (int i = 0; i < AUDIO_BLOCKS; ++i) mix_block(audio_buffers[i]);
  std::lock_guard<std::mutex> hold(audio_pull_state.mutex);
  audio_pull_state.current = 0;
  audio_pull_state.position = 0;
  audio_pull_state.handed = 0;
  audio_pull_state.playing = true;
}

bool audio_pull_start() {
  if (!platform_audio_open()) return false;
  audio_pull_prime();
  platform_audio_play();
  return true;
}

void audio_pull(int16_t* out, int count) {
  int filled = 0;
  {
    std::lock_guard<std::mutex> hold(audio_pull_state.mutex);
    while (audio_pull_state.playing && filled < count) {
      const int left = BLOCK_SAMPLES - audio_pull_state.position;
      const int take = count - filled < left ? count - filled : left;
      std::memcpy(out + filled, audio_buffers[audio_pull_state.current] + audio_pull_state.position,
                  (size_t)take * sizeof(int16_t));
      filled += take;
      audio_pull_state.position += take;
      if (audio_pull_state.position == BLOCK_SAMPLES) {
        // Played out: mixed again at once, it goes behind the other three.
        mix_block(audio_buffers[audio_pull_state.current]);
        audio_pull_state.current = (audio_pull_state.current + 1) % AUDIO_BLOCKS;
        audio_pull_state.position = 0;
      }
    }
  }
  if (filled < count) std::memset(out + filled, 0, (size_t)(count - filled) * sizeof(int16_t));
}

void audio_pull_block(int16_t* out) {
  std::lock_guard<std::mutex> hold(audio_pull_state.mutex);
  if (!audio_pull_state.playing) {
    std::memset(out, 0, (size_t)BLOCK_SAMPLES * sizeof(int16_t));
    return;
  }
  // The device's queue starts with the four primed blocks; after them each
  // block it has played is mixed anew, in the rotation's order.
  int16_t* block = audio_buffers[audio_pull_state.current];
  if (audio_pull_state.handed < AUDIO_BLOCKS) {
    audio_pull_state.handed++;
  } else {
    mix_block(block);
  }
  std::memcpy(out, block, (size_t)BLOCK_SAMPLES * sizeof(int16_t));
  audio_pull_state.current = (audio_pull_state.current + 1) % AUDIO_BLOCKS;
}

void audio_pull_stop() {
  // Closing ends the device's pulls for good; the blocks are then the
  // shell's again.
  platform_audio_close();
  std::lock_guard<std::mutex> hold(audio_pull_state.mutex);
  audio_pull_state.playing = false;
  audio_pull_state.current = 0;
  audio_pull_state.position = 0;
  audio_pull_state.handed = 0;
}
