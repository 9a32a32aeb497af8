// The main loop: fixed steps paid for by elapsed time, the pressed flags'
// life across passes, closing, the lost device, the pacing sleep, the game
// clock, start-up order and shutdown.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "shell/keys.h"
#include "tests/test_game.h"

namespace {

// A running loop on a working device. Each pass is given an exact elapsed
// time: the counter is set to the previous pass's reading plus dt, whatever
// the previous pass slept or presented in between.
class LoopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(shell_create_device(test_game_descriptor.caption));
    shell_loop_begin();
    reading = headless.ticks;
  }
  bool pass_after(double dt) {
    reading += (uint64_t)std::llround(dt * (double)headless.frequency);
    headless.ticks = reading;
    return shell_loop_pass();
  }
  uint64_t reading = 0;
};

struct StepCase {
  double dt;
  int steps;
  double accumulator_after;
};

class LoopStepTest : public LoopTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LoopStepTest, OnePassRunsTheStepsItsElapsedTimePaysFor) {
  const StepCase& c = GetParam();
  EXPECT_TRUE(pass_after(c.dt));
  EXPECT_EQ(test_game.update_calls, c.steps);
  EXPECT_NEAR(shell_accumulator, c.accumulator_after, 1e-12);
  for (int i = 0; i < test_game.update_calls; ++i) EXPECT_EQ(test_game.updates[i].dt, FIXED_STEP);
  EXPECT_EQ(test_game.render_calls, 1);
  EXPECT_EQ(headless.frames_presented, 1);
}

INSTANTIATE_TEST_SUITE_P(ElapsedTimes, LoopStepTest,
                         ::testing::Values(StepCase{1.0 / 60.0, 1, 0.0},
                                           StepCase{1.0 / 30.0, 2, 0.0}, StepCase{0.1, 4, 0.0},
                                           // A stall is clamped to 0.1 s.
                                           StepCase{2.5, 4, 0.0}, StepCase{0.01, 0, 0.01},
                                           StepCase{0.0, 0, 0.0}));

struct AdvanceCase {
  double accumulator_before;
  double dt;
  int steps;
  double accumulator_after;
};

class AdvanceTest : public ShellTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, StepsAndLeftover) {
  const AdvanceCase& c = GetParam();
  shell_accumulator = c.accumulator_before;
  EXPECT_EQ(shell_advance(c.dt), c.steps);
  EXPECT_EQ(test_game.update_calls, c.steps);
  EXPECT_NEAR(shell_accumulator, c.accumulator_after, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Accumulator, AdvanceTest,
                         ::testing::Values(
                             // Three steps leave their remainder for the next pass.
                             AdvanceCase{0.0, 0.06, 3, 0.06 - 3.0 / 60.0},
                             // Leftover after the fourth step is dropped, even below one step.
                             AdvanceCase{0.0, 0.07, 4, 0.0},
                             // Time carried over from earlier passes counts.
                             AdvanceCase{0.01, 0.01, 1, 0.02 - 1.0 / 60.0},
                             // The clamp applies to dt, not to what was already carried.
                             AdvanceCase{0.01, 1.0, 4, 0.0}, AdvanceCase{0.0, 0.016, 0, 0.016},
                             // Negative time takes nothing back from the accumulator.
                             AdvanceCase{0.03, -0.02, 1, 0.03 - 1.0 / 60.0}));

// The counter read at the start of a pass lies behind the previous reading
// by this many ticks (3,000,000 a second): one, a millisecond, a third of a
// second.
class LoopCounterBackTest : public LoopTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(LoopCounterBackTest, ACounterSteppingBackwardsIsNoTimeAndTimeRunsOnFromTheNewReading) {
  EXPECT_TRUE(pass_after(0.01));  // carried, no step
  ASSERT_EQ(test_game.update_calls, 0);
  reading -= GetParam();
  headless.ticks = reading;
  EXPECT_TRUE(shell_loop_pass());
  EXPECT_EQ(test_game.update_calls, 0);
  EXPECT_NEAR(shell_accumulator, 0.01, 1e-12);
  EXPECT_EQ(test_game.render_calls, 2);  // the frame is drawn as usual

  // The next pass measures from the reading that went back.
  EXPECT_TRUE(pass_after(1.0 / 60.0));
  EXPECT_EQ(test_game.update_calls, 1);
  EXPECT_NEAR(shell_accumulator, 0.01, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Steps, LoopCounterBackTest, ::testing::Values(1u, 3000u, 1000000u));

TEST_F(LoopTest, APressInAPassWithoutAStepIsSeenByExactlyOneLaterStep) {
  headless_key_down('A');
  EXPECT_TRUE(pass_after(0.01));  // no step
  EXPECT_EQ(test_game.update_calls, 0);
  EXPECT_EQ(input.key_pressed['A'], 1);

  EXPECT_TRUE(pass_after(0.1));  // 0.11 s carried: four steps
  ASSERT_EQ(test_game.update_calls, 4);
  EXPECT_EQ(test_game.updates[0].key_pressed, 1);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(test_game.updates[i].key_pressed, 0) << "step " << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(test_game.updates[i].key_down, 1) << "step " << i;
  EXPECT_EQ(input.key_pressed['A'], 0);
  EXPECT_EQ(input.key_down['A'], 1);
}

TEST_F(LoopTest, APressAndItsReleaseInOneDrainAreSeenAsAPressOfAKeyNoLongerHeld) {
  headless_key_down('A');
  headless_key_up('A');
  headless_pointer(POINTER_DOWN, 10.0f, 10.0f);
  headless_pointer(POINTER_UP, 10.0f, 10.0f);
  EXPECT_TRUE(pass_after(1.0 / 60.0));
  ASSERT_EQ(test_game.update_calls, 1);
  EXPECT_EQ(test_game.updates[0].key_pressed, 1);
  EXPECT_EQ(test_game.updates[0].key_down, 0);
  EXPECT_EQ(test_game.updates[0].pointer_pressed, 1);
  EXPECT_EQ(test_game.updates[0].pointer_released, 1);
  EXPECT_EQ(test_game.updates[0].pointer_down, 0);
}

struct CloseCase {
  const char* name;
  bool alt_f4;
};

class LoopCloseTest : public LoopTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LoopCloseTest, EndingInTheDrainRunsNoUpdateAndNoFrame) {
  headless_key_down('A');
  if (GetParam().alt_f4) {
    headless_key_down(VK_F4, false, true);
  } else {
    headless_close();
  }
  EXPECT_FALSE(pass_after(0.1));
  EXPECT_FALSE(shell_running.load());
  EXPECT_EQ(test_game.update_calls, 0);
  EXPECT_EQ(test_game.render_calls, 0);
  EXPECT_EQ(headless_count(HCALL_BEGIN_SCENE), 0);
  EXPECT_EQ(headless.frames_presented, 0);
  EXPECT_TRUE(headless.sleeps.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, LoopCloseTest,
                         ::testing::Values(CloseCase{"Close", false}, CloseCase{"AltF4", true}),
                         [](const ::testing::TestParamInfo<CloseCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(LoopTest, ALostDeviceKeepsUpdatingWithPassesFiftyMillisecondsApartAndNoFrame) {
  headless.device_status = DEVICE_LOST;
  headless_clear_log();
  // Let the clock run on its own: each pass's only time is its 50 ms sleep.
  EXPECT_TRUE(shell_loop_pass());
  int total_steps = test_game.update_calls;
  for (int pass = 1; pass <= 9; ++pass) {
    const uint64_t before = headless.ticks;
    const int steps_before = test_game.update_calls;
    const size_t sleeps_before = headless.sleeps.size();
    EXPECT_TRUE(shell_loop_pass());
    EXPECT_EQ(headless.ticks - before, 150000u) << "pass " << pass;
    ASSERT_EQ(headless.sleeps.size(), sleeps_before + 1) << "pass " << pass;
    EXPECT_EQ(headless.sleeps.back(), 50u) << "pass " << pass;
    const int steps = test_game.update_calls - steps_before;
    EXPECT_GE(steps, 2) << "pass " << pass;
    EXPECT_LE(steps, 3) << "pass " << pass;
    total_steps = test_game.update_calls;
  }
  // Nine passes of 50 ms pay for 27 steps of 1/60 s, give or take rounding.
  EXPECT_GE(total_steps, 26);
  EXPECT_LE(total_steps, 27);
  EXPECT_EQ(test_game.render_calls, 0);
  EXPECT_EQ(headless_count(HCALL_BEGIN_SCENE), 0);
  EXPECT_EQ(headless_count(HCALL_PRESENT), 0);
  EXPECT_EQ(headless_count(HCALL_RESET), 0);

  // Back in working order, drawing resumes.
  headless.device_status = DEVICE_OK;
  EXPECT_TRUE(pass_after(1.0 / 60.0));
  EXPECT_EQ(test_game.render_calls, 1);
  EXPECT_EQ(headless.frames_presented, 1);
}

TEST_F(LoopTest, ADeviceWaitingForResetIsResetAndDrawn) {
  headless.device_status = DEVICE_NOT_RESET;
  headless_clear_log();
  EXPECT_TRUE(pass_after(1.0 / 60.0));
  const std::vector<int> resets = calls_of(HCALL_RESET);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(headless.calls[resets[0]].a, 1920);
  EXPECT_EQ(headless.calls[resets[0]].b, 1080);
  EXPECT_EQ(headless.calls[resets[0]].c, 1);
  EXPECT_LT(resets[0], calls_of(HCALL_BEGIN_SCENE).at(0));
  EXPECT_EQ(test_game.update_calls, 1);
  EXPECT_EQ(test_game.render_calls, 1);
  EXPECT_EQ(headless.frames_presented, 1);
  ASSERT_EQ(headless.sleeps.size(), 1u);
  EXPECT_EQ(headless.sleeps[0], 16u);  // the pacing sleep, not the lost-device wait
}

TEST_F(LoopTest, AFailedResetSkipsTheFrameAndIsRetriedNextPass) {
  headless.device_status = DEVICE_NOT_RESET;
  headless.reset_failures = 1;
  headless_clear_log();
  EXPECT_TRUE(pass_after(1.0 / 60.0));
  EXPECT_EQ(test_game.update_calls, 1);  // the steps of the pass still run
  EXPECT_EQ(test_game.render_calls, 0);
  EXPECT_EQ(headless.frames_presented, 0);
  ASSERT_EQ(headless.sleeps.size(), 1u);
  EXPECT_EQ(headless.sleeps[0], 50u);
  ASSERT_EQ(headless_count(HCALL_RESET), 1);
  EXPECT_EQ(headless.calls[calls_of(HCALL_RESET)[0]].c, 0);

  EXPECT_TRUE(pass_after(1.0 / 60.0));
  EXPECT_EQ(headless_count(HCALL_RESET), 2);
  EXPECT_EQ(test_game.render_calls, 1);
  EXPECT_EQ(headless.frames_presented, 1);
}

struct PacingCase {
  const char* name;
  uint64_t frame_ticks;  // time from the reading to the end of present
  uint64_t drain_ticks;  // time spent in the message drain, before the reading
  bool sleeps;
  uint32_t sleep_ms;
};

class PacingTest : public LoopTest, public ::testing::WithParamInterface<PacingCase> {};

static uint64_t drain_ticks_to_spend = 0;
static void spend_drain_time() {
  headless.ticks += drain_ticks_to_spend;
}

TEST_P(PacingTest, SleepsTheRestOfSixteenMillisecondsTruncated) {
  const PacingCase& c = GetParam();
  headless.frame_ticks = c.frame_ticks;
  drain_ticks_to_spend = c.drain_ticks;
  headless.on_pump = spend_drain_time;
  EXPECT_TRUE(pass_after(1.0 / 60.0));
  EXPECT_EQ(headless.frames_presented, 1);
  if (c.sleeps) {
    ASSERT_EQ(headless.sleeps.size(), 1u);
    EXPECT_EQ(headless.sleeps[0], c.sleep_ms);
  } else {
    EXPECT_TRUE(headless.sleeps.empty());
  }
}

// 3,000,000 ticks a second: 3000 ticks a millisecond.
INSTANTIATE_TEST_SUITE_P(
    FrameTimes, PacingTest,
    ::testing::Values(PacingCase{"Instant", 0, 0, true, 16},
                      PacingCase{"FiveMs", 15000, 0, true, 11},
                      PacingCase{"TenMs", 30000, 0, true, 6},
                      // 0.6 ms left, truncated to nothing.
                      PacingCase{"FifteenPointFourMs", 46200, 0, true, 0},
                      PacingCase{"JustUnderThreshold", 46499, 0, true, 0},
                      PacingCase{"AtThreshold", 46500, 0, false, 0},
                      PacingCase{"Slow", 60000, 0, false, 0},
                      // The counter steps back 1 ms during the frame (the
                      // unsigned tick count wraps): no time has passed, so
                      // the whole 16 ms are slept.
                      PacingCase{"CounterBackwards", (uint64_t)0 - 3000u, 0, true, 16},
                      // The drain comes before the reading, so it does not count.
                      PacingCase{"DrainTimeNotCounted", 15000, 30000, true, 11}),
    [](const ::testing::TestParamInfo<PacingCase>& i) { return std::string(i.param.name); });

TEST_F(ShellTest, EachStepUpdatesThenAdvancesTheClockThenClearsThePressedFlags) {
  input.key_pressed['A'] = 1;
  input.key_down['A'] = 1;
  input.key_pressed[0xFF] = 1;
  input.pointer_pressed = 1;
  input.pointer_released = 1;
  input.pointer_down = 1;
  shell_step();
  ASSERT_EQ(test_game.update_calls, 1);
  EXPECT_EQ(test_game.updates[0].dt, FIXED_STEP);
  EXPECT_EQ(test_game.updates[0].clock, 0.0f);
  EXPECT_EQ(test_game.updates[0].key_pressed, 1);
  EXPECT_EQ(test_game.updates[0].pointer_pressed, 1);
  EXPECT_EQ(shell_clock, FIXED_STEP);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(input.key_pressed[k], 0) << "key " << k;
  EXPECT_EQ(input.pointer_pressed, 0);
  EXPECT_EQ(input.pointer_released, 0);
  // Held state is not the step's to clear.
  EXPECT_EQ(input.key_down['A'], 1);
  EXPECT_EQ(input.pointer_down, 1);
}

TEST_F(ShellTest, TheClockKeepsAdvancingAfterAWeekOfSteps) {
  // A week of play: a float advanced by 1/60 would have stopped by now.
  const double week = 7.0 * 86400.0;
  shell_clock_total = week;
  shell_clock = (float)week;
  for (int i = 1; i <= 60; ++i) {
    shell_step();
    // The float the games read is the nearest one to the exact total; its
    // unit here is 1/16 s, so it moves at least every second step.
    EXPECT_EQ(shell_clock, (float)(week + i * (double)FIXED_STEP)) << "step " << i;
  }
  EXPECT_GT(shell_clock, (float)week);
  EXPECT_NEAR(shell_clock_total, week + 60.0 * (double)FIXED_STEP, 1e-6);
  EXPECT_NEAR(shell_clock, (float)(week + 1.0), 0.0625f);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown.

static void close_on_first_pump() {
  if (headless.pump_count == 1) headless_close();
}

struct RunSeen {
  int pumps_with_thread;
  int pumps_with_timer_period;
  int pumps_with_pulls;  // the sound device open and pulling
};
static RunSeen run_seen;
static void record_pump_and_close_on_third() {
  if (headless.thread_started) run_seen.pumps_with_thread++;
  if (headless.timer_period_depth == 1) run_seen.pumps_with_timer_period++;
  if (headless.audio_open && headless.audio_playing) run_seen.pumps_with_pulls++;
  if (headless.pump_count == 3) headless_close();
}

TEST_F(ShellTest, StartUpRunsInOrderAndShutdownReleasesInOrder) {
  headless.tick_count = 1000;
  run_seen = RunSeen{};
  headless.on_pump = record_pump_and_close_on_third;
  headless.frame_ticks = 50000;  // each frame takes 1/60 s
  EXPECT_EQ(shell_run(test_game_captioned("Caption")), 0);

  // The seed: the initial value XORed with the tick count times 0x9E3779B1.
  EXPECT_EQ(test_game.init_rng_state, 0x9E3779B9u ^ (uint32_t)(1000u * 0x9E3779B1u));
  // Window, device and atlas before game_init; no audio thread, no timer yet.
  EXPECT_EQ(test_game.init_calls, 1);
  EXPECT_TRUE(test_game.init_window_created);
  EXPECT_TRUE(test_game.init_atlas_texture);
  EXPECT_FALSE(test_game.init_thread_started);
  EXPECT_EQ(test_game.init_timer_period_depth, 0);
  const std::vector<int> kinds = call_kinds();
  ASSERT_GE(kinds.size(), test_game.init_log_size);
  const std::vector<int> init_kinds(kinds.begin(), kinds.begin() + (long)test_game.init_log_size);
  const std::vector<int> expected_init = {HCALL_GFX_OPEN, HCALL_DEVICE_CREATE, HCALL_TEXTURE_CREATE,
                                          HCALL_TEXTURE_LOCK, HCALL_TEXTURE_UNLOCK};
  EXPECT_EQ(init_kinds, expected_init);
  EXPECT_EQ(headless.window_w, 1920);
  EXPECT_EQ(headless.window_h, 1080);
  EXPECT_STREQ(headless.window_caption, "Caption");
  EXPECT_EQ(test_game.init_audio_lock_inits, 1);  // the lock exists before game_init

  // The audio thread and the timer period exist for every pass of the loop.
  EXPECT_TRUE(headless.thread_started);
  EXPECT_EQ(headless.thread_body, &audio_thread_main);
  EXPECT_EQ(run_seen.pumps_with_thread, 3);
  EXPECT_EQ(run_seen.pumps_with_timer_period, 3);
  EXPECT_EQ(test_game.render_calls, 2);  // the third pass ended in its drain

  // Shutdown: timer period ended, texture, meshes, device, API object, in
  // that order.
  EXPECT_EQ(headless.timer_period_depth, 0);
  ASSERT_GE(kinds.size(), 4u);
  const std::vector<int> tail(kinds.end() - 4, kinds.end());
  const std::vector<int> expected_tail = {HCALL_TEXTURE_RELEASE, HCALL_MESH_RELEASE_ALL,
                                          HCALL_DEVICE_RELEASE, HCALL_GFX_CLOSE};
  EXPECT_EQ(tail, expected_tail);
  EXPECT_FALSE(headless.device_exists);
  EXPECT_FALSE(headless.gfx_open);
  EXPECT_FALSE(headless.texture_exists);
}

TEST_F(ShellTest, AnUnknownScreenSizeGivesA1280x720Window) {
  headless.screen_w = 0;
  headless.screen_h = 1080;
  headless.on_pump = close_on_first_pump;
  EXPECT_EQ(shell_run(test_game_captioned("Caption")), 0);
  EXPECT_EQ(headless.window_w, 1280);
  EXPECT_EQ(headless.window_h, 720);
}

static void close_in_init() {
  shell_close();
}

TEST_F(ShellTest, AProgramEndedDuringInitNeverEntersTheLoop) {
  test_game.on_init = close_in_init;
  EXPECT_EQ(shell_run(test_game_captioned("Caption")), 0);
  EXPECT_EQ(headless.pump_count, 0);
  EXPECT_EQ(test_game.update_calls, 0);
  EXPECT_EQ(test_game.render_calls, 0);
  EXPECT_EQ(headless.timer_period_depth, 0);
  EXPECT_FALSE(headless.device_exists);
  EXPECT_FALSE(headless.gfx_open);
}

struct FailCase {
  const char* name;
  bool gfx_available;
  bool create_fails;
  const char* message;
  int attempts;
};

class StartFailTest : public ShellTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(StartFailTest, ShowsTheMessageWithTheCaptionAndExitsWithCode1) {
  const FailCase& c = GetParam();
  headless.gfx_available = c.gfx_available;
  for (bool& f : headless.create_fails) f = c.create_fails;
  EXPECT_EQ(shell_run(test_game_captioned("Marivell")), 1);
  ASSERT_EQ(headless.message_boxes.size(), 1u);
  EXPECT_STREQ(headless.message_boxes[0], c.message);
  EXPECT_STREQ(headless.message_box_caption, "Marivell");
  EXPECT_EQ(headless.create_attempts, c.attempts);
  EXPECT_TRUE(headless.window_created);
  // Nothing after the device has started.
  EXPECT_EQ(test_game.init_calls, 0);
  EXPECT_EQ(headless_count(HCALL_TEXTURE_CREATE), 0);
  EXPECT_FALSE(headless.thread_started);
  EXPECT_EQ(headless.timer_period_depth, 0);
  EXPECT_EQ(headless.pump_count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailTest,
    ::testing::Values(FailCase{"NoApi", false, false, "Direct3D 9 is not available.", 0},
                      FailCase{"NoDevice", true, true, "Could not create a Direct3D 9 device.", 3}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// A platform whose device pulls: start-up opens it after game_init and
// mixes the four blocks, and no audio thread ever starts; shutdown closes
// the device.
TEST_F(ShellTest, APullingPlatformGetsItsDeviceStartedAndNoThread) {
  headless.audio_pulls = true;
  headless.on_pump = record_pump_and_close_on_third;
  run_seen = RunSeen{};
  EXPECT_EQ(shell_run(test_game_captioned("Caption")), 0);
  EXPECT_EQ(test_game.init_calls, 1);
  EXPECT_FALSE(headless.thread_started);
  EXPECT_EQ(run_seen.pumps_with_thread, 0);
  EXPECT_FALSE(headless.thread_joined);
  EXPECT_TRUE(headless.audio_writes.empty());
  EXPECT_EQ(headless.audio_waits, 0);
  // Opened and pulling for every pass of the loop, closed at shutdown.
  EXPECT_EQ(run_seen.pumps_with_pulls, 3);
  EXPECT_TRUE(headless.audio_closed);
  EXPECT_FALSE(headless.audio_open);
  EXPECT_FALSE(headless.audio_playing);
  int16_t out[64];
  std::memset(out, 0x55, sizeof out);
  audio_pull(out, 64);
  for (int16_t s : out) EXPECT_EQ(s, 0);
}

// Shutdown with a real audio thread that is slow to notice: shell_run must
// not return (nor release anything) before the thread has closed its output.
static std::atomic<int> loop_music_calls{0};
static void count_music(float* mix, int count) {
  (void)mix;
  (void)count;
  loop_music_calls.fetch_add(1, std::memory_order_relaxed);
}
static void install_music() {
  music_callback = count_music;
}
static void slow_audio_wait() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
static void close_on_fifth_pump() {
  if (headless.pump_count == 5) headless_close();
}

TEST_F(ShellTest, ShutdownWaitsForTheAudioThreadToCloseItsOutput) {
  loop_music_calls.store(0);
  headless.run_threads = true;
  headless.on_audio_wait = slow_audio_wait;
  headless.on_pump = close_on_fifth_pump;
  test_game.on_init = install_music;
  EXPECT_EQ(shell_run(test_game_captioned("Caption")), 0);
  // By the time shell_run returns the thread has stopped and closed the device.
  EXPECT_TRUE(headless.audio_closed);
  EXPECT_FALSE(headless.audio_open);
  EXPECT_TRUE(headless.thread_joined);
  EXPECT_GE(headless.audio_writes.size(), 4u);
  const int calls_at_return = loop_music_calls.load();
  EXPECT_GE(calls_at_return, 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(loop_music_calls.load(), calls_at_return);
  headless.on_audio_wait = nullptr;
}

}  // namespace
