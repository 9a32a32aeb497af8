// The SDL platform's own rules, without a display or a sound device: the
// key table, the fingers, the audio sink's block rotation and the pads.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/platform/sdl/sdl_keys.h"
#include "shell/platform/sdl/sdl_pads.h"
#include "shell/platform/sdl/sdl_platform.h"
#include "tests/sdl/virtual_pad.h"

struct KeyCase {
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  uint32_t virtual_key;
};

TEST(SdlKeys, EveryKindOfKeyGetsItsWindowsCode) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 'A'},
      {SDL_SCANCODE_Q, SDLK_a, 'A'},  // the A key of an AZERTY layout
      {SDL_SCANCODE_A, SDLK_q, 'Q'},
      {SDL_SCANCODE_Z, 0x44F, 'Z'},           // a Cyrillic layout: by position
      {SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},  // AZERTY's digit row
      {SDL_SCANCODE_0, SDLK_0, '0'},
      {SDL_SCANCODE_9, SDLK_9, '9'},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, VK_SPACE},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, VK_RETURN},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, VK_RETURN},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, VK_ESCAPE},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, VK_LEFT},
      {SDL_SCANCODE_UP, SDLK_UP, VK_UP},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, VK_RIGHT},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, VK_DOWN},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VK_SHIFT},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, VK_SHIFT},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, VK_CONTROL},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, VK_CONTROL},
      {SDL_SCANCODE_LALT, SDLK_LALT, VK_MENU},
      {SDL_SCANCODE_RALT, SDLK_RALT, VK_MENU},
      {SDL_SCANCODE_F1, SDLK_F1, VK_F1},
      {SDL_SCANCODE_F4, SDLK_F4, VK_F4},
      {SDL_SCANCODE_F12, SDLK_F12, VK_F12},
      {SDL_SCANCODE_F13, SDLK_F13, 0x7C},
      {SDL_SCANCODE_TAB, SDLK_TAB, VK_TAB},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, VK_BACK},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, VK_DELETE},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, VK_PRIOR},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, VK_NUMPAD0},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, VK_NUMPAD5},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, VK_ADD},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, VK_OEM_1},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, VK_OEM_MINUS},
      {SDL_SCANCODE_LGUI, SDLK_LGUI, VK_LWIN},
      {SDL_SCANCODE_MUTE, SDLK_MUTE, 0},  // no code of its own here: ignored
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(sdl_virtual_key(c.scancode, c.keycode), c.virtual_key)
        << SDL_GetScancodeName(c.scancode);
  }
}

TEST(SdlKeys, SystemKeysAreThoseWithAltHeldAndF10) {
  struct SysCase {
    uint32_t key;
    uint16_t modifiers;
    bool sys;
  };
  const SysCase cases[] = {
      {VK_F4, KMOD_LALT, true},  // Alt+F4 ends the program
      {VK_F4, KMOD_RALT, true},
      {VK_F4, KMOD_NONE, false},               // F4 alone is a key like any other
      {VK_F4, KMOD_RALT | KMOD_LCTRL, false},  // AltGr is Control + Alt: a plain key
      {VK_F10, KMOD_NONE, true},
      {'A', KMOD_LSHIFT, false},
      {VK_MENU, KMOD_LALT, true},
  };
  for (const SysCase& c : cases) {
    EXPECT_EQ(sdl_is_sys_key(c.key, c.modifiers), c.sys)
        << "key " << c.key << " modifiers " << c.modifiers;
  }
}

// Music whose every block tells its place in the mixing order and each
// sample its position, and the blocks the mixer gives for it, in order.
static int music_blocks = 0;

static void numbered_music(float* mix, int count) {
  music_blocks++;
  for (int i = 0; i < count; ++i) mix[i] += 0.0005f * (float)music_blocks + 0.00001f * (float)i;
}

static int16_t mixed[8][BLOCK_SAMPLES];

// Sample i of the mixer's block k (0 first) for this music.
static int16_t sample_of(int block, int i) {
  return mixed[block][i];
}

// The SDL callback over the shell's pull: the device's requests in bytes,
// the shell's four blocks in rotation, each mixed again as it plays out.
class SdlAudioSink : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_pull_stop();
    std::memset(voice_table, 0, sizeof voice_table);
    music_callback = numbered_music;
    music_blocks = 0;
    for (int k = 0; k < 8; ++k) mix_block(mixed[k]);
    music_blocks = 0;
    audio_pull_prime();
  }
  void TearDown() override {
    audio_pull_stop();
    music_callback = nullptr;
  }
  // One pull of `samples` samples by the device.
  void pull(int samples) {
    std::memset(out, 0x55, sizeof out);
    sdl_audio_fill(nullptr, reinterpret_cast<uint8_t*>(out), samples * 2);
  }
  int16_t out[2048];
};

TEST_F(SdlAudioSink, PlaysTheOldestBlockAndMixesItAgainAtItsLastSample) {
  ASSERT_EQ(music_blocks, 4);  // four blocks ahead before the first pull
  for (int b = 0; b < 4; ++b) EXPECT_NE(sample_of(b, 0), sample_of(b + 1, 0)) << b;
  pull(BLOCK_SAMPLES);
  for (int i = 0; i < BLOCK_SAMPLES; ++i) ASSERT_EQ(out[i], sample_of(0, i)) << i;
  EXPECT_EQ(music_blocks, 5);  // block 0 played out: mixed anew

  // Pulls of other sizes run across block edges.
  pull(300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(out[i], sample_of(1, i)) << i;
  EXPECT_EQ(music_blocks, 5);
  pull(1024);
  for (int i = 0; i < 212; ++i) ASSERT_EQ(out[i], sample_of(1, 300 + i)) << i;
  for (int i = 0; i < 512; ++i) ASSERT_EQ(out[212 + i], sample_of(2, i)) << i;
  for (int i = 0; i < 300; ++i) ASSERT_EQ(out[724 + i], sample_of(3, i)) << i;
  EXPECT_EQ(music_blocks, 7);  // blocks 1 and 2 played out, 3 still playing
}

TEST_F(SdlAudioSink, RefilledBlocksPlayInMixingOrderAndAStoppedSinkIsSilence) {
  pull(2 * BLOCK_SAMPLES);  // blocks 0 and 1 played, mixed again as the 5th and 6th
  pull(2048);               // 2, 3, then the refilled 0 and 1
  for (int i = 0; i < BLOCK_SAMPLES; ++i) {
    ASSERT_EQ(out[i], sample_of(2, i));
    ASSERT_EQ(out[512 + i], sample_of(3, i));
    ASSERT_EQ(out[1024 + i], sample_of(4, i));
    ASSERT_EQ(out[1536 + i], sample_of(5, i));
  }
  EXPECT_EQ(music_blocks, 10);  // four ahead, six played out and mixed again
  audio_pull_stop();
  pull(100);  // nothing playing: silence, not stale samples
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(music_blocks, 10);
}

// Game pads through SDL's own game controller path: a virtual controller
// attached, moved and removed, its events turned into the shell's controls.
struct PadButtonCase {
  int sdl_button;
  int button;
};

TEST(SdlPads, EveryControllerButtonHasItsPadButton) {
  const PadButtonCase cases[] = {
      {SDL_CONTROLLER_BUTTON_A, PAD_A},
      {SDL_CONTROLLER_BUTTON_B, PAD_B},
      {SDL_CONTROLLER_BUTTON_X, PAD_X},
      {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
      {SDL_CONTROLLER_BUTTON_START, PAD_START},
      {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LB},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RB},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_GUIDE, -1},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, -1},
  };
  for (const PadButtonCase& c : cases) EXPECT_EQ(sdl_pad_button(c.sdl_button), c.button);
  EXPECT_EQ(sdl_pad_axis(32767), 1.0f);
  EXPECT_EQ(sdl_pad_axis(-32768), -1.0f);
  EXPECT_EQ(sdl_pad_axis(0), 0.0f);
}

static SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y) {
  SDL_Event e = {};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlFingers, TheFirstFingerSteersAndASecondIsTheAction) {
  controls_reset();
  std::memset(&input, 0, sizeof input);
  canvas_scale = 1.0f;
  canvas_offset_x = 0.0f;
  canvas_offset_y = 0.0f;
  EXPECT_TRUE(sdl_finger_event(finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f), 1280, 720));
  controls_update();
  EXPECT_TRUE(input.pointer_down);
  EXPECT_FLOAT_EQ(input.pointer_x, 320.0f);  // SDL's 0..1 across the drawable
  EXPECT_FLOAT_EQ(input.pointer_y, 360.0f);
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.source, SOURCE_TOUCH);
  shell_clear_pressed();

  sdl_finger_event(finger(SDL_FINGERDOWN, 4, 0.9f, 0.9f), 1280, 720);
  sdl_finger_event(finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f), 1280, 720);
  controls_update();
  EXPECT_TRUE(controls.action_pressed);
  EXPECT_TRUE(controls.action_held);
  EXPECT_FLOAT_EQ(input.pointer_x, 640.0f);
  shell_clear_pressed();

  sdl_finger_event(finger(SDL_FINGERUP, 4, 0.9f, 0.9f), 1280, 720);
  controls_update();
  EXPECT_FALSE(controls.action_held);
  EXPECT_TRUE(input.pointer_down);
  sdl_finger_event(finger(SDL_FINGERUP, 3, 0.5f, 0.5f), 1280, 720);
  EXPECT_FALSE(input.pointer_down);

  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(sdl_finger_event(key, 1280, 720));
  controls_reset();
}

static void drain_pad_events() {
  SDL_GameControllerUpdate();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) sdl_pad_event(e);
}

TEST(SdlPads, AVirtualControllerStartsSteersPausesAndUnplugs) {
  controls_reset();
  ASSERT_TRUE(sdl_pads_open()) << SDL_GetError();
  drain_pad_events();
  const int index = attach_virtual_pad();
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  drain_pad_events();
  int slot = -1;
  for (int i = 0; i < PAD_SLOTS; i++) {
    if (pads[i].connected) slot = i;
  }
  ASSERT_GE(slot, 0) << "the controller's added event opened no slot";

  // A starts; the stick pushed hard right moves as the right arrow.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  drain_pad_events();
  controls_update();
  EXPECT_TRUE(controls.start_pressed);
  EXPECT_TRUE(controls.action_held);
  EXPECT_EQ(controls.move_x, 1.0f);
  EXPECT_EQ(controls.move_y, 0.0f);
  EXPECT_EQ(controls.source, SOURCE_PAD);

  // START pauses; the right trigger is an action.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  drain_pad_events();
  controls_update();
  EXPECT_TRUE(controls.pause_pressed);
  EXPECT_FALSE(controls.start_pressed);
  EXPECT_TRUE(controls.action_held);

  // Unplugged with the stick and trigger held: nothing stays held.
  SDL_JoystickClose(joystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  drain_pad_events();
  controls_update();
  EXPECT_FALSE(pads[slot].connected);
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.move_x, 0.0f);
  sdl_pads_close();
}
