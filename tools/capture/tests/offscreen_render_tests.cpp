// The OpenGL renderer on the EGL device, read back pixel by pixel: what the
// Direct3D 9 state gives must come out of it, on an OpenGL 3.3 core context
// and on an OpenGL ES 3.0 one alike (the same shaders but for the version
// line).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "testcard/testcard.h"
#include "tools/capture/egl_device.h"

static const int W = 64;
static const int H = 32;

static void set_transform(float scale, float ox, float oy) {
  canvas_scale = scale;
  canvas_offset_x = ox;
  canvas_offset_y = oy;
}

// A fresh device of W x H for each test, on the API of the parameter
// (false: OpenGL 3.3 core, true: OpenGL ES 3.0).
class OffscreenRender : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    egl_device_use_gles(GetParam());
    ASSERT_TRUE(platform_gfx_open()) << egl_device_error();
    const PresentParams params = {W, H, DEPTH_D24S8};
    ASSERT_TRUE(platform_device_create(params, true)) << egl_device_error();
    atlas_texture = false;
    set_transform(1.0f, 0.0f, 0.0f);
    platform_set_viewport(0, 0, W, H);
    platform_clear(0xFF000000u, 1.0f, 0);
  }
  void TearDown() override {
    atlas_texture = false;
    platform_texture_release();
    platform_device_release();
    platform_gfx_close();
    egl_device_use_gles(false);
  }
  const uint8_t* read() {
    gl_read_pixels_rgb(W, H, frame);
    return frame;
  }
  uint8_t frame[W * H * 3];
};

static const uint8_t* at(const uint8_t* rgb, int x, int y) {
  return rgb + 3 * (y * W + x);
}

static std::string rgb_text(const uint8_t* p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
         ")";
}

// A quad in canvas units with one texture coordinate pair per corner.
static void put_quad(Vertex* v, float x0, float y0, float x1, float y1, Color c, float u0, float v0,
                     float u1, float v1) {
  put_vertex(v + 0, x0, y0, c, u0, v0);
  put_vertex(v + 1, x1, y0, c, u1, v0);
  put_vertex(v + 2, x1, y1, c, u1, v1);
  put_vertex(v + 3, x0, y0, c, u0, v0);
  put_vertex(v + 4, x1, y1, c, u1, v1);
  put_vertex(v + 5, x0, y1, c, u0, v1);
}

TEST_P(OffscreenRender, ViewportsHaveATopLeftOriginAndBoundTheClear) {
  platform_set_viewport(8, 4, 16, 8);
  platform_clear(0xFF112233u, 1.0f, 0);
  const uint8_t* f = read();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
      const uint8_t* p = at(f, x, y);
      const uint8_t want[3] = {(uint8_t)(inside ? 0x11 : 0), (uint8_t)(inside ? 0x22 : 0),
                               (uint8_t)(inside ? 0x33 : 0)};
      ASSERT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2])
          << "pixel " << x << ", " << y << " is " << rgb_text(p);
    }
  }
}

struct CentreCase {
  float scale, ox, oy;
  float x, y, w, h;        // the rectangle in canvas units
  int px0, py0, px1, py1;  // the pixels Direct3D 9 lights, inclusive
};

// The shell shifts every vertex by -0.5 for Direct3D 9, whose pixel centres
// lie on whole coordinates; the same rectangle must light the same pixels.
TEST_P(OffscreenRender, RectanglesLightTheSamePixelsAsDirect3D9) {
  const CentreCase cases[] = {
      {1.0f, 0.0f, 0.0f, 10.0f, 20.0f, 5.0f, 3.0f, 10, 20, 14, 22},
      {1.5f, 0.0f, 0.0f, 4.0f, 4.0f, 10.0f, 10.0f, 6, 6, 20, 20},
      {0.5f, 3.0f, 2.0f, 10.0f, 10.0f, 10.0f, 6.0f, 8, 7, 12, 9},
      {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0, 0},
  };
  for (const CentreCase& c : cases) {
    platform_set_viewport(0, 0, W, H);
    platform_clear(0xFF000000u, 1.0f, 0);
    set_transform(c.scale, c.ox, c.oy);
    begin_frame();
    fill_rect(c.x, c.y, c.w, c.h, 0xFFFFFFFFu);
    flush_batch();
    const uint8_t* f = read();
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const bool lit = x >= c.px0 && x <= c.px1 && y >= c.py0 && y <= c.py1;
        ASSERT_EQ(at(f, x, y)[0], lit ? 255 : 0) << "scale " << c.scale << " rect at " << c.x
                                                 << ", " << c.y << ": pixel " << x << ", " << y;
      }
    }
  }
}

TEST_P(OffscreenRender, AlphaAndAdditiveBlendingWithSourceAlpha) {
  begin_frame();
  fill_rect(0.0f, 0.0f, (float)W, (float)H, 0x80FF0000u);  // half red over black
  set_blend(BLEND_ADDITIVE);
  fill_rect(0.0f, 0.0f, (float)W / 2, (float)H, 0x8000FF00u);  // half green added, left half
  set_blend(BLEND_ALPHA);
  fill_rect(0.0f, 0.0f, 4.0f, 4.0f, 0xFF0000FFu);  // opaque blue replaces
  flush_batch();
  const uint8_t* f = read();
  const uint8_t* left = at(f, 10, 10);
  const uint8_t* right = at(f, 50, 10);
  const uint8_t* corner = at(f, 1, 1);
  EXPECT_NEAR(left[0], 128, 1) << rgb_text(left);
  EXPECT_NEAR(left[1], 128, 1) << rgb_text(left);
  EXPECT_EQ(left[2], 0) << rgb_text(left);
  EXPECT_NEAR(right[0], 128, 1) << rgb_text(right);
  EXPECT_EQ(right[1], 0) << rgb_text(right);
  EXPECT_TRUE(corner[0] == 0 && corner[1] == 0 && corner[2] == 255) << rgb_text(corner);
}

// A texture whose halves and last column tell filtering, addressing and
// channel order apart: x < 256 opaque red, x >= 256 blue at half alpha,
// column 511 opaque green.
static void upload_test_texture() {
  ASSERT_TRUE(platform_texture_create());
  int pitch = 0;
  uint8_t* bits = platform_texture_lock(&pitch);
  ASSERT_NE(bits, nullptr);
  for (int y = 0; y < ATLAS_SIZE; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + (size_t)y * (size_t)pitch);
    for (int x = 0; x < ATLAS_SIZE; ++x) {
      row[x] = x == 511 ? 0xFF00FF00u : x < 256 ? 0xFFFF0000u : 0x800000FFu;
    }
  }
  platform_texture_unlock();
  atlas_texture = true;
}

TEST_P(OffscreenRender, TexelTimesVertexColourClampedAndLinearlyFiltered) {
  upload_test_texture();
  begin_frame();
  static Vertex v[5 * 6];
  const float red_u = 100.0f / 512.0f, blue_u = 300.0f / 512.0f, mid_v = 0.5f;
  // Red texel times grey: colour halves, channel order kept.
  put_quad(v + 0, 0, 0, 8, 8, 0xFF808080u, red_u, mid_v, red_u, mid_v);
  // Blue texel (alpha 0.5) times white at alpha 0.5: a quarter of blue.
  put_quad(v + 6, 8, 0, 16, 8, 0x80FFFFFFu, blue_u, mid_v, blue_u, mid_v);
  // u from 1 to 2: clamped, every pixel takes the last column (green); a
  // repeating texture would show red.
  put_quad(v + 12, 16, 0, 24, 8, 0xFFFFFFFFu, 1.0f, mid_v, 2.0f, mid_v);
  // Texels 254 to 258 magnified eight times across the red / blue edge.
  put_quad(v + 18, 24, 8, 56, 16, 0xFFFFFFFFu, 254.0f / 512.0f, mid_v, 258.0f / 512.0f, mid_v);
  platform_draw_triangles(v, 24);
  // Without the texture the vertex colour shows alone.
  platform_set_2d_state(false);
  put_quad(v + 24, 0, 20, 8, 28, 0xFF00FF00u, red_u, mid_v, red_u, mid_v);
  platform_draw_triangles(v + 24, 6);
  const uint8_t* f = read();

  const uint8_t* tinted = at(f, 4, 4);
  EXPECT_NEAR(tinted[0], 128, 1) << rgb_text(tinted);
  EXPECT_EQ(tinted[1], 0) << rgb_text(tinted);
  EXPECT_EQ(tinted[2], 0) << rgb_text(tinted);
  const uint8_t* faded = at(f, 12, 4);
  EXPECT_EQ(faded[0], 0) << rgb_text(faded);
  EXPECT_NEAR(faded[2], 64, 1) << rgb_text(faded);
  for (int x = 16; x < 24; ++x) {
    const uint8_t* p = at(f, x, 4);
    EXPECT_TRUE(p[0] == 0 && p[1] == 255 && p[2] == 0) << "clamped pixel " << x << rgb_text(p);
  }
  // Linear: pure red well before the edge, pure half-blue well after it,
  // and both colours mixed on the pixels astride it.
  const uint8_t* before = at(f, 24 + 11, 12);
  const uint8_t* after = at(f, 24 + 21, 12);
  EXPECT_TRUE(before[0] == 255 && before[2] == 0) << rgb_text(before);
  EXPECT_TRUE(after[0] == 0 && after[2] >= 127 && after[2] <= 129) << rgb_text(after);
  for (int i = 15; i <= 16; ++i) {
    const uint8_t* p = at(f, 24 + i, 12);
    EXPECT_TRUE(p[0] > 40 && p[0] < 215 && p[2] > 40 && p[2] < 215)
        << "edge pixel " << i << rgb_text(p);
  }
  const uint8_t* plain = at(f, 4, 24);
  EXPECT_TRUE(plain[0] == 0 && plain[1] == 255 && plain[2] == 0) << rgb_text(plain);
}

// Lists go into one streamed buffer: a list longer than the buffer is drawn
// whole, and lists that run past its end start it afresh without losing any.
TEST_P(OffscreenRender, StreamedListsAreDrawnWholeAcrossTheBufferEnd) {
  begin_frame();
  static Vertex v[30000];
  std::memset(v, 0, sizeof v);  // degenerate, transparent triangles
  put_quad(v, 1, 1, 2, 2, 0xFFFFFFFFu, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
  put_quad(v + 30000 - 6, 60, 30, 61, 31, 0xFFFFFFFFu, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
  platform_draw_triangles(v, 30000);
  for (int k = 0; k < 10; ++k) {
    std::memset(v, 0, sizeof v);
    const float x = 4.0f + 5.0f * (float)k;
    put_quad(v + 24000 - 6, x, 10, x + 1, 11, 0xFFFFFFFFu, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
    platform_draw_triangles(v, 24000);
  }
  const uint8_t* f = read();
  EXPECT_EQ(at(f, 1, 1)[0], 255);
  EXPECT_EQ(at(f, 60, 30)[0], 255);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(at(f, 4 + 5 * k, 10)[0], 255) << "list " << k;
}

// With draws skipped a frame's clears and lists leave the target as it
// was, while the stream buffer still moves on; once drawing is back, the
// next list lands whole wherever the stream stands.
TEST_P(OffscreenRender, SkippedDrawsLeaveTheTargetAlone) {
  begin_frame();
  Vertex v[6];
  put_quad(v, 0, 0, 8, 8, 0xFFFF0000u, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
  platform_draw_triangles(v, 6);
  gl_renderer_skip_draws(true);
  platform_clear(0xFF0000FFu, 1.0f, 0);
  static Vertex many[24000];
  std::memset(many, 0, sizeof many);
  put_quad(many, 0, 0, 64, 32, 0xFF00FF00u, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
  for (int k = 0; k < 3; ++k) platform_draw_triangles(many, 24000);
  const uint8_t* f = read();
  EXPECT_EQ(rgb_text(at(f, 2, 2)), "(255, 0, 0)");
  EXPECT_EQ(rgb_text(at(f, 40, 20)), "(0, 0, 0)");
  gl_renderer_skip_draws(false);
  put_quad(v, 32, 16, 40, 24, 0xFF00FF00u, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
  platform_draw_triangles(v, 6);
  f = read();
  EXPECT_EQ(rgb_text(at(f, 2, 2)), "(255, 0, 0)");
  EXPECT_EQ(rgb_text(at(f, 36, 20)), "(0, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(BothApis, OffscreenRender, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OpenGLES30" : "OpenGL33Core");
                         });

// The whole test card through the shell's frame bracket, atlas and all: the
// two APIs draw it identically, letterbox bars included.
static std::vector<uint8_t> test_card_frame(bool gles, int w, int h) {
  std::vector<uint8_t> rgb((size_t)w * (size_t)h * 3, 0);
  egl_device_use_gles(gles);
  headless.client_w = w;
  headless.client_h = h;
  if (!shell_create_device("test card")) return {};
  build_atlas();
  shell_game = &testcard_game;
  shell_frame();
  gl_read_pixels_rgb(w, h, rgb.data());
  shell_release_device();
  egl_device_use_gles(false);
  return rgb;
}

TEST(OffscreenTestCard, BothApisDrawTheSameLetterboxedFrame) {
  const int w = 320, h = 200;  // 16:10: scale 0.25, bars of 10 rows top and bottom
  const std::vector<uint8_t> gl = test_card_frame(false, w, h);
  const std::vector<uint8_t> es = test_card_frame(true, w, h);
  ASSERT_EQ(gl.size(), (size_t)w * h * 3) << egl_device_error();
  ASSERT_EQ(es.size(), gl.size()) << egl_device_error();
  EXPECT_TRUE(gl == es);
  // The bars are black, the card's grey starts on row 10 and ends on row 189.
  for (int x = 0; x < w; x += 7) {
    for (int y : {0, 9, 190, 199}) {
      const uint8_t* p = gl.data() + 3 * (y * w + x);
      EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << ", " << y << rgb_text(p);
    }
  }
  const uint8_t* card = gl.data() + 3 * (10 * w + 2);
  EXPECT_TRUE(card[0] == 0x20 && card[1] == 0x30 && card[2] == 0x40) << rgb_text(card);
  const uint8_t* last = gl.data() + 3 * (189 * w + 2);
  EXPECT_TRUE(last[0] == 0x20 && last[1] == 0x30 && last[2] == 0x40) << rgb_text(last);
}

// A context lost and given back (a browser's WebGL): the renderer makes
// every object again, uploads the atlas it kept and draws the same frame.
// Here the context stays, so the old objects are simply left behind.
TEST(OffscreenTestCard, ARestoredRendererDrawsTheSameFrame) {
  const int w = 320, h = 180;
  std::vector<uint8_t> before((size_t)w * h * 3, 0), after(before.size(), 1);
  egl_device_use_gles(true);
  headless.client_w = w;
  headless.client_h = h;
  ASSERT_TRUE(shell_create_device("test card")) << egl_device_error();
  build_atlas();
  shell_game = &testcard_game;
  shell_frame();
  gl_read_pixels_rgb(w, h, before.data());
  ASSERT_TRUE(gl_renderer_restore(egl_device_lookup()));
  ASSERT_TRUE(gl_offscreen_create(w, h, false));
  gl_renderer_set_target_size(w, h);
  shell_frame();
  gl_read_pixels_rgb(w, h, after.data());
  shell_release_device();
  egl_device_use_gles(false);
  EXPECT_TRUE(before == after);
}
