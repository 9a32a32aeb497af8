// A whole game played on the SDL platform by a virtual game controller: the
// real window, OpenGL and message drain, the pad plugged in mid-run and seen
// by SDL's game controller API as any pad (its added event). The program
// drives the shell's loop itself (shell_start, shell_loop_pass,
// shell_shutdown) and the pad on a schedule, checks the game's own records
// after each step of it and keeps screenshots of the display
// (ImageMagick's import) in its work folder.
//
// Every wait runs loop passes until the game's records show what is waited
// for; the time bound on a wait is a bound for a hang only, never a check.
// A failed check prints what was expected and ends the program with exit
// code 1.
//
// Each game's half defines pad_play_game and pad_play_schedule on the
// helpers below, in its own folder (for example reef/tests/pad_play.cpp),
// named by halvok_add_game's PAD_PLAY.
#pragma once

#include <SDL2/SDL.h>

#include "shell/game.h"

extern const GameDescriptor* const pad_play_game;
// The game's schedule, run after start-up with no pad plugged in.
void pad_play_schedule();
// A game's round has ended by itself (swallowed, crashed, out of time):
// the game's half names how, or returns null while the round goes on. Waits
// inside a round fail at once with that name rather than run to their bound.
extern const char* (*pad_play_round_lost)();

// A failed check: the message to the error stream, exit code 1.
[[noreturn]] void pad_play_fail(const char* format, ...);
// Prints a stage that held.
void pad_play_note(const char* format, ...);
#define PAD_CHECK(cond, ...)                 \
  do {                                       \
    if (!(cond)) pad_play_fail(__VA_ARGS__); \
  } while (0)

// The virtual pad: plugged in (waits for the shell's pad slot to fill, and
// returns the slot) and unplugged (waits for it to empty).
int pad_plug();
void pad_unplug();
// The pad's controls as SDL's game controller names them. A button held or
// let go; a stick axis set to -1..1; a trigger set to 0..1.
void pad_button(int sdl_button, bool down);
void pad_axis(int sdl_axis, float value);
void pad_trigger(int sdl_axis, float value);

// Runs loop passes until the shell's record of the pad holds every stick,
// trigger and button value the pad was given, then one step more, so that
// the controls have read them.
void pad_settle();

// Runs loop passes until done() holds. Fails with `what` when the program
// is closed, when pad_play_round_lost names an end, or when it has not held
// within the hang bound.
void run_until_impl(bool (*done)(void*), void* context, const char* what);
template <typename F>
void run_until(F done, const char* what) {
  run_until_impl([](void* f) { return (*static_cast<F*>(f))(); }, &done, what);
}
// Presses a button and waits for what it does, then lets it go.
template <typename F>
void pad_press(int sdl_button, F done, const char* what) {
  pad_button(sdl_button, true);
  run_until(done, what);
  pad_button(sdl_button, false);
}
// Loop passes until `count` more fixed steps have run (a pass runs as many
// as the time since the last one pays for, none at all now and then).
void run_steps(int count);
// The display as WORK/NAME.png: the frame drawn by the last pass, which
// shows the records as the last check read them.
void screenshot(const char* name);
