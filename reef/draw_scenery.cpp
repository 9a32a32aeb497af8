// The reef behind the fish: water, light rays, the back ridge, kelp, the
// front ridge, reef lights, motes and bubbles, in that order. The whole
// palette brightens with `reef_light`; nothing is cached, every frame is
// computed from the light, the clock and the mote and bubble records.
#include <algorithm>
#include <cmath>

#include "reef/presentation.h"

// Palette ends: dark at reef_light 0, light at 1.
static const Color WATER_TOP_DARK = 0xFF0B2E52u, WATER_TOP_LIGHT = 0xFF2C8FB8u;
static const Color WATER_BOTTOM_DARK = 0xFF02060Fu, WATER_BOTTOM_LIGHT = 0xFF0B2A3Au;
static const Color BACK_RIDGE_DARK = 0xFF06182Cu, BACK_RIDGE_LIGHT = 0xFF14506Au;
static const Color KELP_DARK = 0xFF0B2A26u, KELP_LIGHT = 0xFF2E8A6Au;
static const Color FRONT_RIDGE_DARK = 0xFF030C18u, FRONT_RIDGE_LIGHT = 0xFF0C3346u;

static const Color RAY_RGB = 0x00BFEFFFu;
static const Color MOTE_CORE_COLOR = 0xCCFFFFFFu;
static const Color BUBBLE_COLOR = 0x59BFEFFFu;

static const int RAY_COUNT = 6;
static const int RIDGE_COLUMNS = 43;  // x = -40 to 1336 in steps of 32
static const int KELP_COUNT = 14;
static const int KELP_NODES = 9;
static const int REEF_LIGHT_COUNT = 18;

// One rolling ridge: the profile base - 30 sin(0.011 x + 2p) - 18 sin(0.031 x + p),
// filled down to the bottom of the canvas, column by column.
static void draw_ridge(float base, float p, Color color) {
  float x0 = -40.0f;
  float y0 = base - 30.0f * std::sin(0.011f * x0 + 2.0f * p) - 18.0f * std::sin(0.031f * x0 + p);
  for (int c = 0; c < RIDGE_COLUMNS; ++c) {
    const float x1 = x0 + 32.0f;
    const float y1 =
        base - 30.0f * std::sin(0.011f * x1 + 2.0f * p) - 18.0f * std::sin(0.031f * x1 + p);
    draw_triangle(x0, y0, x1, y1, x1, 720.0f, color, color, color);
    draw_triangle(x0, y0, x1, 720.0f, x0, 720.0f, color, color, color);
    x0 = x1;
    y0 = y1;
  }
}

void draw_scenery() {
  const float t = shell_clock;
  const float light = reef_light;
  const float lc = clamp01(light);

  // Water: a vertical gradient over a rectangle 20 units larger than the
  // canvas on every side.
  const Color top = mix_color(WATER_TOP_DARK, WATER_TOP_LIGHT, lc);
  const Color bottom = mix_color(WATER_BOTTOM_DARK, WATER_BOTTOM_LIGHT, lc);
  draw_triangle(-20.0f, -20.0f, 1300.0f, -20.0f, 1300.0f, 740.0f, top, top, bottom);
  draw_triangle(-20.0f, -20.0f, 1300.0f, 740.0f, -20.0f, 740.0f, top, bottom, bottom);

  // Light rays from the surface: 80 wide at the top, 180 at the bottom,
  // fading out downwards, drifting and breathing slowly.
  set_blend(BLEND_ADDITIVE);
  for (int i = 0; i < RAY_COUNT; ++i) {
    const float fi = (float)i;
    const float cx = 140.0f + 210.0f * fi + 60.0f * std::sin(1.7f * fi + 0.15f * t);
    const float a = 0.03f * std::sin(0.4f * t + fi) + (light + 1.0f) * 0.05f;
    const Color ray_top = (alpha_byte(a) << 24) | RAY_RGB;
    const Color ray_bottom = RAY_RGB;
    const float bottom_right = cx + 18.0f * fi + 20.0f;
    const float bottom_left = cx + 18.0f * fi - 160.0f;
    draw_triangle(cx - 40.0f, -10.0f, cx + 40.0f, -10.0f, bottom_right, 720.0f, ray_top, ray_top,
                  ray_bottom);
    draw_triangle(cx - 40.0f, -10.0f, bottom_right, 720.0f, bottom_left, 720.0f, ray_top,
                  ray_bottom, ray_bottom);
  }
  set_blend(BLEND_ALPHA);

  draw_ridge(570.0f, 0.0f, mix_color(BACK_RIDGE_DARK, BACK_RIDGE_LIGHT, lc));

  // Kelp: fourteen plants of eight segments, swaying more towards the tip.
  const Color kelp = mix_color(KELP_DARK, KELP_LIGHT, lc);
  for (int j = 0; j < KELP_COUNT; ++j) {
    const float fj = (float)j;
    const float bx = 93.0f * fj + 30.0f * std::sin(7.1f * fj) + 40.0f;
    const float segment = 22.0f + 6.0f * (float)(j % 3);
    float px = bx;
    float py = 680.0f;
    for (int k = 1; k < KELP_NODES; ++k) {
      const float fk = (float)k;
      const float nx = bx + 2.5f * fk * std::sin(0.5f * fk + 1.2f * t + fj);
      const float ny = 680.0f - fk * segment;
      draw_line(px, py, nx, ny, 9.0f - 0.7f * fk, kelp);
      px = nx;
      py = ny;
    }
  }

  draw_ridge(625.0f, 1.0f, mix_color(FRONT_RIDGE_DARK, FRONT_RIDGE_LIGHT, lc));

  // Reef lights: they wake in six staggered groups as the reef brightens
  // and every one breathes with its own phase.
  set_blend(BLEND_ADDITIVE);
  for (int j = 0; j < REEF_LIGHT_COUNT; ++j) {
    const float fj = (float)j;
    const float lit = clamp01(2.2f * light - 0.15f * (float)(j % 6));
    const float a = (0.6f + 0.4f * std::sin(2.0f * t + fj)) * (0.5f * lit + 0.08f);
    const Color rgb = hsv_color(0.45f + 0.08f * (float)(j % 5), 0.6f) & 0x00FFFFFFu;
    draw_sprite(72.0f * fj + 30.0f, 690.0f - 20.0f * std::sin(1.3f * fj), 18.0f + 10.0f * lit,
                (alpha_byte(a) << 24) | rgb);
  }

  // Motes: first every twinkling glow, then every white core; both shake.
  for (int m = 0; m < MOTE_COUNT; ++m) {
    const Mote& mote = motes[m];
    const float a = 0.55f + 0.3f * std::sin(3.0f * t + mote.phase);
    draw_sprite(mote.x + shake_offset_x, mote.y + shake_offset_y, 3.2f * mote.size,
                (alpha_byte(a) << 24) | (hsv_color(mote.hue, 0.5f) & 0x00FFFFFFu));
  }
  for (int m = 0; m < MOTE_COUNT; ++m) {
    const Mote& mote = motes[m];
    draw_disc(mote.x + shake_offset_x, mote.y + shake_offset_y, 0.5f * mote.size, MOTE_CORE_COLOR);
  }
  set_blend(BLEND_ALPHA);

  // Bubbles: rings that do not shake.
  for (int b = 0; b < BUBBLE_COUNT; ++b) {
    const Bubble& bubble = bubbles[b];
    const float e = 1.1f * bubble.size;
    draw_axes_quad(bubble.x, bubble.y, e, 0.0f, 0.0f, e, BUBBLE_COLOR, CELL_RING);
  }
}
