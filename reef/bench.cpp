// The reef's benchmarks: its worst frame (a full school of 40 fish of every
// size, four jellies, all 900 particles alive, the whole scenery and the HUD)
// updated and drawn into the batch; the mixer on the reef's music with all
// 48 voices sounding; and the start-up work of the atlas and the world.
#include <chrono>
#include <cmath>
#include <cstring>

#include "benchmarks/bench_common.h"
#include "reef/presentation.h"
#include "reef/world.h"
#include "shell/kit/records.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"

namespace {

// Every record a step or a frame changes (the game's list, REEF_RECORDS, and
// the shell's generator and clock), to put the worst frame back before each one.
struct ReefRecords {
  REEF_RECORDS(RECORD_FIELD)
  uint32_t rng;
  float clock;
  double clock_total;
};
ReefRecords worst;

void save(ReefRecords& r) {
#define SAVE(name) record_read(r.name, ::name);
  REEF_RECORDS(SAVE)
#undef SAVE
  r.rng = rng_state.load();
  r.clock = shell_clock;
  r.clock_total = shell_clock_total;
}

void restore(const ReefRecords& r) {
#define RESTORE(name) record_write(::name, r.name);
  REEF_RECORDS(RESTORE)
#undef RESTORE
  rng_state.store(r.rng);
  shell_clock = r.clock;
  shell_clock_total = r.clock_total;
}

// Level 4, a combo running, the screen shaking; 40 fish from 8 to 130 units
// spread over the screen (none near enough the player to meet it in the
// step, so that every frame is this frame), four jellies near the corners,
// 900 particles alive.
void build_worst_frame() {
  bench_machine();
  rng_state.store(0x1234567u);
  game_init();
  start_round();
  level = 4;
  score = 48210;
  best_score = 51000;
  combo = 3;
  combo_timer = 1.2f;
  fish_eaten = 23;
  play_time = 95.0f;
  state_time = 95.0f;
  shake = 6.0f;
  reef_light = 0.45f;
  glow.store(0.55f);
  player.x = 640.0f;
  player.y = 360.0f;
  player.size = 40.0f;
  player.vx = 120.0f;
  player.vy = 40.0f;
  player.heading = 0.3f;
  player.dash_cooldown = 0.6f;
  fish_spawn_timer = 1.0f;
  jelly_spawn_timer = 5.0f;

  static const float SIZES[8] = {8.0f, 14.0f, 22.0f, 30.0f, 40.0f, 60.0f, 95.0f, 130.0f};
  int placed = 0;
  for (int row = 0; row < 7 && placed < FISH_CAPACITY; ++row) {
    for (int col = 0; col < 9 && placed < FISH_CAPACITY; ++col) {
      const float x = 80.0f + 140.0f * (float)col;
      const float y = 110.0f + 85.0f * (float)row;
      if (std::hypot(x - 640.0f, y - 360.0f) < 240.0f) continue;
      Fish& f = fish[placed];
      std::memset(&f, 0, sizeof f);
      f.active = 1;
      f.x = x;
      f.y = y;
      f.size = SIZES[placed % 8];
      f.vx = (placed % 2) != 0 ? 80.0f : -80.0f;
      f.hue = (float)placed / (float)FISH_CAPACITY;
      f.swim_phase = (float)placed;
      f.heading = f.vx > 0.0f ? 0.0f : 3.1415927f;
      ++placed;
    }
  }
  const float JX[4] = {180.0f, 1100.0f, 240.0f, 1040.0f};
  const float JY[4] = {620.0f, 620.0f, 170.0f, 170.0f};
  for (int j = 0; j < JELLY_CAPACITY; ++j) {
    Jelly& jelly = jellies[j];
    jelly.active = 1;
    jelly.x = JX[j];
    jelly.y = JY[j];
    jelly.size = 42.0f + 4.0f * (float)j;
    jelly.phase = (float)j;
    jelly.hue = 0.8f;
  }
  for (int i = 0; i < PARTICLE_CAPACITY; ++i) {
    Particle& p = particles[i];
    p.x = 20.0f + (float)((i * 37) % 1240);
    p.y = 80.0f + (float)((i * 53) % 620);
    p.vx = (float)((i % 7) - 3) * 20.0f;
    p.vy = (float)((i % 5) - 2) * 20.0f;
    p.life = 2.0f;
    p.max_life = 2.4f;
    p.size = 6.0f + (float)(i % 15);
    p.color = hsv_color((float)i / 900.0f, 0.6f);
  }
  save(worst);
}

// One fixed step and one frame, as the loop runs them (the device's share
// of the frame is the recording renderer's counters, next to nothing).
void step_and_frame() {
  game_update(FIXED_STEP);
  begin_frame();
  game_render();
  flush_batch();
}

void frame_only() {
  begin_frame();
  game_render();
  flush_batch();
}

template <void (*Work)()>
void run_frame_benchmark(benchmark::State& state) {
  build_worst_frame();
  // The vertices of one frame, and a check that it is the frame meant.
  restore(worst);
  const long long drawn = headless.drawn_vertices;
  Work();
  const long long vertices = headless.drawn_vertices - drawn;
  if (game_state != STATE_PLAYING || count_fish() != FISH_CAPACITY) {
    state.SkipWithError("the worst frame did not stay a full round in play");
    return;
  }
  double total = 0.0;
  for (auto _ : state) {
    restore(worst);
    const auto t0 = std::chrono::steady_clock::now();
    Work();
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    total += s;
    state.SetIterationTime(s);
  }
  report_frame(state, total / (double)state.iterations(), (size_t)vertices * sizeof(Vertex));
}

void BM_ReefWorstFrame_UpdateAndRender(benchmark::State& state) {
  run_frame_benchmark<step_and_frame>(state);
}
BENCHMARK(BM_ReefWorstFrame_UpdateAndRender)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReefWorstFrame_RenderOnly(benchmark::State& state) {
  run_frame_benchmark<frame_only>(state);
}
BENCHMARK(BM_ReefWorstFrame_RenderOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MixBlock_48Voices_ReefMusic(benchmark::State& state) {
  run_mix_benchmark(state, reef_music, true);
}
BENCHMARK(BM_MixBlock_48Voices_ReefMusic)->Unit(benchmark::kMicrosecond);

void BM_MixBlock_ReefMusicOnly(benchmark::State& state) {
  run_mix_benchmark(state, reef_music, false);
}
BENCHMARK(BM_MixBlock_ReefMusicOnly)->Unit(benchmark::kMicrosecond);

void BM_MixBlock_48VoicesOnly(benchmark::State& state) {
  run_mix_benchmark(state, nullptr, true);
}
BENCHMARK(BM_MixBlock_48VoicesOnly)->Unit(benchmark::kMicrosecond);

// Start-up.

void BM_StartUp_AtlasTexels(benchmark::State& state) {
  for (auto _ : state) {
    fill_atlas_pixels();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_AtlasTexels)->Unit(benchmark::kMillisecond);

void BM_StartUp_AtlasWithUpload(benchmark::State& state) {
  bench_machine();
  for (auto _ : state) {
    build_atlas();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_AtlasWithUpload)->Unit(benchmark::kMillisecond);

void BM_StartUp_ReefGameInit(benchmark::State& state) {
  bench_machine();
  for (auto _ : state) {
    game_init();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_ReefGameInit)->Unit(benchmark::kMicrosecond);

}  // namespace
