// The reef behind the fish: its cost, its palette between dark and lit, the
// reef lights waking in groups, the rays, and the blend of every layer.
#include <cmath>

#include "reef/tests/presentation_fixture.h"

namespace {

// Vertex offsets of the scenery's layers, in drawing order.
const int WATER = 0;
const int RAYS = 6;
const int BACK_RIDGE = RAYS + 36;
const int KELP = BACK_RIDGE + 258;
const int FRONT_RIDGE = KELP + 672;
const int LIGHTS = FRONT_RIDGE + 258;
const int MOTE_GLOWS = LIGHTS + 108;
const int MOTE_CORES = MOTE_GLOWS + 360;
const int BUBBLES = MOTE_CORES + 360;
const int SCENERY_VERTICES = BUBBLES + 240;

class SceneryTest : public PresentationTest {
 protected:
  std::vector<DrawnVertex> scenery() {
    draw_scenery();
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    return take_frame();
  }
};

TEST_F(SceneryTest, CostsAbout2300VerticesWhateverTheLight) {
  for (float light : {0.0f, 0.4f, 1.0f, 1.3f}) {
    reef_light = light;
    shell_clock = 7.5f * light;
    EXPECT_EQ(scenery().size(), (size_t)SCENERY_VERTICES) << light;
  }
  EXPECT_EQ(SCENERY_VERTICES, 2298);
}

struct PaletteCase {
  float light;
  Color water_top, water_bottom, back_ridge, kelp, front_ridge;
};

TEST_F(SceneryTest, PaletteRunsFromDarkToLit) {
  const PaletteCase cases[] = {
      {0.0f, 0xFF0B2E52u, 0xFF02060Fu, 0xFF06182Cu, 0xFF0B2A26u, 0xFF030C18u},
      {1.0f, 0xFF2C8FB8u, 0xFF0B2A3Au, 0xFF14506Au, 0xFF2E8A6Au, 0xFF0C3346u},
      // Beyond 1 the palette holds at its lit end.
      {1.5f, 0xFF2C8FB8u, 0xFF0B2A3Au, 0xFF14506Au, 0xFF2E8A6Au, 0xFF0C3346u},
      {0.5f, mix_color(0xFF0B2E52u, 0xFF2C8FB8u, 0.5f), mix_color(0xFF02060Fu, 0xFF0B2A3Au, 0.5f),
       mix_color(0xFF06182Cu, 0xFF14506Au, 0.5f), mix_color(0xFF0B2A26u, 0xFF2E8A6Au, 0.5f),
       mix_color(0xFF030C18u, 0xFF0C3346u, 0.5f)},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.light);
    reef_light = c.light;
    const std::vector<DrawnVertex> f = scenery();
    // Water: vertices at y = -20 take the top colour, at y = 740 the bottom.
    for (int i = WATER; i < RAYS; ++i) {
      const Vertex& v = f[i].v;
      ASSERT_TRUE(v.y == -20.0f || v.y == 740.0f);
      EXPECT_EQ(v.color, v.y < 0.0f ? c.water_top : c.water_bottom);
      EXPECT_EQ(f[i].blend, BLEND_ALPHA);
    }
    for (int i = BACK_RIDGE; i < KELP; ++i) EXPECT_EQ(f[i].v.color, c.back_ridge);
    for (int i = KELP; i < FRONT_RIDGE; ++i) EXPECT_EQ(f[i].v.color, c.kelp);
    for (int i = FRONT_RIDGE; i < LIGHTS; ++i) EXPECT_EQ(f[i].v.color, c.front_ridge);
  }
}

TEST_F(SceneryTest, RidgesReachTheBottomAcrossTheWholeCanvas) {
  const std::vector<DrawnVertex> f = scenery();
  for (int ridge : {BACK_RIDGE, FRONT_RIDGE}) {
    float min_x = 1e9f, max_x = -1e9f, max_y = -1e9f;
    for (int i = ridge; i < ridge + 258; ++i) {
      min_x = std::fmin(min_x, f[i].v.x);
      max_x = std::fmax(max_x, f[i].v.x);
      max_y = std::fmax(max_y, f[i].v.y);
    }
    EXPECT_FLOAT_EQ(min_x, -40.0f);
    EXPECT_FLOAT_EQ(max_x, 1336.0f);
    EXPECT_FLOAT_EQ(max_y, 720.0f);
  }
}

struct LightCase {
  float light;
  int j;
  float half;  // 18 + 10 lit
};

TEST_F(SceneryTest, ReefLightsWakeInStaggeredGroups) {
  const LightCase cases[] = {
      {0.0f, 0, 18.0f},  {0.0f, 17, 18.0f}, {0.25f, 0, 23.5f}, {0.25f, 6, 23.5f}, {0.25f, 1, 22.0f},
      {0.25f, 4, 18.0f}, {0.25f, 5, 18.0f}, {1.0f, 0, 28.0f},  {1.0f, 5, 28.0f},  {1.0f, 17, 28.0f},
  };
  for (const LightCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "light " << c.light << " j " << c.j);
    reef_light = c.light;
    const std::vector<DrawnVertex> f = scenery();
    const Quad q = quad_at(f, LIGHTS + 6 * c.j);
    EXPECT_EQ(q.blend, BLEND_ADDITIVE);
    EXPECT_NEAR(q.x1 - q.x0, 2.0f * c.half, 1e-3f);
    EXPECT_NEAR(q.cx, 72.0f * (float)c.j + 30.0f, 1e-3f);
    EXPECT_NEAR(q.cy, 690.0f - 20.0f * std::sin(1.3f * (float)c.j), 1e-3f);
    EXPECT_EQ(q.color & 0x00FFFFFFu,
              hsv_color(0.45f + 0.08f * (float)(c.j % 5), 0.6f) & 0x00FFFFFFu);
  }
}

TEST_F(SceneryTest, UnlitLightsStillGlowFaintly) {
  reef_light = 0.0f;
  for (float t : {0.0f, 0.8f, 2.3f}) {
    shell_clock = t;
    const std::vector<DrawnVertex> f = scenery();
    for (int j = 0; j < 18; ++j) {
      const float breath = 0.6f + 0.4f * std::sin(2.0f * t + (float)j);
      const uint32_t a = alpha_of(f[LIGHTS + 6 * j].v.color);
      EXPECT_NEAR((float)a, breath * 0.08f * 255.0f, 0.51f) << j;
      EXPECT_GT(a, 0u);
    }
  }
}

TEST_F(SceneryTest, RaysFadeDownwardsAndBrightenWithTheReef) {
  for (float light : {0.0f, 1.0f}) {
    reef_light = light;
    for (float t = 0.0f; t < 40.0f; t += 1.7f) {
      shell_clock = t;
      const std::vector<DrawnVertex> f = scenery();
      for (int i = RAYS; i < BACK_RIDGE; ++i) {
        const Vertex& v = f[i].v;
        EXPECT_EQ(f[i].blend, BLEND_ADDITIVE);
        EXPECT_EQ(v.color & 0x00FFFFFFu, 0x00BFEFFFu);
        if (v.y > 0.0f) {
          EXPECT_EQ(alpha_of(v.color), 0u);
        } else if (light == 0.0f) {
          EXPECT_GE(alpha_of(v.color), 5u);
          EXPECT_LE(alpha_of(v.color), 20u);
        } else {
          EXPECT_GE(alpha_of(v.color), 18u);
          EXPECT_LE(alpha_of(v.color), 33u);
        }
      }
    }
  }
}

TEST_F(SceneryTest, MotesGlowAdditivelyAndBubblesAreRings) {
  motes[3].size = 4.0f;
  motes[3].hue = 0.42f;
  motes[3].phase = 0.0f;
  bubbles[2].size = 5.0f;
  const std::vector<DrawnVertex> f = scenery();

  const Quad glow = quad_at(f, MOTE_GLOWS + 6 * 3);
  EXPECT_EQ(glow.blend, BLEND_ADDITIVE);
  EXPECT_NEAR(glow.x1 - glow.x0, 2.0f * 3.2f * 4.0f, 1e-3f);
  // At t = 0 with phase 0: alpha 0.55.
  EXPECT_EQ(glow.color, (140u << 24) | (hsv_color(0.42f, 0.5f) & 0x00FFFFFFu));
  EXPECT_FLOAT_EQ(glow.u0, CELL_GLOW.u0);

  const Quad core = quad_at(f, MOTE_CORES + 6 * 3);
  EXPECT_EQ(core.blend, BLEND_ADDITIVE);
  EXPECT_EQ(core.color, 0xCCFFFFFFu);
  EXPECT_NEAR(core.x1 - core.x0, 2.0f * 0.5f * 4.0f * 1.0578512f, 1e-3f);
  EXPECT_FLOAT_EQ(core.u0, CELL_DISC.u0);

  const Quad ring = quad_at(f, BUBBLES + 6 * 2);
  EXPECT_EQ(ring.blend, BLEND_ALPHA);
  EXPECT_EQ(ring.color, 0x59BFEFFFu);
  EXPECT_FLOAT_EQ(ring.u0, CELL_RING.u0);
  EXPECT_NEAR(ring.x1 - ring.x0, 11.0f, 1e-3f);
  EXPECT_NEAR(ring.cx, bubbles[2].x, 1e-3f);
  EXPECT_NEAR(ring.cy, bubbles[2].y, 1e-3f);
}

}  // namespace
