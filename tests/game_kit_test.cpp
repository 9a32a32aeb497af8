// The game kit: the state presses and delays, cue tables and the helpers both
// games take from it.
#include "shell/kit/game_kit.h"

#include <cmath>

#include "shell/audio.h"
#include "shell/keys.h"
#include "tests/test_game.h"

namespace {

// A press of each kind, and what each of the kit's questions answers.
struct PressCase {
  const char* name;
  int key;       // a key pressed this step, or 0
  bool pointer;  // the pointer pressed this step
  bool start, pause, resume;
};

TEST_F(ShellTest, PressesOfTheStatesAreReadFromTheStep) {
  const PressCase cases[] = {
      {"nothing", 0, false, false, false, false},
      {"Enter", VK_RETURN, false, true, false, true},
      {"Space", VK_SPACE, false, true, false, true},
      {"pointer", 0, true, true, false, true},
      {"Escape", VK_ESCAPE, false, false, true, true},
      {"X", 'X', false, false, false, false},
  };
  for (const PressCase& c : cases) {
    reset_shell_state();
    if (c.key != 0) input.key_pressed[c.key] = 1;
    input.pointer_pressed = c.pointer;
    controls_update();
    EXPECT_EQ(start_pressed(), c.start) << c.name;
    EXPECT_EQ(pause_pressed(), c.pause) << c.name;
    EXPECT_EQ(resume_pressed(), c.resume) << c.name;
  }
}

// Going out of sight pauses a running round but never ends a pause, and
// lets go of everything held; it lasts one step, as a press does.
TEST_F(ShellTest, GoingOutOfSightPausesButNeverResumes) {
  input.key_down[VK_RIGHT] = 1;
  input.pointer_down = 1;
  shell_hidden();
  controls_update();
  EXPECT_TRUE(pause_pressed());
  EXPECT_FALSE(resume_pressed());
  EXPECT_FALSE(start_pressed());
  EXPECT_EQ(controls.move_x, 0.0f);
  EXPECT_EQ(input.pointer_down, 0);
  shell_clear_pressed();
  controls_update();
  EXPECT_FALSE(pause_pressed());
}

TEST_F(ShellTest, StartsWaitForTheirDelays) {
  input.key_pressed[VK_RETURN] = 1;
  controls_update();
  EXPECT_FALSE(title_start_due(0.3f));
  EXPECT_TRUE(title_start_due(19.0f / 60.0f));
  EXPECT_FALSE(end_restart_due(1.2f));
  EXPECT_TRUE(end_restart_due(73.0f / 60.0f));
  input.key_pressed[VK_RETURN] = 0;
  controls_update();
  EXPECT_FALSE(title_start_due(5.0f));
  EXPECT_FALSE(end_restart_due(5.0f));
}

// A small table: a pitched cue of two rows, and a cue whose arpeggio row
// comes before a plain row, so that rows keep table order and a row's notes
// keep theirs.
const int32_t NOTES[3] = {69, 81, 57};
const CueRow ROWS[] = {
    {0, WAVE_SINE, 1.0f, 2.0f, 0.3f, 0.2f, 0.0f, 0.004f, nullptr, 0, 0.0f},
    {1, WAVE_TRIANGLE, 0.5f, 0.5f, 0.6f, 0.1f, 0.05f, 0.01f, NOTES, 3, 0.1f},
    {0, WAVE_NOISE, 1.5f, 0.5f, 0.2f, 0.3f, 0.08f, 0.004f, nullptr, 0, 0.0f},
    {1, WAVE_SQUARE, 300.0f, 100.0f, 0.4f, 0.25f, 0.0f, 0.004f, nullptr, 0, 0.0f},
};

struct Tone {
  int32_t waveform;
  float freq_start, freq_end, duration, volume, delay, attack;
};

void expect_voices(const Tone* tones, int count) {
  for (int i = 0; i < count; ++i) {
    const Voice& v = voice_table[i];
    const Tone& t = tones[i];
    EXPECT_EQ(v.active, 1) << "voice " << i;
    EXPECT_EQ(v.waveform, t.waveform) << "voice " << i;
    EXPECT_EQ(v.freq_start, t.freq_start) << "voice " << i;
    EXPECT_EQ(v.freq_end, t.freq_end) << "voice " << i;
    EXPECT_EQ(v.duration, t.duration) << "voice " << i;
    EXPECT_EQ(v.volume, t.volume) << "voice " << i;
    EXPECT_EQ(v.delay, t.delay) << "voice " << i;
    EXPECT_EQ(v.attack, t.attack) << "voice " << i;
  }
  EXPECT_EQ(voice_table[count].active, 0);
}

TEST_F(ShellTest, APitchedCueScalesItsRowsInTableOrder) {
  play_cue_rows(ROWS, 4, 0, 400.0f);
  const Tone tones[] = {
      {WAVE_SINE, 400.0f, 800.0f, 0.3f, 0.2f, 0.0f, 0.004f},
      {WAVE_NOISE, 600.0f, 200.0f, 0.2f, 0.3f, 0.08f, 0.004f},
  };
  expect_voices(tones, 2);
}

TEST_F(ShellTest, AnArpeggioRowSoundsEachNoteBeforeTheNextRow) {
  play_cue_rows(ROWS, 4, 1, 1.0f);
  const Tone tones[] = {
      {WAVE_TRIANGLE, 220.0f, 220.0f, 0.6f, 0.1f, 0.05f, 0.01f},
      {WAVE_TRIANGLE, 440.0f, 440.0f, 0.6f, 0.1f, 0.05f + 0.1f, 0.01f},
      {WAVE_TRIANGLE, 110.0f, 110.0f, 0.6f, 0.1f, 0.05f + 0.2f, 0.01f},
      {WAVE_SQUARE, 300.0f, 100.0f, 0.4f, 0.25f, 0.0f, 0.004f},
  };
  expect_voices(tones, 4);
}

TEST_F(ShellTest, NoteFrequenciesFollowTheEqualTemperedScale) {
  EXPECT_EQ(note_frequency(69), 440.0f);
  EXPECT_EQ(note_frequency(81), 880.0f);
  EXPECT_NEAR(note_frequency(72), 523.2511f, 1e-3f);
  EXPECT_NEAR(note_frequency(43), 97.9989f, 1e-3f);
}

TEST_F(ShellTest, AlphaBytesAreClampedAndRounded) {
  const struct {
    float a;
    uint32_t byte;
  } cases[] = {{-0.5f, 0u}, {0.0f, 0u}, {0.5f, 128u}, {0.998f, 254u}, {1.0f, 255u}, {3.0f, 255u}};
  for (const auto& c : cases) {
    EXPECT_EQ(alpha_byte(c.a), c.byte) << c.a;
    EXPECT_EQ(alpha_bits(c.a), c.byte << 24) << c.a;
  }
}

// Whole turns come off until the angle lies in (-pi, pi]: a half turn
// either way is +pi, so that a turn by exactly half a circle always goes
// the same way round.
TEST_F(ShellTest, AnglesWrapIntoTheHalfOpenTurnAroundZero) {
  const struct {
    const char* name;
    float a;
    float wrapped;
  } cases[] = {
      {"zero", 0.0f, 0.0f},
      {"inside, left alone", -3.0f, -3.0f},
      {"a half turn", PI_F, PI_F},
      {"a half turn the other way is +pi", -PI_F, PI_F},
      {"just past a half turn", 3.2f, 3.2f - TWO_PI_F},
      {"just short of minus a half turn", -3.2f, -3.2f + TWO_PI_F},
      {"a turn and a half", 3.0f * PI_F, 3.0f * PI_F - TWO_PI_F},
      {"many turns", 20.0f, 20.0f - TWO_PI_F - TWO_PI_F - TWO_PI_F},
      {"many turns back", -20.0f, -20.0f + TWO_PI_F + TWO_PI_F + TWO_PI_F},
  };
  for (const auto& c : cases) {
    const float w = wrap_angle(c.a);
    EXPECT_EQ(w, c.wrapped) << c.name;
    EXPECT_GT(w, -PI_F) << c.name;
    EXPECT_LE(w, PI_F) << c.name;
  }
}

TEST_F(ShellTest, ThePromptBreathesBetweenSixAndTenTenths) {
  shell_clock = 0.0f;
  EXPECT_EQ(prompt_pulse(0x123456u), 0x99123456u);  // 0.6 x 255 + 0.5 = 153.5
  const float quarter = 3.14159265f / 8.0f;         // sin(4 T) = 1
  shell_clock = quarter;
  EXPECT_EQ(prompt_pulse(0x123456u), 0xFF123456u);
  shell_clock = 3.0f * quarter;  // sin(4 T) = -1: 0.2 x 255 + 0.5
  EXPECT_EQ(prompt_pulse(0x123456u), 0x33123456u);
}

}  // namespace
