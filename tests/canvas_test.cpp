// The device: its three creation attempts, the per-frame check, the frame
// bracket with its letterbox, viewports and clear, and the resize with its
// recovery.
#include "tests/test_game.h"

namespace {

struct FitCase {
  int w, h;
  float scale, offset_x, offset_y;
};

class CanvasFitTest : public ShellTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CanvasFitTest, CentresTheCanvasWithBars) {
  const FitCase& c = GetParam();
  canvas_fit(c.w, c.h);
  EXPECT_FLOAT_EQ(canvas_scale, c.scale);
  EXPECT_NEAR(canvas_offset_x, c.offset_x, 1e-3);
  EXPECT_NEAR(canvas_offset_y, c.offset_y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, CanvasFitTest,
                         ::testing::Values(FitCase{1920, 1080, 1.5f, 0.0f, 0.0f},
                                           FitCase{1920, 1200, 1.5f, 0.0f, 60.0f},
                                           FitCase{1024, 768, 0.8f, 0.0f, 96.0f},
                                           FitCase{1280, 720, 1.0f, 0.0f, 0.0f},
                                           FitCase{2560, 1080, 1.5f, 320.0f, 0.0f},
                                           FitCase{1400, 770, 1.0694444f, 15.5555556f, 0.0f}));

// A device made at 1920 x 1080, the headless machine's default.
class FrameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(shell_create_device(test_game_descriptor.caption));
    headless_clear_log();
  }
};

struct ViewportCase {
  int w, h;
  int x, y, vw, vh;  // the canvas viewport
};

class ViewportTest : public FrameTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ViewportTest, ClearsTheWholeBackBufferThenClipsToTheRoundedCanvas) {
  const ViewportCase& c = GetParam();
  headless.client_w = c.w;
  headless.client_h = c.h;
  shell_frame();
  const std::vector<int> vps = calls_of(HCALL_VIEWPORT);
  ASSERT_EQ(vps.size(), 2u);
  const HeadlessCall& full = headless.calls[vps[0]];
  const HeadlessCall& canvas = headless.calls[vps[1]];
  EXPECT_EQ(full.a, 0);
  EXPECT_EQ(full.b, 0);
  EXPECT_EQ(full.c, c.w);
  EXPECT_EQ(full.d, c.h);
  EXPECT_EQ(canvas.a, c.x);
  EXPECT_EQ(canvas.b, c.y);
  EXPECT_EQ(canvas.c, c.vw);
  EXPECT_EQ(canvas.d, c.vh);
  const std::vector<int> clears = calls_of(HCALL_CLEAR);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_GT(clears[0], vps[0]);
  EXPECT_LT(clears[0], vps[1]);
  EXPECT_EQ(headless.calls[clears[0]].color, 0xFF000000u);
  EXPECT_EQ(headless.calls[clears[0]].depth, 1.0f);
  EXPECT_EQ(headless.calls[clears[0]].a, 0);  // stencil
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewportTest,
                         ::testing::Values(ViewportCase{1920, 1080, 0, 0, 1920, 1080},
                                           ViewportCase{1920, 1200, 0, 60, 1920, 1080},
                                           ViewportCase{1024, 768, 0, 96, 1024, 576},
                                           ViewportCase{1280, 720, 0, 0, 1280, 720},
                                           // Offsets and sizes round to the nearest pixel.
                                           ViewportCase{1400, 770, 16, 0, 1369, 770},
                                           ViewportCase{1290, 1000, 0, 137, 1290, 726},
                                           ViewportCase{1367, 768, 1, 0, 1365, 768}));

static void draw_one_rect() {
  fill_rect(10.0f, 20.0f, 30.0f, 40.0f, 0xFF123456u);
}

TEST_F(FrameTest, TheBracketRunsInOrderAroundTheGame) {
  test_game.on_render = draw_one_rect;
  shell_frame();
  const std::vector<int> expected = {HCALL_BEGIN_SCENE, HCALL_VIEWPORT,  HCALL_CLEAR,
                                     HCALL_VIEWPORT,    HCALL_STATE_2D,  HCALL_BLEND,
                                     HCALL_DRAW,        HCALL_END_SCENE, HCALL_PRESENT};
  EXPECT_EQ(call_kinds(), expected);
  EXPECT_EQ(test_game.render_calls, 1);
  // game_render ran after the 2D state and alpha blending were set.
  EXPECT_EQ(test_game.render_blend, BLEND_ALPHA);
  EXPECT_EQ(test_game.render_batch_count, 0);
  EXPECT_EQ(test_game.render_log_size, 6u);
  // Its rectangle was flushed before the end of the scene, in canvas pixels.
  const HeadlessCall& draw = headless.calls[6];
  EXPECT_EQ(draw.a, 6);
  EXPECT_EQ(draw.blend, BLEND_ALPHA);
  EXPECT_FLOAT_EQ(headless.draw_vertices[draw.first].x, 10.0f * 1.5f - 0.5f);
  EXPECT_FLOAT_EQ(headless.draw_vertices[draw.first].y, 20.0f * 1.5f - 0.5f);
  EXPECT_EQ(batch_count, 0);
}

// The frame draws whichever game shell_game names, not a linked-in symbol.
static int other_renders = 0;
static void other_render() {
  other_renders++;
  fill_rect(0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFFFu);
}

TEST_F(FrameTest, TheFrameRunsTheRenderOfTheGameInShellGame) {
  other_renders = 0;
  const GameDescriptor other = {"Other", nullptr, nullptr, other_render};
  shell_game = &other;
  shell_frame();
  EXPECT_EQ(other_renders, 1);
  EXPECT_EQ(test_game.render_calls, 0);
  EXPECT_EQ(calls_of(HCALL_DRAW).size(), 1u);
  shell_game = &test_game_descriptor;
}

// The headless device shows every draw to its observers before recording it,
// with the vertices it records; a fresh machine has none.
static std::vector<int> observed_counts;
static float observed_first_x = 0.0f;
static void observe_draw(const Vertex* vertices, int count) {
  observed_counts.push_back(count);
  observed_first_x = vertices[0].x;
  EXPECT_EQ(calls_of(HCALL_DRAW).size(), observed_counts.size() - 1);
}

TEST_F(FrameTest, DrawObserversSeeEveryDrawBeforeItIsRecorded) {
  observed_counts.clear();
  headless.on_draw = observe_draw;
  test_game.on_render = draw_one_rect;
  shell_frame();
  shell_frame();
  ASSERT_EQ(observed_counts, (std::vector<int>{6, 6}));
  EXPECT_FLOAT_EQ(observed_first_x, headless.draw_vertices[0].x);
  headless_reset();
  EXPECT_EQ(headless.on_draw, nullptr);
  EXPECT_EQ(headless.on_draw_world, nullptr);
}

TEST_F(FrameTest, AResizeResetsTheDeviceToTheNewClientSize) {
  headless.client_w = 1280;
  headless.client_h = 720;
  shell_frame();
  const std::vector<int> resets = calls_of(HCALL_RESET);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(headless.calls[resets[0]].a, 1280);
  EXPECT_EQ(headless.calls[resets[0]].b, 720);
  EXPECT_LT(resets[0], calls_of(HCALL_BEGIN_SCENE).at(0));
  EXPECT_EQ(present_params.back_buffer_width, 1280);
  EXPECT_EQ(present_params.back_buffer_height, 720);
  EXPECT_FLOAT_EQ(canvas_scale, 1.0f);
  EXPECT_EQ(headless.frames_presented, 1);

  // The same size again: no reset.
  shell_frame();
  EXPECT_EQ(headless_count(HCALL_RESET), 1);
}

TEST_F(FrameTest, AFailedResizeResetPutsTheOldSizeBackAndResetsAgain) {
  headless.client_w = 1280;
  headless.client_h = 720;
  headless.reset_failures = 1;
  shell_frame();
  const std::vector<int> resets = calls_of(HCALL_RESET);
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_EQ(headless.calls[resets[0]].a, 1280);
  EXPECT_EQ(headless.calls[resets[0]].b, 720);
  EXPECT_EQ(headless.calls[resets[0]].c, 0);
  EXPECT_EQ(headless.calls[resets[1]].a, 1920);
  EXPECT_EQ(headless.calls[resets[1]].b, 1080);
  EXPECT_EQ(present_params.back_buffer_width, 1920);
  EXPECT_EQ(present_params.back_buffer_height, 1080);
  // The frame is drawn with the old back-buffer size.
  EXPECT_FLOAT_EQ(canvas_scale, 1.5f);
  EXPECT_EQ(headless.calls[calls_of(HCALL_VIEWPORT).at(0)].c, 1920);
  EXPECT_EQ(headless.frames_presented, 1);
}

TEST_F(FrameTest, BothResizeResetsFailingStillDrawsAtTheOldSize) {
  headless.client_w = 1280;
  headless.client_h = 720;
  headless.reset_failures = 2;
  shell_frame();
  EXPECT_EQ(headless_count(HCALL_RESET), 2);
  EXPECT_EQ(present_params.back_buffer_width, 1920);
  EXPECT_EQ(present_params.back_buffer_height, 1080);
  EXPECT_EQ(headless.frames_presented, 1);
}

struct MinimisedCase {
  int w, h;
};

class MinimisedTest : public FrameTest, public ::testing::WithParamInterface<MinimisedCase> {};

TEST_P(MinimisedTest, AnEmptyClientAreaKeepsBackBufferAndTransform) {
  headless.client_w = 1920;
  headless.client_h = 1200;
  shell_frame();
  ASSERT_EQ(headless_count(HCALL_RESET), 1);
  headless.client_w = GetParam().w;
  headless.client_h = GetParam().h;
  headless_clear_log();
  shell_frame();
  EXPECT_EQ(headless_count(HCALL_RESET), 0);
  EXPECT_EQ(present_params.back_buffer_width, 1920);
  EXPECT_EQ(present_params.back_buffer_height, 1200);
  EXPECT_FLOAT_EQ(canvas_scale, 1.5f);
  EXPECT_FLOAT_EQ(canvas_offset_x, 0.0f);
  EXPECT_FLOAT_EQ(canvas_offset_y, 60.0f);
  const std::vector<int> vps = calls_of(HCALL_VIEWPORT);
  ASSERT_EQ(vps.size(), 2u);
  EXPECT_EQ(headless.calls[vps[1]].b, 60);
  EXPECT_EQ(headless.calls[vps[1]].d, 1080);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MinimisedTest,
                         ::testing::Values(MinimisedCase{0, 0}, MinimisedCase{1920, 0},
                                           MinimisedCase{0, 1080}));

TEST_F(FrameTest, TheNextFrameAfterADisplayChangeResizesTheBackBuffer) {
  headless.screen_w = 2560;
  headless.screen_h = 1440;
  HeadlessEvent e = {};
  e.kind = HEV_DISPLAY_CHANGE;
  headless_push(e);
  platform_pump_messages();
  shell_frame();
  const std::vector<int> resets = calls_of(HCALL_RESET);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(headless.calls[resets[0]].a, 2560);
  EXPECT_EQ(headless.calls[resets[0]].b, 1440);
  EXPECT_FLOAT_EQ(canvas_scale, 2.0f);
}

TEST_F(FrameTest, ThePointerMapsThroughTheLastDrawnFrame) {
  headless.client_w = 2560;
  headless.client_h = 1080;
  shell_frame();
  shell_pointer(POINTER_DOWN, 100.0f, 540.0f);
  EXPECT_NEAR(input.pointer_x, (100.0f - 320.0f) / 1.5f, 1e-3);
  EXPECT_NEAR(input.pointer_y, 360.0f, 1e-3);
}

struct DeviceCheckCase {
  const char* name;
  int status;
  int reset_failures;
  int decision;
  int resets;
};

class DeviceCheckTest : public FrameTest, public ::testing::WithParamInterface<DeviceCheckCase> {};

TEST_P(DeviceCheckTest, DecidesWhetherToDraw) {
  const DeviceCheckCase& c = GetParam();
  headless.device_status = c.status;
  headless.reset_failures = c.reset_failures;
  EXPECT_EQ(shell_device_check(), c.decision);
  EXPECT_EQ(headless_count(HCALL_RESET), c.resets);
  if (c.resets > 0) {
    const HeadlessCall& r = headless.calls[calls_of(HCALL_RESET)[0]];
    EXPECT_EQ(r.a, 1920);
    EXPECT_EQ(r.b, 1080);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, DeviceCheckTest,
    ::testing::Values(DeviceCheckCase{"Working", DEVICE_OK, 0, FRAME_DRAW, 0},
                      DeviceCheckCase{"Lost", DEVICE_LOST, 0, FRAME_SKIP, 0},
                      DeviceCheckCase{"ResetSucceeds", DEVICE_NOT_RESET, 0, FRAME_DRAW, 1},
                      DeviceCheckCase{"ResetFails", DEVICE_NOT_RESET, 1, FRAME_SKIP, 1}),
    [](const ::testing::TestParamInfo<DeviceCheckCase>& i) { return std::string(i.param.name); });

struct CreateCase {
  const char* name;
  bool fails[3];
  bool created;
  int attempts;
  int final_depth;
};

class CreateTest : public ShellTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateTest, TriesHardwareThenSoftwareThenSoftwareWithD16) {
  const CreateCase& c = GetParam();
  for (int i = 0; i < 3; ++i) headless.create_fails[i] = c.fails[i];
  EXPECT_EQ(shell_create_device("Orivane"), c.created);
  const std::vector<int> creates = calls_of(HCALL_DEVICE_CREATE);
  ASSERT_EQ((int)creates.size(), c.attempts);
  const int hardware[3] = {1, 0, 0};
  const int depth[3] = {DEPTH_D24S8, DEPTH_D24S8, DEPTH_D16};
  for (int i = 0; i < c.attempts; ++i) {
    const HeadlessCall& call = headless.calls[creates[i]];
    EXPECT_EQ(call.a, 1920) << "attempt " << i + 1;
    EXPECT_EQ(call.b, 1080) << "attempt " << i + 1;
    EXPECT_EQ(call.c, hardware[i]) << "attempt " << i + 1;
    EXPECT_EQ(call.d, depth[i]) << "attempt " << i + 1;
  }
  EXPECT_EQ(present_params.depth_format, c.final_depth);
  if (c.created) {
    EXPECT_TRUE(headless.message_boxes.empty());
  } else {
    ASSERT_EQ(headless.message_boxes.size(), 1u);
    EXPECT_STREQ(headless.message_boxes[0], "Could not create a Direct3D 9 device.");
    EXPECT_STREQ(headless.message_box_caption, "Orivane");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, CreateTest,
    ::testing::Values(CreateCase{"Hardware", {false, false, false}, true, 1, DEPTH_D24S8},
                      CreateCase{"Software", {true, false, false}, true, 2, DEPTH_D24S8},
                      CreateCase{"SoftwareD16", {true, true, false}, true, 3, DEPTH_D16},
                      CreateCase{"None", {true, true, true}, false, 3, DEPTH_D16}),
    [](const ::testing::TestParamInfo<CreateCase>& i) { return std::string(i.param.name); });

TEST_F(ShellTest, TheD16FallbackIsKeptForLaterResets) {
  headless.create_fails[0] = true;
  headless.create_fails[1] = true;
  ASSERT_TRUE(shell_create_device("Orivane"));
  headless.client_w = 1280;
  headless.client_h = 720;
  shell_frame();
  EXPECT_EQ(headless_count(HCALL_RESET), 1);
  EXPECT_EQ(headless.last_params.depth_format, DEPTH_D16);
}

TEST_F(ShellTest, AnEmptyClientAreaAtCreationGivesA1280x720BackBuffer) {
  headless.client_w = 0;
  headless.client_h = 0;
  ASSERT_TRUE(shell_create_device("Orivane"));
  const HeadlessCall& call = headless.calls[calls_of(HCALL_DEVICE_CREATE).at(0)];
  EXPECT_EQ(call.a, 1280);
  EXPECT_EQ(call.b, 720);
}

TEST_F(ShellTest, NoGraphicsApiShowsItsMessage) {
  headless.gfx_available = false;
  EXPECT_FALSE(shell_create_device("Orivane"));
  EXPECT_EQ(headless.create_attempts, 0);
  ASSERT_EQ(headless.message_boxes.size(), 1u);
  EXPECT_STREQ(headless.message_boxes[0], "Direct3D 9 is not available.");
}

TEST_F(ShellTest, ReleaseGoesTextureMeshesDeviceApiAndSkipsAMissingTexture) {
  ASSERT_TRUE(shell_create_device("Orivane"));
  build_atlas();
  headless_clear_log();
  shell_release_device();
  std::vector<int> expected = {HCALL_TEXTURE_RELEASE, HCALL_MESH_RELEASE_ALL, HCALL_DEVICE_RELEASE,
                               HCALL_GFX_CLOSE};
  EXPECT_EQ(call_kinds(), expected);

  reset_shell_state();
  headless.texture_create_fails = true;
  ASSERT_TRUE(shell_create_device("Orivane"));
  build_atlas();
  headless_clear_log();
  shell_release_device();
  expected = {HCALL_MESH_RELEASE_ALL, HCALL_DEVICE_RELEASE, HCALL_GFX_CLOSE};
  EXPECT_EQ(call_kinds(), expected);
}

}  // namespace
