// Shared staging for the reef world's tests: a reef as at program start on a
// fixed seed, and helpers that put fish, jellies and motes where a test needs
// them. Every test runs the world's own functions on the headless platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "reef/world.h"
#include "shell/audio.h"
#include "shell/platform/headless/headless.h"

const uint32_t TEST_SEED = 0x2545F491u;

// Program start: every record at its start value, game_init run on TEST_SEED.
void fresh_reef();
// A running round with nothing in it: round reset, no fish, motes parked far
// off screen, both spawners held, voices and input clear.
void empty_round();
// Fixed steps as the shell runs them: game_update, the clock, pressed flags
// cleared.
void run_steps(int n);
// Player steps alone, with the pressed flags cleared after each.
void player_steps(int n);
void press_key(int code);
void clear_voices();
int active_voices();
int live_particles();
// Voices whose start frequency is within 0.01 Hz of hz.
int voices_at(float hz);

// A stationary fish (vx = 0) or jelly in the given slot.
Fish& put_fish(int slot, float x, float y, float size);
Jelly& put_jelly(int slot, float x, float y, float size);

// The next n values rand01() would give, leaving rng_state untouched.
void peek_draws(float* out, int n);

class ReefTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_reef(); }
};

class RoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_reef();
    empty_round();
  }
};
