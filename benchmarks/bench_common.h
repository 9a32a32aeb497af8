// What both games' benchmarks share: a quiet headless machine, the memcpy
// that a frame's vertex bytes are measured against, a voice table with every
// voice sounding, and the mixing benchmark on top of a game's music.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

#include "shell/audio.h"

// The frame budget at 60 frames a second, and one block of 512 samples at
// 22050 Hz: the time the mixer has for a block before the sound card needs
// the next.
const double FRAME_BUDGET_SECONDS = 1.0 / 60.0;                                   // 16.7 ms
const double BLOCK_BUDGET_SECONDS = (double)BLOCK_SAMPLES / (double)SAMPLE_RATE;  // 23.2 ms

// The headless platform with its recording off (counters only), a
// 1920 x 1080 back buffer and the canvas fitted into it, the atlas built.
void bench_machine();

// Seconds one memcpy of `bytes` bytes takes, the best of many (warm cache,
// the same source and target every time, as a frame's batch is).
double memcpy_seconds(size_t bytes);

// All 48 voices sounding for the next ten seconds: a quarter each of sine,
// square, triangle and noise, over a spread of pitches, glides and attacks.
void fill_voice_table();

// mix_block on the given music (null: voices only), with the voice table
// refilled before every block so that every one mixes all of them. Reports
// the time per block and its share of the block's 23.2 ms.
void run_mix_benchmark(benchmark::State& state, MusicCallback music, bool voices);

// Adds the counters of a frame: its share of 16.7 ms, the vertex bytes it
// handed the device from memory and its time over a memcpy of those bytes.
void report_frame(benchmark::State& state, double seconds_per_frame, size_t vertex_bytes);
