// The tone synthesizer: 48 voices of sine, square, triangle or filtered
// noise with an exponential pitch glide, a linear attack and a quadratic
// decay, mixed with the game's music and soft-clipped into 16-bit samples.
#include <cmath>
#include <cstring>

#include "shell/audio.h"
#include "shell/shell.h"

Voice voice_table[VOICE_COUNT];
float mix_buffer[BLOCK_SAMPLES];
MusicCallback music_callback = nullptr;

void play_tone(int waveform, float freq_start, float freq_end, float duration, float volume,
               float delay, float attack) {
  audio_lock_enter();
  // The first free voice; with none free, the one that has sounded longest
  // (a voice still in its delay has age 0 and goes last).
  int chosen = -1;
  for (int i = 0; i < VOICE_COUNT; ++i) {
    if (!voice_table[i].active) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    chosen = 0;
    for (int i = 1; i < VOICE_COUNT; ++i) {
      if (voice_table[i].age > voice_table[chosen].age) chosen = i;
    }
  }
  Voice& v = voice_table[chosen];
  std::memset(&v, 0, sizeof v);
  v.waveform = waveform;
  v.freq_start = freq_start;
  v.freq_end = freq_end;
  v.duration = duration;
  v.volume = volume;
  v.delay = delay;
  v.attack = attack;
  v.active = 1;
  audio_lock_leave();
}

static const float TWO_PI = 6.2831855f;
static const float NOISE_CUTOFF_PER_HZ = 0.0002849517f;  // 2 pi / 22050

// Mixes one voice into mix_buffer until the block ends or the tone does.
// Returns true if it drew noise from the generator state x.
static bool mix_voice(Voice& v, uint32_t& x) {
  bool used_noise = false;
  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    if (v.delay > 0.0f) {
      v.delay -= SAMPLE_STEP;
      continue;
    }
    const float p = v.age / v.duration;
    // Written so that a zero duration (0 / 0) ends the voice as well.
    if (!(p < 1.0f)) {
      v.active = 0;
      break;
    }
    const float f = v.freq_start * sound_pow(v.freq_end / v.freq_start, p);
    v.phase = v.phase + f * SAMPLE_STEP;
    v.phase = v.phase - std::floor(v.phase);
    float w;
    switch (v.waveform) {
      case WAVE_SQUARE:
        w = v.phase < 0.5f ? 0.6f : -0.6f;
        break;
      case WAVE_TRIANGLE:
        w = 4.0f * std::fabs(v.phase - 0.5f) - 1.0f;
        break;
      case WAVE_SINE:
        w = sound_sin(TWO_PI * v.phase);
        break;
      default: {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        used_noise = true;
        const float white = (float)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
        float k = f * NOISE_CUTOFF_PER_HZ;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        v.noise_state = v.noise_state + k * (white - v.noise_state);
        w = 1.6f * v.noise_state;
        break;
      }
    }
    const float fade = v.attack > 0.0f ? v.age / v.attack : 1.0f;
    const float e = (1.0f - p) * (1.0f - p) * v.volume * (fade < 1.0f ? fade : 1.0f);
    mix_buffer[i] += w * e;
    v.age += SAMPLE_STEP;
  }
  return used_noise;
}

void mix_block(int16_t* out) {
  std::memset(mix_buffer, 0, sizeof mix_buffer);
  MusicCallback music = music_callback;
  if (music != nullptr) music(mix_buffer, BLOCK_SAMPLES);

  audio_lock_enter();
  uint32_t x = rng_state.load(std::memory_order_relaxed);
  bool used_noise = false;
  for (int n = 0; n < VOICE_COUNT; ++n) {
    if (voice_table[n].active) used_noise |= mix_voice(voice_table[n], x);
  }
  if (used_noise) rng_state.store(x, std::memory_order_relaxed);
  audio_lock_leave();

  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    const float y = 0.8f * mix_buffer[i];
    out[i] = (int16_t)(int)(32000.0f * y / (std::fabs(y) + 1.0f));
  }
}
