// The browser's display-paced loop: the steps each frame's timestamp pays
// for at the display rates phones and monitors run at, with the timestamps'
// jitter, and the frames that are drawn.
#include <cmath>
#include <cstdint>

#include "tests/test_game.h"

namespace {

// Timestamps k / rate, each moved by up to `jitter` seconds either way,
// from a fixed generator so that every run sees the same frames.
struct Display {
  double rate;
  double jitter;
  uint32_t seed;
  double time(int k) {
    seed = seed * 1664525u + 1013904223u;
    const double u = (double)(seed >> 8) / 16777216.0;  // 0 .. 1
    return 1000.0 + (double)k / rate + (u * 2.0 - 1.0) * jitter;
  }
};

struct StepCounts {
  int frames;
  int steps;
  int counts[MAX_STEPS_PER_FRAME + 1];  // frames that ran 0, 1, ... steps
  int pattern_breaks;                   // 120 Hz: two frames in a row with the same count
};

// Feeds `frames` timestamps to shell_advance_at, after the one that starts
// the clock, and counts the steps of each.
StepCounts drive(Display display, int frames) {
  StepCounts out = {};
  shell_advance_at(display.time(0));
  int previous = -1;
  for (int k = 1; k <= frames; ++k) {
    const int before = test_game.update_calls;
    const int steps = shell_advance_at(display.time(k));
    EXPECT_EQ(steps, test_game.update_calls - before);
    if (steps >= 0 && steps <= MAX_STEPS_PER_FRAME) out.counts[steps]++;
    if (steps == previous) out.pattern_breaks++;
    previous = steps;
    out.steps += steps;
    out.frames++;
    // The test game records only its first updates; the count goes on.
    if (test_game.update_calls >= MAX_UPDATES_SEEN) test_game.update_calls = 0;
  }
  return out;
}

struct RateCase {
  const char* name;
  double rate;
  double jitter;
  int frames;
  int want_zero, want_one;  // -1: any
};

// A minute of frames at each rate.
TEST(FramePacing, EachDisplayRateGetsItsSteadyRhythmOfSteps) {
  const RateCase cases[] = {
      {"60 Hz, exact", 60.0, 0.0, 3600, 0, 3600},
      {"60 Hz, 1 ms jitter", 60.0, 0.001, 3600, 0, 3600},
      {"59.94 Hz, 1 ms jitter", 59.94, 0.001, 3600, 0, 3600},
      {"60.05 Hz, 1 ms jitter", 60.05, 0.001, 3600, 0, 3600},
      {"120 Hz, 1 ms jitter", 120.0, 0.001, 7200, 3600, 3600},
      {"144 Hz, 1 ms jitter", 144.0, 0.001, 8640, -1, -1},
      {"90 Hz, 1 ms jitter", 90.0, 0.001, 5400, -1, -1},
  };
  for (const RateCase& c : cases) {
    reset_shell_state();
    const StepCounts n = drive(Display{c.rate, c.jitter, 12345u}, c.frames);
    EXPECT_EQ(n.counts[2] + n.counts[3] + n.counts[4], 0)
        << c.name << ": frames of 2 steps or more";
    if (c.want_zero >= 0) {
      EXPECT_EQ(n.counts[0], c.want_zero) << c.name;
    }
    if (c.want_one >= 0) {
      EXPECT_EQ(n.counts[1], c.want_one) << c.name;
    }
    // Game time keeps to the display's time: a step for each 1/60 s, a
    // locked display's few frames of difference a minute taken up by the
    // phase's nudges.
    const double seconds = (double)c.frames / c.rate;
    EXPECT_NEAR((double)n.steps, seconds * 60.0, seconds * 60.0 * 0.002 + 2.0) << c.name;
  }
}

TEST(FramePacing, At120HzTheStepsAlternateWithEmptyFrames) {
  reset_shell_state();
  const StepCounts n = drive(Display{120.0, 0.001, 777u}, 7200);
  EXPECT_EQ(n.pattern_breaks, 0);
}

// After a stall (the page hidden, a long garbage collection) the clamp and
// the four-step limit hold as in every loop, and the phase is set again:
// the next second of frames has one step each.
TEST(FramePacing, AfterAStallThePhaseIsSetAgain) {
  reset_shell_state();
  Display display{60.0, 0.001, 99u};
  shell_advance_at(display.time(0));
  for (int k = 1; k < 100; ++k) shell_advance_at(display.time(k));
  test_game.update_calls = 0;
  EXPECT_EQ(shell_advance_at(display.time(100) + 2.5), MAX_STEPS_PER_FRAME);
  for (int k = 101; k < 161; ++k) {
    EXPECT_EQ(shell_advance_at(display.time(k) + 2.5), 1) << "frame " << k;
  }
  // A frame time that repeats or goes back runs no step.
  EXPECT_EQ(shell_advance_at(display.time(160) + 2.5 - 0.05), 0);
}

// The web pass draws a frame only when a step ran, or when the picture has
// to be made anew.
class WebPassTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(shell_create_device(test_game_descriptor.caption));
  }
};

TEST_F(WebPassTest, FramesWithoutAStepAreNotDrawnAgain) {
  double t = 50.0;
  EXPECT_TRUE(shell_loop_pass_at(t));
  EXPECT_EQ(test_game.render_calls, 1);  // the first frame is drawn
  // 120 Hz: one step every other frame, and a frame only with it.
  for (int k = 1; k <= 20; ++k) EXPECT_TRUE(shell_loop_pass_at(t + k / 120.0));
  EXPECT_EQ(test_game.update_calls, 10);
  EXPECT_EQ(test_game.render_calls, 11);
  t += 20 / 120.0;
  // A new drawing-buffer size is drawn at once, step or not.
  headless.client_w = 800;
  headless.client_h = 450;
  headless.on_pump = [] { headless.client_w = 1000; };
  const int renders = test_game.render_calls;
  const int updates = test_game.update_calls;
  EXPECT_TRUE(shell_loop_pass_at(t + 0.001));
  EXPECT_EQ(test_game.update_calls, updates);
  EXPECT_EQ(test_game.render_calls, renders + 1);
  headless.on_pump = nullptr;
}

TEST_F(WebPassTest, ALostDeviceDrawsNothingAndTheFirstFrameBackIsDrawn) {
  EXPECT_TRUE(shell_loop_pass_at(10.0));
  headless.device_status = DEVICE_LOST;
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(shell_loop_pass_at(10.0 + k / 60.0));
  EXPECT_EQ(test_game.render_calls, 1);
  EXPECT_GE(test_game.update_calls, 4);  // the game goes on meanwhile
  headless.device_status = DEVICE_NOT_RESET;
  EXPECT_TRUE(shell_loop_pass_at(10.0 + 6 / 60.0 + 0.001));
  EXPECT_EQ(test_game.render_calls, 2);
}

TEST_F(WebPassTest, AClosedProgramEndsThePass) {
  headless_close();
  EXPECT_FALSE(shell_loop_pass_at(1.0));
  EXPECT_EQ(test_game.render_calls, 0);
}

}  // namespace
