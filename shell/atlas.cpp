// The sprite atlas: five soft white shapes, a block of opaque white and the
// pixel font, computed texel by texel at start-up and uploaded once.
#include <cmath>
#include <cstring>

#include "shell/platform.h"
#include "shell/renderer.h"

uint32_t atlas_pixels[ATLAS_SIZE * ATLAS_SIZE];
bool atlas_texture = false;

static float clamp01(float a) {
  return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
}

// White with the opacity in alpha: transparent texels stay white so that
// linear filtering at a shape's edge never darkens its tint.
static uint32_t white_texel(float a) {
  const uint32_t alpha = (uint32_t)(int)(a * 255.0f + 0.5f);
  return (alpha << 24) | 0x00FFFFFFu;
}

static void put(int x, int y, uint32_t texel) {
  atlas_pixels[y * ATLAS_SIZE + x] = texel;
}

static void fill_shape_cells() {
  for (int j = 0; j < 128; ++j) {
    for (int i = 0; i < 128; ++i) {
      const float dx = (float)i - 63.5f;
      const float dy = (float)j - 63.5f;
      const float d2 = dx * dx + dy * dy;
      const float r = std::sqrt(d2);
      const float q = d2 / 4096.0f;

      // Glow: a gaussian reaching 0 at r = 64.
      const float glow = clamp01((std::exp(-4.5f * q) - 0.011108996f) * 1.0112338f);
      put(i, j, white_texel(glow));

      // Disc: solid to radius 60 with a one-texel soft rim.
      const float disc = d2 <= 3660.25f ? clamp01(60.5f - r) : 0.0f;
      put(128 + i, j, white_texel(disc));

      // Ring: radius 51.5 to 60.5 with one-texel soft edges.
      float ring = 0.0f;
      if (d2 >= 2652.25f && d2 <= 3660.25f) {
        const float outer = 60.5f - r;
        const float inner = r - 51.5f;
        ring = (outer < 1.0f ? outer : 1.0f) * (inner < 1.0f ? inner : 1.0f);
      }
      put(256 + i, j, white_texel(ring));

      // Sparkle: two thin streaks over a small core.
      float sparkle = 0.0f;
      if (d2 < 4096.0f) {
        const float ax = std::fabs(dx) / 64.0f;
        const float ay = std::fabs(dy) / 64.0f;
        sparkle = clamp01((1.0f - ax) * std::exp(-900.0f * ay * ay) +
                          (1.0f - ay) * std::exp(-900.0f * ax * ax) + std::exp(-40.0f * q));
      }
      put(384 + i, j, white_texel(sparkle));

      // Panel: a square with rounded corners, edge 60.5 from the centre.
      const float px = std::fabs(dx) - 40.0f > 0.0f ? std::fabs(dx) - 40.0f : 0.0f;
      const float py = std::fabs(dy) - 40.0f > 0.0f ? std::fabs(dy) - 40.0f : 0.0f;
      const float panel = clamp01(20.5f - std::sqrt(px * px + py * py));
      put(i, 384 + j, white_texel(panel));
    }
  }
}

static void fill_white_block() {
  for (int y = 256; y < 272; ++y) {
    for (int x = 256; x < 272; ++x) put(x, y, 0xFFFFFFFFu);
  }
}

static void fill_glyphs() {
  for (int g = 0; g < GLYPH_COUNT; ++g) {
    const int c = (unsigned char)GLYPHS[g].ch;
    const int cell_x = 32 * ((c - 32) % 16);
    const int cell_y = 128 + 32 * ((c - 32) / 16);
    for (int k = 0; k < 7; ++k) {
      for (int i = 0; i < 5; ++i) {
        if (GLYPHS[g].rows[k][i] != '#') continue;
        for (int ty = 0; ty < 4; ++ty) {
          for (int tx = 0; tx < 4; ++tx) {
            put(cell_x + 6 + 4 * i + tx, cell_y + 2 + 4 * k + ty, 0xFFFFFFFFu);
          }
        }
      }
    }
  }
}

void fill_atlas_pixels() {
  std::memset(atlas_pixels, 0, sizeof atlas_pixels);
  fill_shape_cells();
  fill_white_block();
  fill_glyphs();
}

void build_atlas() {
  fill_atlas_pixels();
  atlas_texture = platform_texture_create();
  if (!atlas_texture) return;
  int pitch = 0;
  uint8_t* bits = platform_texture_lock(&pitch);
  if (bits == nullptr) return;
  for (int y = 0; y < ATLAS_SIZE; ++y) {
    std::memcpy(bits + (size_t)y * (size_t)pitch, atlas_pixels + y * ATLAS_SIZE,
                ATLAS_SIZE * sizeof(uint32_t));
  }
  platform_texture_unlock();
}
