// The browser's keys and pads as the shell's: the key codes
// by place, the keys whose default actions the page holds back, and pad
// readings through the shell's controls. Free of Emscripten, so it runs
// here on the headless shell.
#include "shell/platform/web/web_input.h"

#include "shell/controls.h"
#include "shell/kit/game_kit.h"
#include "tests/test_game.h"

namespace {

struct KeyCase {
  const char* code;
  uint32_t virtual_key;
  bool game_key;
};

TEST(WebInput, KeyCodesBecomeVirtualKeys) {
  const KeyCase cases[] = {
      {"ArrowLeft", VK_LEFT, true},
      {"ArrowRight", VK_RIGHT, true},
      {"ArrowUp", VK_UP, true},
      {"ArrowDown", VK_DOWN, true},
      {"KeyW", 'W', true},
      {"KeyA", 'A', true},
      {"KeyS", 'S', true},
      {"KeyD", 'D', true},
      {"KeyX", 'X', true},
      {"KeyK", 'K', true},
      {"KeyQ", 'Q', false},
      {"Space", VK_SPACE, true},
      {"Enter", VK_RETURN, true},
      {"NumpadEnter", VK_RETURN, true},
      {"Escape", VK_ESCAPE, true},
      {"ShiftLeft", VK_SHIFT, true},
      {"ShiftRight", VK_SHIFT, true},
      {"AltLeft", VK_MENU, false},
      {"Digit0", '0', false},
      {"Digit9", '9', false},
      {"F1", VK_F1, false},
      {"F5", VK_F1 + 4, false},
      {"F12", VK_F1 + 11, false},
      {"Tab", VK_TAB, false},
      // Not keys the shell knows, or not codes at all.
      {"F13", 0, false},
      {"F0", 0, false},
      {"F1x", 0, false},
      {"Key", 0, false},
      {"KeyAB", 0, false},
      {"Keya", 0, false},
      {"Digit10", 0, false},
      {"", 0, false},
      {"MetaLeft", 0, false},
      {"IntlBackslash", 0, false},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(web_virtual_key(c.code), c.virtual_key) << c.code;
    EXPECT_EQ(web_key_is_game_key(web_virtual_key(c.code), false), c.game_key) << c.code;
  }
  EXPECT_EQ(web_virtual_key(nullptr), 0u);
  // With Control or Meta the browser's shortcuts keep their keys.
  EXPECT_FALSE(web_key_is_game_key(VK_SPACE, true));
  EXPECT_FALSE(web_key_is_game_key('W', true));
}

TEST_F(ShellTest, StandardPadReadingsBecomeControls) {
  bool connected = false;
  WebPadReading pad = {};
  pad.connected = true;
  pad.standard = true;
  web_pad_report(0, pad, &connected);
  EXPECT_TRUE(connected);
  EXPECT_TRUE(pads[0].connected);

  // The south button starts and is the action; the stick is right and down
  // positive, as the shell's.
  pad.pressed[0] = true;
  pad.stick_x = 0.0f;
  pad.stick_y = -1.0f;
  web_pad_report(0, pad, &connected);
  controls_update();
  EXPECT_TRUE(controls.start_pressed);
  EXPECT_TRUE(controls.action_held);
  EXPECT_EQ(controls.move_y, -1.0f);

  // Still held on the next reading: no new press. Start (9) pauses, east
  // (1) goes on, the D-pad (12..15) moves.
  pad.pressed[9] = true;
  pad.pressed[15] = true;
  pad.stick_y = 0.0f;
  web_pad_report(0, pad, &connected);
  controls_update();
  EXPECT_FALSE(controls.start_pressed);
  EXPECT_TRUE(controls.pause_pressed);
  EXPECT_EQ(controls.move_x, 1.0f);
  pad = WebPadReading{};
  pad.connected = true;
  pad.standard = true;
  pad.pressed[1] = true;
  web_pad_report(0, pad, &connected);
  controls_update();
  EXPECT_TRUE(resume_pressed());
  EXPECT_FALSE(controls.action_held);

  // The right trigger's value (button 7) is the second action.
  pad.pressed[1] = false;
  pad.right_trigger = 1.0f;
  web_pad_report(0, pad, &connected);
  controls_update();
  EXPECT_TRUE(controls.action_pressed);
  EXPECT_TRUE(controls.action_held);

  // Unplugged while the trigger is held: nothing stays held.
  pad.connected = false;
  web_pad_report(0, pad, &connected);
  controls_update();
  EXPECT_FALSE(connected);
  EXPECT_FALSE(pads[0].connected);
  EXPECT_FALSE(controls.action_held);
}

// A pad whose layout the browser does not know (Firefox on Linux reports
// many so) plays by its stick on axes 0 and 1 and its first buttons: 1 the
// action and start, 2 goes on, 10 pauses. Its other buttons and its
// button 7 (a trigger only in the standard layout) do nothing.
TEST_F(ShellTest, APadWithoutTheStandardLayoutPlaysByItsStickAndFirstButtons) {
  bool connected = false;
  WebPadReading pad = {};
  pad.connected = true;
  pad.standard = false;
  pad.pressed[0] = true;
  pad.stick_x = 1.0f;
  web_pad_report(1, pad, &connected);
  controls_update();
  EXPECT_TRUE(connected);
  EXPECT_TRUE(pads[1].connected);
  EXPECT_TRUE(controls.start_pressed);
  EXPECT_TRUE(controls.action_held);
  EXPECT_EQ(controls.move_x, 1.0f);

  pad = WebPadReading{};
  pad.connected = true;
  pad.pressed[9] = true;
  pad.pressed[7] = true;
  pad.pressed[15] = true;
  web_pad_report(1, pad, &connected);
  controls_update();
  EXPECT_TRUE(controls.pause_pressed);
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.move_x, 0.0f);
  pad.pressed[9] = false;
  pad.pressed[1] = true;
  web_pad_report(1, pad, &connected);
  controls_update();
  EXPECT_TRUE(resume_pressed());
}

}  // namespace
