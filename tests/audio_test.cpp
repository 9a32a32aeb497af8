// The tone synthesizer (voice choice, glide, delay, length, the waveforms,
// the noise generator's state, the soft clip) and the output rotation of four
// blocks over the headless sink.
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/test_game.h"

namespace {

// Mixes whole blocks and returns their samples in order.
std::vector<int16_t> mix_blocks(int blocks) {
  std::vector<int16_t> out((size_t)blocks * BLOCK_SAMPLES);
  for (int b = 0; b < blocks; ++b) mix_block(&out[(size_t)b * BLOCK_SAMPLES]);
  return out;
}

// The signal's frequency at sample `at`: each pair of neighbouring zero
// crossings (interpolated between samples) measures half a period at its
// midpoint; the two measurements either side of `at` are interpolated.
double frequency_at(const std::vector<int16_t>& s, double at) {
  std::vector<double> crossings;
  size_t last = s.size();  // the last non-zero sample
  for (size_t n = 0; n < s.size(); ++n) {
    if (s[n] == 0) continue;
    if (last != s.size() && (s[last] < 0) != (s[n] < 0)) {
      if (n == last + 1) {
        const double a = s[last], b = s[n];
        crossings.push_back((double)last + a / (a - b));
      } else {
        crossings.push_back(0.5 * (double)(last + n));
      }
    }
    last = n;
  }
  for (size_t k = 0; k + 2 < crossings.size(); ++k) {
    const double m0 = 0.5 * (crossings[k] + crossings[k + 1]);
    const double m1 = 0.5 * (crossings[k + 1] + crossings[k + 2]);
    if (m0 <= at && at < m1) {
      const double f0 = SAMPLE_RATE / (2.0 * (crossings[k + 1] - crossings[k]));
      const double f1 = SAMPLE_RATE / (2.0 * (crossings[k + 2] - crossings[k + 1]));
      return f0 + (f1 - f0) * (at - m0) / (m1 - m0);
    }
  }
  return 0.0;
}

// ---------------------------------------------------------------------------
// Voice choice.

TEST_F(ShellTest, PlayToneTakesTheFirstFreeVoiceWithFreshFields) {
  voice_table[0].active = 1;
  voice_table[1].active = 1;
  voice_table[2].phase = 0.7f;
  voice_table[2].noise_state = 0.3f;
  voice_table[2].age = 0.2f;
  voice_table[2].waveform = WAVE_NOISE;
  play_tone(WAVE_TRIANGLE, 300.0f, 600.0f, 0.5f, 0.25f, 0.1f, 0.01f);
  const Voice& v = voice_table[2];
  EXPECT_EQ(v.active, 1);
  EXPECT_EQ(v.waveform, WAVE_TRIANGLE);
  EXPECT_EQ(v.freq_start, 300.0f);
  EXPECT_EQ(v.freq_end, 600.0f);
  EXPECT_EQ(v.duration, 0.5f);
  EXPECT_EQ(v.volume, 0.25f);
  EXPECT_EQ(v.delay, 0.1f);
  EXPECT_EQ(v.attack, 0.01f);
  EXPECT_EQ(v.age, 0.0f);
  EXPECT_EQ(v.phase, 0.0f);
  EXPECT_EQ(v.noise_state, 0.0f);
  EXPECT_EQ(voice_table[3].active, 0);
}

TEST_F(ShellTest, The49thToneReplacesTheOldestVoice) {
  // One tone per block: voice 0 has sounded longest, then voice 1.
  for (int i = 0; i < VOICE_COUNT; ++i) {
    play_tone(WAVE_SINE, 200.0f + (float)i, 200.0f, 10.0f, 0.1f, 0.0f, 0.004f);
    mix_blocks(1);
  }
  for (int i = 0; i < VOICE_COUNT; ++i) ASSERT_EQ(voice_table[i].active, 1) << i;
  play_tone(WAVE_SQUARE, 999.0f, 999.0f, 1.0f, 0.2f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[0].waveform, WAVE_SQUARE);
  EXPECT_EQ(voice_table[0].freq_start, 999.0f);
  EXPECT_EQ(voice_table[0].age, 0.0f);
  EXPECT_EQ(voice_table[0].phase, 0.0f);
  play_tone(WAVE_SQUARE, 888.0f, 888.0f, 1.0f, 0.2f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[1].freq_start, 888.0f);
  EXPECT_EQ(voice_table[0].freq_start, 999.0f);
}

TEST_F(ShellTest, AmongEquallyOldVoicesTheLowestIndexIsReplaced) {
  for (int i = 0; i < VOICE_COUNT; ++i) {
    voice_table[i].active = 1;
    voice_table[i].age = 0.1f;
  }
  voice_table[30].age = 0.5f;
  voice_table[17].age = 0.5f;
  play_tone(WAVE_SINE, 123.0f, 123.0f, 1.0f, 0.2f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[17].freq_start, 123.0f);
  EXPECT_EQ(voice_table[17].age, 0.0f);
  EXPECT_EQ(voice_table[30].age, 0.5f);
}

TEST_F(ShellTest, WithEveryVoiceStillDelayedVoiceZeroIsReplaced) {
  for (int i = 0; i < VOICE_COUNT; ++i) {
    play_tone(WAVE_SINE, 100.0f + (float)i, 100.0f, 1.0f, 0.2f, 1.0f, 0.004f);
  }
  mix_blocks(2);  // all still waiting: ages stay 0
  play_tone(WAVE_NOISE, 555.0f, 555.0f, 1.0f, 0.2f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[0].freq_start, 555.0f);
  for (int i = 1; i < VOICE_COUNT; ++i) EXPECT_EQ(voice_table[i].freq_start, 100.0f + (float)i);
  // And again: the newcomer has age 0 as well, so voice 0 goes once more.
  play_tone(WAVE_NOISE, 444.0f, 444.0f, 1.0f, 0.2f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[0].freq_start, 444.0f);
}

// ---------------------------------------------------------------------------
// A tone's course.

TEST_F(ShellTest, AGlideFrom300To900PassesThroughTheGeometricMeanHalfway) {
  play_tone(WAVE_SINE, 300.0f, 900.0f, 0.35f, 0.3f, 0.0f, 0.004f);
  const std::vector<int16_t> s = mix_blocks(16);
  // Halfway is 0.175 s, sample 3858.75: 300 * 3^0.5 = 519.6 Hz (a linear
  // glide would give 600 Hz).
  EXPECT_NEAR(frequency_at(s, 3858.75), 519.6, 0.5);
  // A quarter and three quarters of the way: 300 * 3^0.25 and 300 * 3^0.75.
  EXPECT_NEAR(frequency_at(s, 1929.375), 394.8, 0.5);
  EXPECT_NEAR(frequency_at(s, 5788.125), 683.8, 0.5);
}

TEST_F(ShellTest, ATone035SecondsLongSoundsFor7718Samples) {
  play_tone(WAVE_SINE, 300.0f, 900.0f, 0.35f, 0.3f, 0.0f, 0.004f);
  mix_blocks(15);  // 7680 samples
  ASSERT_EQ(voice_table[0].active, 1);
  EXPECT_NEAR(voice_table[0].age * SAMPLE_RATE, 7680.0, 0.5);
  const std::vector<int16_t> s = mix_blocks(1);
  EXPECT_EQ(voice_table[0].active, 0);
  // It stopped ageing at its last sounding sample.
  EXPECT_NEAR(voice_table[0].age * SAMPLE_RATE, 7718.0, 0.5);
  for (int i = 7718 - 7680; i < BLOCK_SAMPLES; ++i) EXPECT_EQ(s[i], 0) << "sample " << 7680 + i;
  // Free for good: nothing more is mixed.
  const std::vector<int16_t> after = mix_blocks(1);
  for (int16_t v : after) ASSERT_EQ(v, 0);
  EXPECT_NEAR(voice_table[0].age * SAMPLE_RATE, 7718.0, 0.5);
}

TEST_F(ShellTest, ADelayOf008SecondsHoldsTheTone1764Samples) {
  play_tone(WAVE_SQUARE, 440.0f, 440.0f, 0.5f, 0.5f, 0.08f, 0.001f);
  const std::vector<int16_t> first = mix_blocks(3);  // 1536 samples, all waiting
  EXPECT_EQ(voice_table[0].age, 0.0f);
  EXPECT_GT(voice_table[0].delay, 0.0f);
  std::vector<int16_t> s = first;
  const std::vector<int16_t> rest = mix_blocks(1);
  s.insert(s.end(), rest.begin(), rest.end());
  // Sample 1764 is the first to sound (at age 0, so still silent by its
  // envelope); the block ends 284 samples into the tone.
  EXPECT_NEAR(voice_table[0].age * SAMPLE_RATE, 2048.0 - 1764.0, 0.5);
  for (int i = 0; i <= 1764; ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
  EXPECT_GT(s[1765], 0);
}

TEST_F(ShellTest, ASteadyPitchAdvancesThePhaseEvenly) {
  play_tone(WAVE_SINE, 441.0f, 441.0f, 1.0f, 0.3f, 0.0f, 0.004f);
  const std::vector<int16_t> s = mix_blocks(8);
  // 441 Hz is exactly 50 samples a cycle: 4096 samples end at phase 0.92.
  EXPECT_NEAR(frequency_at(s, 400.0), 441.0, 0.5);
  EXPECT_NEAR(frequency_at(s, 3600.0), 441.0, 0.5);
  EXPECT_NEAR(voice_table[0].phase, std::fmod(8.0 * 512.0 / 50.0, 1.0), 1e-3);
}

struct WaveCase {
  const char* name;
  int waveform;
  float phase;  // at the start of the block; the tone is all but still (1 uHz)
  int16_t first_sample;
};

class WaveformTest : public ShellTest, public ::testing::WithParamInterface<WaveCase> {};

// Volume 1, attack long reached, p = 0: the raw wave goes straight to the clip.
TEST_P(WaveformTest, FullScaleValueThroughTheSoftClip) {
  const WaveCase& c = GetParam();
  play_tone(c.waveform, 1.0e-6f, 1.0e-6f, 1.0e6f, 1.0f, 0.0f, 0.001f);
  voice_table[0].age = 0.5f;
  voice_table[0].phase = c.phase;
  int16_t out[BLOCK_SAMPLES];
  mix_block(out);
  EXPECT_EQ(out[0], c.first_sample);
  EXPECT_EQ(out[BLOCK_SAMPLES - 1], c.first_sample);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, WaveformTest,
    ::testing::Values(
        // 0.6 x 0.8 = 0.48: 32000 x 0.48 / 1.48 = 10378 (negative truncated toward 0).
        WaveCase{"SquareHigh", WAVE_SQUARE, 0.0f, 10378},
        WaveCase{"SquareLow", WAVE_SQUARE, 0.6f, -10378},
        // 0.8: 32000 x 0.8 / 1.8 = 14222.
        WaveCase{"TriangleTop", WAVE_TRIANGLE, 0.0f, 14222},
        WaveCase{"TriangleBottom", WAVE_TRIANGLE, 0.5f, -14222},
        WaveCase{"TriangleMiddle", WAVE_TRIANGLE, 0.25f, 0},
        WaveCase{"SinePeak", WAVE_SINE, 0.25f, 14222},
        WaveCase{"SineTrough", WAVE_SINE, 0.75f, -14222}),
    [](const ::testing::TestParamInfo<WaveCase>& i) { return std::string(i.param.name); });

TEST_F(ShellTest, ASquareToneStartsAt10378OnceItsAttackIsReached) {
  play_tone(WAVE_SQUARE, 100.0f, 100.0f, 1000.0f, 1.0f, 0.0f, 1.0e-6f);
  int16_t out[BLOCK_SAMPLES];
  mix_block(out);
  EXPECT_EQ(out[0], 0);  // age 0: the attack has not begun
  for (int i = 1; i < 100; ++i) ASSERT_EQ(out[i], 10378) << "sample " << i;
  for (int i = 115; i < 215; ++i) ASSERT_EQ(out[i], -10378) << "sample " << i;
}

TEST_F(ShellTest, TheToneDecaysWithTheSquareOfWhatIsLeft) {
  // A 10 Hz square of volume 1 over one second: |w x e| = 0.6 x (1 - p)^2.
  play_tone(WAVE_SQUARE, 10.0f, 10.0f, 1.0f, 1.0f, 0.0f, 0.001f);
  const std::vector<int16_t> s = mix_blocks(44);  // 22528 samples
  // p = 0.25, 0.5, 0.75: y = 0.8 x 0.6 x 0.5625, x 0.25, x 0.0625.
  EXPECT_NEAR(std::abs((int)s[5512]), 6803, 2);
  EXPECT_NEAR(std::abs((int)s[11025]), 3428, 2);
  EXPECT_NEAR(std::abs((int)s[16537]), 932, 2);
}

TEST_F(ShellTest, TheAttackRampsTheToneInLinearly) {
  play_tone(WAVE_SQUARE, 1.0f, 1.0f, 1000.0f, 1.0f, 0.0f, 0.01f);  // 220.5 samples
  const std::vector<int16_t> s = mix_blocks(1);
  EXPECT_LT(s[50], s[100]);
  EXPECT_LT(s[100], s[200]);
  EXPECT_EQ(s[300], 10378);
  EXPECT_EQ(s[400], 10378);
}

// Lengths the games never pass, which would otherwise divide zero by zero.
TEST_F(ShellTest, AToneOfNoLengthEndsAtOnceInSilence) {
  play_tone(WAVE_SQUARE, 440.0f, 440.0f, 0.0f, 1.0f, 0.0f, 0.001f);
  const std::vector<int16_t> s = mix_blocks(1);
  EXPECT_EQ(voice_table[0].active, 0);
  for (int16_t v : s) ASSERT_EQ(v, 0);
}

TEST_F(ShellTest, AToneWithoutAttackSoundsAtFullEnvelope) {
  play_tone(WAVE_SQUARE, 100.0f, 100.0f, 1000.0f, 1.0f, 0.0f, 0.0f);
  const std::vector<int16_t> s = mix_blocks(1);
  for (int i = 1; i < 100; ++i) ASSERT_EQ(s[i], 10378) << "sample " << i;
}

TEST_F(ShellTest, SilenceWhenNothingSounds) {
  // A voice that has finished keeps its fields but adds nothing.
  voice_table[5].waveform = WAVE_SQUARE;
  voice_table[5].volume = 1.0f;
  voice_table[5].freq_start = voice_table[5].freq_end = 440.0f;
  voice_table[5].duration = 1.0f;
  voice_table[5].active = 0;
  const uint32_t seed = rng_state.load();
  const std::vector<int16_t> s = mix_blocks(2);
  for (int16_t v : s) ASSERT_EQ(v, 0);
  EXPECT_EQ(rng_state.load(), seed);
}

// ---------------------------------------------------------------------------
// Noise and the shared generator.

TEST_F(ShellTest, NoiseDrawsOneNumberPerSampleAndStoresTheGeneratorBack) {
  rng_state.store(0x12345678u);
  for (int i = 0; i < BLOCK_SAMPLES; ++i) rng_next();
  const uint32_t after_a_block = rng_state.load();
  rng_state.store(0x12345678u);
  play_tone(WAVE_NOISE, 2000.0f, 2000.0f, 10.0f, 0.5f, 0.0f, 0.001f);
  const std::vector<int16_t> s = mix_blocks(1);
  EXPECT_EQ(rng_state.load(), after_a_block);
  int nonzero = 0;
  for (int16_t v : s) nonzero += v != 0;
  EXPECT_GT(nonzero, 400);
  // Filtered noise stays within 1.6 x volume: 0.8 x 0.8 = 0.64 at most.
  for (int16_t v : s) ASSERT_LE(std::abs((int)v), (int)(32000.0 * 0.64 / 1.64) + 1);
}

TEST_F(ShellTest, AboveItsCutOffLimitTheNoiseFilterPassesWhiteNoise) {
  // 20 kHz asks for k = 5.7; capped at 1 the filter output is the white
  // value itself, within [-1, 1), instead of running away.
  play_tone(WAVE_NOISE, 20000.0f, 20000.0f, 10.0f, 0.5f, 0.0f, 0.001f);
  for (int b = 0; b < 4; ++b) {
    const std::vector<int16_t> s = mix_blocks(1);
    ASSERT_GE(voice_table[0].noise_state, -1.0f);
    ASSERT_LT(voice_table[0].noise_state, 1.0f);
    for (int16_t v : s) ASSERT_LE(std::abs((int)v), (int)(32000.0 * 0.64 / 1.64) + 1);
  }
}

TEST_F(ShellTest, TonalVoicesLeaveTheGeneratorAlone) {
  rng_state.store(0xCAFEF00Du);
  play_tone(WAVE_SINE, 440.0f, 440.0f, 1.0f, 0.5f, 0.0f, 0.001f);
  play_tone(WAVE_SQUARE, 220.0f, 220.0f, 1.0f, 0.5f, 0.0f, 0.001f);
  mix_blocks(2);
  EXPECT_EQ(rng_state.load(), 0xCAFEF00Du);
}

TEST_F(ShellTest, ADelayedNoiseVoiceDrawsOnlyForItsSoundingSamples) {
  rng_state.store(0x0BADBEEFu);
  // 0.01 s of delay: 220.5, so samples 221 .. 511 sound.
  play_tone(WAVE_NOISE, 500.0f, 500.0f, 10.0f, 0.5f, 0.01f, 0.001f);
  mix_blocks(1);
  const uint32_t mixed = rng_state.load();
  rng_state.store(0x0BADBEEFu);
  for (int i = 0; i < BLOCK_SAMPLES - 221; ++i) rng_next();
  EXPECT_EQ(mixed, rng_state.load());
}

TEST_F(ShellTest, AnUnknownWaveformIsNoise) {
  rng_state.store(0x2468ACE1u);
  play_tone(WAVE_NOISE, 800.0f, 300.0f, 0.2f, 0.4f, 0.0f, 0.002f);
  const std::vector<int16_t> noise = mix_blocks(3);
  const uint32_t noise_rng = rng_state.load();
  reset_shell_state();
  rng_state.store(0x2468ACE1u);
  play_tone(7, 800.0f, 300.0f, 0.2f, 0.4f, 0.0f, 0.002f);
  const std::vector<int16_t> other = mix_blocks(3);
  EXPECT_EQ(other, noise);
  EXPECT_EQ(rng_state.load(), noise_rng);
}

// ---------------------------------------------------------------------------
// The game's music.

static int music_calls = 0;
static bool music_saw_zeros = true;
static int music_count = 0;
static float music_level = 0.0f;
static void constant_music(float* mix, int count) {
  music_calls++;
  music_count = count;
  for (int i = 0; i < count; ++i) {
    if (mix[i] != 0.0f) music_saw_zeros = false;
    mix[i] += music_level;
  }
}

class MusicTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    music_calls = 0;
    music_count = 0;
    music_saw_zeros = true;
    music_callback = constant_music;
  }
};

struct ClipCase {
  float level;
  int16_t sample;
};

class SoftClipTest : public MusicTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SoftClipTest, MusicIsScaledAndSoftClipped) {
  music_level = GetParam().level;
  int16_t out[BLOCK_SAMPLES];
  mix_block(out);
  for (int i = 0; i < BLOCK_SAMPLES; ++i) ASSERT_EQ(out[i], GetParam().sample) << "sample " << i;
}

TEST_F(MusicTest, HugeLevelsStayWithinTheClip) {
  for (float level : {1.0e9f, -1.0e9f, 1.0e30f}) {
    music_level = level;
    int16_t out[BLOCK_SAMPLES];
    mix_block(out);
    EXPECT_GE(std::abs((int)out[0]), 31999) << level;
    EXPECT_LE(std::abs((int)out[0]), 32000) << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SoftClipTest,
                         ::testing::Values(ClipCase{0.0f, 0}, ClipCase{0.5f, 9142},
                                           ClipCase{-0.5f, -9142}, ClipCase{100.0f, 31604},
                                           ClipCase{-100.0f, -31604},
                                           // A mix gone to NaN or infinity is silence,
                                           // not an undefined conversion.
                                           ClipCase{NAN, 0}, ClipCase{INFINITY, 0},
                                           ClipCase{-INFINITY, 0}));

TEST_F(MusicTest, TheMusicIsCalledOncePerBlockOnAZeroedBufferBeforeTheVoices) {
  music_level = 0.25f;
  play_tone(WAVE_SQUARE, 440.0f, 440.0f, 1.0f, 1.0f, 0.0f, 0.001f);
  mix_blocks(3);
  EXPECT_EQ(music_calls, 3);
  EXPECT_EQ(music_count, BLOCK_SAMPLES);
  EXPECT_TRUE(music_saw_zeros);
}

// ---------------------------------------------------------------------------
// The output rotation.

// Music whose level rises with every block, so a block's first sample tells
// when it was mixed.
static void rising_music(float* mix, int count) {
  music_calls++;
  for (int i = 0; i < count; ++i) mix[i] += 0.01f * (float)music_calls;
}

class OutputTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    music_calls = 0;
    music_callback = rising_music;
  }
};

TEST_F(OutputTest, StartPrimesTheFourBlocksInOrder) {
  ASSERT_TRUE(audio_output_start());
  EXPECT_TRUE(headless.audio_open);
  const std::vector<int> writes = {0, 1, 2, 3};
  EXPECT_EQ(headless.audio_writes, writes);
  EXPECT_EQ(music_calls, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(headless.audio_blocks[i], audio_buffers[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_LT(audio_buffers[i][0], audio_buffers[i + 1][0]) << i;
  EXPECT_GT(audio_buffers[0][0], 0);
}

TEST_F(OutputTest, OnlyFinishedBlocksAreRefilledInIndexOrder) {
  ASSERT_TRUE(audio_output_start());
  int16_t primed[4];
  for (int i = 0; i < 4; ++i) primed[i] = audio_buffers[i][0];
  // The device finishes block 2 before block 0.
  headless_audio_complete(2);
  headless_audio_complete(0);
  audio_output_refill();
  const std::vector<int> writes = {0, 1, 2, 3, 0, 2};
  EXPECT_EQ(headless.audio_writes, writes);
  EXPECT_EQ(music_calls, 6);
  EXPECT_GT(audio_buffers[0][0], primed[3]);
  EXPECT_GT(audio_buffers[2][0], audio_buffers[0][0]);  // block 0 was mixed first
  EXPECT_EQ(audio_buffers[1][0], primed[1]);
  EXPECT_EQ(audio_buffers[3][0], primed[3]);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(headless.audio_done[i]) << i;
  // What the device played is what was mixed at the start.
  ASSERT_EQ(headless.audio_played.size(), 2u * BLOCK_SAMPLES);
  EXPECT_EQ(headless.audio_played[0], primed[2]);
  EXPECT_EQ(headless.audio_played[BLOCK_SAMPLES], primed[0]);

  // Nothing finished: nothing mixed, nothing written.
  audio_output_refill();
  EXPECT_EQ(headless.audio_writes.size(), 6u);
  EXPECT_EQ(music_calls, 6);
}

static int waits_seen = 0;
static void device_script() {
  waits_seen++;
  if (waits_seen == 1) {
    headless_audio_complete(3);
    headless_audio_complete(1);
  } else if (waits_seen == 3) {
    headless_audio_complete(0);
    shell_running.store(false);
  }
}

TEST_F(OutputTest, TheThreadRefillsAfterEveryWaitUntilTheProgramEnds) {
  waits_seen = 0;
  headless.on_audio_wait = device_script;
  EXPECT_EQ(audio_thread_main(), 0);
  EXPECT_EQ(headless.audio_waits, 3);
  EXPECT_EQ(headless.last_audio_wait_ms, 30u);  // a missed signal costs at most 30 ms
  // The second wait timed out with nothing finished, and is treated alike.
  const std::vector<int> writes = {0, 1, 2, 3, 1, 3, 0};
  EXPECT_EQ(headless.audio_writes, writes);
  EXPECT_EQ(music_calls, 7);
  EXPECT_TRUE(headless.audio_closed);
  EXPECT_FALSE(headless.audio_open);
}

TEST_F(OutputTest, StopResetsAndClosesTheDevice) {
  ASSERT_TRUE(audio_output_start());
  audio_output_stop();
  EXPECT_TRUE(headless.audio_closed);
  EXPECT_FALSE(headless.audio_open);
}

TEST_F(OutputTest, WithoutADeviceTheThreadEndsAtOnceAndTonesAreStillAccepted) {
  headless.audio_available = false;
  EXPECT_FALSE(audio_output_start());
  EXPECT_EQ(audio_thread_main(), 0);
  EXPECT_TRUE(headless.audio_writes.empty());
  EXPECT_EQ(headless.audio_waits, 0);
  EXPECT_EQ(music_calls, 0);
  play_tone(WAVE_SINE, 440.0f, 440.0f, 0.2f, 0.3f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[0].active, 1);
}

// ---------------------------------------------------------------------------
// The pulled rotation: the same blocks as the pushed one, mixed in the
// device's callback.

// A sound with every part of the mixer in it: tones of each waveform (noise
// draws on rng_state), started as given blocks begin to play, and the music.
static void start_tones_for_block(int block) {
  if (block == 0) play_tone(WAVE_SINE, 440.0f, 660.0f, 0.2f, 0.3f, 0.0f, 0.004f);
  if (block == 2) play_tone(WAVE_NOISE, 900.0f, 300.0f, 0.15f, 0.4f, 0.01f, 0.0f);
  if (block == 5) play_tone(WAVE_SQUARE, 220.0f, 220.0f, 0.1f, 0.2f, 0.0f, 0.002f);
  if (block == 7) play_tone(WAVE_TRIANGLE, 330.0f, 110.0f, 0.3f, 0.3f, 0.0f, 0.01f);
}

static void fresh_sound() {
  std::memset(voice_table, 0, sizeof voice_table);
  rng_state.store(0x12345678u);
  music_calls = 0;
  music_callback = rising_music;
}

const int PLAYED_BLOCKS = 12;

// The pushed rotation's output: the device plays the blocks in the order
// written, each refilled as it finishes, and the tones of a block start once
// the block before has finished.
static std::vector<int16_t> pushed_sound() {
  fresh_sound();
  start_tones_for_block(0);
  EXPECT_TRUE(audio_output_start());
  for (int b = 1; b < PLAYED_BLOCKS; ++b) {
    headless_audio_complete((b - 1) % AUDIO_BLOCKS);
    audio_output_refill();
    start_tones_for_block(b);
  }
  headless_audio_complete((PLAYED_BLOCKS - 1) % AUDIO_BLOCKS);
  audio_output_stop();
  return headless.audio_played;
}

class AudioPullTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    headless.audio_pulls = true;
    fresh_sound();
  }
};

TEST_F(AudioPullTest, StartOpensTheDeviceMixesFourBlocksAndLetsItPull) {
  ASSERT_TRUE(audio_pull_start());
  EXPECT_TRUE(headless.audio_open);
  EXPECT_TRUE(headless.audio_playing);
  EXPECT_EQ(music_calls, 4);
  for (int i = 0; i < 3; ++i) EXPECT_LT(audio_buffers[i][0], audio_buffers[i + 1][0]) << i;
  // Nothing of the push path: no block written, no wait, no thread.
  EXPECT_TRUE(headless.audio_writes.empty());
  EXPECT_EQ(headless.audio_waits, 0);
  EXPECT_FALSE(headless.thread_started);
  audio_pull_stop();
  EXPECT_TRUE(headless.audio_closed);
  EXPECT_FALSE(headless.audio_playing);
}

// Pulled in requests of any size up to a block, the samples are the pushed
// rotation's, byte for byte, tones and noise included: the same blocks mixed
// in the same order at the same points of the sound.
TEST_F(AudioPullTest, PullsGiveThePushedRotationsSamples) {
  headless.audio_pulls = false;
  const std::vector<int16_t> pushed = pushed_sound();
  ASSERT_EQ(pushed.size(), (size_t)PLAYED_BLOCKS * BLOCK_SAMPLES);
  for (int size : {BLOCK_SAMPLES, 1, 100, 333}) {
    headless_reset();
    headless.audio_pulls = true;
    fresh_sound();
    start_tones_for_block(0);
    ASSERT_TRUE(audio_pull_start());
    std::vector<int16_t> pulled;
    std::vector<int16_t> chunk((size_t)size);
    int next_block = 1;
    while (pulled.size() < pushed.size()) {
      audio_pull(chunk.data(), size);
      pulled.insert(pulled.end(), chunk.begin(), chunk.end());
      while (next_block < PLAYED_BLOCKS && (int)pulled.size() >= next_block * BLOCK_SAMPLES) {
        start_tones_for_block(next_block++);
      }
    }
    pulled.resize(pushed.size());
    EXPECT_EQ(pulled, pushed) << "pulls of " << size;
    audio_pull_stop();
  }
}

// A device that queues whole blocks (the browser's worklet) takes the four
// primed blocks, then a block mixed anew for every one it has played: what
// it plays is the pushed rotation's sound, byte for byte; stopped, it gets
// silence.
TEST_F(AudioPullTest, WholeBlocksForAQueueingDeviceGiveThePushedRotationsSamples) {
  headless.audio_pulls = false;
  const std::vector<int16_t> pushed = pushed_sound();
  headless_reset();
  headless.audio_pulls = true;
  fresh_sound();
  start_tones_for_block(0);
  ASSERT_TRUE(audio_pull_start());
  std::vector<int16_t> queued;
  std::vector<int16_t> block((size_t)BLOCK_SAMPLES);
  auto take = [&]() {
    audio_pull_block(block.data());
    queued.insert(queued.end(), block.begin(), block.end());
  };
  for (int i = 0; i < AUDIO_BLOCKS; ++i) take();
  for (int b = 1; b < PLAYED_BLOCKS; ++b) {
    // Block b - 1 played: one mixed in its place, then block b's tones.
    take();
    start_tones_for_block(b);
  }
  queued.resize(pushed.size());
  EXPECT_EQ(queued, pushed);
  audio_pull_stop();
  std::vector<int16_t> after((size_t)BLOCK_SAMPLES, 0x55);
  audio_pull_block(after.data());
  EXPECT_EQ(after, std::vector<int16_t>((size_t)BLOCK_SAMPLES, 0));
}

TEST_F(AudioPullTest, OneLongPullMixesTheSameBlocksAsSingleSamples) {
  std::vector<int16_t> single(9 * BLOCK_SAMPLES / 2);
  start_tones_for_block(0);
  start_tones_for_block(2);
  ASSERT_TRUE(audio_pull_start());
  for (int16_t& s : single) audio_pull(&s, 1);
  audio_pull_stop();

  fresh_sound();
  start_tones_for_block(0);
  start_tones_for_block(2);
  ASSERT_TRUE(audio_pull_start());
  std::vector<int16_t> whole(single.size());
  audio_pull(whole.data(), (int)whole.size());
  EXPECT_EQ(whole, single);
  EXPECT_EQ(music_calls, 4 + 4);  // four mixed ahead, four played out and mixed again
  audio_pull_stop();
}

TEST_F(AudioPullTest, WithoutADevicePullsAreSilenceAndTonesAreStillAccepted) {
  headless.audio_available = false;
  EXPECT_FALSE(audio_pull_start());
  EXPECT_FALSE(headless.audio_playing);
  int16_t out[700];
  std::memset(out, 0x55, sizeof out);
  audio_pull(out, 700);
  for (int16_t s : out) ASSERT_EQ(s, 0);
  EXPECT_EQ(music_calls, 0);
  play_tone(WAVE_SINE, 440.0f, 440.0f, 0.2f, 0.3f, 0.0f, 0.004f);
  EXPECT_EQ(voice_table[0].active, 1);
}

// The device's callback on a thread of its own while the game starts tones
// and draws numbers: the voice table is shared under audio_lock only, and
// rng_state is atomic (checked under the thread sanitizer too).
TEST_F(AudioPullTest, ACallbackThreadPullsWhileTheGameStartsTones) {
  music_callback = nullptr;
  ASSERT_TRUE(audio_pull_start());
  std::thread device([] {
    int16_t out[300];
    for (int i = 0; i < 200; ++i) audio_pull(out, 300);
  });
  for (int i = 0; i < 400; ++i) {
    play_tone(i % 4, 300.0f + (float)i, 500.0f, 0.05f, 0.2f, 0.0f, 0.001f);
    rand01();
  }
  device.join();
  audio_pull_stop();
  EXPECT_FALSE(headless.audio_playing);
}

}  // namespace

// ---------------------------------------------------------------------------
// The block against the mixing rules written out sample by sample, voice by
// voice, in table order: the mixer works in passes, with the glide's
// logarithm once per tone, the fade skipped past the attack and the phase
// wrapped without floor, and must still give the same bits.

namespace {

uint32_t reference_rng;

void reference_voice(Voice& v, float* mix) {
  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    if (v.delay > 0.0f) {
      v.delay -= SAMPLE_STEP;
      continue;
    }
    const float p = v.age / v.duration;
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
        w = (float)sound_sin((double)(6.2831855f * v.phase));
        break;
      default: {
        uint32_t& x = reference_rng;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float white = (float)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
        float k = f * 0.0002849517f;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        v.noise_state = v.noise_state + k * (white - v.noise_state);
        w = 1.6f * v.noise_state;
        break;
      }
    }
    const float fade = v.attack > 0.0f ? v.age / v.attack : 1.0f;
    const float e = (1.0f - p) * (1.0f - p) * v.volume * (fade < 1.0f ? fade : 1.0f);
    mix[i] += w * e;
    v.age += SAMPLE_STEP;
  }
}

// The same float bit for bit, zero's sign included; any NaN is any other
// (which operand's sign a NaN keeps through an addition is the compiler's
// choice, and a NaN sample comes out as 0 either way).
bool same_float(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_floats(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (!same_float(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

TEST_F(ShellTest, TheBlockIsTheSampleBySampleRulesBitForBit) {
  // Tables of every kind of voice: the four waveforms and an unknown one,
  // glides up and down, none, from or to a zero or negative pitch (the
  // library's pow), pitches past the sample rate, attacks of none to
  // longer than the tone, delays that end inside a block, tones that end
  // inside one, no length at all.
  uint32_t seed = 0x51ED2705u;
  auto draw = [&seed](float lo, float hi) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return lo + (hi - lo) * (float)(seed >> 8) * (1.0f / 16777216.0f);
  };
  for (int table = 0; table < 12; ++table) {
    std::memset(voice_table, 0, sizeof voice_table);
    for (int n = 0; n < VOICE_COUNT; ++n) {
      Voice& v = voice_table[n];
      if (draw(0.0f, 1.0f) < 0.1f) continue;
      v.waveform = (int)draw(0.0f, 4.99f);
      v.freq_start = draw(30.0f, 6000.0f);
      const float kind = draw(0.0f, 1.0f);
      v.freq_end = kind < 0.2f ? v.freq_start : v.freq_start * draw(0.1f, 4.0f);
      if (kind > 0.97f) v.freq_end = -v.freq_end;
      if (kind > 0.99f) v.freq_start = 0.0f;
      if (kind > 0.5f && kind < 0.52f) v.freq_start = 30000.0f;
      v.duration = draw(0.0f, 1.0f) < 0.05f ? 0.0f : draw(0.005f, 0.2f);
      v.volume = draw(0.05f, 0.5f);
      v.delay = draw(0.0f, 1.0f) < 0.3f ? draw(0.0f, 0.05f) : 0.0f;
      const float a = draw(0.0f, 1.0f);
      v.attack = a < 0.2f ? 0.0f : (a < 0.3f ? v.duration * 2.0f : draw(0.001f, 0.03f));
      v.age = draw(0.0f, 1.0f) < 0.2f ? draw(0.0f, v.duration) : 0.0f;
      v.active = 1;
    }
    Voice reference[VOICE_COUNT];
    std::memcpy(reference, voice_table, sizeof reference);
    reference_rng = 0x9E3779B9u + (uint32_t)table;
    rng_state.store(reference_rng);
    for (int block = 0; block < 10; ++block) {
      float mix[BLOCK_SAMPLES] = {};
      for (int n = 0; n < VOICE_COUNT; ++n) {
        if (reference[n].active) reference_voice(reference[n], mix);
      }
      int16_t out[BLOCK_SAMPLES];
      mix_block(out);
      ASSERT_TRUE(same_floats(mix, mix_buffer, BLOCK_SAMPLES))
          << "table " << table << " block " << block;
      for (int i = 0; i < BLOCK_SAMPLES; ++i) {
        if (std::isnan(mix[i])) {
          ASSERT_EQ(out[i], 0) << "a NaN sample is silence, " << i;
        }
      }
      ASSERT_EQ(rng_state.load(), reference_rng) << "table " << table << " block " << block;
      for (int n = 0; n < VOICE_COUNT; ++n) {
        const Voice& a = reference[n];
        const Voice& b = voice_table[n];
        ASSERT_EQ(a.active, b.active) << n;
        ASSERT_TRUE(same_float(a.age, b.age)) << n;
        ASSERT_TRUE(same_float(a.delay, b.delay)) << n;
        ASSERT_TRUE(same_float(a.phase, b.phase)) << n;
        ASSERT_TRUE(same_float(a.noise_state, b.noise_state)) << n;
      }
    }
  }
}

TEST_F(ShellTest, AgesAcrossAPowerOfTwoKeepTheSerialSums) {
  // The clock takes eight samples at a time where the age's float steps are
  // all the same; at a power of two the step doubles, and below the step
  // itself the sums are exact. Ages just short of each power of two from
  // 2^-14 to 8, for every waveform, long tones with attacks still running
  // or long done: every block and every field as the serial rules give
  // them.
  std::memset(voice_table, 0, sizeof voice_table);
  for (int n = 0; n < VOICE_COUNT; ++n) {
    Voice& v = voice_table[n];
    const int power = n % 18 - 14;
    v.waveform = n % 4;
    v.freq_start = 200.0f + 31.0f * (float)n;
    v.freq_end = v.freq_start * (n % 3 == 0 ? 0.5f : 1.7f);
    v.duration = 20.0f;
    v.volume = 0.2f;
    v.attack = n % 2 == 0 ? 0.0f : std::ldexp(1.0f, power + 1);
    // A few samples to a whole block before the power of two, off the step.
    v.age = std::ldexp(1.0f, power) - SAMPLE_STEP * (float)(1 + 37 * (n % 14));
    if (v.age < 0.0f) v.age = SAMPLE_STEP * 0.37f * (float)n;
    v.active = 1;
  }
  Voice reference[VOICE_COUNT];
  std::memcpy(reference, voice_table, sizeof reference);
  reference_rng = 0x2545F491u;
  rng_state.store(reference_rng);
  for (int block = 0; block < 4; ++block) {
    float mix[BLOCK_SAMPLES] = {};
    for (int n = 0; n < VOICE_COUNT; ++n) {
      if (reference[n].active) reference_voice(reference[n], mix);
    }
    int16_t out[BLOCK_SAMPLES];
    mix_block(out);
    ASSERT_TRUE(same_floats(mix, mix_buffer, BLOCK_SAMPLES)) << "block " << block;
    for (int n = 0; n < VOICE_COUNT; ++n) {
      ASSERT_TRUE(same_float(reference[n].age, voice_table[n].age)) << n;
      ASSERT_TRUE(same_float(reference[n].phase, voice_table[n].phase)) << n;
    }
  }
}
