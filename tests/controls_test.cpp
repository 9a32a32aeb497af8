// The controls of a step: keys, pads and the pointer into one record, the
// pads reported through the headless platform's message drain.
#include "shell/controls.h"

#include <cmath>

#include "shell/kit/game_kit.h"
#include "tests/test_game.h"

namespace {

const uint8_t DASH_KEYS[] = {VK_SPACE, 'X', 'K', VK_SHIFT};
const uint8_t BOOST_KEYS[] = {VK_SPACE, 'X', 'K'};

class ControlsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_action_keys(DASH_KEYS, 4);
  }
  void TearDown() override {
    use_action_keys(nullptr, 0);
    ShellTest::TearDown();
  }
  // One step's controls: the drain, then the fill, then the keys' pressed
  // flags cleared as the loop does after the update.
  void fill() {
    platform_pump_messages();
    controls_update();
    shell_clear_pressed();
  }
};

struct StickCase {
  float x, y;
  float move_x, move_y;
};

TEST_F(ControlsTest, TheStickHasARadialDeadZoneAndThenGrowsInProportion) {
  const StickCase cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f},
      {0.1f, 0.0f, 0.0f, 0.0f},
      {0.12f, -0.16f, 0.0f, 0.0f},           // length 0.2: still inside
      {0.15f, 0.15f, 0.010723f, 0.010723f},  // each axis under 0.2, length 0.21: just out
      {0.6f, 0.0f, 0.5f, 0.0f},              // halfway out of the dead zone
      {0.0f, -0.6f, 0.0f, -0.5f},
      {0.3f, 0.4f, 0.225f, 0.3f},  // length 0.5 keeps its direction at 0.375
      {0.6f, 0.8f, 0.6f, 0.8f},    // full travel on a slant
      {1.0f, 0.0f, 1.0f, 0.0f},
      {-1.0f, 0.0f, -1.0f, 0.0f},
  };
  for (const StickCase& c : cases) {
    headless_pad_connect(0);
    headless_pad_stick(0, c.x, c.y);
    fill();
    EXPECT_NEAR(controls.move_x, c.move_x, 1e-5f) << c.x << ", " << c.y;
    EXPECT_NEAR(controls.move_y, c.move_y, 1e-5f) << c.x << ", " << c.y;
    EXPECT_LE(controls.move_x * controls.move_x + controls.move_y * controls.move_y, 1.0f + 1e-6f);
  }
  // Just outside the edge the move starts from 0, not from 0.2.
  headless_pad_stick(0, 0.21f, 0.0f);
  fill();
  EXPECT_GT(controls.move_x, 0.0f);
  EXPECT_LT(controls.move_x, 0.02f);
}

// A stick held hard in a key's direction, or hard into a corner, is bit for
// bit what the keys give.
TEST_F(ControlsTest, FullDeflectionIsTheKeysExactly) {
  struct Case {
    int keys[2];
    float x, y;
  };
  const Case cases[] = {
      {{VK_RIGHT, 0}, 1.0f, 0.0f}, {{VK_LEFT, 0}, -1.0f, 0.0f}, {{'W', 0}, 0.0f, -1.0f},
      {{'S', 0}, 0.0f, 1.0f},      {{VK_UP, 'D'}, 1.0f, -1.0f}, {{VK_DOWN, VK_LEFT}, -1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    reset_shell_state();
    for (int k : c.keys) {
      if (k != 0) headless_key_down((uint32_t)k);
    }
    fill();
    const float key_x = controls.move_x;
    const float key_y = controls.move_y;
    reset_shell_state();
    headless_pad_connect(1);
    headless_pad_stick(1, c.x, c.y);
    fill();
    EXPECT_EQ(controls.move_x, key_x) << c.x << ", " << c.y;
    EXPECT_EQ(controls.move_y, key_y) << c.x << ", " << c.y;
    EXPECT_NE(key_x * key_x + key_y * key_y, 0.0f);
  }
}

// The keys as the games have always read them; Shift is an action only
// where the game names it.
TEST_F(ControlsTest, KeysGiveTheMovesAndPressesTheGamesRead) {
  struct Case {
    const char* name;
    int key;
    bool flight;
    float move_x, move_y;
    bool action, start, pause;
  };
  const Case cases[] = {
      {"left", VK_LEFT, false, -1.0f, 0.0f, false, false, false},
      {"A", 'A', false, -1.0f, 0.0f, false, false, false},
      {"D", 'D', false, 1.0f, 0.0f, false, false, false},
      {"Space", VK_SPACE, false, 0.0f, 0.0f, true, true, false},
      {"K", 'K', true, 0.0f, 0.0f, true, false, false},
      {"Shift in the reef", VK_SHIFT, false, 0.0f, 0.0f, true, false, false},
      {"Shift in the flight", VK_SHIFT, true, 0.0f, 0.0f, false, false, false},
      {"Enter", VK_RETURN, false, 0.0f, 0.0f, false, true, false},
      {"Escape", VK_ESCAPE, false, 0.0f, 0.0f, false, false, true},
  };
  for (const Case& c : cases) {
    reset_shell_state();
    if (c.flight)
      use_action_keys(BOOST_KEYS, 3);
    else
      use_action_keys(DASH_KEYS, 4);
    headless_key_down((uint32_t)c.key);
    fill();
    EXPECT_EQ(controls.move_x, c.move_x) << c.name;
    EXPECT_EQ(controls.move_y, c.move_y) << c.name;
    EXPECT_EQ(controls.action_pressed, c.action) << c.name;
    EXPECT_EQ(controls.action_held, c.action) << c.name;
    EXPECT_EQ(controls.start_pressed, c.start) << c.name;
    EXPECT_EQ(controls.pause_pressed, c.pause) << c.name;
    EXPECT_EQ(controls.source, SOURCE_KEYS) << c.name;
    // Auto-repeat keeps the key held but is no press.
    headless_key_down((uint32_t)c.key, true);
    fill();
    EXPECT_EQ(controls.action_held, c.action) << c.name;
    EXPECT_FALSE(controls.action_pressed) << c.name;
    EXPECT_FALSE(controls.start_pressed) << c.name;
    EXPECT_FALSE(controls.pause_pressed) << c.name;
    // Focus loss lets go of everything.
    headless_focus_lost();
    fill();
    EXPECT_EQ(controls.move_x, 0.0f) << c.name;
    EXPECT_FALSE(controls.action_held) << c.name;
  }
  // Opposite keys cancel; two keys at right angles give length 1.
  reset_shell_state();
  headless_key_down(VK_LEFT);
  headless_key_down('D');
  headless_key_down(VK_UP);
  fill();
  EXPECT_EQ(controls.move_x, 0.0f);
  EXPECT_EQ(controls.move_y, -1.0f);
}

struct ButtonCase {
  const char* name;
  int button;
  bool action, start, pause, resume;
  float move_x, move_y;
};

TEST_F(ControlsTest, PadButtonsMapToActionStartPauseAndMoves) {
  const ButtonCase cases[] = {
      {"A", PAD_A, true, true, false, false, 0.0f, 0.0f},
      {"B", PAD_B, false, false, false, true, 0.0f, 0.0f},
      {"START", PAD_START, false, false, true, false, 0.0f, 0.0f},
      {"X", PAD_X, false, false, false, false, 0.0f, 0.0f},
      {"BACK", PAD_BACK, false, false, false, false, 0.0f, 0.0f},
      {"DPAD_LEFT", PAD_DPAD_LEFT, false, false, false, false, -1.0f, 0.0f},
      {"DPAD_DOWN", PAD_DPAD_DOWN, false, false, false, false, 0.0f, 1.0f},
  };
  for (const ButtonCase& c : cases) {
    reset_shell_state();
    headless_pad_connect(2);
    headless_pad_button(2, c.button, true);
    fill();
    EXPECT_EQ(controls.action_pressed, c.action) << c.name;
    EXPECT_EQ(controls.action_held, c.action) << c.name;
    EXPECT_EQ(controls.start_pressed, c.start) << c.name;
    EXPECT_EQ(controls.pause_pressed, c.pause) << c.name;
    EXPECT_EQ(controls.resume_pressed, c.resume) << c.name;
    EXPECT_EQ(controls.move_x, c.move_x) << c.name;
    EXPECT_EQ(controls.move_y, c.move_y) << c.name;
    EXPECT_EQ(controls.source, SOURCE_PAD) << c.name;
    // Held on, and reported down again: no second press.
    headless_pad_button(2, c.button, true);
    fill();
    EXPECT_FALSE(controls.action_pressed || controls.start_pressed || controls.pause_pressed ||
                 controls.resume_pressed)
        << c.name;
    EXPECT_EQ(controls.action_held, c.action) << c.name;
    // Down and up within one drain still counts once.
    headless_pad_button(2, c.button, false);
    headless_pad_button(2, c.button, true);
    headless_pad_button(2, c.button, false);
    fill();
    EXPECT_EQ(controls.start_pressed, c.start) << c.name;
    EXPECT_FALSE(controls.action_held) << c.name;
  }
}

TEST_F(ControlsTest, TheRightTriggerIsASecondActionButton) {
  headless_pad_connect(0);
  headless_pad_trigger(0, 0.4f);
  fill();
  EXPECT_FALSE(controls.action_held);
  headless_pad_trigger(0, 0.9f);
  fill();
  EXPECT_TRUE(controls.action_held);
  EXPECT_TRUE(controls.action_pressed);
  EXPECT_FALSE(controls.start_pressed);
  headless_pad_trigger(0, 1.0f);
  fill();
  EXPECT_TRUE(controls.action_held);
  EXPECT_FALSE(controls.action_pressed);
  headless_pad_trigger(0, 0.0f);
  fill();
  EXPECT_FALSE(controls.action_held);
}

TEST_F(ControlsTest, UnpluggingLetsGoOfEverythingThePadHeld) {
  headless_pad_connect(3);
  headless_pad_stick(3, 0.0f, -1.0f);
  headless_pad_button(3, PAD_A, true);
  headless_pad_button(3, PAD_DPAD_RIGHT, true);
  headless_pad_trigger(3, 1.0f);
  fill();
  EXPECT_TRUE(controls.action_held);
  EXPECT_NE(controls.move_x, 0.0f);
  headless_pad_disconnect(3);
  fill();
  EXPECT_EQ(controls.move_x, 0.0f);
  EXPECT_EQ(controls.move_y, 0.0f);
  EXPECT_FALSE(controls.action_held);
  // Reports of an empty slot do nothing; a pad plugged in again starts clear.
  headless_pad_button(3, PAD_A, true);
  headless_pad_stick(3, 1.0f, 0.0f);
  fill();
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.move_x, 0.0f);
  headless_pad_connect(3);
  fill();
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.move_x, 0.0f);
}

TEST_F(ControlsTest, KeysAndPadsAddUpAndNeverPushHarderThanAKey) {
  struct Case {
    const char* name;
    int key;
    float x, y;
    float move_x, move_y;
  };
  const float d = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {"right against a full left stick", VK_RIGHT, -1.0f, 0.0f, 0.0f, 0.0f},
      {"right with a full right stick", VK_RIGHT, 1.0f, 0.0f, 1.0f, 0.0f},
      {"right with a full up stick", VK_RIGHT, 0.0f, -1.0f, d, -d},
      {"right with half a left stick", VK_RIGHT, -0.6f, 0.0f, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    reset_shell_state();
    headless_pad_connect(0);
    headless_key_down((uint32_t)c.key);
    headless_pad_stick(0, c.x, c.y);
    fill();
    EXPECT_NEAR(controls.move_x, c.move_x, 1e-6f) << c.name;
    EXPECT_NEAR(controls.move_y, c.move_y, 1e-6f) << c.name;
  }
  // Space on the keys and A on the pad in one step: one press each way.
  reset_shell_state();
  headless_pad_connect(0);
  headless_key_down(VK_SPACE);
  headless_pad_button(0, PAD_A, true);
  fill();
  EXPECT_TRUE(controls.action_pressed);
  headless_key_up(VK_SPACE);
  fill();
  EXPECT_TRUE(controls.action_held);  // the pad still holds A
}

TEST_F(ControlsTest, TheSourceIsTheOneThatMovedLast) {
  EXPECT_EQ(controls.source, SOURCE_NONE);
  headless_pad_connect(0);
  headless_pad_stick(0, 0.1f, 0.0f);  // drift inside the dead zone is no move
  fill();
  EXPECT_EQ(controls.source, SOURCE_NONE);
  headless_pad_stick(0, 0.5f, 0.0f);
  fill();
  EXPECT_EQ(controls.source, SOURCE_PAD);
  headless_pad_stick(0, 0.0f, 0.0f);
  fill();
  EXPECT_EQ(controls.source, SOURCE_PAD);  // kept while nothing moves
  headless_key_down(VK_LEFT);
  fill();
  EXPECT_EQ(controls.source, SOURCE_KEYS);
  headless_pointer(POINTER_DOWN, 10.0f, 10.0f);
  headless_key_up(VK_LEFT);
  fill();
  EXPECT_EQ(controls.source, SOURCE_POINTER);
  EXPECT_TRUE(controls.start_pressed);  // a click starts, as before
}

TEST_F(ControlsTest, TheFirstPadThatMovesDrivesUntilItIsUnplugged) {
  headless_pad_connect(0);
  headless_pad_connect(1);
  headless_pad_stick(0, 0.1f, 0.0f);  // drift is no move
  fill();
  EXPECT_EQ(controls_pad, -1);
  headless_pad_stick(1, 0.0f, 1.0f);
  fill();
  EXPECT_EQ(controls_pad, 1);
  EXPECT_EQ(controls.move_y, 1.0f);
  // Pad 0 now moves and presses too, but pad 1 drives.
  headless_pad_stick(0, -1.0f, 0.0f);
  headless_pad_button(0, PAD_START, true);
  fill();
  EXPECT_EQ(controls.move_x, 0.0f);
  EXPECT_EQ(controls.move_y, 1.0f);
  EXPECT_FALSE(controls.pause_pressed);
  // Unplugged: the next pad that does anything takes over.
  headless_pad_disconnect(1);
  fill();
  EXPECT_EQ(controls_pad, 0);
  EXPECT_EQ(controls.move_x, -1.0f);
  EXPECT_FALSE(controls.pause_pressed);  // pressed while pad 1 drove: not kept
}

// The kit's questions read the controls, the pad's B included.
TEST_F(ControlsTest, ThePadsBGoesOnFromAPauseButDoesNotStart) {
  headless_pad_connect(0);
  headless_pad_button(0, PAD_B, true);
  fill();
  EXPECT_FALSE(controls.start_pressed);
  platform_pump_messages();
  headless_pad_button(0, PAD_B, false);
  headless_pad_button(0, PAD_B, true);
  platform_pump_messages();
  controls_update();
  EXPECT_TRUE(resume_pressed());
  EXPECT_FALSE(start_pressed());
  EXPECT_FALSE(pause_pressed());
}

// ---------------------------------------------------------------------------
// Fingers on a touch screen.

TEST_F(ControlsTest, TheFirstFingerSteersAndASecondIsTheActionUntilItLifts) {
  headless_touch(TOUCH_DOWN, 4, 300.0f, 200.0f);
  fill();
  EXPECT_TRUE(input.pointer_down);
  EXPECT_TRUE(controls.start_pressed);  // the first finger's tap starts, as a click
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.source, SOURCE_TOUCH);
  const float steer_x = input.pointer_x;

  headless_touch(TOUCH_DOWN, 7, 1500.0f, 900.0f);
  fill();
  EXPECT_TRUE(controls.action_pressed);
  EXPECT_TRUE(controls.action_held);
  EXPECT_FALSE(controls.start_pressed);
  EXPECT_EQ(input.pointer_x, steer_x);  // the action finger never steers

  headless_touch(TOUCH_MOVE, 7, 1600.0f, 900.0f);
  headless_touch(TOUCH_MOVE, 4, 400.0f, 200.0f);
  fill();
  EXPECT_FALSE(controls.action_pressed);  // one press for one touch
  EXPECT_TRUE(controls.action_held);      // held: the boost goes on
  EXPECT_GT(input.pointer_x, steer_x);    // the steering finger moved the pointer

  headless_touch(TOUCH_UP, 7, 1600.0f, 900.0f);
  fill();
  EXPECT_FALSE(controls.action_held);
  EXPECT_TRUE(input.pointer_down);

  // A quick tap of the second finger, down and up within one step, still
  // dashes once.
  headless_touch(TOUCH_DOWN, 8, 1500.0f, 900.0f);
  headless_touch(TOUCH_UP, 8, 1500.0f, 900.0f);
  fill();
  EXPECT_TRUE(controls.action_pressed);
  EXPECT_FALSE(controls.action_held);
}

TEST_F(ControlsTest, LiftingTheSteeringFingerFirstLeavesTheOthersAsNeither) {
  headless_touch(TOUCH_DOWN, 1, 300.0f, 200.0f);
  headless_touch(TOUCH_DOWN, 2, 1500.0f, 900.0f);
  fill();
  ASSERT_TRUE(controls.action_held);
  headless_touch(TOUCH_UP, 1, 300.0f, 200.0f);
  fill();
  EXPECT_FALSE(input.pointer_down);
  EXPECT_FALSE(controls.action_held);  // the second finger is no longer the action
  const float x = input.pointer_x;
  headless_touch(TOUCH_MOVE, 2, 100.0f, 100.0f);
  fill();
  EXPECT_EQ(input.pointer_x, x);  // ... nor does it steer
  EXPECT_FALSE(input.pointer_down);

  // The next finger down steers; a further one is the action again; the
  // spent finger lifting changes neither.
  headless_touch(TOUCH_DOWN, 3, 700.0f, 400.0f);
  fill();
  EXPECT_TRUE(input.pointer_down);
  EXPECT_FALSE(controls.action_held);
  headless_touch(TOUCH_DOWN, 5, 1200.0f, 400.0f);
  headless_touch(TOUCH_UP, 2, 100.0f, 100.0f);
  fill();
  EXPECT_TRUE(controls.action_held);
  EXPECT_TRUE(input.pointer_down);
  EXPECT_EQ(touch.count, 2);
}

TEST_F(ControlsTest, EveryFingerIsReleasedWhenTheGameLosesSightOrFocus) {
  void (*const losses[])() = {shell_focus_lost, shell_hidden, shell_touch_release_all};
  for (void (*lose)() : losses) {
    reset_shell_state();
    use_action_keys(DASH_KEYS, 4);
    headless_touch(TOUCH_DOWN, 1, 300.0f, 200.0f);
    headless_touch(TOUCH_DOWN, 2, 1500.0f, 900.0f);
    fill();
    lose();
    controls_update();
    shell_clear_pressed();
    EXPECT_FALSE(input.pointer_down);
    EXPECT_FALSE(controls.action_held);
    EXPECT_EQ(touch.count, 0);
    // The fingers' later moves and ups are of fingers no longer down.
    const float x = input.pointer_x;
    headless_touch(TOUCH_MOVE, 1, 900.0f, 200.0f);
    headless_touch(TOUCH_UP, 2, 1500.0f, 900.0f);
    fill();
    EXPECT_EQ(input.pointer_x, x);
    EXPECT_FALSE(controls.action_pressed);
    EXPECT_FALSE(input.pointer_released);
  }
}

TEST_F(ControlsTest, FingersBeyondTheLimitAndRepeatedDownsAreIgnored) {
  for (int f = 0; f < TOUCH_MAX_FINGERS + 3; ++f) headless_touch(TOUCH_DOWN, f, 100.0f, 100.0f);
  headless_touch(TOUCH_DOWN, 0, 500.0f, 500.0f);  // already down
  fill();
  EXPECT_EQ(touch.count, TOUCH_MAX_FINGERS);
  // The ignored fingers' ups find nothing; the tracked action fingers
  // keep the action held until the last of them lifts.
  for (int f = TOUCH_MAX_FINGERS; f < TOUCH_MAX_FINGERS + 3; ++f) {
    headless_touch(TOUCH_UP, f, 100.0f, 100.0f);
  }
  for (int f = 1; f < TOUCH_MAX_FINGERS - 1; ++f) headless_touch(TOUCH_UP, f, 100.0f, 100.0f);
  fill();
  EXPECT_TRUE(controls.action_held);
  EXPECT_TRUE(input.pointer_down);
  headless_touch(TOUCH_UP, TOUCH_MAX_FINGERS - 1, 100.0f, 100.0f);
  fill();
  EXPECT_FALSE(controls.action_held);
}

TEST_F(ControlsTest, ThePauseControlPausesOnceAsEscapeDoes) {
  shell_touch_pause();
  fill();
  EXPECT_TRUE(controls.pause_pressed);
  EXPECT_EQ(controls.source, SOURCE_TOUCH);
  fill();
  EXPECT_FALSE(controls.pause_pressed);
}

}  // namespace
