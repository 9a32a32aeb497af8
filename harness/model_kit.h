// What both games' models share (included by harness/*_model.cpp): the
// state-table checks, since every game here runs the same machine of title,
// play, pause and end screens (the end screens are the model's own) with the
// kit's start press, Escape and delays; the bot's presses on those screens;
// and the check of the shell's voice table.
#pragma once

#include <cmath>

#include "harness/harness.h"
#include "harness/model.h"
#include "shell/audio.h"
#include "shell/keys.h"
#include "shell/kit/game_kit.h"

// The states of the machine besides the end screens.
struct StateIds {
  int title, play, paused;
};

// What one step did to the state, as far as the table allows it.
struct StateMove {
  bool valid;  // false: a state or a move outside the table, already reported
  bool start;  // the title or an end screen into play
  bool pause;
  bool resume;
  bool end;  // play into an end screen
};

// The presses of the step, read before it while its pressed flags are set.
struct StepPresses {
  bool start;
  bool escape;  // a pause press: Escape or a pad's START
  bool resume;  // a pad's B, which only goes on from a pause
};

inline StepPresses read_step_presses() {
  return StepPresses{start_pressed(), pause_pressed(), controls.resume_pressed};
}

// The time in a state after one more step: whole steps, as steps / 60
// exactly.
inline float state_time_after_step(float before) {
  return (float)((double)(std::lround((double)before * 60.0) + 1) / 60.0);
}

// Checks the step from state s0 to s1 against the table: the presses each
// state must answer, the delays, and state_time (one more step, or 0 after
// every move but pause and resume).
inline StateMove check_state_table(const StateIds& ids, int s0, int s1, float state_time_before,
                                   float state_time_now, StepPresses press) {
  StateMove move = {false, false, false, false, false};
  const float st = state_time_after_step(state_time_before);
  const char* play = model_state_name(ids.play);
  const char* paused = model_state_name(ids.paused);
  if (s1 < 0 || s1 >= model_state_count) {
    harness_fail("game_state %d", s1);
    return move;
  }
  if (s0 == s1) {
    if (state_time_now != st) {
      harness_fail("state_time went from %g to %g in %s", (double)state_time_before,
                   (double)state_time_now, model_state_name(s1));
    }
    // Presses the state must have answered.
    if (s0 == ids.title && press.start && st > TITLE_START_DELAY) {
      harness_fail("a start press on the title after %g s did not start a round", (double)st);
    }
    if (s0 == ids.play && press.escape) harness_fail("Escape did not pause the round");
    if (s0 == ids.paused && (press.escape || press.start || press.resume)) {
      harness_fail("a press did not resume the paused round");
    }
    if (model_is_end_state(s0) && press.start && st > END_RESTART_DELAY) {
      harness_fail("a start press %g s into %s did not restart", (double)st, model_state_name(s0));
    }
    move.valid = true;
    return move;
  }

  move.start = (s0 == ids.title || model_is_end_state(s0)) && s1 == ids.play;
  move.pause = s0 == ids.play && s1 == ids.paused;
  move.resume = s0 == ids.paused && s1 == ids.play;
  move.end = s0 == ids.play && model_is_end_state(s1);
  if (!move.start && !move.pause && !move.resume && !move.end) {
    harness_fail("%s -> %s is not a transition of the state table", model_state_name(s0),
                 model_state_name(s1));
    return move;
  }
  move.valid = true;
  if (move.start && !press.start) {
    harness_fail("%s -> %s without a start press", model_state_name(s0), play);
  }
  if (s0 == ids.title && move.start && !(st > TITLE_START_DELAY)) {
    harness_fail("the title started a round %g s in", (double)st);
  }
  if (model_is_end_state(s0) && !(st > END_RESTART_DELAY)) {
    harness_fail("%s restarted %g s in", model_state_name(s0), (double)st);
  }
  if (move.pause && !press.escape) harness_fail("%s -> %s without Escape", play, paused);
  if (move.resume && !press.escape && !press.start && !press.resume) {
    harness_fail("%s -> %s without Escape, a start press or a pad's B", paused, play);
  }
  // state_time restarts on every transition but pause and resume.
  if ((move.pause || move.resume) ? state_time_now != st : state_time_now != 0.0f) {
    harness_fail("state_time %g after %s -> %s", (double)state_time_now, model_state_name(s0),
                 model_state_name(s1));
  }
  return move;
}

// The bot on the screens that take presses (the title, pause and the end
// screens): it waits the state's own delay (the title's start delay, 0.2 s
// paused, the end screens' restart delay) and up to 3 s more, then presses
// Enter, Space or taps, whichever comes up, and waits again.
struct BotScreens {
  int state;  // the state the bot last saw, -1 before the first pass
  double since;
  double delay;
};

inline double bot_press_delay_for(int state, const StateIds& ids) {
  const double base = state == ids.title    ? (double)TITLE_START_DELAY
                      : state == ids.paused ? 0.2
                                            : (double)END_RESTART_DELAY;
  return base + 3.0 * harness_rand01();
}

// A new state seen: the wait starts.
inline void bot_enter_state(BotScreens* bot, const StateIds& ids, int state) {
  bot->state = state;
  bot->since = harness_time();
  bot->delay = bot_press_delay_for(state, ids);
}

// Off the play state, the press once the wait is over (the tap at
// (tap_x, tap_y)); returns false in the play state, which is the model's.
inline bool bot_press_on_screens(BotScreens* bot, const StateIds& ids, int state, float tap_x,
                                 float tap_y, BotCommand* out) {
  if (state == ids.play) return false;
  if (harness_time() - bot->since > bot->delay) {
    const int how = (int)(harness_rand01() * 3.0);
    if (how == 0) {
      out->tap = VK_RETURN;
    } else if (how == 1) {
      out->tap = VK_SPACE;
    } else {
      out->tap_pointer = true;
      out->x = tap_x;
      out->y = tap_y;
    }
    bot->since = harness_time();
    bot->delay = bot_press_delay_for(state, ids);
  }
  return true;
}

// A pause now and then while playing.
inline bool bot_pauses_now_and_then(BotCommand* out) {
  if (harness_rand01() < 0.0004) {
    out->tap = VK_ESCAPE;
    return true;
  }
  return false;
}

// Every voice of the shell's table in order: active 0 or 1, a waveform of
// the four, finite fields, the phase in [0, 1), a non-negative age.
inline void check_voice_table() {
  audio_lock_enter();
  int bad = -1;
  for (int i = 0; i < VOICE_COUNT && bad < 0; ++i) {
    const Voice& v = voice_table[i];
    if (v.active > 1) bad = i;
    if (!v.active) continue;
    if (v.waveform < WAVE_SINE || v.waveform > WAVE_NOISE || !std::isfinite(v.freq_start) ||
        !std::isfinite(v.freq_end) || !std::isfinite(v.duration) || !std::isfinite(v.age) ||
        !std::isfinite(v.delay) || !std::isfinite(v.volume) || !std::isfinite(v.attack) ||
        !std::isfinite(v.noise_state) || !(v.phase >= 0.0f && v.phase <= 1.0f) || v.phase == 1.0f ||
        v.age < 0.0f) {
      bad = i;
    }
  }
  audio_lock_leave();
  if (bad >= 0) harness_fail("voice %d out of order", bad);
}
