// The reef's music (pad, lead, echo, clock) and the sound cue rows.
#include <cmath>
#include <cstring>
#include <ostream>
#include <set>
#include <vector>

#include "reef/tests/reef_fixture.h"

namespace {

const double SR = 22050.0;
const double PI_D = 3.141592653589793;

// Note starts seen while rendering the given seconds one sample at a time.
struct NoteLog {
  std::vector<double> starts;  // seconds
  std::set<float> freqs;
};

NoteLog render_notes(double seconds) {
  NoteLog log;
  float sample = 0.0f;
  long n = (long)(seconds * SR);
  for (long i = 0; i < n; i++) {
    reef_music(&sample, 1);
    if (lead_age < 1.5f / 22050.0f) {
      log.starts.push_back((double)(i + 1) / SR);
      log.freqs.insert(lead_freq);
    }
  }
  return log;
}

struct PaceCase {
  int mood;
  float glow;
  double seconds;
  double spacing;  // mean interval
  size_t notes;    // distinct notes to pick from
};

void PrintTo(const PaceCase& c, std::ostream* os) {
  *os << "mood " << c.mood << " glow " << c.glow;
}

class LeadPace : public ReefTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(LeadPace, NotesComeAtThePaceOfTheGlow) {
  const PaceCase& c = GetParam();
  music_mood.store(c.mood);
  glow.store(c.glow);
  NoteLog log = render_notes(c.seconds);
  ASSERT_GT(log.starts.size(), 40u);
  EXPECT_DOUBLE_EQ(log.starts[0], 1.0 / SR);  // the first note at the first sample
  double lo = 1e9, hi = 0.0, sum = 0.0;
  for (size_t i = 1; i < log.starts.size(); i++) {
    double gap = log.starts[i] - log.starts[i - 1];
    lo = std::fmin(lo, gap);
    hi = std::fmax(hi, gap);
    sum += gap;
  }
  double mean = sum / (double)(log.starts.size() - 1);
  EXPECT_GE(lo, 0.7 * c.spacing - 2.0 / SR);
  EXPECT_LT(lo, 0.7 * c.spacing + 0.05 * c.spacing);
  EXPECT_LE(hi, 1.3 * c.spacing + 2.0 / SR);
  EXPECT_GT(hi, 1.3 * c.spacing - 0.05 * c.spacing);
  EXPECT_NEAR(mean, c.spacing, 0.06 * c.spacing);
  EXPECT_EQ(log.freqs.size(), c.notes);
  for (float f : log.freqs) {
    bool in_scale = false;
    for (size_t k = 0; k < c.notes; k++) in_scale |= f == note_frequency(MELODY_NOTES[k]);
    EXPECT_TRUE(in_scale) << f;
  }
}

// glow 0: 1.4 s (0.98 to 1.82); glow 1: 0.45 s (0.315 to 0.585); lit: 0.18 s.
INSTANTIATE_TEST_SUITE_P(Reef, LeadPace,
                         ::testing::Values(PaceCase{MOOD_NORMAL, 0.0f, 150.0, 1.4, 6},
                                           PaceCase{MOOD_NORMAL, 0.3f, 100.0, 1.115, 6},
                                           PaceCase{MOOD_NORMAL, 1.0f, 60.0, 0.45, 6},
                                           PaceCase{MOOD_WON, 1.0f, 25.0, 0.18, 8}));

TEST_F(ReefTest, SwallowedMoodStartsNoNoteWhileTheLastDecays) {
  music_mood.store(MOOD_SWALLOWED);
  lead_age = 0.5f;
  lead_freq = 440.0f;
  next_note_time = 0.0f;  // a note is due
  float block[BLOCK_SAMPLES];
  float phase_at_2s = 0.0f;
  double energy = 0.0;
  for (int b = 0; b < (int)(3.0 * SR / BLOCK_SAMPLES); b++) {
    memset(block, 0, sizeof block);
    reef_music(block, BLOCK_SAMPLES);
    EXPECT_GE(lead_age, 0.5f);
    for (float s : block) energy += (double)s * s;
    if (b == (int)(2.0 * SR / BLOCK_SAMPLES)) phase_at_2s = lead_phase;
  }
  EXPECT_FLOAT_EQ(next_note_time, 0.0f);
  EXPECT_GE(lead_age, 1.6f);
  EXPECT_LT(lead_age, 1.6f + 2.0f / 22050.0f);
  EXPECT_EQ(lead_phase, phase_at_2s);  // silent: the oscillator stops
  EXPECT_GT(energy, 1.0);              // the pad plays on
  // Back to normal: the overdue note starts at once.
  music_mood.store(MOOD_NORMAL);
  float s = 0.0f;
  reef_music(&s, 1);
  EXPECT_LT(lead_age, 1.5f / 22050.0f);
}

TEST_F(ReefTest, ANewNoteCutsTheOldOne) {
  lead_age = 0.4f;
  lead_freq = 880.0f;
  next_note_time = 0.0f;
  float s = 0.0f;
  reef_music(&s, 1);
  EXPECT_FLOAT_EQ(lead_age, 1.0f / 22050.0f);
  EXPECT_GT(next_note_time, 0.75f);  // 1.115 x (0.7 to 1.3) at glow 0.3
}

// The lead alone: the same block rendered with and without a sounding note.
std::vector<float> lead_block(float age) {
  fresh_reef();
  next_note_time = 1000.0f;
  lead_freq = 440.0f;
  lead_phase = 0.0f;
  std::vector<float> with(BLOCK_SAMPLES, 0.0f), without(BLOCK_SAMPLES, 0.0f);
  lead_age = age;
  reef_music(with.data(), BLOCK_SAMPLES);
  fresh_reef();
  next_note_time = 1000.0f;
  lead_age = 10.0f;
  reef_music(without.data(), BLOCK_SAMPLES);
  for (int i = 0; i < BLOCK_SAMPLES; i++) with[i] -= without[i];
  return with;
}

TEST(LeadEnvelope, RisesInFiveMillisecondsAndDecays) {
  const float ages[] = {0.0f, 0.2f, 1.0f};
  for (float a0 : ages) {
    std::vector<float> lead = lead_block(a0);
    for (int i = 0; i < BLOCK_SAMPLES; i++) {
      double age = a0 + i / SR;
      double phase = (i + 1) * 440.0 / SR;
      phase -= std::floor(phase);
      double env = std::fmin(1.0, 200.0 * age) * 0.09 * std::exp(-3.2 * age);
      double expect = env * (std::sin(2.0 * PI_D * phase) + 0.25 * std::sin(4.0 * PI_D * phase));
      ASSERT_NEAR(lead[i], expect, 2e-5) << a0 << " " << i;
    }
  }
  // A note ends after 1.6 s.
  std::vector<float> tail = lead_block(1.59f);
  for (int i = 0; i < BLOCK_SAMPLES; i++) {
    if (i > 0.01 * SR + 2) {
      EXPECT_EQ(tail[i], 0.0f) << i;
    }
  }
}

TEST_F(ReefTest, EchoRepeatsAtTwoThirdsOfASecond) {
  std::vector<float> out;
  out.push_back(echo_sample(1.0f));
  for (int i = 1; i < 4 * ECHO_LENGTH + 1; i++) out.push_back(echo_sample(0.0f));
  const float repeats[] = {1.0f, 0.45f, 0.45f * 0.38f, 0.45f * 0.38f * 0.38f,
                           0.45f * 0.38f * 0.38f * 0.38f};
  for (int i = 0; i < (int)out.size(); i++) {
    if (i % ECHO_LENGTH == 0) {
      EXPECT_NEAR(out[i], repeats[i / ECHO_LENGTH], 1e-6f) << i;
    } else {
      ASSERT_EQ(out[i], 0.0f) << i;
    }
  }
  EXPECT_EQ(ECHO_LENGTH, 14700);
}

struct ChordCase {
  double t;
  int mood;
  int row;
  float hz[3];
};

void PrintTo(const ChordCase& c, std::ostream* os) {
  *os << "t " << c.t << " mood " << c.mood;
}

class ChordWalk : public ReefTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(ChordWalk, PadPlaysTheChordOfTheTime) {
  const ChordCase& c = GetParam();
  EXPECT_EQ(music_chord(c.t, c.mood), c.row);
  music_clock = c.t;
  music_mood.store(c.mood);
  next_note_time = 1e9f;
  float s = 0.0f;
  reef_music(&s, 1);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(pad_phase[k][0] / 4.5215416e-05f, c.hz[k], 0.01f) << c.t << " " << k;
    EXPECT_NEAR(pad_phase[k][1] / 4.548753e-05f, c.hz[k], 0.01f) << c.t << " " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reef, ChordWalk,
    ::testing::Values(ChordCase{0.0, MOOD_NORMAL, 0, {110.0f, 130.81f, 164.81f}},
                      ChordCase{5.99, MOOD_NORMAL, 0, {110.0f, 130.81f, 164.81f}},
                      ChordCase{6.0, MOOD_NORMAL, 1, {87.31f, 110.0f, 130.81f}},
                      ChordCase{12.5, MOOD_SWALLOWED, 2, {65.41f, 98.0f, 164.81f}},
                      ChordCase{18.0, MOOD_NORMAL, 3, {98.0f, 123.47f, 146.83f}},
                      ChordCase{24.0, MOOD_NORMAL, 0, {110.0f, 130.81f, 164.81f}},
                      ChordCase{1806.0, MOOD_NORMAL, 1, {87.31f, 110.0f, 130.81f}},
                      ChordCase{3.0, MOOD_WON, 2, {65.41f, 98.0f, 164.81f}},
                      ChordCase{19.0, MOOD_WON, 2, {65.41f, 98.0f, 164.81f}}));

TEST_F(ReefTest, MusicClockKeepsTimeOverThirtyMinutes) {
  float block[BLOCK_SAMPLES];
  const long blocks = 30L * 60L * 22050L / BLOCK_SAMPLES + 1;  // 77520
  for (long b = 0; b < blocks; b++) {
    memset(block, 0, sizeof block);
    reef_music(block, BLOCK_SAMPLES);
  }
  double exact = (double)(blocks * BLOCK_SAMPLES) / SR;
  EXPECT_NEAR(music_clock, exact, 1e-5);
  EXPECT_NEAR(music_time, exact, 2e-4);
  EXPECT_EQ(music_chord(music_clock, MOOD_NORMAL), (int)(exact / 6.0) % 4);
  // Still pacing notes: the next one is due within one spacing.
  EXPECT_GT(next_note_time, music_time - 0.03f);
  EXPECT_LT(next_note_time, music_time + 1.82f * 1.0f);
  for (float s : block) {
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_LT(std::fabs(s), 1.0f);
  }
}

TEST_F(ReefTest, EmptyBlockDoesNothing) {
  float s = 0.25f;
  reef_music(&s, 0);
  reef_music(&s, -5);
  EXPECT_EQ(s, 0.25f);
  EXPECT_EQ(music_clock, 0.0);
  EXPECT_EQ(lead_age, 10.0f);
}

// ---------------------------------------------------------------------------
// Cues.

struct ExpectedVoice {
  int waveform;
  float freq_start, freq_end, duration, volume, delay, attack;
};

void expect_voices(const char* name, const std::vector<ExpectedVoice>& want) {
  ASSERT_EQ(active_voices(), (int)want.size()) << name;
  for (size_t i = 0; i < want.size(); i++) {
    const Voice& v = voice_table[i];
    const ExpectedVoice& w = want[i];
    EXPECT_EQ(v.waveform, w.waveform) << name << " " << i;
    EXPECT_NEAR(v.freq_start, w.freq_start, 0.01f) << name << " " << i;
    EXPECT_NEAR(v.freq_end, w.freq_end, 0.01f) << name << " " << i;
    EXPECT_FLOAT_EQ(v.duration, w.duration) << name << " " << i;
    EXPECT_FLOAT_EQ(v.volume, w.volume) << name << " " << i;
    EXPECT_NEAR(v.delay, w.delay, 1e-6f) << name << " " << i;
    EXPECT_FLOAT_EQ(v.attack, w.attack) << name << " " << i;
  }
}

TEST_F(ReefTest, CueRows) {
  struct Case {
    const char* name;
    int cue;
    float pitch;
    std::vector<ExpectedVoice> voices;
  };
  const Case cases[] = {
      {"round start",
       CUE_ROUND_START,
       1.0f,
       {{WAVE_SINE, 300, 900, 0.35f, 0.3f, 0, 0.004f},
        {WAVE_TRIANGLE, 600, 1200, 0.3f, 0.15f, 0.08f, 0.004f}}},
      {"mote", CUE_MOTE, 1.0f, {{WAVE_SINE, 1300, 1900, 0.05f, 0.12f, 0, 0.004f}}},
      {"eat, size 10",
       CUE_EAT,
       eat_cue_pitch(10.0f),
       {{WAVE_SINE, 840, 1596, 0.13f, 0.32f, 0, 0.004f},
        {WAVE_TRIANGLE, 1260, 2100, 0.09f, 0.12f, 0.03f, 0.004f}}},
      {"eat, size 120",
       CUE_EAT,
       eat_cue_pitch(120.0f),
       {{WAVE_SINE, 300, 570, 0.13f, 0.32f, 0, 0.004f},
        {WAVE_TRIANGLE, 450, 750, 0.09f, 0.12f, 0.03f, 0.004f}}},
      {"dash", CUE_DASH, 1.0f, {{WAVE_NOISE, 3000, 400, 0.32f, 0.35f, 0, 0.004f}}},
      {"sting",
       CUE_STING,
       1.0f,
       {{WAVE_SQUARE, 330, 110, 0.4f, 0.28f, 0, 0.004f},
        {WAVE_NOISE, 5000, 2000, 0.2f, 0.2f, 0, 0.004f}}},
      {"swallowed",
       CUE_SWALLOWED,
       1.0f,
       {{WAVE_NOISE, 1800, 120, 0.9f, 0.5f, 0, 0.004f},
        {WAVE_SINE, 420, 55, 1.1f, 0.4f, 0, 0.004f}}},
      {"level up",
       CUE_LEVEL_UP,
       1.0f,
       {{WAVE_TRIANGLE, 523.25f, 523.25f, 0.35f, 0.2f, 0.0f, 0.01f},
        {WAVE_TRIANGLE, 659.26f, 659.26f, 0.35f, 0.2f, 0.07f, 0.01f},
        {WAVE_TRIANGLE, 783.99f, 783.99f, 0.35f, 0.2f, 0.14f, 0.01f},
        {WAVE_TRIANGLE, 1046.50f, 1046.50f, 0.35f, 0.2f, 0.21f, 0.01f}}},
  };
  for (const Case& c : cases) {
    clear_voices();
    play_cue(c.cue, c.pitch);
    expect_voices(c.name, c.voices);
  }
}

TEST_F(ReefTest, WinFanfareTakesFourteenVoices) {
  const float hz[7] = {440.0f, 523.25f, 659.26f, 783.99f, 880.0f, 1046.50f, 1318.51f};
  std::vector<ExpectedVoice> want;
  for (int i = 0; i < 7; i++) {
    want.push_back({WAVE_TRIANGLE, hz[i], hz[i], 0.6f, 0.22f, 0.11f * i, 0.01f});
  }
  for (int i = 0; i < 7; i++) {
    want.push_back({WAVE_SINE, hz[i] / 2, hz[i] / 2, 0.9f, 0.12f, 0.11f * i, 0.02f});
  }
  clear_voices();
  play_cue(CUE_WIN_FANFARE);
  expect_voices("win fanfare", want);
}

}  // namespace
