// The vertex batch (reserve rule, blend changes, the frame's 2D state, the
// canvas transform) and the shape primitives' corners and texture corners.
#include <cmath>

#include "tests/test_game.h"

namespace {

struct Point {
  float x, y;
};

// Canvas units equal back-buffer pixels here: scale 1 and offsets of half a
// pixel cancel the transform's -0.5.
class ShapeTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    canvas_scale = 1.0f;
    canvas_offset_x = 0.5f;
    canvas_offset_y = 0.5f;
  }
};

// Checks one quad queued as TL, TR, BR, TL, BR, BL with texture corners
// (u0, v0), (u1, v0), (u1, v1), (u0, v1).
void expect_quad(const Vertex* v, Point tl, Point tr, Point br, Point bl, AtlasCell uv, Color color,
                 float tolerance = 1e-4f) {
  const Point corners[6] = {tl, tr, br, tl, br, bl};
  const float us[6] = {uv.u0, uv.u1, uv.u1, uv.u0, uv.u1, uv.u0};
  const float vs[6] = {uv.v0, uv.v0, uv.v1, uv.v0, uv.v1, uv.v1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].x, corners[i].x, tolerance) << "vertex " << i;
    EXPECT_NEAR(v[i].y, corners[i].y, tolerance) << "vertex " << i;
    EXPECT_EQ(v[i].z, 0.0f) << "vertex " << i;
    EXPECT_EQ(v[i].rhw, 1.0f) << "vertex " << i;
    EXPECT_EQ(v[i].color, color) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].u, us[i]) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].v, vs[i]) << "vertex " << i;
  }
}

const AtlasCell SOLID = {SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV};

// ---------------------------------------------------------------------------
// The batch.

struct ReserveCase {
  const char* name;
  int queued;
  bool quad;  // else a triangle
  int flushed;
  int count_after;
};

class ReserveTest : public ShellTest, public ::testing::WithParamInterface<ReserveCase> {};

TEST_P(ReserveTest, FlushesOnlyWhenThePrimitiveWouldNotFit) {
  const ReserveCase& c = GetParam();
  batch_count = c.queued;
  if (c.quad) {
    fill_rect(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
  } else {
    draw_triangle(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  EXPECT_EQ(batch_count, c.count_after);
  const std::vector<int> draws = calls_of(HCALL_DRAW);
  if (c.flushed == 0) {
    EXPECT_TRUE(draws.empty());
  } else {
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(headless.calls[draws[0]].a, c.flushed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fill, ReserveTest,
    ::testing::Values(ReserveCase{"QuadFillsExactly", 24570, true, 0, 24576},
                      ReserveCase{"QuadFlushesFirst", 24573, true, 24573, 6},
                      ReserveCase{"TriangleStillFits", 24573, false, 0, 24576},
                      ReserveCase{"TriangleIntoFullBatch", 24576, false, 24576, 3},
                      ReserveCase{"Empty", 0, true, 0, 6}),
    [](const ::testing::TestParamInfo<ReserveCase>& i) { return std::string(i.param.name); });

TEST_F(ShellTest, FlushDrawsTheQueuedVerticesOnceAndEmptiesTheBatch) {
  flush_batch();
  EXPECT_EQ(headless_count(HCALL_DRAW), 0);
  fill_rect(1.0f, 2.0f, 3.0f, 4.0f, 0xFF00FF00u);
  draw_triangle(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1u, 2u, 3u);
  flush_batch();
  ASSERT_EQ(headless_count(HCALL_DRAW), 1);
  EXPECT_EQ(headless.calls[calls_of(HCALL_DRAW)[0]].a, 9);
  EXPECT_EQ(batch_count, 0);
  ASSERT_EQ(headless.draw_vertices.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(headless.draw_vertices[i].x, vertex_batch[i].x) << i;
    EXPECT_EQ(headless.draw_vertices[i].color, vertex_batch[i].color) << i;
  }
  flush_batch();
  EXPECT_EQ(headless_count(HCALL_DRAW), 1);
}

TEST_F(ShellTest, ABlendChangeDrawsTheQueuedVerticesWithTheOldMode) {
  begin_frame();
  fill_rect(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
  fill_rect(20.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
  ASSERT_EQ(batch_count, 12);
  headless_clear_log();
  set_blend(BLEND_ADDITIVE);
  const std::vector<int> expected = {HCALL_DRAW, HCALL_BLEND};
  ASSERT_EQ(call_kinds(), expected);
  EXPECT_EQ(headless.calls[0].a, 12);
  EXPECT_EQ(headless.calls[0].blend, BLEND_ALPHA);
  EXPECT_EQ(headless.calls[1].a, BLEND_ADDITIVE);
  EXPECT_EQ(current_blend, BLEND_ADDITIVE);
  EXPECT_EQ(batch_count, 0);

  // And back: additive geometry is drawn additively before alpha returns.
  draw_sprite(5.0f, 5.0f, 5.0f, 0xFFFFFFFFu);
  headless_clear_log();
  set_blend(BLEND_ALPHA);
  ASSERT_EQ(call_kinds(), expected);
  EXPECT_EQ(headless.calls[0].a, 6);
  EXPECT_EQ(headless.calls[0].blend, BLEND_ADDITIVE);
  EXPECT_EQ(headless.calls[1].a, BLEND_ALPHA);
}

TEST_F(ShellTest, SettingTheCurrentBlendModeDoesNothing) {
  begin_frame();
  fill_rect(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
  headless_clear_log();
  set_blend(BLEND_ALPHA);
  EXPECT_TRUE(headless.calls.empty());
  EXPECT_EQ(batch_count, 6);
  EXPECT_EQ(current_blend, BLEND_ALPHA);
}

TEST_F(ShellTest, BeginFrameFlushesFirstThenSetsThe2DStateAndAlpha) {
  atlas_texture = true;
  begin_frame();
  set_blend(BLEND_ADDITIVE);
  fill_rect(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
  headless_clear_log();
  begin_frame();
  const std::vector<int> expected = {HCALL_DRAW, HCALL_STATE_2D, HCALL_BLEND};
  ASSERT_EQ(call_kinds(), expected);
  EXPECT_EQ(headless.calls[0].a, 6);
  EXPECT_EQ(headless.calls[0].blend, BLEND_ADDITIVE);  // drawn in the state it was queued in
  EXPECT_EQ(headless.calls[1].a, 1);                   // with the atlas
  EXPECT_EQ(headless.calls[2].a, BLEND_ALPHA);
  EXPECT_EQ(current_blend, BLEND_ALPHA);
  EXPECT_EQ(batch_count, 0);

  // Alpha is set on the device every frame, even when it is already current.
  headless_clear_log();
  begin_frame();
  const std::vector<int> again = {HCALL_STATE_2D, HCALL_BLEND};
  EXPECT_EQ(call_kinds(), again);
}

TEST_F(ShellTest, BeginFrameWithoutAnAtlasBindsNoTexture) {
  atlas_texture = false;
  begin_frame();
  const std::vector<int> states = calls_of(HCALL_STATE_2D);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(headless.calls[states[0]].a, 0);
}

struct TransformCase {
  float scale, offset_x, offset_y;
  float x, y;
  float px, py;
};

class TransformTest : public ShellTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformTest, QueuedVerticesAreInBackBufferPixelsLessHalfAPixel) {
  const TransformCase& c = GetParam();
  canvas_scale = c.scale;
  canvas_offset_x = c.offset_x;
  canvas_offset_y = c.offset_y;
  fill_rect(c.x, c.y, 5.0f, 5.0f, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(vertex_batch[0].x, c.px);
  EXPECT_FLOAT_EQ(vertex_batch[0].y, c.py);
  EXPECT_EQ(vertex_batch[0].z, 0.0f);
  EXPECT_EQ(vertex_batch[0].rhw, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, TransformTest,
    ::testing::Values(TransformCase{1.0f, 0.0f, 0.0f, 10.0f, 20.0f, 9.5f, 19.5f},
                      TransformCase{1.5f, 0.0f, 60.0f, 10.0f, 20.0f, 14.5f, 89.5f},
                      TransformCase{1.5f, 320.0f, 0.0f, 0.0f, 0.0f, 319.5f, -0.5f}));

TEST_F(ShellTest, TheSolidTexelIsTheCentreOfTheWhiteBlock) {
  EXPECT_EQ(SOLID_UV, 264.5f / 512.0f);
  EXPECT_EQ(BATCH_CAPACITY, 24576);
}

// ---------------------------------------------------------------------------
// The primitives.

TEST_F(ShapeTest, TriangleKeepsItsPointsAndColours) {
  draw_triangle(1.0f, 2.0f, 30.0f, 4.0f, 5.0f, 60.0f, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
  ASSERT_EQ(batch_count, 3);
  const Point p[3] = {{1.0f, 2.0f}, {30.0f, 4.0f}, {5.0f, 60.0f}};
  const Color c[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(vertex_batch[i].x, p[i].x);
    EXPECT_FLOAT_EQ(vertex_batch[i].y, p[i].y);
    EXPECT_EQ(vertex_batch[i].color, c[i]);
    EXPECT_EQ(vertex_batch[i].u, SOLID_UV);
    EXPECT_EQ(vertex_batch[i].v, SOLID_UV);
  }
}

TEST_F(ShapeTest, FillRect) {
  fill_rect(10.0f, 20.0f, 30.0f, 40.0f, 0x80112233u);
  ASSERT_EQ(batch_count, 6);
  expect_quad(vertex_batch, {10, 20}, {40, 20}, {40, 60}, {10, 60}, SOLID, 0x80112233u);
}

TEST_F(ShapeTest, SpriteIsASquareOfTheGlowCell) {
  draw_sprite(100.0f, 50.0f, 8.0f, 0xFFABCDEFu);
  ASSERT_EQ(batch_count, 6);
  expect_quad(vertex_batch, {92, 42}, {108, 42}, {108, 58}, {92, 58}, {0.0f, 0.0f, 0.25f, 0.25f},
              0xFFABCDEFu);
}

TEST_F(ShapeTest, DiscSquareIsWidenedSoTheRimLiesAtTheRadius) {
  draw_disc(100.0f, 100.0f, 60.5f, 0xFFFFFFFFu);
  ASSERT_EQ(batch_count, 6);
  expect_quad(vertex_batch, {36, 36}, {164, 36}, {164, 164}, {36, 164}, {0.25f, 0.0f, 0.5f, 0.25f},
              0xFFFFFFFFu, 1e-3f);
}

TEST_F(ShapeTest, LineIsARectangleAroundItsCentreLine) {
  draw_line(0.0f, 0.0f, 10.0f, 0.0f, 4.0f, 0xFF00FFFFu);
  ASSERT_EQ(batch_count, 6);
  expect_quad(vertex_batch, {0, -2}, {10, -2}, {10, 2}, {0, 2}, SOLID, 0xFF00FFFFu);
}

TEST_F(ShapeTest, DiagonalLineHasItsWidthAcross) {
  draw_line(0.0f, 0.0f, 3.0f, 4.0f, 10.0f, 0xFFFFFFFFu);
  // n = 5 * (4/5, -3/5) = (4, -3).
  expect_quad(vertex_batch, {4, -3}, {7, 1}, {-1, 7}, {-4, 3}, SOLID, 0xFFFFFFFFu);
}

TEST_F(ShapeTest, ZeroLengthLineQueuesSixVerticesAtItsPoint) {
  draw_line(5.0f, 7.0f, 5.0f, 7.0f, 3.0f, 0xFFFFFFFFu);
  ASSERT_EQ(batch_count, 6);
  expect_quad(vertex_batch, {5, 7}, {5, 7}, {5, 7}, {5, 7}, SOLID, 0xFFFFFFFFu);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(std::isfinite(vertex_batch[i].x));
    EXPECT_TRUE(std::isfinite(vertex_batch[i].y));
  }
}

TEST_F(ShapeTest, RotatedQuadAtAQuarterTurnRunsAlongY) {
  const AtlasCell cell = {0.1f, 0.2f, 0.3f, 0.4f};
  draw_rotated_quad(0.0f, 0.0f, 10.0f, 4.0f, 1.5707964f, 0xFFFFFFFFu, cell);
  ASSERT_EQ(batch_count, 6);
  expect_quad(vertex_batch, {2, -5}, {2, 5}, {-2, 5}, {-2, -5}, cell, 0xFFFFFFFFu);
}

TEST_F(ShapeTest, RotatedQuadAtZeroIsAxisAligned) {
  draw_rotated_quad(50.0f, 60.0f, 20.0f, 6.0f, 0.0f, 0xFFFFFFFFu, CELL_RING);
  expect_quad(vertex_batch, {40, 57}, {60, 57}, {60, 63}, {40, 63}, {0.5f, 0.0f, 0.75f, 0.25f},
              0xFFFFFFFFu);
}

TEST_F(ShapeTest, AxesQuadIsTheParallelogramAroundItsCentre) {
  draw_axes_quad(100.0f, 50.0f, 10.0f, 2.0f, -1.0f, 5.0f, 0xFFFFFFFFu, CELL_DISC);
  ASSERT_EQ(batch_count, 6);
  // C - A - B, C + A - B, C + A + B, C - A + B.
  expect_quad(vertex_batch, {91, 43}, {111, 47}, {109, 57}, {89, 53}, {0.25f, 0.0f, 0.5f, 0.25f},
              0xFFFFFFFFu);
}

struct RoundedCase {
  const char* name;
  float x, y, w, h;
  float xs[4], ys[4];
};

class RoundedRectTest : public ShapeTest, public ::testing::WithParamInterface<RoundedCase> {};

TEST_P(RoundedRectTest, NineQuadsOverThePanel) {
  const RoundedCase& c = GetParam();
  draw_rounded_rect(c.x, c.y, c.w, c.h, 0xFF102030u);
  ASSERT_EQ(batch_count, 54);
  const float us[4] = {4.0f / 512, 24.0f / 512, 104.0f / 512, 124.0f / 512};
  const float vs[4] = {388.0f / 512, 408.0f / 512, 488.0f / 512, 508.0f / 512};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(::testing::Message() << "row " << j << " column " << i);
      expect_quad(vertex_batch + 6 * (3 * j + i), {c.xs[i], c.ys[j]}, {c.xs[i + 1], c.ys[j]},
                  {c.xs[i + 1], c.ys[j + 1]}, {c.xs[i], c.ys[j + 1]},
                  {us[i], vs[j], us[i + 1], vs[j + 1]}, 0xFF102030u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundedRectTest,
    ::testing::Values(
        // rr = 15: the middle row has no height but is still queued.
        RoundedCase{"Flat", 0, 0, 100, 30, {0, 15, 85, 100}, {0, 15, 15, 30}},
        // rr capped at 20.
        RoundedCase{"Large", 10, 20, 300, 200, {10, 30, 290, 310}, {20, 40, 200, 220}},
        RoundedCase{"Square40", 0, 0, 40, 40, {0, 20, 20, 40}, {0, 20, 20, 40}}),
    [](const ::testing::TestParamInfo<RoundedCase>& i) { return std::string(i.param.name); });

TEST_F(ShapeTest, PrimitivesChangeNoDeviceState) {
  begin_frame();
  set_blend(BLEND_ADDITIVE);
  headless_clear_log();
  draw_triangle(0, 0, 1, 0, 0, 1, 1u, 1u, 1u);
  draw_sprite(0, 0, 1, 1u);
  draw_disc(0, 0, 1, 1u);
  draw_line(0, 0, 1, 1, 1, 1u);
  draw_rounded_rect(0, 0, 50, 50, 1u);
  draw_rotated_quad(0, 0, 1, 1, 0.3f, 1u, CELL_GLOW);
  draw_axes_quad(0, 0, 1, 0, 0, 1, 1u, CELL_GLOW);
  fill_rect(0, 0, 1, 1, 1u);
  EXPECT_TRUE(headless.calls.empty());
  EXPECT_EQ(batch_count, 3 + 6 * 6 + 54);
  EXPECT_EQ(current_blend, BLEND_ADDITIVE);
}

}  // namespace
