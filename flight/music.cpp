// The flight game's sound: the music generator on the audio thread (wind
// noise, a plucked triangle melody and a sine bass) and the sound cues that
// the rules fire by name.
#include <cmath>

#include "flight/world.h"
#include "shell/audio.h"
#include "shell/sound_math.h"

MusicState music_state = {0.0, 0.0, 0, 0.0f, 0.0f, 9.0f, 0.0f, 0.0f, 0.0f};

const int MELODY[MELODY_LENGTH] = {67, 71, 74, 79, 78, 74, 71, 74, 66, 69, 74, 78, 76, 74, 69, 71};
const int BASS[BASS_LENGTH] = {43, 47, 38, 40};
const int FANFARE[FANFARE_LENGTH] = {67, 71, 74, 79, 83, 86};

// clang-format off
const CueRow CUE_ROWS[] = {
    // cue        waveform       f_start  f_end    dur    vol    delay  attack  notes    n               spacing
    {CUE_TAKEOFF, WAVE_NOISE,    600.0f,  3000.0f, 0.5f,  0.25f, 0.0f,  0.004f, nullptr, 0,              0.0f},
    {CUE_BOOST,   WAVE_NOISE,    400.0f,  2400.0f, 0.4f,  0.2f,  0.0f,  0.004f, nullptr, 0,              0.0f},
    // Root, fifth and octave of the ring's base note.
    {CUE_RING,    WAVE_TRIANGLE, 1.0f,    1.0f,    0.35f, 0.25f, 0.0f,  0.004f, nullptr, 0,              0.0f},
    {CUE_RING,    WAVE_TRIANGLE, 1.5f,    1.5f,    0.4f,  0.2f,  0.08f, 0.004f, nullptr, 0,              0.0f},
    {CUE_RING,    WAVE_SINE,     2.0f,    2.0f,    0.5f,  0.12f, 0.16f, 0.004f, nullptr, 0,              0.0f},
    // A rising G major arpeggio, one note every 0.1 s.
    {CUE_FANFARE, WAVE_TRIANGLE, 1.0f,    1.0f,    0.7f,  0.2f,  0.0f,  0.01f,  FANFARE, FANFARE_LENGTH, 0.1f},
    {CUE_CRASH,   WAVE_NOISE,    1500.0f, 120.0f,  0.8f,  0.5f,  0.0f,  0.004f, nullptr, 0,              0.0f},
    {CUE_CRASH,   WAVE_SINE,     200.0f,  50.0f,   0.6f,  0.4f,  0.0f,  0.004f, nullptr, 0,              0.0f},
    {CUE_TIMEOUT, WAVE_SQUARE,   440.0f,  220.0f,  0.5f,  0.25f, 0.0f,  0.004f, nullptr, 0,              0.0f},
    {CUE_TIMEOUT, WAVE_SQUARE,   330.0f,  165.0f,  0.7f,  0.25f, 0.3f,  0.004f, nullptr, 0,              0.0f},
};
// clang-format on
const int CUE_ROW_COUNT = (int)(sizeof(CUE_ROWS) / sizeof(CUE_ROWS[0]));

float ring_chime_pitch(int ring_index) {
  return 440.0f * sound_pow(2.0f, (float)(2 * (ring_index % 8) + 3) / 12.0f);
}

void play_cue(int cue, float pitch) {
  play_cue_rows(CUE_ROWS, CUE_ROW_COUNT, cue, pitch);
}

static float frac(float x) {
  return sound_frac(x);
}

void flight_music(float* mix, int count) {
  MusicState& m = music_state;
  // The clock advances in double; one sample step is 1/22050 s.
  const double sample_step = 1.0 / (double)SAMPLE_RATE;
  double t = m.music_time;
  // The bass note's frequency, worked out again only when the note changes.
  int bass_note = -1;
  float bass_freq = 0.0f;
  for (int i = 0; i < count; i++) {
    // Wind: white noise through two one-pole low-passes.
    float n = (float)(rng_next() >> 8) * TWO_POW_M23 - 1.0f;
    m.wind_lp1 += (n - m.wind_lp1) * 0.05f;
    m.wind_lp2 += (m.wind_lp1 - m.wind_lp2) * 0.08f;
    float s = 0.9f * wind_level.load(std::memory_order_relaxed) * m.wind_lp2;

    if (music_level.load(std::memory_order_relaxed) > 0.5f) {
      bool sounding = true;
      // The lead's decay and the bass's swell: both exponentials at once
      // when the lead decays.
      bool decaying = false;
      float attack = 0.0f, decay_arg = 0.0f;
      if (t >= m.next_note_time) {
        int note = MELODY[m.note_index % MELODY_LENGTH];
        m.note_index++;
        m.note_freq = note_frequency(note);
        m.next_note_time = t + NOTE_INTERVAL;
        m.lead_time = SAMPLE_STEP;
      } else if (m.lead_time < 1.2f) {
        attack = 400.0f * m.lead_time;
        decay_arg = -5.0f * m.lead_time;
        decaying = true;
        m.lead_time += SAMPLE_STEP;
      } else {
        sounding = false;
      }
      const float swell_arg = -3.0f * (float)std::fmod(t, 1.2);
      float e[2] = {0.0f, 0.0f};
      if (decaying) {
        sound_exp_to_float_2((double)decay_arg, (double)swell_arg, e);
      } else {
        e[1] = sound_exp(swell_arg);
      }
      if (sounding) {
        const float amplitude = decaying ? 0.045f * (attack < 1.0f ? attack : 1.0f) * e[0] : 0.0f;
        m.lead_phase = frac(m.lead_phase + m.note_freq / (float)SAMPLE_RATE);
        s += (2.0f * std::fabs(2.0f * m.lead_phase - 1.0f) - 1.0f) * amplitude;
      }

      const int note = BASS[(m.note_index / 4) % BASS_LENGTH];
      if (note != bass_note) {
        bass_note = note;
        bass_freq = note_frequency(note);
      }
      m.bass_phase = frac(m.bass_phase + bass_freq / (float)SAMPLE_RATE);
      float swell = 0.6f + 0.4f * e[1];
      s += sound_sin(TWO_PI_F * m.bass_phase) * 0.035f * swell;
    }

    mix[i] += s;
    t += sample_step;
  }
  m.music_time = t;
}
