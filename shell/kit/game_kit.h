// The game kit: what both games do the same way, so that each game keeps
// only its own rules and numbers.
//
// - the presses and delays of the title, play, pause and end states: a start
//   press (Enter, Space, the pointer or a pad's A), Escape or a pad's START
//   to pause (a pad's B also resumes), the title's start delay and the end
//   screens' restart delay;
// - cue tables: a cue is one or more rows of `play_tone` calls, fired by
//   name;
// - the note frequency of a MIDI note, the fraction-to-alpha conversion and
//   the prompts' breathing alpha.
#pragma once

#include <algorithm>
#include <cstdint>

#include "shell/controls.h"
#include "shell/shell.h"

// ---------------------------------------------------------------------------
// States: the presses that move a game between title, play, pause and end.

// The title takes a start press only after this many seconds in the state.
const float TITLE_START_DELAY = 0.3f;
// An end screen takes a start press only after this many seconds.
const float END_RESTART_DELAY = 1.2f;

// The step's start press (controls): Enter, Space, the pointer, a pad's A.
bool start_pressed();
// The step's pause press (controls): Escape or a pad's START, or the game
// going out of sight (shell_hidden); pauses a running round.
bool pause_pressed();
// A pause or start press, or a pad's B: a paused round goes on.
bool resume_pressed();
// The game's action keys (its dash or boost), read into controls from the
// next step on. At most CONTROLS_MAX_ACTION_KEYS.
void use_action_keys(const uint8_t* keys, int count);
// A start press on the title after its delay.
bool title_start_due(float state_time);
// A start press on an end screen after its delay.
bool end_restart_due(float state_time);

// ---------------------------------------------------------------------------
// Cue tables. A row plays one tone of a cue: without notes once, its
// frequencies multiples of the pitch the cue is fired with (1 for a cue of
// fixed pitch, whose frequencies are then in Hz); with notes once per note,
// its frequencies multiples of the note's frequency and each note
// `note_spacing` seconds after the one before. A cue's rows play in table
// order, and a row's notes in their order.
struct CueRow {
  int32_t cue;
  int32_t waveform;
  float freq_start, freq_end;
  float duration, volume, delay, attack;
  const int32_t* notes;  // nullptr: one tone at the cue's pitch
  int32_t note_count;
  float note_spacing;
};

// Starts every row of `cue` in `rows`, in order.
void play_cue_rows(const CueRow* rows, int row_count, int32_t cue, float pitch);

// ---------------------------------------------------------------------------
// Helpers.

// MIDI note n sounds at 440 x 2^((n - 69) / 12) Hz.
float note_frequency(int32_t note);
// A fraction clamped to [0, 1].
inline float clamp01(float a) {
  return std::min(1.0f, std::max(0.0f, a));
}
// An angle brought into (-pi, pi] by whole turns: the turn from one heading
// to another the short way round (a half turn exactly counts as +pi).
float wrap_angle(float a);
// A fraction clamped to [0, 1] as a colour byte, rounded. Inline, as the
// frame's colours call it many times a frame.
inline uint32_t alpha_byte(float a) {
  return (uint32_t)(int)(clamp01(a) * 255.0f + 0.5f);
}
// The same byte in the alpha place of a colour.
inline Color alpha_bits(float a) {
  return (Color)(alpha_byte(a) << 24);
}
// The prompts' breathing colour: rgb under an alpha of 0.6 + 0.4 sin(4 T),
// T being `shell_clock`.
Color prompt_pulse(uint32_t rgb);
// Both games' prompts ("TAP OR PRESS ENTER ..."): a warm white, breathing.
const uint32_t PROMPT_RGB = 0xFFF2B0u;
Color prompt_color();
