// The 2D renderer: the vertex batch and its blend modes, the per-frame
// device state, the generated sprite atlas, the shape primitives and the
// pixel font. Everything is drawn as pre-transformed textured triangles
// sampling the one 512 x 512 atlas.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/shell.h"

// ---------------------------------------------------------------------------
// Vertex batch.

// The layout handed to the device: xyz + rhw, diffuse colour, one texture
// coordinate pair (vertex format 0x144 on Direct3D 9).
struct Vertex {
  float x;  // back-buffer pixels, already transformed
  float y;
  float z;    // always 0
  float rhw;  // always 1
  Color color;
  float u;
  float v;
};
static_assert(sizeof(Vertex) == 28, "Vertex must be 28 bytes");
static_assert(offsetof(Vertex, x) == 0, "Vertex layout");
static_assert(offsetof(Vertex, y) == 4, "Vertex layout");
static_assert(offsetof(Vertex, z) == 8, "Vertex layout");
static_assert(offsetof(Vertex, rhw) == 12, "Vertex layout");
static_assert(offsetof(Vertex, color) == 16, "Vertex layout");
static_assert(offsetof(Vertex, u) == 20, "Vertex layout");
static_assert(offsetof(Vertex, v) == 24, "Vertex layout");

const int BATCH_CAPACITY = 24576;
extern Vertex vertex_batch[BATCH_CAPACITY];
extern int batch_count;

enum BlendMode { BLEND_ALPHA = 0, BLEND_ADDITIVE = 1 };
// The blend mode last set on the device; -1 means none yet.
extern int current_blend;

// u = v = SOLID_UV samples the centre of the atlas's white block.
const float SOLID_UV = 0.5166015625f;

// Draws the queued triangles, if any, and empties the batch.
void flush_batch();
// Flushes first when fewer than n vertices fit, then returns the slot where
// the caller writes its n vertices; batch_count already includes them.
Vertex* batch_reserve(int n);
// The canvas transform with the -0.5 pixel-centre shift.
inline float to_pixel_x(float x) {
  return x * canvas_scale + (canvas_offset_x - 0.5f);
}
inline float to_pixel_y(float y) {
  return y * canvas_scale + (canvas_offset_y - 0.5f);
}
// Writes one vertex in canvas units at *v.
inline void put_vertex(Vertex* v, float x, float y, Color c, float u, float tv) {
  v->x = to_pixel_x(x);
  v->y = to_pixel_y(y);
  v->z = 0.0f;
  v->rhw = 1.0f;
  v->color = c;
  v->u = u;
  v->v = tv;
}

// Queues the axis-aligned quad (x0, y0)-(x1, y1) as TL, TR, BR, TL, BR, BL
// with texture corners (u0, v0)-(u1, v1).
void queue_rect(float x0, float y0, float x1, float y1, Color c, float u0, float v0, float u1,
                float v1);

void set_blend(int mode);
// Sets the complete 2D device state and BLEND_ALPHA; flushes first.
void begin_frame();

// ---------------------------------------------------------------------------
// Sprite atlas.

const int ATLAS_SIZE = 512;
// 512 x 512 texels, 0xAARRGGBB, rows top to bottom.
extern uint32_t atlas_pixels[ATLAS_SIZE * ATLAS_SIZE];
// True once the device texture exists (creation may fail silently).
extern bool atlas_texture;

// A rectangle of the atlas in texture coordinates.
struct AtlasCell {
  float u0, v0, u1, v1;
};
static const AtlasCell CELL_GLOW = {0.0f, 0.0f, 0.25f, 0.25f};
static const AtlasCell CELL_DISC = {0.25f, 0.0f, 0.5f, 0.25f};
static const AtlasCell CELL_RING = {0.5f, 0.0f, 0.75f, 0.25f};
// The sparkle region has no named cell in the games' vocabulary but is
// there for them to sample.
static const AtlasCell CELL_SPARKLE_REGION = {0.75f, 0.0f, 1.0f, 0.25f};

// Fills atlas_pixels (shapes, white block, glyphs) and uploads it.
void build_atlas();
// Only the texel work, without the upload.
void fill_atlas_pixels();

// ---------------------------------------------------------------------------
// Shape primitives. Canvas coordinates, current blend mode, no state change.

void draw_triangle(float x0, float y0, float x1, float y1, float x2, float y2, Color c0, Color c1,
                   Color c2);
void draw_sprite(float x, float y, float half, Color color);
void draw_disc(float x, float y, float radius, Color color);
void draw_line(float x0, float y0, float x1, float y1, float width, Color color);
void draw_rounded_rect(float x, float y, float w, float h, Color color);
void draw_rotated_quad(float x, float y, float w, float h, float angle, Color color,
                       AtlasCell cell);
void draw_axes_quad(float cx, float cy, float ax, float ay, float bx, float by, Color color,
                    AtlasCell cell);
void fill_rect(float x, float y, float w, float h, Color color);

// ---------------------------------------------------------------------------
// Pixel font.

struct Glyph {
  char ch;
  const char* rows[7];  // five characters of '#' (dot) and '.', top row first
};
const int GLYPH_COUNT = 53;
extern const Glyph GLYPHS[GLYPH_COUNT];

enum TextAlign { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
// Ink width of a text of n characters at scale size: (24 n - 4) size.
float text_width(const char* text, float size);
void draw_text(float x, float y, float size, Color color, const char* text, int align);
// A black shadow at (x + 1.5 + size, y + 1.5 + size) with 0.6 of the
// colour's alpha, then the text itself.
void draw_text_shadowed(float x, float y, float size, Color color, const char* text, int align);
