// The game kit's presses, cue tables and helpers.
#include "shell/kit/game_kit.h"

#include <algorithm>
#include <cmath>

#include "shell/audio.h"
#include "shell/sound_math.h"

bool start_pressed() {
  return controls.start_pressed;
}

bool pause_pressed() {
  return controls.pause_pressed || controls.hidden;
}

// Going out of sight pauses and never resumes.
bool resume_pressed() {
  return controls.pause_pressed || start_pressed() || controls.resume_pressed;
}

void use_action_keys(const uint8_t* keys, int count) {
  if (count > CONTROLS_MAX_ACTION_KEYS) count = CONTROLS_MAX_ACTION_KEYS;
  if (count < 0) count = 0;
  for (int i = 0; i < count; i++) controls_config.action_keys[i] = keys[i];
  controls_config.action_key_count = count;
}

bool title_start_due(float state_time) {
  return start_pressed() && state_time > TITLE_START_DELAY;
}

bool end_restart_due(float state_time) {
  return state_time > END_RESTART_DELAY && start_pressed();
}

void play_cue_rows(const CueRow* rows, int row_count, int32_t cue, float pitch) {
  for (int r = 0; r < row_count; r++) {
    const CueRow& row = rows[r];
    if (row.cue != cue) continue;
    if (row.notes == nullptr) {
      play_tone(row.waveform, pitch * row.freq_start, pitch * row.freq_end, row.duration,
                row.volume, row.delay, row.attack);
      continue;
    }
    for (int i = 0; i < row.note_count; i++) {
      const float base = note_frequency(row.notes[i]);
      play_tone(row.waveform, base * row.freq_start, base * row.freq_end, row.duration, row.volume,
                row.delay + row.note_spacing * (float)i, row.attack);
    }
  }
}

float note_frequency(int32_t note) {
  return 440.0f * sound_pow(2.0f, (float)(note - 69) / 12.0f);
}

float wrap_angle(float a) {
  while (a > PI_F) a -= TWO_PI_F;
  while (a <= -PI_F) a += TWO_PI_F;
  return a;
}

Color prompt_pulse(uint32_t rgb) {
  return alpha_bits(0.6f + 0.4f * std::sin(4.0f * shell_clock)) | rgb;
}

Color prompt_color() {
  return prompt_pulse(PROMPT_RGB);
}
