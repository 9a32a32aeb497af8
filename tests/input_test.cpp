// The window-procedure rules: keys with their repeat bit, Alt+F4, codes out
// of range, focus loss, close, the pointer through the canvas transform with
// capture, the cursor and a display change.
#include <cstring>

#include "shell/keys.h"
#include "tests/test_game.h"

namespace {

struct KeyCase {
  const char* name;
  uint32_t code;
  bool repeat;
  bool sys;
  bool changes;  // false: the whole input state is left as it was
  bool pressed;
  bool ends_program;
};

class KeyDownTest : public ShellTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDownTest, SetsHeldAndFirstPressFlags) {
  const KeyCase& c = GetParam();
  shell_key_down(c.code, c.repeat, c.sys);
  EXPECT_EQ(shell_running.load(), !c.ends_program);
  if (!c.changes) {
    const InputState untouched = {};
    EXPECT_EQ(std::memcmp(&input, &untouched, sizeof input), 0);
    return;
  }
  EXPECT_EQ(input.key_down[c.code], 1);
  EXPECT_EQ(input.key_pressed[c.code], c.pressed ? 1 : 0);
  // No other key is touched.
  for (uint32_t k = 0; k < 256; ++k) {
    if (k == c.code) continue;
    EXPECT_EQ(input.key_down[k], 0) << "key " << k;
    EXPECT_EQ(input.key_pressed[k], 0) << "key " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, KeyDownTest,
    ::testing::Values(KeyCase{"FirstPress", 'A', false, false, true, true, false},
                      KeyCase{"AutoRepeat", 'A', true, false, true, false, false},
                      KeyCase{"AltF4", VK_F4, false, true, true, true, true},
                      KeyCase{"AltF4Repeated", VK_F4, true, true, true, false, true},
                      KeyCase{"PlainF4", VK_F4, false, false, true, true, false},
                      KeyCase{"AltWithOtherKey", VK_SPACE, false, true, true, true, false},
                      KeyCase{"HighestCode", 255, false, false, true, true, false},
                      KeyCase{"CodeAbove255", 256, false, false, false, false, false},
                      // 0x141 must not be taken for 'A', nor 0x173 with Alt for F4.
                      KeyCase{"WideCodeOfALetter", 0x141, false, false, false, false, false},
                      KeyCase{"WideCodeOfF4WithAlt", 0x173, false, true, false, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(ShellTest, RepeatedKeyDownKeepsTheKeyHeldWithOnePress) {
  shell_key_down(VK_LEFT, false, false);
  shell_clear_pressed();
  shell_key_down(VK_LEFT, true, false);
  shell_key_down(VK_LEFT, true, false);
  EXPECT_EQ(input.key_down[VK_LEFT], 1);
  EXPECT_EQ(input.key_pressed[VK_LEFT], 0);
}

TEST_F(ShellTest, KeyUpReleasesOnlyItsKeyAndKeepsThePress) {
  shell_key_down('A', false, false);
  shell_key_down('B', false, false);
  shell_key_up('A');
  EXPECT_EQ(input.key_down['A'], 0);
  EXPECT_EQ(input.key_pressed['A'], 1);
  EXPECT_EQ(input.key_down['B'], 1);
  // A wide code is ignored, not folded onto 'B'.
  shell_key_up(0x142);
  EXPECT_EQ(input.key_down['B'], 1);
  shell_key_up(0x10000);
  EXPECT_EQ(input.key_down['B'], 1);
}

TEST_F(ShellTest, FocusLossReleasesHeldKeysAndButtonButKeepsTheEdges) {
  for (int k = 0; k < 256; ++k) {
    input.key_down[k] = 1;
    input.key_pressed[k] = 1;
  }
  input.pointer_down = 1;
  input.pointer_pressed = 1;
  input.pointer_released = 1;
  input.pointer_x = 12.0f;
  input.pointer_y = 34.0f;
  shell_focus_lost();
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(input.key_down[k], 0) << "key " << k;
    EXPECT_EQ(input.key_pressed[k], 1) << "key " << k;
  }
  EXPECT_EQ(input.pointer_down, 0);
  EXPECT_EQ(input.pointer_pressed, 1);
  EXPECT_EQ(input.pointer_released, 1);
  EXPECT_EQ(input.pointer_x, 12.0f);
  EXPECT_EQ(input.pointer_y, 34.0f);
  EXPECT_TRUE(shell_running.load());
}

TEST_F(ShellTest, CloseEndsTheProgram) {
  shell_close();
  EXPECT_FALSE(shell_running.load());
}

struct PointerCase {
  const char* name;
  float scale, offset_x, offset_y;
  float x, y;  // client pixels
  float canvas_x, canvas_y;
};

class PointerMapTest : public ShellTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerMapTest, MapsThroughTheLastFrameTransformWithoutClamping) {
  const PointerCase& c = GetParam();
  canvas_scale = c.scale;
  canvas_offset_x = c.offset_x;
  canvas_offset_y = c.offset_y;
  for (int event : {POINTER_MOVE, POINTER_DOWN, POINTER_UP}) {
    input.pointer_x = -999.0f;
    input.pointer_y = -999.0f;
    shell_pointer(event, c.x, c.y);
    EXPECT_NEAR(input.pointer_x, c.canvas_x, 1e-3) << "event " << event;
    EXPECT_NEAR(input.pointer_y, c.canvas_y, 1e-3) << "event " << event;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, PointerMapTest,
    ::testing::Values(
        PointerCase{"Centre1920x1200", 1.5f, 0.0f, 60.0f, 960.0f, 600.0f, 640.0f, 360.0f},
        // A 2560 x 1080 window has bars left and right, 320 pixels each.
        PointerCase{"LeftBar", 1.5f, 320.0f, 0.0f, 100.0f, 540.0f, -146.666667f, 360.0f},
        PointerCase{"RightBar", 1.5f, 320.0f, 0.0f, 2500.0f, 1079.0f, 1453.333333f, 719.333333f},
        PointerCase{"TopBar1024x768", 0.8f, 0.0f, 96.0f, 0.0f, 0.0f, 0.0f, -120.0f},
        // Captured, the pointer reports positions outside the window.
        PointerCase{"OutsideWindow", 1.0f, 0.0f, 0.0f, -5.0f, -7.0f, -5.0f, -7.0f}),
    [](const ::testing::TestParamInfo<PointerCase>& i) { return std::string(i.param.name); });

TEST_F(ShellTest, ButtonDownCapturesAndButtonUpReleasesThePointer) {
  shell_pointer(POINTER_MOVE, 100.0f, 100.0f);
  EXPECT_EQ(input.pointer_down, 0);
  EXPECT_EQ(input.pointer_pressed, 0);
  EXPECT_EQ(input.pointer_released, 0);
  EXPECT_FALSE(headless.pointer_captured);

  shell_pointer(POINTER_DOWN, 100.0f, 100.0f);
  EXPECT_EQ(input.pointer_down, 1);
  EXPECT_EQ(input.pointer_pressed, 1);
  EXPECT_EQ(input.pointer_released, 0);
  EXPECT_TRUE(headless.pointer_captured);

  // Moving while held changes only the position.
  shell_pointer(POINTER_MOVE, 3000.0f, -40.0f);
  EXPECT_EQ(input.pointer_down, 1);
  EXPECT_EQ(input.pointer_released, 0);
  EXPECT_TRUE(headless.pointer_captured);

  // Released outside the window: the capture still delivers the release.
  shell_pointer(POINTER_UP, 3000.0f, -40.0f);
  EXPECT_EQ(input.pointer_down, 0);
  EXPECT_EQ(input.pointer_pressed, 1);
  EXPECT_EQ(input.pointer_released, 1);
  EXPECT_FALSE(headless.pointer_captured);
  EXPECT_EQ(input.pointer_x, 3000.0f);
  EXPECT_EQ(input.pointer_y, -40.0f);
}

TEST_F(ShellTest, TheArrowIsSetOnlyInTheClientArea) {
  EXPECT_TRUE(shell_set_cursor(true));
  EXPECT_EQ(headless.arrow_cursor_sets, 1);
  EXPECT_FALSE(shell_set_cursor(false));
  EXPECT_EQ(headless.arrow_cursor_sets, 1);
}

TEST_F(ShellTest, ADisplayChangeFitsTheWindowToTheNewScreen) {
  headless.screen_w = 2560;
  headless.screen_h = 1440;
  shell_display_change();
  EXPECT_EQ(headless.window_w, 2560);
  EXPECT_EQ(headless.window_h, 1440);
}

TEST_F(ShellTest, TheDrainDeliversQueuedMessagesToTheRules) {
  canvas_scale = 1.5f;
  canvas_offset_x = 0.0f;
  canvas_offset_y = 60.0f;
  headless_key_down(VK_SPACE);
  headless_key_down(VK_SPACE, true);
  headless_key_down(VK_LEFT);
  headless_key_up(VK_LEFT);
  headless_pointer(POINTER_DOWN, 960.0f, 600.0f);
  platform_pump_messages();
  EXPECT_EQ(input.key_down[VK_SPACE], 1);
  EXPECT_EQ(input.key_pressed[VK_SPACE], 1);
  EXPECT_EQ(input.key_down[VK_LEFT], 0);
  EXPECT_EQ(input.key_pressed[VK_LEFT], 1);
  EXPECT_EQ(input.pointer_down, 1);
  EXPECT_FLOAT_EQ(input.pointer_x, 640.0f);
  EXPECT_FLOAT_EQ(input.pointer_y, 360.0f);
  EXPECT_TRUE(headless.events.empty());

  headless_focus_lost();
  platform_pump_messages();
  EXPECT_EQ(input.key_down[VK_SPACE], 0);
  EXPECT_EQ(input.pointer_down, 0);
  EXPECT_TRUE(shell_running.load());
}

}  // namespace
