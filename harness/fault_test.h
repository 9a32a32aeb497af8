// The fault tests' fixture: a game started on the headless platform the way
// shell_run starts it, held pass by pass, with every harness check running
// behind the test's back. The same tests run on both games; a file per game
// adds what only that game can show.
#pragma once

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "harness/model.h"
#include "shell/audio.h"
#include "shell/keys.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"

class FaultTest : public ::testing::Test {
 protected:
  // Quiet input (the test gives it), no random faults, a fixed seed.
  static HarnessOptions quiet_options() {
    HarnessOptions o = harness_default_options();
    o.seed = 4242;
    o.faults = false;
    o.scripted_input = false;
    return o;
  }

  void start(const HarnessOptions& options) {
    harness_setup(options);
    started = true;
    ASSERT_TRUE(harness_start());
  }
  void start() { start(quiet_options()); }

  void TearDown() override {
    if (started) harness_stop();
    EXPECT_FALSE(harness.failed) << "step " << harness.failed_step << ": " << harness.failure;
  }

  // Into a round, from wherever the game is: Enter until it is playing.
  void enter_round() {
    for (int tries = 0; tries < 12 && model_state() != model_play_state(); ++tries) {
      harness_play(0.5);
      if (model_state() != model_play_state()) harness_tap_key(VK_RETURN);
      harness_pass(0.0);
    }
    ASSERT_EQ(model_state(), model_play_state());
  }

  void passes(int n) {
    for (int i = 0; i < n; ++i) harness_pass(0.0);
  }

  bool started = false;
};
