// The tone synthesizer: 48 voices of sine, square, triangle or filtered
// noise with an exponential pitch glide, a linear attack and a quadratic
// decay, mixed with the game's music and soft-clipped into 16-bit samples.
#include <cmath>
#include <cstring>
#include <mutex>

#include "shell/audio.h"
#include "shell/shell.h"
#include "shell/sound_math.h"

Voice voice_table[VOICE_COUNT];
float mix_buffer[BLOCK_SAMPLES];
MusicCallback music_callback = nullptr;

static std::mutex audio_lock;
int audio_lock_inits = 0;

void audio_lock_init() {
  audio_lock_inits++;
}
void audio_lock_enter() {
  audio_lock.lock();
}
void audio_lock_leave() {
  audio_lock.unlock();
}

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

// One voice's fields as the sample loop carries them, in registers.
struct VoiceRun {
  float age, phase, noise_state;
  float duration, freq_start, volume, attack;
  float ratio;       // freq_end / freq_start
  double glide_log;  // log(ratio) when by_exp
  bool by_exp;       // the glide is exp(p log(ratio)), the logarithm worked out once
  bool attack_done;  // age / attack has reached 1: the envelope skips the fade
  bool ended;        // p has reached 1
};

// The phase advanced and wrapped into [0, 1).
static inline float advance_phase(float phase, float f) {
  return sound_frac(phase + f * SAMPLE_STEP);
}

// The per-sample values of one voice's block, worked out pass by pass so
// that each pass is a short loop whose iterations overlap: only the age,
// the phase and the noise filter carry from one sample to the next.
struct VoicePasses {
  float p[BLOCK_SAMPLES];         // age / duration
  float envelope[BLOCK_SAMPLES];  // (1 - p)^2 x volume x min(1, age / attack)
  float freq[BLOCK_SAMPLES];      // the glide's frequency
  float phase[BLOCK_SAMPLES];     // the phase after the sample's step
};
static VoicePasses passes;

// Mixes samples from `from` on until the block ends or the tone does;
// returns the sample at which it ended, BLOCK_SAMPLES while it sounds on
// (r.ended tells which). WAVE is the waveform, every value other than sine,
// square and triangle being noise; noise draws advance x.
template <int WAVE>
static int mix_sounding(VoiceRun& r, int from, uint32_t& x) {
  VoicePasses& s = passes;
  // The clock: p, the end of the tone and the envelope.
  float age = r.age;
  bool attack_done = r.attack_done;
  const float duration = r.duration, volume = r.volume, attack = r.attack;
  int end = from;
  for (; end < BLOCK_SAMPLES; ++end) {
    const float p = age / duration;
    // Written so that a zero duration (0 / 0) ends the voice as well.
    if (!(p < 1.0f)) {
      r.ended = true;
      break;
    }
    // (1 - p)^2 x volume x min(1, age / attack); once the fade has reached
    // 1 it stays there (age only grows), and a factor of 1 changes nothing.
    float e = (1.0f - p) * (1.0f - p) * volume;
    if (!attack_done) {
      const float fade = age / attack;
      if (fade < 1.0f) {
        e = e * fade;
      } else {
        attack_done = true;
      }
    }
    s.p[end] = p;
    s.envelope[end] = e;
    age += SAMPLE_STEP;
  }
  r.age = age;
  r.attack_done = attack_done;

  // The glide: freq_start x (freq_end / freq_start)^p.
  const float freq_start = r.freq_start;
  if (r.by_exp && r.glide_log == 0.0) {
    // No glide: the power is 1 exactly.
    for (int i = from; i < end; ++i) s.freq[i] = freq_start;
  } else if (r.by_exp && std::fabs(r.glide_log) <= SOUND_EXP_LANES_LIMIT) {
    sound_glide_block(s.p + from, s.freq + from, end - from, r.glide_log, freq_start);
  } else if (r.by_exp) {
    for (int i = from; i < end; ++i)
      s.freq[i] = freq_start * sound_exp_to_float((double)s.p[i] * r.glide_log);
  } else {
    for (int i = from; i < end; ++i) s.freq[i] = freq_start * sound_pow(r.ratio, s.p[i]);
  }

  float phase = r.phase;
  if (WAVE == WAVE_SQUARE) {
    for (int i = from; i < end; ++i) {
      phase = advance_phase(phase, s.freq[i]);
      const float w = phase < 0.5f ? 0.6f : -0.6f;
      mix_buffer[i] += w * s.envelope[i];
    }
  } else if (WAVE == WAVE_TRIANGLE) {
    for (int i = from; i < end; ++i) {
      phase = advance_phase(phase, s.freq[i]);
      const float w = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
      mix_buffer[i] += w * s.envelope[i];
    }
  } else if (WAVE == WAVE_SINE) {
    for (int i = from; i < end; ++i) {
      phase = advance_phase(phase, s.freq[i]);
      s.phase[i] = phase;
    }
    float w[2];
    int i = from;
    for (; i + 1 < end; i += 2) {
      sound_sin_to_float_2((double)(TWO_PI * s.phase[i]), (double)(TWO_PI * s.phase[i + 1]), w);
      mix_buffer[i] += w[0] * s.envelope[i];
      mix_buffer[i + 1] += w[1] * s.envelope[i + 1];
    }
    if (i < end) mix_buffer[i] += sound_sin_to_float((double)(TWO_PI * s.phase[i])) * s.envelope[i];
  } else {
    // The generator and the filter in sample order.
    float noise = r.noise_state;
    for (int i = from; i < end; ++i) {
      phase = advance_phase(phase, s.freq[i]);
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const float white = (float)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
      float k = s.freq[i] * NOISE_CUTOFF_PER_HZ;
      k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
      noise = noise + k * (white - noise);
      mix_buffer[i] += 1.6f * noise * s.envelope[i];
    }
    r.noise_state = noise;
  }
  r.phase = phase;
  return end;
}

// Mixes one voice into mix_buffer until the block ends or the tone does.
// Returns true if it drew noise from the generator state x.
static bool mix_voice(Voice& v, uint32_t& x) {
  // The delay counts down first: once it is over it never returns.
  int i = 0;
  float delay = v.delay;
  while (i < BLOCK_SAMPLES && delay > 0.0f) {
    delay -= SAMPLE_STEP;
    ++i;
  }
  v.delay = delay;
  if (i == BLOCK_SAMPLES) return false;

  VoiceRun r;
  r.age = v.age;
  r.phase = v.phase;
  r.noise_state = v.noise_state;
  r.duration = v.duration;
  r.freq_start = v.freq_start;
  r.volume = v.volume;
  r.attack = v.attack;
  r.ratio = v.freq_end / v.freq_start;
  r.by_exp = sound_pow_log(r.ratio, &r.glide_log);
  // No attack (0 or less) is a fade of 1 throughout; an age already past
  // the attack likewise.
  r.attack_done = !(v.attack > 0.0f) || !(v.age / v.attack < 1.0f);

  r.ended = false;

  bool noise = false;
  switch (v.waveform) {
    case WAVE_SINE:
      mix_sounding<WAVE_SINE>(r, i, x);
      break;
    case WAVE_SQUARE:
      mix_sounding<WAVE_SQUARE>(r, i, x);
      break;
    case WAVE_TRIANGLE:
      mix_sounding<WAVE_TRIANGLE>(r, i, x);
      break;
    default:
      // A noise sample was drawn unless the tone ended at once.
      noise = mix_sounding<WAVE_NOISE>(r, i, x) > i;
      break;
  }
  v.age = r.age;
  v.phase = r.phase;
  v.noise_state = r.noise_state;
  if (r.ended) v.active = 0;
  return noise;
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
    // A NaN (a glide to a negative pitch) is silence: converting it to an
    // integer is undefined, and the processor's answer was 0 all along.
    out[i] = y == y ? (int16_t)(int)(32000.0f * y / (std::fabs(y) + 1.0f)) : (int16_t)0;
  }
}
