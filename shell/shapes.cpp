// The shape primitives: each queues one triangle or a few quads into the
// batch, in canvas units, with the current blend mode.
#include <cmath>

#include "shell/renderer.h"

// Queues a quad as TL, TR, BR, TL, BR, BL with the cell's texture corners.
static void put_quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                     Color c, float u0, float v0, float u1, float v1) {
  Vertex* v = batch_reserve(6);
  put_vertex(v + 0, x0, y0, c, u0, v0);
  put_vertex(v + 1, x1, y1, c, u1, v0);
  put_vertex(v + 2, x2, y2, c, u1, v1);
  put_vertex(v + 3, x0, y0, c, u0, v0);
  put_vertex(v + 4, x2, y2, c, u1, v1);
  put_vertex(v + 5, x3, y3, c, u0, v1);
}

void queue_rect(float xa, float ya, float xb, float yb, Color c, float u0, float v0, float u1,
                float v1) {
  put_quad(xa, ya, xb, ya, xb, yb, xa, yb, c, u0, v0, u1, v1);
}

void draw_triangle(float x0, float y0, float x1, float y1, float x2, float y2, Color c0, Color c1,
                   Color c2) {
  Vertex* v = batch_reserve(3);
  put_vertex(v + 0, x0, y0, c0, SOLID_UV, SOLID_UV);
  put_vertex(v + 1, x1, y1, c1, SOLID_UV, SOLID_UV);
  put_vertex(v + 2, x2, y2, c2, SOLID_UV, SOLID_UV);
}

void draw_sprite(float x, float y, float half, Color color) {
  queue_rect(x - half, y - half, x + half, y + half, color, CELL_GLOW.u0, CELL_GLOW.v0,
             CELL_GLOW.u1, CELL_GLOW.v1);
}

// The disc cell's rim lies at 60.5 of its 64 texels.
static const float DISC_EXTENT = 1.0578512f;

void draw_disc(float x, float y, float radius, Color color) {
  const float e = radius * DISC_EXTENT;
  queue_rect(x - e, y - e, x + e, y + e, color, CELL_DISC.u0, CELL_DISC.v0, CELL_DISC.u1,
             CELL_DISC.v1);
}

void draw_line(float x0, float y0, float x1, float y1, float width, Color color) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float l2 = dx * dx + dy * dy;
  float nx = 0.0f, ny = 0.0f;
  if (l2 > 1e-12f) {
    const float l = std::sqrt(l2);
    nx = width * 0.5f * (dy / l);
    ny = width * 0.5f * (-dx / l);
  }
  put_quad(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, color, SOLID_UV,
           SOLID_UV, SOLID_UV, SOLID_UV);
}

void draw_rounded_rect(float x, float y, float w, float h, Color color) {
  float rr = (w < h ? w : h) * 0.5f;
  if (rr > 20.0f) rr = 20.0f;
  const float xs[4] = {x, x + rr, x + w - rr, x + w};
  const float ys[4] = {y, y + rr, y + h - rr, y + h};
  const float us[4] = {4.0f / 512.0f, 24.0f / 512.0f, 104.0f / 512.0f, 124.0f / 512.0f};
  const float vs[4] = {388.0f / 512.0f, 408.0f / 512.0f, 488.0f / 512.0f, 508.0f / 512.0f};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      queue_rect(xs[i], ys[j], xs[i + 1], ys[j + 1], color, us[i], vs[j], us[i + 1], vs[j + 1]);
    }
  }
}

void draw_rotated_quad(float x, float y, float w, float h, float angle, Color color,
                       AtlasCell cell) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float hw = w * 0.5f;
  const float hh = h * 0.5f;
  // Local (lx, ly) lands at (x + lx c - ly s, y + lx s + ly c).
  const float ax = hw * c, ay = hw * s;   // along the length
  const float bx = -hh * s, by = hh * c;  // across it
  put_quad(x - ax - bx, y - ay - by, x + ax - bx, y + ay - by, x + ax + bx, y + ay + by,
           x - ax + bx, y - ay + by, color, cell.u0, cell.v0, cell.u1, cell.v1);
}

void draw_axes_quad(float cx, float cy, float ax, float ay, float bx, float by, Color color,
                    AtlasCell cell) {
  put_quad(cx - ax - bx, cy - ay - by, cx + ax - bx, cy + ay - by, cx + ax + bx, cy + ay + by,
           cx - ax + bx, cy - ay + by, color, cell.u0, cell.v0, cell.u1, cell.v1);
}

void fill_rect(float x, float y, float w, float h, Color color) {
  queue_rect(x, y, x + w, y + h, color, SOLID_UV, SOLID_UV, SOLID_UV, SOLID_UV);
}
