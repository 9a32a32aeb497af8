// The game's half of the harness: the game's states and their table, the
// checks of its records, and a player that plays it well enough to reach
// every end screen. One file per game, in the game's own folder (for
// example reef/tests/soak_model.cpp), named by halvok_add_game's SOAK_MODEL.
//
// Every check reports through harness_fail. The hooks run on the main thread;
// with the real audio thread running (harness.options.threads) they read
// what the mixer shares only under audio_lock, and leave the music's own
// state alone until model_after_run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "harness/harness.h"
#include "shell/game.h"

extern const char* const model_name;
// The game itself, whose hooks the harness runs between its checks.
extern const GameDescriptor* const model_game;
extern const int model_state_count;  // at most HARNESS_MAX_STATES
const char* model_state_name(int state);
int model_state();
// The state in which a round is played (STATE_PLAYING, STATE_FLYING).
int model_play_state();
bool model_is_end_state(int state);

// The values the game's records have when the program starts (before
// game_init), so that several runs in one process (the tests) each start as
// a fresh program would.
void model_program_start();
// After start-up: the records as game_init left them.
void model_after_init();
// Around every fixed step (the pressed flags of the step are still set in
// model_before_step).
void model_before_step();
void model_after_step();
// Around every game_render (the batch is still unflushed in
// model_after_render).
void model_before_render();
void model_after_render();
// After every block mixed on the main thread.
void model_after_block(const int16_t* block);
// Once the run is over and the audio thread has stopped.
void model_after_run();

// The skilled player's input for this pass.
void model_bot(BotCommand* out);
// One line about the rounds played, for the report.
void model_summary(char* out, size_t size);
