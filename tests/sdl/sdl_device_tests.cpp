// The SDL backend's device creation in a real window, run by device_test.sh
// under Xvfb with Mesa, once through GLX and once through EGL (SDL's X11
// backend with SDL_VIDEO_X11_FORCE_EGL=1, which, like Wayland, fixes the
// surface's format when the window is made). The shell's three attempts run
// as in start-up; the test's device-attempt hook fails the first ones, so that
// the later attempts are made on a display that would have taken the first.
// What the test reads back is the depth and stencil of the context that was
// made: the buffers really attached to the window's framebuffer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "shell/controls.h"
#include "shell/platform.h"
#include "shell/platform/sdl/sdl_platform.h"
#include "shell/shell.h"

namespace {

// Creation attempts still to be refused by the backend's test hook.
int refused_attempts = 0;

bool device_attempt(const PresentParams&) {
  if (refused_attempts == 0) return true;
  refused_attempts--;
  return false;
}

// The default framebuffer's attachments, as GL names them.
const unsigned GL_FRAMEBUFFER_ = 0x8D40;
const unsigned GL_DEPTH_ = 0x1801;
const unsigned GL_STENCIL_ = 0x1802;
const unsigned GL_ATTACHMENT_OBJECT_TYPE_ = 0x8CD0;
const unsigned GL_ATTACHMENT_DEPTH_SIZE_ = 0x8216;
const unsigned GL_ATTACHMENT_STENCIL_SIZE_ = 0x8217;
const int GL_NONE_ = 0;
typedef void (*GetAttachmentParameter)(unsigned target, unsigned attachment, unsigned pname,
                                       int* value);
typedef void (*BindFramebuffer)(unsigned target, unsigned framebuffer);

// Bits of one buffer of the window's framebuffer in the current context; 0
// when there is no such buffer (asking a missing attachment for its size is
// an error in GL).
int framebuffer_bits(unsigned attachment, unsigned size_name) {
  GetAttachmentParameter get = reinterpret_cast<GetAttachmentParameter>(
      SDL_GL_GetProcAddress("glGetFramebufferAttachmentParameteriv"));
  BindFramebuffer bind =
      reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  if (get == nullptr || bind == nullptr) return -1;
  bind(GL_FRAMEBUFFER_, 0);
  int type = -1;
  get(GL_FRAMEBUFFER_, attachment, GL_ATTACHMENT_OBJECT_TYPE_, &type);
  if (type == GL_NONE_) return 0;
  int bits = -1;
  get(GL_FRAMEBUFFER_, attachment, size_name, &bits);
  return bits;
}

// Through EGL the configuration with the smallest depth buffer that is large
// enough is chosen; GLX prefers the largest (Mesa's is 32 bits).
bool through_egl() {
  const char* hint = std::getenv("SDL_VIDEO_X11_FORCE_EGL");
  return hint != nullptr && std::strcmp(hint, "1") == 0;
}

class SdlDevice : public ::testing::Test {
 protected:
  // One window for the whole program, as in a game.
  static void SetUpTestSuite() {
    static bool made = false;
    if (!made) platform_window_create("Device test", 640, 360);
    made = true;
    sdl_test_hooks.device_attempt = device_attempt;
  }
  void TearDown() override {
    refused_attempts = 0;
    platform_device_release();
  }
  // Creates the device as start-up does, the first `refused` attempts
  // failing, and reads back the depth and stencil bits it got.
  void create(int refused) {
    refused_attempts = refused;
    ASSERT_TRUE(shell_create_device("Device test")) << SDL_GetError();
    depth_bits = framebuffer_bits(GL_DEPTH_, GL_ATTACHMENT_DEPTH_SIZE_);
    stencil_bits = framebuffer_bits(GL_STENCIL_, GL_ATTACHMENT_STENCIL_SIZE_);
  }
  int depth_bits = -1;
  int stencil_bits = -1;
};

struct AttemptCase {
  int refused;       // attempts refused before the one that is made
  int depth_format;  // the format the shell asks for in the attempt made
};

class SdlDeviceAttempt : public SdlDevice, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(SdlDeviceAttempt, TheContextHasTheDepthBufferOfTheAttemptThatWasMade) {
  const AttemptCase& c = GetParam();
  create(c.refused);
  EXPECT_EQ(present_params.depth_format, c.depth_format);
  if (c.depth_format == DEPTH_D24S8) {
    EXPECT_EQ(depth_bits, 24);
    EXPECT_EQ(stencil_bits, 8);
  } else {
    if (through_egl()) {
      EXPECT_EQ(depth_bits, 16);
    } else {
      EXPECT_GE(depth_bits, 16);
    }
    EXPECT_EQ(stencil_bits, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, SdlDeviceAttempt,
                         ::testing::Values(AttemptCase{0, DEPTH_D24S8},
                                           // The second attempt: the same format.
                                           AttemptCase{1, DEPTH_D24S8},
                                           // The third: 16 bits, a window of its own.
                                           AttemptCase{2, DEPTH_D16}));

TEST_F(SdlDevice, AfterTheFallbackTheNextDeviceHasTheFullDepthBufferAgain) {
  create(2);
  EXPECT_EQ(stencil_bits, 0);
  platform_device_release();
  create(0);
  EXPECT_EQ(depth_bits, 24);
  EXPECT_EQ(stencil_bits, 8);
}

}  // namespace

namespace {

// A virtual game controller in the game's window: plugged in, pushed and
// unplugged, it reaches the controls through the same message drain as the
// keys (SDL's hot-plug and controller events).
TEST_F(SdlDevice, AVirtualControllerReachesTheControlsThroughTheMessageDrain) {
  controls_reset();
  SDL_VirtualJoystickDesc desc;
  std::memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  platform_pump_messages();
  int slot = -1;
  for (int i = 0; i < PAD_SLOTS; i++) {
    if (pads[i].connected) slot = i;
  }
  ASSERT_GE(slot, 0) << "no pad slot after the added event";

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickUpdate();
  platform_pump_messages();
  controls_update();
  EXPECT_TRUE(controls.start_pressed);
  EXPECT_EQ(controls.move_x, 0.0f);
  EXPECT_EQ(controls.move_y, -1.0f);

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickUpdate();
  platform_pump_messages();
  controls_update();
  EXPECT_TRUE(controls.pause_pressed);
  EXPECT_TRUE(controls.action_held);

  SDL_JoystickClose(joystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  platform_pump_messages();
  controls_update();
  EXPECT_FALSE(pads[slot].connected);
  EXPECT_FALSE(controls.action_held);
  EXPECT_EQ(controls.move_y, 0.0f);
}

}  // namespace
