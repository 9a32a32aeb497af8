// The music generator and the sound cues.
#include <cmath>
#include <string>
#include <vector>

#include "flight/tests/support.h"

namespace {

// Plays the music generator into buffers and reads back both the samples and the shared
// music_state to check notes, bass, loudness, wind and clock; then plays sound cues and compares
// the voices they start with expected rows. set_levels stores the levels before a test drives
// flight_music, either by whole blocks through render, which leaves just the last one in block, or
// one sample at a time where the exact start of a note matters. The cue tests share none of this
// and look at voice_table instead.
class Music : public FlightWorld {
 protected:
  float block[BLOCK_SAMPLES];
  void render(int blocks) {
    for (int b = 0; b < blocks; b++) {
      // The generator adds to what the buffer holds, so without this the blocks would pile up and
      // the silence and peak checks would measure a sum.
      for (float& s : block) s = 0.0f;
      flight_music(block, BLOCK_SAMPLES);
    }
  }
  static void set_levels(float music, float wind) {
    music_level.store(music, std::memory_order_relaxed);
    wind_level.store(wind, std::memory_order_relaxed);
  }
};

const int NOTE_SAMPLES = 6615;  // 0.3 s at 22050 Hz

TEST_F(Music, InitInstallsTheGenerator) {
  EXPECT_EQ(music_callback, &flight_music);
}

TEST_F(Music, AddsIntoTheBlock) {
  set_levels(1.0f, 0.3f);
  float mix[BLOCK_SAMPLES];
  // A non-zero start tells adding from overwriting: a generator that overwrote the block would
  // leave samples near 0, not near 5.
  for (float& s : mix) s = 5.0f;
  flight_music(mix, BLOCK_SAMPLES);
  bool all_near_five = true;
  for (float s : mix) all_near_five = all_near_five && std::fabs(s - 5.0f) < 0.2f;
  EXPECT_TRUE(all_near_five);
  // A generator that did nothing would pass the check above, so one sample has to have moved.
  EXPECT_NE(mix[300], 5.0f);
}

TEST_F(Music, AMelodyNoteEveryThreeTenthsOfASecond) {
  set_levels(1.0f, 0.3f);
  std::vector<int> starts;
  std::vector<float> freqs;
  float one = 0.0f;
  for (int i = 0; i < 20 * NOTE_SAMPLES; i++) {
    // Comparing the note count around a single-sample call pins a note's start to the exact
    // sample.
    const int before = music_state.note_index;
    flight_music(&one, 1);
    if (music_state.note_index != before) {
      starts.push_back(i);
      freqs.push_back(music_state.note_freq);
    }
  }
  // Stops here if too few notes came, as starts[0] and freqs[0] are read below. Nineteen notes
  // also reach past the sixteenth, so the wrap to the start of MELODY is covered.
  ASSERT_GE(starts.size(), 19u);
  EXPECT_EQ(starts[0], 0);  // the first note at once
  for (size_t k = 1; k < starts.size(); k++) {
    const int gap = starts[k] - starts[k - 1];
    // 0.3 s is exactly 6615 samples, but neither 0.3 nor 1/22050 is exact in binary, so a start
    // may fall one sample late.
    EXPECT_GE(gap, NOTE_SAMPLES) << "note " << k;
    EXPECT_LE(gap, NOTE_SAMPLES + 1) << "note " << k;
  }
  // Sixteen notes, then the tune starts again.
  for (size_t k = 0; k < freqs.size(); k++) {
    EXPECT_FLOAT_EQ(freqs[k], note_frequency(MELODY[k % 16])) << "note " << k;
  }
  EXPECT_FLOAT_EQ(freqs[0], 391.99544f);  // G4
}

TEST_F(Music, BassChangesEveryFourthNote) {
  set_levels(1.0f, 0.0f);
  float one = 0.0f;
  // The bass pitch, read from its phase step, for each of 17 notes.
  std::vector<float> freq;
  // No started note has this count, so the first sample's reading is recorded too.
  int last_note = -1;
  for (int i = 0; i < 17 * NOTE_SAMPLES + 10; i++) {
    const float phase = music_state.bass_phase;
    flight_music(&one, 1);
    float step = music_state.bass_phase - phase;
    // The phase counts cycles and wraps at 1, which makes the raw difference negative. At 98 Hz a
    // step is about 0.0044: going from 0.9980 to 0.0024 gives -0.9956, and adding 1 restores
    // 0.0044.
    if (step < 0.0f) step += 1.0f;
    if (music_state.note_index != last_note) {
      last_note = music_state.note_index;
      freq.push_back(step * 22050.0f);
    }
  }
  ASSERT_GE(freq.size(), 17u);
  // The bass moves with (k + 1) / 4 in whole numbers: k = 2 gives 0 (43), k = 3 gives 1 (47), and
  // k = 15 gives 4, which is back at 43.
  const int expected_notes[17] = {43, 43, 43, 47, 47, 47, 47, 38, 38,
                                  38, 38, 40, 40, 40, 40, 43, 43};
  // Once note k has started the count is k + 1, so the bass moves on with
  // notes 3, 7, 11 and 15.
  for (int k = 0; k < 17; k++) {
    EXPECT_NEAR(freq[k], note_frequency(expected_notes[k]), 0.05f) << "note " << k;
  }
}

TEST_F(Music, NoteShapeRisesAndDecays) {
  set_levels(1.0f, 0.0f);
  float mix[NOTE_SAMPLES] = {};
  for (int i = 0; i < NOTE_SAMPLES; i++) flight_music(&mix[i], 1);
  EXPECT_NEAR(music_state.lead_time, NOTE_SAMPLES / 22050.0f, 5e-4);
  float early_peak = 0.0f, late_peak = 0.0f;
  // Each window is 500 samples, about 23 ms, or two swings of a 98 Hz bass, so the peaks compare
  // loudness and not the point in the wave.
  for (int i = 100; i < 600; i++) early_peak = std::fmax(early_peak, std::fabs(mix[i]));
  for (int i = 6000; i < 6500; i++) late_peak = std::fmax(late_peak, std::fabs(mix[i]));
  EXPECT_LT(early_peak, 0.045f + 0.035f + 1e-3);  // melody plus bass at most
  EXPECT_GT(early_peak, late_peak);
}

TEST_F(Music, SilencedMusicLeavesOnlyTheWind) {
  set_levels(1.0f, 0.3f);
  render(20);
  set_levels(0.0f, 0.0f);
  // A copy taken after 20 blocks, when notes have already played, so the fields compared below are
  // not just their starting values.
  const MusicState before = music_state;
  render(40);
  for (float s : block) EXPECT_EQ(s, 0.0f);  // no wind either at level 0
  EXPECT_EQ(music_state.note_index, before.note_index);
  EXPECT_EQ(music_state.lead_phase, before.lead_phase);
  EXPECT_EQ(music_state.bass_phase, before.bass_phase);
  EXPECT_EQ(music_state.lead_time, before.lead_time);
  // The clock keeps counting.
  EXPECT_NEAR(music_state.music_time - before.music_time, 40 * 512 / 22050.0, 1e-9);

  // With the end-screen wind the signal is only the filtered noise.
  set_levels(0.0f, 0.15f);
  render(40);
  float peak = 0.0f;
  for (float s : block) peak = std::fmax(peak, std::fabs(s));
  EXPECT_GT(peak, 0.0f);
  EXPECT_LE(peak, 0.9f * 0.15f);
  EXPECT_EQ(music_state.bass_phase, before.bass_phase);
}

TEST_F(Music, FirstNoteAfterTheMusicReturnsStartsAtOnce) {
  set_levels(1.0f, 0.3f);
  render(10);
  set_levels(0.0f, 0.3f);
  // 100 blocks of 512 samples last about 2.3 s, the time of more than seven notes.
  render(100);  // well past the next note's time
  set_levels(1.0f, 0.3f);
  const int notes = music_state.note_index;
  float one = 0.0f;
  flight_music(&one, 1);
  // Just one note starts; those missed during the silence are not caught up.
  EXPECT_EQ(music_state.note_index, notes + 1);
  // The clock has already moved on by the sample just rendered, so one sample is taken off to get
  // the moment the note began. The next note is due 0.3 s after that, not on the old grid.
  EXPECT_NEAR(music_state.next_note_time, music_state.music_time - 1.0 / 22050 + 0.3, 1e-9);
}

TEST_F(Music, NoClockDriftOverHalfAnHour) {
  set_levels(1.0f, 0.3f);
  // The division gives 77519 and drops a remainder; the extra block brings the run to just over 30
  // minutes.
  const int blocks = 30 * 60 * 22050 / 512 + 1;  // 30 minutes of blocks
  render(blocks);
  const double exact = (double)blocks * 512 / 22050;
  // The tolerance is under a quarter of one sample's 45 microseconds.
  EXPECT_NEAR(music_state.music_time, exact, 1e-5);
  // The melody still keeps its 0.3 s grid: one note per 6615 samples.
  EXPECT_NEAR(music_state.note_index, (double)blocks * 512 / NOTE_SAMPLES, 1.0);
  std::vector<int> starts;
  float one = 0.0f;
  for (int i = 0; i < 4 * NOTE_SAMPLES; i++) {
    const int before = music_state.note_index;
    flight_music(&one, 1);
    if (music_state.note_index != before) starts.push_back(i);
  }
  ASSERT_GE(starts.size(), 3u);
  for (size_t k = 1; k < starts.size(); k++) {
    EXPECT_NEAR(starts[k] - starts[k - 1], NOTE_SAMPLES, 1);
  }
}

// What one voice should hold after a cue; the rows below fill it by position, so the field order
// matters.
struct Tone {
  int waveform;
  float freq_start, freq_end, duration, volume, delay, attack;
};

struct CueCase {
  const char* label;
  int cue;
  float pitch;
  std::vector<Tone> tones;
};

class CueRows : public FlightWorld, public ::testing::WithParamInterface<CueCase> {};

TEST_P(CueRows, StartTheirTones) {
  const CueCase& c = GetParam();
  // Voices left over would add to the count and shift the slots, while tone i is expected in slot
  // i.
  clear_voices();
  play_cue(c.cue, c.pitch);
  ASSERT_EQ(active_voices(), (int)c.tones.size());
  for (size_t i = 0; i < c.tones.size(); i++) {
    const Tone& t = c.tones[i];
    const Voice& v = voice_table[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(v.waveform, t.waveform);
    EXPECT_NEAR(v.freq_start, t.freq_start, 0.01f);
    EXPECT_NEAR(v.freq_end, t.freq_end, 0.01f);
    EXPECT_FLOAT_EQ(v.duration, t.duration);
    EXPECT_FLOAT_EQ(v.volume, t.volume);
    EXPECT_NEAR(v.delay, t.delay, 1e-6);
    EXPECT_FLOAT_EQ(v.attack, t.attack);
  }
}

// C5 (523.25 Hz) for ring 0 up to D6 (1174.66 Hz) for ring 7.
const float C5 = 523.2511f;
// Fourteen semitones above C5: 523.2511 * 2^(14/12) = 1174.66.
const float D6 = 1174.659f;

// The labels become test names, so they must be unique and free of spaces. The ring's second tone
// is exactly 1.5 times the first, about 784.88 Hz for C5, not the fanfare's 783.99 Hz.
INSTANTIATE_TEST_SUITE_P(
    Table, CueRows,
    ::testing::Values(
        CueCase{"takeoff", CUE_TAKEOFF, 1.0f, {{WAVE_NOISE, 600, 3000, 0.5f, 0.25f, 0, 0.004f}}},
        CueCase{"boost", CUE_BOOST, 1.0f, {{WAVE_NOISE, 400, 2400, 0.4f, 0.2f, 0, 0.004f}}},
        CueCase{"ring0",
                CUE_RING,
                ring_chime_pitch(0),
                {{WAVE_TRIANGLE, C5, C5, 0.35f, 0.25f, 0, 0.004f},
                 {WAVE_TRIANGLE, 1.5f * C5, 1.5f * C5, 0.4f, 0.2f, 0.08f, 0.004f},
                 {WAVE_SINE, 2 * C5, 2 * C5, 0.5f, 0.12f, 0.16f, 0.004f}}},
        CueCase{"ring7",
                CUE_RING,
                ring_chime_pitch(7),
                {{WAVE_TRIANGLE, D6, D6, 0.35f, 0.25f, 0, 0.004f},
                 {WAVE_TRIANGLE, 1.5f * D6, 1.5f * D6, 0.4f, 0.2f, 0.08f, 0.004f},
                 {WAVE_SINE, 2 * D6, 2 * D6, 0.5f, 0.12f, 0.16f, 0.004f}}},
        CueCase{"ring8",  // starts again every eighth ring
                CUE_RING,
                ring_chime_pitch(8),
                {{WAVE_TRIANGLE, C5, C5, 0.35f, 0.25f, 0, 0.004f},
                 {WAVE_TRIANGLE, 1.5f * C5, 1.5f * C5, 0.4f, 0.2f, 0.08f, 0.004f},
                 {WAVE_SINE, 2 * C5, 2 * C5, 0.5f, 0.12f, 0.16f, 0.004f}}},
        CueCase{"fanfare",
                CUE_FANFARE,
                1.0f,
                {{WAVE_TRIANGLE, 391.9954f, 391.9954f, 0.7f, 0.2f, 0.0f, 0.01f},
                 {WAVE_TRIANGLE, 493.8833f, 493.8833f, 0.7f, 0.2f, 0.1f, 0.01f},
                 {WAVE_TRIANGLE, 587.3295f, 587.3295f, 0.7f, 0.2f, 0.2f, 0.01f},
                 {WAVE_TRIANGLE, 783.9909f, 783.9909f, 0.7f, 0.2f, 0.3f, 0.01f},
                 {WAVE_TRIANGLE, 987.7666f, 987.7666f, 0.7f, 0.2f, 0.4f, 0.01f},
                 {WAVE_TRIANGLE, 1174.659f, 1174.659f, 0.7f, 0.2f, 0.5f, 0.01f}}},
        CueCase{"crash",
                CUE_CRASH,
                1.0f,
                {{WAVE_NOISE, 1500, 120, 0.8f, 0.5f, 0, 0.004f},
                 {WAVE_SINE, 200, 50, 0.6f, 0.4f, 0, 0.004f}}},
        CueCase{"timeout",
                CUE_TIMEOUT,
                1.0f,
                {{WAVE_SQUARE, 440, 220, 0.5f, 0.25f, 0, 0.004f},
                 {WAVE_SQUARE, 330, 165, 0.7f, 0.25f, 0.3f, 0.004f}}}),
    [](const ::testing::TestParamInfo<CueCase>& info) { return std::string(info.param.label); });

}  // namespace
