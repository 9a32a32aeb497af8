// The flight game's benchmarks: a full frame in flight (all 300 particles
// alive, the whole trail, every cloud) updated and drawn, the mixer on the
// flight music with all 48 voices sounding, and the start-up work: the
// heightmap, the terrain, ring and plane meshes, the clouds.
#include <chrono>
#include <cstring>

#include "benchmarks/bench_common.h"
#include "flight/presentation.h"
#include "flight/world.h"
#include "shell/kit/records.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"

namespace {

// Every record a step or a frame changes (the game's list, FLIGHT_RECORDS, and
// the shell's generator and clock), to put the full frame back before each one.
struct FlightRecords {
  FLIGHT_RECORDS(RECORD_FIELD)
  uint32_t rng;
  float clock;
  double clock_total;
};
FlightRecords full;

void save(FlightRecords& r) {
#define SAVE(name) record_read(r.name, ::name);
  FLIGHT_RECORDS(SAVE)
#undef SAVE
  r.rng = rng_state.load();
  r.clock = shell_clock;
  r.clock_total = shell_clock_total;
}

void restore(const FlightRecords& r) {
#define RESTORE(name) record_write(::name, r.name);
  FLIGHT_RECORDS(RESTORE)
#undef RESTORE
  rng_state.store(r.rng);
  shell_clock = r.clock;
  shell_clock_total = r.clock_total;
}

// Early in a round: the plane before ring 0 with the island ahead, every
// particle alive around it, a full trail behind it.
void build_full_frame() {
  bench_machine();
  rng_state.store(0x7654321u);
  game_init();
  course_reset();
  game_state = STATE_FLYING;
  state_time = 1.0f;
  for (int i = 0; i < PARTICLE_COUNT; ++i) {
    Particle& p = particles[i];
    p.x = plane.pos.x + (float)((i * 37) % 60) - 30.0f;
    p.y = plane.pos.y + (float)((i * 53) % 30) - 15.0f;
    p.z = plane.pos.z + (float)((i * 71) % 60) - 30.0f;
    p.life = 1.5f;
    p.max_life = 1.9f;
    p.size = 2.0f;
    p.color = 0xFFFFE6A0u;
  }
  for (int k = 0; k < TRAIL_LENGTH; ++k) {
    trail_points[k].x = plane.pos.x - plane.fwd.x * 2.0f * (float)k;
    trail_points[k].y = plane.pos.y - plane.fwd.y * 2.0f * (float)k;
    trail_points[k].z = plane.pos.z - plane.fwd.z * 2.0f * (float)k;
  }
  trail_count = TRAIL_LENGTH;
  save(full);
}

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
  build_full_frame();
  // One frame recorded, to count what it hands the device from memory:
  // the batch's 2D vertices and the world's vertex lists (the sea, the
  // sprites, the trail, the plane). The terrain and the rings are drawn from
  // the device's own buffers.
  restore(full);
  headless.record = true;
  headless_clear_log();
  Work();
  long long bytes = 0;
  for (const HeadlessCall& c : headless.calls) {
    if (c.kind == HCALL_DRAW) bytes += (long long)c.a * (long long)sizeof(Vertex);
    if (c.kind == HCALL_DRAW_WORLD_TRIANGLES)
      bytes += (long long)c.a * (long long)sizeof(WorldVertex);
    if (c.kind == HCALL_DRAW_MESH_TRIANGLES)
      bytes += (long long)c.a * (long long)sizeof(MeshVertex);
  }
  headless.record = false;
  headless_clear_log();
  if (game_state != STATE_FLYING) {
    state.SkipWithError("the frame did not stay in flight");
    return;
  }
  double total = 0.0;
  for (auto _ : state) {
    restore(full);
    const auto t0 = std::chrono::steady_clock::now();
    Work();
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    total += s;
    state.SetIterationTime(s);
  }
  report_frame(state, total / (double)state.iterations(), (size_t)bytes);
}

void BM_FlightFullFrame_UpdateAndRender(benchmark::State& state) {
  run_frame_benchmark<step_and_frame>(state);
}
BENCHMARK(BM_FlightFullFrame_UpdateAndRender)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FlightFullFrame_RenderOnly(benchmark::State& state) {
  run_frame_benchmark<frame_only>(state);
}
BENCHMARK(BM_FlightFullFrame_RenderOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MixBlock_48Voices_FlightMusic(benchmark::State& state) {
  run_mix_benchmark(state, flight_music, true);
}
BENCHMARK(BM_MixBlock_48Voices_FlightMusic)->Unit(benchmark::kMicrosecond);

void BM_MixBlock_FlightMusicOnly(benchmark::State& state) {
  run_mix_benchmark(state, flight_music, false);
}
BENCHMARK(BM_MixBlock_FlightMusicOnly)->Unit(benchmark::kMicrosecond);

// Start-up.

void BM_StartUp_Heightmap(benchmark::State& state) {
  for (auto _ : state) {
    build_heightmap();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_Heightmap)->Unit(benchmark::kMillisecond);

void BM_StartUp_TerrainMesh(benchmark::State& state) {
  build_heightmap();
  for (auto _ : state) {
    build_terrain_mesh();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_TerrainMesh)->Unit(benchmark::kMillisecond);

void BM_StartUp_RingAndPlaneMeshesAndClouds(benchmark::State& state) {
  build_heightmap();
  for (auto _ : state) {
    build_ring_mesh();
    build_plane_mesh();
    place_clouds();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_RingAndPlaneMeshesAndClouds)->Unit(benchmark::kMicrosecond);

void BM_StartUp_FlightGameInit(benchmark::State& state) {
  bench_machine();
  for (auto _ : state) {
    game_init();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_FlightGameInit)->Unit(benchmark::kMillisecond);

void BM_StartUp_AtlasTexels(benchmark::State& state) {
  for (auto _ : state) {
    fill_atlas_pixels();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartUp_AtlasTexels)->Unit(benchmark::kMillisecond);

}  // namespace
