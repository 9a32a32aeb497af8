// Measures the main loop's pacing on the Windows platform: a console
// program that runs the real shell_run with a small game whose frame costs
// about what the test card's does, notes the counter at every drawn frame,
// ends itself after a few seconds and prints what it saw:
//
//   passes_per_second  drawn frames per second of real time
//   steps_per_second   update steps per second of real time
//   frame_ms_min / _median / _p95 / _p99 / _max / _stddev
//                      time between the starts of consecutive frames
//   frame_ms_max_settled
//                      the longest of them after the first second (the
//                      first frames also pay for the driver's start-up)
//
// One "name value" pair a line, for the smoke test to read. Takes no
// arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/platform.h"
#include "shell/renderer.h"
#include "shell/shell.h"

static const double PROBE_SECONDS = 5.0;
static const int MAX_FRAMES = 4096;

struct ProbeState {
  uint64_t frame_counter[MAX_FRAMES];
  int frames;
  int steps;
  int steps_at_first_frame;
  int steps_at_last_frame;
  uint64_t frequency;
};
static ProbeState probe;

void game_init() {
  probe.frequency = platform_counter_frequency();
}

void game_update(float) {
  probe.steps++;
}

void game_render() {
  const uint64_t now = platform_counter();
  if (probe.frames < MAX_FRAMES) probe.frame_counter[probe.frames++] = now;
  if (probe.frames == 1) probe.steps_at_first_frame = probe.steps;
  probe.steps_at_last_frame = probe.steps;

  // A full card, a few dozen sprites in both blend modes and a line of text.
  fill_rect(0.0f, 0.0f, 1280.0f, 720.0f, 0xFF203040u);
  for (int i = 0; i < 40; ++i) {
    const float x = 40.0f + 30.0f * (float)i;
    draw_disc(x, 200.0f + 100.0f * std::sin(shell_clock + 0.3f * (float)i), 24.0f, 0xFFFFC040u);
  }
  set_blend(BLEND_ADDITIVE);
  for (int i = 0; i < 40; ++i) {
    draw_sprite(40.0f + 30.0f * (float)i, 500.0f, 60.0f, 0xFF4080FFu);
  }
  set_blend(BLEND_ALPHA);
  draw_text(640.0f, 650.0f, 1.0f, 0xFFFFFFFFu, "PACING PROBE", ALIGN_CENTER);

  const double elapsed = (double)(now - probe.frame_counter[0]) / (double)probe.frequency;
  if (elapsed >= PROBE_SECONDS || probe.frames == MAX_FRAMES) shell_close();
}

static double interval_ms(int i) {
  return 1000.0 * (double)(probe.frame_counter[i + 1] - probe.frame_counter[i]) /
         (double)probe.frequency;
}

static const GameDescriptor pacing_probe = {"Halvok Pacing Probe", game_init, game_update,
                                            game_render};

int main() {
  const int result = shell_run(&pacing_probe);
  if (result != 0) return result;
  if (probe.frames < 3) {
    std::printf("frames %d\nerror too few frames to measure\n", probe.frames);
    return 1;
  }
  static double intervals[MAX_FRAMES];
  const int n = probe.frames - 1;
  double sum = 0.0;
  double max_settled = 0.0;
  for (int i = 0; i < n; ++i) {
    intervals[i] = interval_ms(i);
    sum += intervals[i];
    const double since_start =
        (double)(probe.frame_counter[i] - probe.frame_counter[0]) / (double)probe.frequency;
    if (since_start >= 1.0 && intervals[i] > max_settled) max_settled = intervals[i];
  }
  const double mean = sum / n;
  double var = 0.0;
  for (int i = 0; i < n; ++i) var += (intervals[i] - mean) * (intervals[i] - mean);
  std::sort(intervals, intervals + n);
  const double seconds =
      (double)(probe.frame_counter[n] - probe.frame_counter[0]) / (double)probe.frequency;
  std::printf("frames %d\n", probe.frames);
  std::printf("seconds %.3f\n", seconds);
  std::printf("passes_per_second %.2f\n", n / seconds);
  std::printf("steps_per_second %.2f\n",
              (double)(probe.steps_at_last_frame - probe.steps_at_first_frame) / seconds);
  std::printf("frame_ms_min %.2f\n", intervals[0]);
  std::printf("frame_ms_median %.2f\n", intervals[n / 2]);
  std::printf("frame_ms_p95 %.2f\n", intervals[(int)(0.95 * (n - 1))]);
  std::printf("frame_ms_p99 %.2f\n", intervals[(int)(0.99 * (n - 1))]);
  std::printf("frame_ms_max %.2f\n", intervals[n - 1]);
  std::printf("frame_ms_stddev %.2f\n", std::sqrt(var / n));
  std::printf("frame_ms_max_settled %.2f\n", max_settled);
  return 0;
}
