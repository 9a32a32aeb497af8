// The benchmarks' shared staging and the mixing benchmark.
#include "benchmarks/bench_common.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"

void bench_machine() {
  headless_reset();
  headless.record = false;
  headless.keep_history = false;
  present_params.back_buffer_width = 1920;
  present_params.back_buffer_height = 1080;
  present_params.depth_format = DEPTH_D24S8;
  canvas_fit(1920, 1080);
  build_atlas();
  batch_count = 0;
  current_blend = -1;
}

double memcpy_seconds(size_t bytes) {
  static std::vector<unsigned char> from, to;
  from.assign(bytes, 0x5A);
  to.assign(bytes, 0);
  double best = 1e9;
  for (int round = 0; round < 50; ++round) {
    const int copies = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count() / copies;
    if (s < best) best = s;
  }
  return best;
}

void fill_voice_table() {
  for (int i = 0; i < VOICE_COUNT; ++i) {
    Voice& v = voice_table[i];
    std::memset(&v, 0, sizeof v);
    v.waveform = i % 4;
    v.freq_start = 180.0f + 37.0f * (float)i;
    v.freq_end = v.freq_start * (i % 3 == 0 ? 0.5f : 1.5f);
    v.duration = 10.0f;
    v.volume = 0.02f;
    v.attack = (i % 2) != 0 ? 0.01f : 0.0f;
    v.active = 1;
  }
}

void run_mix_benchmark(benchmark::State& state, MusicCallback music, bool voices) {
  music_callback = music;
  int16_t block[BLOCK_SAMPLES];
  Voice table[VOICE_COUNT];
  fill_voice_table();
  if (!voices) std::memset(voice_table, 0, sizeof voice_table);
  std::memcpy(table, voice_table, sizeof table);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Every block starts from all 48 voices sounding (a copy of 2 KB,
    // timed with the block; it is under a hundredth of its cost).
    std::memcpy(voice_table, table, sizeof table);
    mix_block(block);
    benchmark::DoNotOptimize(block);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  music_callback = nullptr;
  const double per_block = seconds / (double)state.iterations();
  state.counters["block_us"] = per_block * 1e6;
  state.counters["share_of_23.2ms"] = per_block / BLOCK_BUDGET_SECONDS;
}

void report_frame(benchmark::State& state, double seconds_per_frame, size_t bytes) {
  const double copy = memcpy_seconds(bytes);
  state.counters["frame_us"] = seconds_per_frame * 1e6;
  state.counters["share_of_16.7ms"] = seconds_per_frame / FRAME_BUDGET_SECONDS;
  state.counters["vertex_bytes"] = (double)bytes;
  state.counters["memcpy_us"] = copy * 1e6;
  state.counters["ratio_to_memcpy"] = seconds_per_frame / copy;
}
