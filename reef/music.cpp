// The reef's generated soundtrack and its sound cues.
//
// The music is a slow pad of three detuned sine pairs walking through four
// chords, a lead voice plucking notes of an A minor pentatonic scale at a pace
// set by the player's glow, and an echo over both. It runs on the audio thread
// through music_callback; it reads only `music_mood`, `glow` and the shared
// generator. The cues are voices started with play_tone from game_update.
#include <cmath>
#include <cstring>

#include "reef/world.h"
#include "shell/audio.h"
#include "shell/sound_math.h"

const int32_t CHORD_NOTES[4][3] = {
    {57, 60, 64},  // A minor
    {53, 57, 60},  // F major
    {48, 55, 64},  // C major
    {55, 59, 62},  // G major
};
const int32_t MELODY_NOTES[8] = {69, 72, 74, 76, 79, 81, 84, 86};
// 0 to 3 the level-up arpeggio, 4 to 10 the win fanfare.
const int32_t FANFARE_NOTES[11] = {72, 76, 79, 84, 69, 72, 76, 79, 81, 84, 88};

float music_time = 0.0f;
double music_clock = 0.0;
float next_note_time = 0.0f;
float lead_freq = 0.0f;
float lead_age = 10.0f;  // silent until the first note
float lead_phase = 0.0f;
float pad_phase[3][2];
float echo_line[ECHO_LENGTH];
int32_t echo_pos = 0;

static const double TWO_PI_D = 6.283185307179586;
static const double SAMPLE_DT = 1.0 / 22050.0;
static const double LEAD_LENGTH = 1.6;

// The pad sounds one octave below the note: 440 x 2^((n - 81) / 12) Hz,
// worked out once for the four chords.
struct PadFrequencies {
  float hz[4][3];
};
static PadFrequencies make_pad_frequencies() {
  PadFrequencies p;
  for (int c = 0; c < 4; c++) {
    for (int k = 0; k < 3; k++) {
      p.hz[c][k] = 440.0f * sound_pow(2.0f, (float)(CHORD_NOTES[c][k] - 81) / 12.0f);
    }
  }
  return p;
}
static const PadFrequencies PAD = make_pad_frequencies();

int music_chord(double t, int32_t mood) {
  if (mood == MOOD_WON) return 2;  // C major while the reef is lit
  return (int)((int64_t)(t / 6.0) % 4);
}

float echo_sample(float dry) {
  float e = echo_line[echo_pos];
  echo_line[echo_pos] = 0.38f * e + dry;
  echo_pos = (echo_pos + 1) % ECHO_LENGTH;
  return dry + 0.45f * e;
}

static float wrap_phase(float p) {
  return sound_frac(p);
}

// The lead's sample, (float)(env x (sin a + 0.25 sin 2a)) with env =
// fade x exp(-3.2 age): from the fast paths when their value lies clear of
// a float rounding boundary, else from the series. Between the two the
// exponential differs by under 2^-46 of env, the sine sum by under
// 1.25 x 2^-45.5, the roundings by a few 2^-53: under 2^-44 of env in all,
// and the test asks for 2^-42.
static float lead_sample(double fade, double age, double phase) {
  const double env_fast = fade * sound_exp_fast(-3.2 * age);
#if defined(__GNUC__) || defined(__clang__)
  // Both sines in one pair of lanes: the same doubles as sound_sin_fast.
  const SoundLanes turns = {TWO_PI_D * phase, 2.0 * TWO_PI_D * phase};
  const SoundLanes sines = sound_sin_lanes(turns);
  const double lead_fast = env_fast * (sines[0] + 0.25 * sines[1]);
#else
  const double lead_fast =
      env_fast * (sound_sin_fast(TWO_PI_D * phase) + 0.25 * sound_sin_fast(2.0 * TWO_PI_D * phase));
#endif
  if (sound_float_clear(lead_fast, env_fast * 0x1p-42)) return (float)lead_fast;
  const double env = fade * sound_exp(-3.2 * age);
  return (float)(env * (sound_sin(TWO_PI_D * phase) + 0.25 * sound_sin(2.0 * TWO_PI_D * phase)));
}

void reef_music(float* mix, int count) {
  if (count <= 0) return;
  // The clocks run in double within the block and are stored once at its
  // end; the running total stays in double so that the chord walk keeps time
  // over hours of play.
  double t = music_clock;
  double next = next_note_time;
  double age = lead_age;
  double phase = lead_phase;
  double freq = lead_freq;

  // The pad's phases and the echo's place in locals for the block (the
  // mix buffer might alias the globals, which would keep them in memory).
  float pad[3][2];
  std::memcpy(pad, pad_phase, sizeof pad);
  int32_t echo_at = echo_pos;

  for (int i = 0; i < count; i++) {
    int32_t mood = music_mood.load(std::memory_order_relaxed);

    const float* chord = PAD.hz[music_chord(t, mood)];
    for (int k = 0; k < 3; k++) {
      float f = chord[k];
      pad[k][0] = wrap_phase(pad[k][0] + f * 4.5215416e-05f);
      pad[k][1] = wrap_phase(pad[k][1] + f * 4.548753e-05f);
    }
    // The six sines of the pad and the swell's, four at a time: the pad's
    // turns are within the fast range (the phases in [0, 1]), the swell's
    // for the first 36 hours.
    float s[8];
#if defined(__GNUC__) || defined(__clang__)
    const SoundLanes turns[3] = {{(double)(TWO_PI_F * pad[0][0]), (double)(TWO_PI_F * pad[0][1])},
                                 {(double)(TWO_PI_F * pad[1][0]), (double)(TWO_PI_F * pad[1][1])},
                                 {(double)(TWO_PI_F * pad[2][0]), (double)(TWO_PI_F * pad[2][1])}};
    const SoundLanes swell_turn = {0.5 * t, 0.5 * t};
    const SoundQuad s03 = sound_sin_to_float_4_near(turns[0], turns[1]);
    const SoundQuad s47 = std::fabs(0.5 * t) <= SOUND_SIN_FAST_LIMIT
                              ? sound_sin_to_float_4_near(turns[2], swell_turn)
                              : sound_sin_to_float_4(turns[2], swell_turn);
    std::memcpy(s, &s03, sizeof s03);
    std::memcpy(s + 4, &s47, sizeof s47);
#else
    for (int k = 0; k < 3; k++) {
      sound_sin_to_float_2((double)(TWO_PI_F * pad[k][0]), (double)(TWO_PI_F * pad[k][1]),
                           s + 2 * k);
    }
    s[6] = sound_sin_to_float(0.5 * t);
#endif
    float chord_sum = 0.0f;
    for (int k = 0; k < 3; k++) chord_sum += 0.035f * (s[2 * k] + s[2 * k + 1]);
    chord_sum *= 0.6f + 0.4f * s[6];

    float lead = 0.0f;
    if (t >= next && mood != MOOD_SWALLOWED) {
      uint32_t pick = rng_next() % (mood == MOOD_WON ? 8u : 6u);
      lead_freq = note_frequency(MELODY_NOTES[pick]);
      freq = lead_freq;
      float spacing =
          mood == MOOD_WON ? 0.18f : 1.4f - 0.95f * glow.load(std::memory_order_relaxed);
      next = t + (double)(spacing * (0.7f + 0.6f * rand01()));
      age = SAMPLE_DT;
      // Silent in its first sample, but the oscillator already turns.
      phase = sound_frac(phase + freq * SAMPLE_DT);
    } else if (age < LEAD_LENGTH) {
      // min(1, 200 age) without the library call: the age is positive, so
      // never a NaN, where fmin would differ.
      const double ramp = 200.0 * age;
      const double fade = (ramp < 1.0 ? ramp : 1.0) * 0.09;
      const double env_age = age;
      age += SAMPLE_DT;
      phase = sound_frac(phase + freq * SAMPLE_DT);
      lead = lead_sample(fade, env_age, phase);
    }

    // The echo: echo_sample's arithmetic on the local place.
    const float dry = chord_sum + lead;
    const float e = echo_line[echo_at];
    echo_line[echo_at] = 0.38f * e + dry;
    echo_at = echo_at + 1 == ECHO_LENGTH ? 0 : echo_at + 1;
    mix[i] += dry + 0.45f * e;
    t += SAMPLE_DT;
  }

  std::memcpy(pad_phase, pad, sizeof pad);
  echo_pos = echo_at;
  music_clock = t;
  music_time = (float)t;
  next_note_time = (float)next;
  lead_age = (float)age;
  lead_phase = (float)phase;
}

// ---------------------------------------------------------------------------
// Cues. All delays 0 and attacks 0.004 s unless the line says otherwise.

// clang-format off
const CueRow CUE_ROWS[] = {
    // cue              waveform       f_start  f_end    dur    vol    delay  attack  notes               n  spacing
    {CUE_ROUND_START,   WAVE_SINE,     300.0f,  900.0f,  0.35f, 0.3f,  0.0f,  0.004f, nullptr,            0, 0.0f},
    {CUE_ROUND_START,   WAVE_TRIANGLE, 600.0f,  1200.0f, 0.3f,  0.15f, 0.08f, 0.004f, nullptr,            0, 0.0f},
    {CUE_MOTE,          WAVE_SINE,     1300.0f, 1900.0f, 0.05f, 0.12f, 0.0f,  0.004f, nullptr,            0, 0.0f},
    // The eat cue's frequencies are multiples of its base pitch.
    {CUE_EAT,           WAVE_SINE,     1.0f,    1.9f,    0.13f, 0.32f, 0.0f,  0.004f, nullptr,            0, 0.0f},
    {CUE_EAT,           WAVE_TRIANGLE, 1.5f,    2.5f,    0.09f, 0.12f, 0.03f, 0.004f, nullptr,            0, 0.0f},
    {CUE_DASH,          WAVE_NOISE,    3000.0f, 400.0f,  0.32f, 0.35f, 0.0f,  0.004f, nullptr,            0, 0.0f},
    {CUE_STING,         WAVE_SQUARE,   330.0f,  110.0f,  0.4f,  0.28f, 0.0f,  0.004f, nullptr,            0, 0.0f},
    {CUE_STING,         WAVE_NOISE,    5000.0f, 2000.0f, 0.2f,  0.2f,  0.0f,  0.004f, nullptr,            0, 0.0f},
    {CUE_SWALLOWED,     WAVE_NOISE,    1800.0f, 120.0f,  0.9f,  0.5f,  0.0f,  0.004f, nullptr,            0, 0.0f},
    {CUE_SWALLOWED,     WAVE_SINE,     420.0f,  55.0f,   1.1f,  0.4f,  0.0f,  0.004f, nullptr,            0, 0.0f},
    // The level-up arpeggio and the win fanfare, the latter doubled an octave lower.
    {CUE_LEVEL_UP,      WAVE_TRIANGLE, 1.0f,    1.0f,    0.35f, 0.2f,  0.0f,  0.01f,  FANFARE_NOTES,      4, 0.07f},
    {CUE_WIN_FANFARE,   WAVE_TRIANGLE, 1.0f,    1.0f,    0.6f,  0.22f, 0.0f,  0.01f,  FANFARE_NOTES + 4,  7, 0.11f},
    {CUE_WIN_FANFARE,   WAVE_SINE,     0.5f,    0.5f,    0.9f,  0.12f, 0.0f,  0.02f,  FANFARE_NOTES + 4,  7, 0.11f},
};
// clang-format on
const int CUE_ROW_COUNT = (int)(sizeof(CUE_ROWS) / sizeof(CUE_ROWS[0]));

void play_cue(int cue, float pitch) {
  play_cue_rows(CUE_ROWS, CUE_ROW_COUNT, cue, pitch);
}
