// The platform failing under a running game, for either game: the device
// lost and recovering, odd client sizes, no atlas texture, no sound card and
// one that stops. Throughout, the harness checks every step, frame and draw
// as in the soak; a test fails as well when any of them does.
#include "harness/fault_test.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

TEST_F(FaultTest, ALostDeviceSkipsFramesButNotStepsUntilItIsResetAgain) {
  start();
  enter_round();
  const int frames = headless.frames_presented;
  const long long renders = harness.renders;
  const long long steps = harness.steps;
  const double time = harness_time();

  // Lost: 40 passes, each only the 50 ms wait and the steps it pays for.
  headless.device_status = DEVICE_LOST;
  for (int pass = 0; pass < 40; ++pass) {
    const uint64_t before = headless.ticks;
    ASSERT_TRUE(harness_pass(0.0));
    EXPECT_EQ(headless.ticks - before, 150000u) << "pass " << pass;
  }
  EXPECT_EQ(headless.frames_presented, frames);
  EXPECT_EQ(harness.renders, renders);
  // The first pass is paid for by the sleep of the frame before it, each
  // later one by a wait: almost two seconds of game time, step by step.
  EXPECT_NEAR(harness_time() - time, 39 * 0.05 + 0.016, 1.5 / 60.0);
  EXPECT_GE(harness.steps - steps, 117);

  // Back but not reset, and the first three resets fail: still no frame.
  headless.device_status = DEVICE_NOT_RESET;
  headless.reset_failures = 3;
  passes(3);
  EXPECT_EQ(headless.frames_presented, frames);
  EXPECT_EQ(headless.reset_failures, 0);
  EXPECT_EQ(headless.device_status, DEVICE_NOT_RESET);

  // The fourth reset works and drawing resumes, one frame a pass.
  passes(30);
  EXPECT_EQ(headless.device_status, DEVICE_OK);
  EXPECT_EQ(headless.frames_presented, frames + 30);
  EXPECT_EQ(present_params.back_buffer_width, 1920);
  EXPECT_EQ(present_params.back_buffer_height, 1080);
}

struct SizeCase {
  const char* name;
  int w, h;
  int back_w, back_h;  // the back buffer the frames are drawn on
};

class ClientSizeTest : public FaultTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ClientSizeTest, FramesGoOnAtTheSizeAndThePointerStillLandsOnTheCanvas) {
  const SizeCase& c = GetParam();
  HarnessOptions o = quiet_options();
  o.scripted_input = true;  // the random player keeps playing through it
  start(o);
  headless.client_w = c.w;
  headless.client_h = c.h;
  const long long renders = harness.renders;
  const long long passes_before = harness.passes;
  harness_play(20.0);
  // One frame a pass, on a back buffer that follows the client unless the
  // window is minimised to nothing.
  EXPECT_EQ(harness.renders - renders, harness.passes - passes_before);
  EXPECT_EQ(present_params.back_buffer_width, c.back_w);
  EXPECT_EQ(present_params.back_buffer_height, c.back_h);
  const float sx = (float)c.back_w / 1280.0f, sy = (float)c.back_h / 720.0f;
  EXPECT_FLOAT_EQ(canvas_scale, sx < sy ? sx : sy);

  // The centre of the letterboxed canvas is where a click there arrives.
  float cx = 0.0f, cy = 0.0f;
  harness_canvas_to_client(640.0f, 360.0f, &cx, &cy);
  headless_pointer(POINTER_MOVE, cx, cy);
  harness.options.scripted_input = false;
  harness_pass(0.0);
  EXPECT_NEAR(input.pointer_x, 640.0f, 1e-2f);
  EXPECT_NEAR(input.pointer_y, 360.0f, 1e-2f);

  // And back to the screen's size.
  headless.client_w = 1920;
  headless.client_h = 1080;
  harness.options.scripted_input = true;
  harness_play(5.0);
  EXPECT_EQ(present_params.back_buffer_width, 1920);
  EXPECT_EQ(present_params.back_buffer_height, 1080);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientSizeTest,
                         ::testing::Values(SizeCase{"Minimised", 0, 0, 1920, 1080},
                                           SizeCase{"OnePixel", 1, 1, 1, 1},
                                           SizeCase{"EightK", 7680, 4320, 7680, 4320}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(FaultTest, WithoutTheAtlasTextureTheGameRunsUntextured) {
  HarnessOptions o = quiet_options();
  o.texture_fails = true;
  o.scripted_input = true;
  start(o);
  EXPECT_FALSE(atlas_texture);
  EXPECT_FALSE(headless.texture_exists);
  headless.record = true;
  const long long renders = harness.renders;
  for (int second = 0; second < 10; ++second) {
    harness_play(1.0);
    for (const HeadlessCall& call : headless.calls) {
      if (call.kind == HCALL_STATE_2D || call.kind == HCALL_TRANSPARENT_3D) {
        ASSERT_EQ(call.a, 0) << "a textured pass (call kind " << call.kind << ")";
      }
    }
    headless_clear_log();
  }
  EXPECT_GE(harness.renders - renders, 550);
  EXPECT_GT(harness.draws, 0);
}

TEST_F(FaultTest, WithoutASoundCardTheGamePlaysSilently) {
  HarnessOptions o = quiet_options();
  o.no_audio = true;
  o.scripted_input = true;
  start(o);
  EXPECT_FALSE(harness.audio_running);
  EXPECT_FALSE(headless.audio_open);
  const long long steps = harness.steps;
  harness_play(60.0);
  EXPECT_GE(harness.steps - steps, 3590);
  EXPECT_EQ(harness.blocks_mixed, 0);
  // The cues still start voices; nothing plays them.
  int active = 0;
  for (const Voice& v : voice_table) active += v.active;
  EXPECT_GT(active, 0);
}

TEST_F(FaultTest, WithoutASoundCardTheAudioThreadEndsAtOnce) {
  HarnessOptions o = quiet_options();
  o.no_audio = true;
  o.threads = true;
  start(o);
  enter_round();
  harness_play(5.0);
  harness_stop();
  started = false;
  EXPECT_TRUE(headless.thread_joined);
  EXPECT_FALSE(headless.audio_open);
  EXPECT_EQ(headless.audio_waits, 0);
}

TEST_F(FaultTest, ASoundCardThatStopsFinishingBlocksHoldsNothingUp) {
  HarnessOptions o = quiet_options();
  o.scripted_input = true;
  start(o);
  harness_play(3.0);
  const long long blocks = harness.blocks_mixed;
  EXPECT_GE(blocks, 125);  // 3 s of 512-sample blocks

  harness_audio_stall(true);
  const long long steps = harness.steps;
  const long long renders = harness.renders;
  const long long passes_before = harness.passes;
  harness_play(30.0);
  EXPECT_EQ(harness.blocks_mixed, blocks);
  EXPECT_GE(harness.steps - steps, 1795);
  EXPECT_EQ(harness.renders - renders, harness.passes - passes_before);

  // When it plays again the output picks up from there.
  harness_audio_stall(false);
  harness_play(2.0);
  EXPECT_GE(harness.blocks_mixed - blocks, 80);
  EXPECT_LE(harness.blocks_mixed - blocks, 90);
}

TEST_F(FaultTest, AnAudioThreadWhoseDeviceNeverFinishesStillStopsAtShutdown) {
  HarnessOptions o = quiet_options();
  o.threads = true;
  harness_setup(o);
  headless.on_audio_wait = nullptr;  // the device takes the blocks and never reports back
  started = true;
  ASSERT_TRUE(harness_start());
  enter_round();
  harness_play(10.0);
  // Let the thread poll its silent device for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto before = std::chrono::steady_clock::now();
  harness_stop();
  started = false;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_TRUE(headless.thread_joined);
  EXPECT_TRUE(headless.audio_closed);
  EXPECT_GT(headless.audio_waits, 0);
}

// The generator is seeded with the tick count at start-up; one tick count
// in 2^32 cancels its start value exactly, and a xorshift generator at 0
// stays there.
TEST_F(FaultTest, TheTickCountThatCancelsTheSeedStillGivesARandomGame) {
  HarnessOptions o = quiet_options();
  o.seed = 1952021129u;  // x 0x9E3779B1 = 0x9E3779B9 (mod 2^32)
  o.scripted_input = true;
  start(o);
  EXPECT_NE(rng_state.load(), 0u);
  harness_play(30.0);  // the harness checks the generator after every step
}

}  // namespace
