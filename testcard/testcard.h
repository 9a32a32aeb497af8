// The test card's own state, read by backend tests.
#pragma once

#include "shell/game.h"

// The test card as the shell runs it.
extern const GameDescriptor testcard_game;

struct TestCardState {
  int steps;
  int tones;
  int presses;
  int clicks;
  int last_pressed;
};
extern TestCardState testcard;

const float TESTCARD_TONE_BASE = 220.0f;
const float TESTCARD_TONE_SECONDS = 0.25f;
