// Shared helpers of the flight world tests: a fresh world before every test,
// scripted key presses and the fixed step of the shell.
#pragma once

#include <gtest/gtest.h>

#include "flight/world.h"
#include "shell/audio.h"

const uint32_t TEST_SEED = 0x12345678u;

// Everything back to a freshly started program: input, sound, levels and
// the music generator cleared, a fixed generator seed, then game_init.
void fresh_world();
// One fixed step of the shell: game_update, the clock, the pressed flags.
void step();
// One plane step on the controls of the input as it stands.
bool plane_step_with_controls(float dt);
void steps(int n);
// A key going down now (pressed and held) and going up again.
void key_press(int code);
void key_release(int code);
void clear_voices();
int active_voices();
int live_particles();
// Puts the plane just behind ring k on its axis, nose along the ring's
// normal and level, so that the next flying step carries it through.
void aim_through_ring(int k, float behind);
// Heading and forward vector for a level plane facing horizontally along
// (dx, dz).
void face_plane(float dx, float dz);

class FlightWorld : public ::testing::Test {
 protected:
  void SetUp() override { fresh_world(); }
};

// A fresh world with a round running.
class FlightRound : public FlightWorld {
 protected:
  void SetUp() override {
    FlightWorld::SetUp();
    course_reset();
    game_state = STATE_FLYING;
    state_time = 0.0f;
  }
};
