// The sound functions one call at a time over the arguments the mixer and
// the music give them, against the series they must equal and the C
// library: the time per call is the time over 4096 calls (items_per_second
// counts the calls).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "benchmarks/bench_common.h"
#include "shell/audio.h"
#include "shell/sound_math.h"

namespace {

const int ARGUMENTS = 4096;

struct Arguments {
  float turn[ARGUMENTS];   // 2 pi x a phase of [0, 1)
  float decay[ARGUMENTS];  // -5 t for t in [0, 1.2)
  float glide[ARGUMENTS];  // p in [0, 1)
};

const Arguments& arguments() {
  static Arguments a;
  static bool made = false;
  if (!made) {
    uint32_t x = 0x2545F491u;
    for (int i = 0; i < ARGUMENTS; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const float u = (float)(x >> 8) * (1.0f / 16777216.0f);
      a.turn[i] = 6.2831855f * u;
      a.decay[i] = -6.0f * u;
      a.glide[i] = u;
    }
    made = true;
  }
  return a;
}

template <typename F>
void run_calls(benchmark::State& state, const float* args, F f) {
  float sum = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < ARGUMENTS; ++i) sum += f(args[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * ARGUMENTS);
}

void BM_SoundSin(benchmark::State& state) {
  run_calls(state, arguments().turn, [](float x) { return sound_sin(x); });
}
BENCHMARK(BM_SoundSin);
void BM_SoundSin_Series(benchmark::State& state) {
  run_calls(state, arguments().turn, [](float x) { return (float)sound_sin((double)x); });
}
BENCHMARK(BM_SoundSin_Series);
void BM_LibrarySinf(benchmark::State& state) {
  run_calls(state, arguments().turn, [](float x) { return std::sin(x); });
}
BENCHMARK(BM_LibrarySinf);

void BM_SoundExp(benchmark::State& state) {
  run_calls(state, arguments().decay, [](float x) { return sound_exp(x); });
}
BENCHMARK(BM_SoundExp);
void BM_SoundExp_Series(benchmark::State& state) {
  run_calls(state, arguments().decay, [](float x) { return (float)sound_exp((double)x); });
}
BENCHMARK(BM_SoundExp_Series);
void BM_LibraryExpf(benchmark::State& state) {
  run_calls(state, arguments().decay, [](float x) { return std::exp(x); });
}
BENCHMARK(BM_LibraryExpf);

void BM_SoundPow_Glide(benchmark::State& state) {
  run_calls(state, arguments().glide, [](float p) { return sound_pow(1.5f, p); });
}
BENCHMARK(BM_SoundPow_Glide);
void BM_LibraryPowf_Glide(benchmark::State& state) {
  run_calls(state, arguments().glide, [](float p) { return std::pow(1.5f, p); });
}
BENCHMARK(BM_LibraryPowf_Glide);

// The mixer's way: the logarithm once, then a block of 512 glide values
// (items are samples).
void BM_GlideBlock(benchmark::State& state) {
  static float sorted[BLOCK_SAMPLES], freq[BLOCK_SAMPLES];
  for (int i = 0; i < BLOCK_SAMPLES; ++i) sorted[i] = (float)i * (1.0f / 2048.0f);
  double log = 0.0;
  sound_pow_log(1.5f, &log);
  for (auto _ : state) {
    sound_glide_block(sorted, freq, BLOCK_SAMPLES, log, 440.0f);
    benchmark::DoNotOptimize(freq);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * BLOCK_SAMPLES);
}
BENCHMARK(BM_GlideBlock);

}  // namespace

// The mixer on 48 voices of one waveform (the benchmark table's pitches,
// glides and attacks), to tell the waveforms' costs apart.
void BM_MixBlock_48VoicesOfOneWaveform(benchmark::State& state) {
  fill_voice_table();
  for (int i = 0; i < VOICE_COUNT; ++i) voice_table[i].waveform = (int32_t)state.range(0);
  Voice table[VOICE_COUNT];
  std::memcpy(table, voice_table, sizeof table);
  int16_t block[BLOCK_SAMPLES];
  for (auto _ : state) {
    std::memcpy(voice_table, table, sizeof table);
    mix_block(block);
    benchmark::DoNotOptimize(block);
  }
  state.SetLabel(state.range(0) == WAVE_SINE       ? "sine"
                 : state.range(0) == WAVE_SQUARE   ? "square"
                 : state.range(0) == WAVE_TRIANGLE ? "triangle"
                                                   : "noise");
}
BENCHMARK(BM_MixBlock_48VoicesOfOneWaveform)
    ->DenseRange(WAVE_SINE, WAVE_NOISE)
    ->Unit(benchmark::kMicrosecond);
