// The tone synthesizer: 48 voices of sine, square, triangle or filtered
// noise with an exponential pitch glide, a linear attack and a quadratic
// decay, mixed with the game's music and soft-clipped into 16-bit samples.
#include <cmath>
#include <cstring>
#include <mutex>

#include "shell/audio.h"
#include "shell/shell.h"
#include "shell/sound_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The voices are mixed in batches of up to BATCH_VOICES, in table order:
// each voice's clock, envelope, glide and phase steps first, then the
// phases of the batch's tonal voices in one loop that carries them side by
// side (the only serial chains of a tonal voice, so that they overlap),
// then each voice's waveform into mix_buffer, voice after voice in table
// order as before, the noise voices drawing from the generator in that
// order and filtering in sample order.
const int BATCH_VOICES = 8;

// The per-sample values of a voice's block, worked out pass by pass so that
// each pass is a short loop whose iterations overlap.
struct VoiceSlot {
  float envelope[BLOCK_SAMPLES];  // (1 - p)^2 x volume x min(1, age / attack)
  // The glide's frequency; for a tonal voice, then the phase's step, freq
  // x SAMPLE_STEP, and then the phase after the sample's step.
  float wave[BLOCK_SAMPLES];
};
static VoiceSlot slots[BATCH_VOICES];
static float clock_p[BLOCK_SAMPLES];  // age / duration, for the glide

// The clock of CLOCK_CHUNK samples at once, when the age's steps in the
// chunk are all the same: the ages age + j x (the first step) for j = 0
// to CLOCK_CHUNK, each exact in double and rounded once, are the serial
// sums age += SAMPLE_STEP exactly when every one of them is the one before
// plus SAMPLE_STEP in float, and that is checked for all of them (in a
// binade of the age, a float sum with SAMPLE_STEP adds the same multiple of
// the ulp every time unless the rounding ties). Then p, the end test and
// the envelope are the serial formulas lane by lane: the fade only grows
// with the age, so that the lanes past the attack are exactly those that
// the serial loop would skip. Returns false, having changed nothing, when
// the steps differ or the tone ends in the chunk.
const int CLOCK_CHUNK = 8;
#if defined(__GNUC__) || defined(__clang__)
typedef float ClockLanes __attribute__((vector_size(16)));
typedef int32_t ClockMask __attribute__((vector_size(16)));

static inline bool clock_all(ClockMask m) {
  const ClockMask both = m & __builtin_shufflevector(m, m, 2, 3, 0, 1);
  return (both[0] & both[1]) != 0;
}

// Lane by lane: a where the mask is set, b elsewhere.
static inline ClockLanes clock_select(ClockMask m, ClockLanes a, ClockLanes b) {
  return (ClockLanes)(((ClockMask)a & m) | ((ClockMask)b & ~m));
}

static inline bool clock_chunk(float& age, bool& attack_done, float duration, float volume,
                               float attack, float* p_out, float* envelope_out) {
  const double a = (double)age;
  const double step = (double)(age + SAMPLE_STEP) - a;  // exact
  const SoundLanes j01 = {1.0, 2.0}, j23 = {3.0, 4.0}, j45 = {5.0, 6.0}, j67 = {7.0, 8.0};
  typedef float Pair __attribute__((vector_size(8)));
  const Pair c1 = __builtin_convertvector(a + j01 * step, Pair);
  const Pair c3 = __builtin_convertvector(a + j23 * step, Pair);
  const Pair c5 = __builtin_convertvector(a + j45 * step, Pair);
  const Pair c7 = __builtin_convertvector(a + j67 * step, Pair);
  // The ages after each sample's step, and the ages of the samples.
  const ClockLanes after0 = {c1[0], c1[1], c3[0], c3[1]};
  const ClockLanes after1 = {c5[0], c5[1], c7[0], c7[1]};
  const ClockLanes age0 = {age, c1[0], c1[1], c3[0]};
  const ClockLanes age1 = {c3[1], c5[0], c5[1], c7[0]};
  const ClockMask steps = (age0 + SAMPLE_STEP == after0) & (age1 + SAMPLE_STEP == after1);
  if (!clock_all(steps)) return false;
  const ClockLanes p0 = age0 / duration, p1 = age1 / duration;
  if (!clock_all((p0 < 1.0f) & (p1 < 1.0f))) return false;
  ClockLanes e0 = (1.0f - p0) * (1.0f - p0) * volume;
  ClockLanes e1 = (1.0f - p1) * (1.0f - p1) * volume;
  if (!attack_done) {
    const ClockLanes fade0 = age0 / attack, fade1 = age1 / attack;
    const ClockMask in0 = fade0 < 1.0f, in1 = fade1 < 1.0f;
    e0 = clock_select(in0, e0 * fade0, e0);
    e1 = clock_select(in1, e1 * fade1, e1);
    attack_done = !clock_all(in0 & in1);
  }
  std::memcpy(p_out, &p0, sizeof p0);
  std::memcpy(p_out + 4, &p1, sizeof p1);
  std::memcpy(envelope_out, &e0, sizeof e0);
  std::memcpy(envelope_out + 4, &e1, sizeof e1);
  age = c7[1];
  return true;
}
#else
static inline bool clock_chunk(float&, bool&, float, float, float, float*, float*) {
  return false;
}
#endif

// A voice of the batch: its fields in registers, the samples it sounds.
struct SlotRun {
  Voice* voice;
  VoiceRun r;
  int from, end;  // the samples after the delay, up to the end of the tone
  // A tonal voice whose phase starts in [0, 1) with every step in (0, 1):
  // every sum of a phase and a step lies in (0, 2) (the float sum of two
  // values below 1 is at most 2 - 2^-23), where sound_frac is one
  // comparison and an exact subtraction that leaves the phase in [0, 1)
  // again, so that the phase loop need do nothing else.
  bool steady;
};

static bool is_tonal(int waveform) {
  return waveform == WAVE_SINE || waveform == WAVE_SQUARE || waveform == WAVE_TRIANGLE;
}

// The clock, the envelope, the glide and, for a tonal voice, the phase's
// steps of one voice, from sample `from` on until the block ends or the
// tone does.
static void prepare_voice(SlotRun& run, VoiceSlot& s) {
  VoiceRun& r = run.r;
  const int from = run.from;
  float age = r.age;
  bool attack_done = r.attack_done;
  const float duration = r.duration, volume = r.volume, attack = r.attack;
  int end = from;
  while (end < BLOCK_SAMPLES) {
    if (end + CLOCK_CHUNK <= BLOCK_SAMPLES &&
        clock_chunk(age, attack_done, duration, volume, attack, clock_p + end, s.envelope + end)) {
      end += CLOCK_CHUNK;
      continue;
    }
    // Sample by sample over a chunk: where the tone ends, or where the
    // age's steps change (a power of two, a tie in the rounding).
    const int stop = end + CLOCK_CHUNK < BLOCK_SAMPLES ? end + CLOCK_CHUNK : BLOCK_SAMPLES;
    for (; end < stop; ++end) {
      const float p = age / duration;
      // Written so that a zero duration (0 / 0) ends the voice as well.
      if (!(p < 1.0f)) {
        r.ended = true;
        break;
      }
      // (1 - p)^2 x volume x min(1, age / attack); once the fade has
      // reached 1 it stays there (age only grows), and a factor of 1
      // changes nothing.
      float e = (1.0f - p) * (1.0f - p) * volume;
      if (!attack_done) {
        const float fade = age / attack;
        if (fade < 1.0f) {
          e = e * fade;
        } else {
          attack_done = true;
        }
      }
      clock_p[end] = p;
      s.envelope[end] = e;
      age += SAMPLE_STEP;
    }
    if (r.ended) break;
  }
  r.age = age;
  r.attack_done = attack_done;
  run.end = end;

  // The glide: freq_start x (freq_end / freq_start)^p.
  const float freq_start = r.freq_start;
  float* freq = s.wave;
  if (r.by_exp && r.glide_log == 0.0) {
    // No glide: the power is 1 exactly.
    for (int i = from; i < end; ++i) freq[i] = freq_start;
  } else if (r.by_exp && std::fabs(r.glide_log) <= SOUND_EXP_LANES_LIMIT) {
    sound_glide_block(clock_p + from, freq + from, end - from, r.glide_log, freq_start);
  } else if (r.by_exp) {
    for (int i = from; i < end; ++i)
      freq[i] = freq_start * sound_exp_to_float((double)clock_p[i] * r.glide_log);
  } else {
    for (int i = from; i < end; ++i) freq[i] = freq_start * sound_pow(r.ratio, clock_p[i]);
  }

  run.steady = false;
  if (!is_tonal(run.voice->waveform)) return;
  int steady = (r.phase >= 0.0f) & (r.phase < 1.0f);
  for (int i = from; i < end; ++i) {
    const float d = freq[i] * SAMPLE_STEP;
    freq[i] = d;
    steady &= (d > 0.0f) & (d < 1.0f);
  }
  run.steady = steady != 0;
  if (run.steady) {
    // Steps of zero outside the voice's samples leave its phase as it is
    // (the phase is in [0, 1), and +0 for -0 changes no sum after it), so
    // that the batch's phases run over one range.
    for (int i = 0; i < from; ++i) freq[i] = 0.0f;
    for (int i = end; i < BLOCK_SAMPLES; ++i) freq[i] = 0.0f;
  }
}

// The phases of L steady voices side by side over [lo, hi): each wave[i]
// holds the step and becomes the phase after it, sound_frac of the sum
// being x - 1 where x >= 1 and x elsewhere (the sum x in (0, 2)), here
// without a branch (the x86 one in vector registers throughout, the
// comparison's mask taking 1 or 0 from the sum).
template <int L>
static void steady_phases(float* const* wave, float* phase, int lo, int hi) {
  float* w[L];
  for (int j = 0; j < L; ++j) w[j] = wave[j];
#if defined(__SSE2__)
  __m128 p[L];
  for (int j = 0; j < L; ++j) p[j] = _mm_set_ss(phase[j]);
  const __m128 one = _mm_set_ss(1.0f);
  for (int i = lo; i < hi; ++i) {
    for (int j = 0; j < L; ++j) {
      const __m128 x = _mm_add_ss(p[j], _mm_load_ss(w[j] + i));
      p[j] = _mm_sub_ss(x, _mm_and_ps(_mm_cmple_ss(one, x), one));
      _mm_store_ss(w[j] + i, p[j]);
    }
  }
  for (int j = 0; j < L; ++j) phase[j] = _mm_cvtss_f32(p[j]);
#else
  float p[L];
  for (int j = 0; j < L; ++j) p[j] = phase[j];
  for (int i = lo; i < hi; ++i) {
    for (int j = 0; j < L; ++j) {
      const float x = p[j] + w[j][i];
      p[j] = x >= 1.0f ? x - 1.0f : x;
      w[j][i] = p[j];
    }
  }
  for (int j = 0; j < L; ++j) phase[j] = p[j];
#endif
}

// The phases of the batch's tonal voices.
static void batch_phases(SlotRun* runs, int count) {
  float* wave[BATCH_VOICES];
  float phase[BATCH_VOICES];
  int lane_of[BATCH_VOICES];
  int lanes = 0, lo = BLOCK_SAMPLES, hi = 0;
  for (int n = 0; n < count; ++n) {
    SlotRun& run = runs[n];
    if (!is_tonal(run.voice->waveform) || run.end <= run.from) continue;
    float* w = slots[n].wave;
    if (!run.steady) {
      // A pitch of zero, negative or past the sample rate, a NaN: each
      // step wrapped in full.
      float ph = run.r.phase;
      for (int i = run.from; i < run.end; ++i) {
        ph = sound_frac(ph + w[i]);
        w[i] = ph;
      }
      run.r.phase = ph;
      continue;
    }
    wave[lanes] = w;
    phase[lanes] = run.r.phase;
    lane_of[lanes] = n;
    lanes++;
    if (run.from < lo) lo = run.from;
    if (run.end > hi) hi = run.end;
  }
  switch (lanes) {
    case 0:
      return;
    case 1:
      steady_phases<1>(wave, phase, lo, hi);
      break;
    case 2:
      steady_phases<2>(wave, phase, lo, hi);
      break;
    case 3:
      steady_phases<3>(wave, phase, lo, hi);
      break;
    case 4:
      steady_phases<4>(wave, phase, lo, hi);
      break;
    case 5:
      steady_phases<5>(wave, phase, lo, hi);
      break;
    case 6:
      steady_phases<6>(wave, phase, lo, hi);
      break;
    case 7:
      steady_phases<7>(wave, phase, lo, hi);
      break;
    default:
      steady_phases<8>(wave, phase, lo, hi);
      break;
  }
  for (int j = 0; j < lanes; ++j) runs[lane_of[j]].r.phase = phase[j];
}

// One voice's waveform into mix_buffer over its samples; WAVE is the
// waveform, every value other than sine, square and triangle being noise;
// noise draws advance x.
template <int WAVE>
static void mix_wave(SlotRun& run, const VoiceSlot& s, uint32_t& x) {
  VoiceRun& r = run.r;
  const int from = run.from, end = run.end;
  if (WAVE == WAVE_SQUARE) {
    for (int i = from; i < end; ++i) {
      const float w = s.wave[i] < 0.5f ? 0.6f : -0.6f;
      mix_buffer[i] += w * s.envelope[i];
    }
  } else if (WAVE == WAVE_TRIANGLE) {
    for (int i = from; i < end; ++i) {
      const float w = 4.0f * std::fabs(s.wave[i] - 0.5f) - 1.0f;
      mix_buffer[i] += w * s.envelope[i];
    }
  } else if (WAVE == WAVE_SINE) {
    int i = from;
#if defined(__GNUC__) || defined(__clang__)
    for (; i + 3 < end; i += 4) {
      SoundQuad ph, env, mix;
      std::memcpy(&ph, s.wave + i, sizeof ph);
      std::memcpy(&env, s.envelope + i, sizeof env);
      std::memcpy(&mix, mix_buffer + i, sizeof mix);
      // The phases are in [0, 1] (or NaN), the turns within the fast range.
      mix += sound_sin_to_float_4_near(TWO_PI_F * ph) * env;
      std::memcpy(mix_buffer + i, &mix, sizeof mix);
    }
#endif
    for (; i < end; ++i)
      mix_buffer[i] += sound_sin_to_float((double)(TWO_PI_F * s.wave[i])) * s.envelope[i];
  } else {
    // The phase, the generator and the filter in sample order.
    float phase = r.phase;
    float noise = r.noise_state;
    for (int i = from; i < end; ++i) {
      phase = sound_frac(phase + s.wave[i] * SAMPLE_STEP);
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const float white = (float)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
      float k = s.wave[i] * NOISE_CUTOFF_PER_HZ;
      k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
      noise = noise + k * (white - noise);
      mix_buffer[i] += 1.6f * noise * s.envelope[i];
    }
    r.noise_state = noise;
    r.phase = phase;
  }
}

// The voice's delay, then its fields for the batch. Returns false when the
// delay lasts the whole block.
static bool start_voice(Voice& v, SlotRun& run) {
  // The delay counts down first: once it is over it never returns.
  int i = 0;
  float delay = v.delay;
  while (i < BLOCK_SAMPLES && delay > 0.0f) {
    delay -= SAMPLE_STEP;
    ++i;
  }
  v.delay = delay;
  if (i == BLOCK_SAMPLES) return false;

  VoiceRun& r = run.r;
  run.voice = &v;
  run.from = i;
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
  return true;
}

// Mixes the batch's voices, prepared, into mix_buffer in table order and
// stores their fields back. Returns true if one drew noise from x.
static bool finish_batch(SlotRun* runs, int count, uint32_t& x) {
  bool noise = false;
  for (int n = 0; n < count; ++n) {
    SlotRun& run = runs[n];
    switch (run.voice->waveform) {
      case WAVE_SINE:
        mix_wave<WAVE_SINE>(run, slots[n], x);
        break;
      case WAVE_SQUARE:
        mix_wave<WAVE_SQUARE>(run, slots[n], x);
        break;
      case WAVE_TRIANGLE:
        mix_wave<WAVE_TRIANGLE>(run, slots[n], x);
        break;
      default:
        mix_wave<WAVE_NOISE>(run, slots[n], x);
        // A noise sample was drawn unless the tone ended at once.
        noise |= run.end > run.from;
        break;
    }
    Voice& v = *run.voice;
    v.age = run.r.age;
    v.phase = run.r.phase;
    v.noise_state = run.r.noise_state;
    if (run.r.ended) v.active = 0;
  }
  return noise;
}

void mix_block(int16_t* out) {
  std::memset(mix_buffer, 0, sizeof mix_buffer);
  MusicCallback music = music_callback;
  if (music != nullptr) music(mix_buffer, BLOCK_SAMPLES);

  audio_lock_enter();
  uint32_t x = rng_state.load(std::memory_order_relaxed);
  bool used_noise = false;
  SlotRun runs[BATCH_VOICES];
  int count = 0;
  for (int n = 0; n < VOICE_COUNT; ++n) {
    if (voice_table[n].active && start_voice(voice_table[n], runs[count])) {
      prepare_voice(runs[count], slots[count]);
      count++;
    }
    if (count == BATCH_VOICES || (n == VOICE_COUNT - 1 && count > 0)) {
      batch_phases(runs, count);
      used_noise |= finish_batch(runs, count, x);
      count = 0;
    }
  }
  if (used_noise) rng_state.store(x, std::memory_order_relaxed);
  audio_lock_leave();

  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    const float y = 0.8f * mix_buffer[i];
    const float s = 32000.0f * y / (std::fabs(y) + 1.0f);
    // A mix gone to infinity or NaN (no game makes one) is silence: a NaN
    // has no integer, and converting it would be undefined.
    out[i] = s == s ? (int16_t)(int)s : 0;
  }
}
