// One fish out of the renderer's primitives: a soft glow, a forked tail, two
// fins, an elliptical body with a lighter belly and a dark gill stripe, an
// eye with pupil and glint, a mouth or an angry face, and for the player's
// fish a glowing lure on a curved stalk. Every length is a multiple of the
// fish's radius, so one figure serves fish of every size.
#include <algorithm>
#include <cmath>

#include "reef/presentation.h"

// A CELL_DISC quad of half-extent e shows a disc of radius e x 60.5/64.
static const float DISC_DIAMETER = 2.1157024f;  // 2 x 64/60.5

static const Color BLACK = 0xFF000000u;
static const Color WHITE = 0xFFFFFFFFu;
static const Color PUPIL_COLOR = 0xFF0A1020u;
static const Color GLINT_COLOR = 0xCCFFFFFFu;
static const Color BROW_COLOR = 0xFF1A0610u;
static const Color BULB_GLOW_RGB = 0x00FFF2B0u;
static const Color BULB_DIM = 0xFFFFE9A0u;

// The fish's own frame: u from tail to snout along f, v from back to belly
// along d, both in radii, around the (shaken) centre.
struct FishFrame {
  float cx, cy;
  float fx, fy;  // forward
  float dx, dy;  // towards the belly; its y part is never negative
  float s;
};

static float frame_x(const FishFrame& k, float u, float v) {
  return k.cx + k.s * (u * k.fx + v * k.dx);
}
static float frame_y(const FishFrame& k, float u, float v) {
  return k.cy + k.s * (u * k.fy + v * k.dy);
}

static void frame_triangle(const FishFrame& k, float u0, float v0, float u1, float v1, float u2,
                           float v2, Color c0, Color c1, Color c2) {
  draw_triangle(frame_x(k, u0, v0), frame_y(k, u0, v0), frame_x(k, u1, v1), frame_y(k, u1, v1),
                frame_x(k, u2, v2), frame_y(k, u2, v2), c0, c1, c2);
}

static void frame_line(const FishFrame& k, float u0, float v0, float u1, float v1, float width,
                       Color c) {
  draw_line(frame_x(k, u0, v0), frame_y(k, u0, v0), frame_x(k, u1, v1), frame_y(k, u1, v1), width,
            c);
}

// An ellipse of CELL_DISC at P(u, v) with half-axes a along f and b along d.
static void frame_ellipse(const FishFrame& k, float u, float v, float a, float b, Color c) {
  draw_axes_quad(frame_x(k, u, v), frame_y(k, u, v), a * k.s * k.fx, a * k.s * k.fy, b * k.s * k.dx,
                 b * k.s * k.dy, c, CELL_DISC);
}

// An upright disc quad of the given full width centred on (x, y).
static void upright_disc(float x, float y, float width, Color c) {
  draw_rotated_quad(x, y, width, width, 0.0f, c, CELL_DISC);
}

void draw_fish(float x, float y, Color body, float heading, float size, Color glow, float menace,
               float swim_phase, bool has_lure, float lure_pulse) {
  FishFrame k;
  k.cx = x + shake_offset_x;
  k.cy = y + shake_offset_y;
  const float ch = std::cos(heading);
  const float sh = std::sin(heading);
  k.fx = ch;
  k.fy = sh;
  // A fish turning from right to left is mirrored, never shown upside down.
  if (ch >= 0.0f) {
    k.dx = -sh;
    k.dy = ch;
  } else {
    k.dx = sh;
    k.dy = -ch;
  }
  const float s = size;
  k.s = s;

  const float w = 0.35f * std::sin(swim_phase);  // tail swing
  const float w2 = 0.3f * w;                     // fin swing
  const Color tail = mix_color(body, BLACK, 0.25f);

  // 1. Glow along the body.
  set_blend(BLEND_ADDITIVE);
  draw_rotated_quad(k.cx, k.cy, 4.2f * s, 3.4f * s, std::atan2(sh, ch), glow, CELL_GLOW);
  set_blend(BLEND_ALPHA);

  // 2. Forked tail, notched at u = -1.3, swinging across by w.
  frame_triangle(k, -0.75f, 0.0f, -1.55f, w - 0.65f, -1.3f, w, body, tail, tail);
  frame_triangle(k, -0.75f, 0.0f, -1.3f, w, -1.55f, w + 0.65f, body, tail, tail);

  // 3, 4. Back fin and belly fin.
  frame_triangle(k, -0.3f, -0.6f, 0.25f, -0.62f, -0.55f, w2 - 1.05f, body, body, tail);
  frame_triangle(k, -0.1f, 0.55f, 0.2f, 0.55f, -0.35f, 0.9f - w2, body, body, tail);

  // 5-7. Body (semi-axes 1.12 and 0.78), belly light, gill stripe.
  frame_ellipse(k, 0.0f, 0.0f, 1.1847934f, 0.8251239f, body);
  frame_ellipse(k, 0.12f, 0.22f, 0.7f, 0.35f, mix_color(body, WHITE, 0.35f) & 0x80FFFFFFu);
  frame_ellipse(k, -0.25f, 0.0f, 0.09f, 0.62f, mix_color(body, BLACK, 0.18f));

  // 8-10. Eye white, pupil (forward with menace), glint in screen axes.
  upright_disc(frame_x(k, 0.55f, -0.18f), frame_y(k, 0.55f, -0.18f), DISC_DIAMETER * 0.24f * s,
               WHITE);
  const float ex = frame_x(k, 0.6f + 0.04f * menace, -0.16f);
  const float ey = frame_y(k, 0.6f + 0.04f * menace, -0.16f);
  upright_disc(ex, ey, 0.2750413f * s, PUPIL_COLOR);
  upright_disc(ex - 0.04f * s, ey - 0.05f * s, DISC_DIAMETER * 0.04f * s, GLINT_COLOR);

  // 11. Face: a calm mouth, or a brow across the eye and two fangs.
  if (menace <= 0.5f) {
    frame_line(k, 0.78f, 0.24f, 0.95f, 0.18f, 0.07f * s, mix_color(body, BLACK, 0.5f));
  } else {
    frame_line(k, 0.35f, -0.48f, 0.78f, -0.32f, 0.1f * s, BROW_COLOR);
    frame_triangle(k, 0.95f, 0.18f, 1.02f, 0.18f, 0.98f, 0.3f, WHITE, WHITE, WHITE);
    frame_triangle(k, 0.85f, 0.22f, 0.92f, 0.2f, 0.88f, 0.33f, WHITE, WHITE, WHITE);
  }

  // 12. Lure: a stalk arching over the head to a bulb ahead of the snout.
  if (!has_lure) return;
  const Color stalk = mix_color(body, BLACK, 0.2f);
  float nu = 0.35f;
  float nv = -0.65f;
  for (int i = 1; i <= 6; ++i) {
    const float fi = (float)i;
    const float u = 0.35f + 0.125f * fi;
    const float v = -0.65f - 0.55f * std::sin(0.15f * PI_F * fi) + 0.025f * fi;
    frame_line(k, nu, nv, u, v, 0.07f * s, stalk);
    nu = u;
    nv = v;
  }
  const float bx = frame_x(k, nu, nv);
  const float by = frame_y(k, nu, nv);
  const float q = (lure_pulse + 1.0f) * 0.5f;
  set_blend(BLEND_ADDITIVE);
  draw_sprite(bx, by, (1.0f + 0.6f * q) * s, (alpha_byte(0.2f + 0.55f * q) << 24) | BULB_GLOW_RGB);
  set_blend(BLEND_ALPHA);
  draw_disc(bx, by, 0.16f * s, mix_color(BULB_DIM, WHITE, clamp01(q)));
}
