// The frame of ORIVANE: the world, then in canvas units on top of it either
// the title screen or the HUD with the ring marker and, by state, the pause
// panel or an end-of-round panel. All texts are upper case with a drop
// shadow.
#include <cmath>
#include <cstdio>

#include "flight/presentation.h"

static const Color PANEL_COLOR = 0xB0102030u;
static const Color TITLE_PANEL_COLOR = 0x60102030u;
static const Color WARM_TEXT = 0xFFFFF2B0u;
static const Color PALE_TEXT = 0xFFCFE6F5u;
static const Color WHITE = 0xFFFFFFFFu;
static const float PANEL_DELAY = 0.7f;
static const float PROMPT_DELAY = 1.2f;
static const float CLOCK_WARNING = 8.0f;

void split_time(float t, int* minutes, double* seconds) {
  // Rounding to tenths before the split carries 59.96 s into the next
  // minute instead of showing 0:60.0.
  const long tenths = (long)std::floor((double)t * 10.0 + 0.5);
  *minutes = (int)(tenths / 600);
  *seconds = (double)(tenths % 600) / 10.0;
}

Color clock_color() {
  if (time_left >= CLOCK_WARNING) return WHITE;
  const float k = clamp01((std::sin(10.0f * shell_clock) + 1.0f) * 0.5f);
  return mix_color(WHITE, 0xFFFF6A50u, k);
}

// A panel is wide enough for its widest line with 47 to spare on either
// side, what the end panels leave around their prompt: the title panel for
// its second line (972 wide), the controls panel for its line (1078), the
// win panel for its title (836); each about the canvas's centre line.
void draw_title() {
  draw_rounded_rect(107.0f, 120.0f, 1066.0f, 250.0f, TITLE_PANEL_COLOR);
  draw_text(645.5f, 155.5f, 4.0f, 0x80000000u, "ORIVANE", ALIGN_CENTER);
  draw_text(640.0f, 150.0f, 4.0f, WHITE, "ORIVANE", ALIGN_CENTER);
  draw_text_shadowed(640.0f, 282.0f, 0.9f, 0xFFE8F4FFu, "FLY A PAPER PLANE THROUGH TWENTY RINGS",
                     ALIGN_CENTER);
  draw_text_shadowed(640.0f, 318.0f, 0.7f, PALE_TEXT,
                     "EVERY RING ADDS TIME. KEEP CLEAR OF THE SEA AND THE HILLS.", ALIGN_CENTER);
  draw_text_shadowed(640.0f, 520.0f, 1.1f, prompt_color(), "TAP OR PRESS ENTER TO FLY",
                     ALIGN_CENTER);
  draw_rounded_rect(54.0f, 580.0f, 1172.0f, 60.0f, TITLE_PANEL_COLOR);
  draw_text_shadowed(640.0f, 600.0f, 0.6f, WHITE,
                     "STICK OR ARROWS: STEER AND CLIMB   BOOST: SPACE   OR HOLD A FINGER TO STEER",
                     ALIGN_CENTER);
  if (best_time > 0.0f) {
    char text[96];
    int m = 0;
    double s = 0.0;
    split_time(best_time, &m, &s);
    std::snprintf(text, sizeof text, "BEST %d:%04.1f", m, s);
    draw_text_shadowed(1250.0f, 680.0f, 0.7f, WHITE, text, ALIGN_RIGHT);
  }
}

void marker_direction(const float clip[4], float* dx, float* dy) {
  const float w = clip[3];
  float vx;
  float vy;
  if (w >= PROJECT_MIN_W) {
    // In front: from the centre toward the projected point.
    vx = (clip[0] / w + 1.0f) * 640.0f - 640.0f;
    vy = (1.0f - clip[1] / w) * 360.0f - 360.0f;
  } else {
    // Behind (or beside) the camera: the position X / W, Y / W lands
    // mirrored through the centre, so its mirrored offset is the way to
    // turn. That offset points along (640 X, -360 Y) for any W below 0,
    // and taking it undivided keeps a W of 0 harmless.
    vx = 640.0f * clip[0];
    vy = -360.0f * clip[1];
  }
  const float len2 = vx * vx + vy * vy;
  if (len2 <= 1e-12f) {
    // Straight behind: point down, toward a turn-about.
    *dx = 0.0f;
    *dy = 1.0f;
    return;
  }
  const float inv = 1.0f / std::sqrt(len2);
  *dx = vx * inv;
  *dy = vy * inv;
}

void draw_ring_marker() {
  if (next_ring < 0 || next_ring >= RING_COUNT) return;
  const Ring& r = rings[next_ring];
  float clip[4];
  project_clip(r.x, r.y, r.z, clip);
  float sx = 0.0f;
  float sy = 0.0f;
  if (project_point(r.x, r.y, r.z, &sx, &sy) && sx > MARKER_LABEL_LEFT && sx < MARKER_LABEL_RIGHT &&
      sy > MARKER_LABEL_TOP && sy < MARKER_LABEL_BOTTOM) {
    const float ex = r.x - plane.pos.x;
    const float ey = r.y - plane.pos.y;
    const float ez = r.z - plane.pos.z;
    char text[64];
    std::snprintf(text, sizeof text, "%dM", (int)std::sqrt(ex * ex + ey * ey + ez * ez));
    draw_text_shadowed(sx, sy - 20.0f, 0.6f, WARM_TEXT, text, ALIGN_CENTER);
    return;
  }
  float dx = 0.0f;
  float dy = 0.0f;
  marker_direction(clip, &dx, &dy);
  const float t = std::fmin(290.0f / std::fmax(std::fabs(dy), 0.001f),
                            580.0f / std::fmax(std::fabs(dx), 0.001f));
  const float px = 640.0f + dx * t;
  const float py = 360.0f + dy * t;
  const Color c = alpha_bits(0.7f + 0.3f * std::sin(8.0f * shell_clock)) | 0xFFD27Fu;
  const float nx = -dy * 22.0f;
  const float ny = dx * 22.0f;
  draw_triangle(px + 30.0f * dx, py + 30.0f * dy, px - 14.0f * dx + nx, py - 14.0f * dy + ny,
                px - 14.0f * dx - nx, py - 14.0f * dy - ny, c, c, c);
}

void draw_hud() {
  char text[64];
  draw_rounded_rect(16.0f, 12.0f, 1248.0f, 56.0f, 0x40000000u);
  std::snprintf(text, sizeof text, "RINGS %d/%d", (int)next_ring, RING_COUNT);
  draw_text_shadowed(36.0f, 26.0f, 1.0f, WHITE, text, ALIGN_LEFT);
  std::snprintf(text, sizeof text, "%.1f", (double)time_left);
  draw_text_shadowed(640.0f, 22.0f, 1.4f, clock_color(), text, ALIGN_CENTER);
  draw_text_shadowed(1044.0f, 26.0f, 0.8f, WARM_TEXT, "BOOST", ALIGN_RIGHT);
  draw_rounded_rect(1058.0f, 24.0f, 186.0f, 30.0f, 0x70000000u);
  if (plane.boost_energy > 0.01f) {
    draw_rounded_rect(1061.0f, 27.0f, 180.0f * std::fmin(1.0f, plane.boost_energy), 24.0f,
                      0xFFFFD27Fu);
  }
  if (next_ring < RING_COUNT) draw_ring_marker();
}

void draw_state_panel() {
  char text[96];
  int m = 0;
  double s = 0.0;
  if (game_state == STATE_PAUSED) {
    draw_rounded_rect(260.0f, 250.0f, 760.0f, 200.0f, PANEL_COLOR);
    draw_text_shadowed(640.0f, 290.0f, 2.0f, WHITE, "PAUSED", ALIGN_CENTER);
    draw_text_shadowed(640.0f, 380.0f, 0.8f, PALE_TEXT, "TAP OR PRESS ENTER TO FLY ON",
                       ALIGN_CENTER);
  } else if (game_state == STATE_CRASHED || game_state == STATE_OUT_OF_TIME) {
    if (state_time <= PANEL_DELAY) return;
    draw_rounded_rect(260.0f, 210.0f, 760.0f, 280.0f, PANEL_COLOR);
    draw_text_shadowed(640.0f, 244.0f, 2.2f, 0xFFFFB0A0u,
                       game_state == STATE_CRASHED ? "CRASHED!" : "OUT OF TIME", ALIGN_CENTER);
    split_time(flight_time, &m, &s);
    std::snprintf(text, sizeof text, "%d OF %d RINGS IN %d:%04.1f", (int)next_ring, RING_COUNT, m,
                  s);
    draw_text_shadowed(640.0f, 340.0f, 1.0f, WHITE, text, ALIGN_CENTER);
    if (state_time > PROMPT_DELAY) {
      draw_text_shadowed(640.0f, 420.0f, 0.9f, prompt_color(), "TAP OR PRESS ENTER TO FLY AGAIN",
                         ALIGN_CENTER);
    }
  } else if (game_state == STATE_WON) {
    if (state_time <= PANEL_DELAY) return;
    draw_rounded_rect(175.0f, 200.0f, 930.0f, 300.0f, PANEL_COLOR);
    draw_text_shadowed(640.0f, 234.0f, 2.2f, WARM_TEXT, "ALL RINGS FLOWN!", ALIGN_CENTER);
    int bm = 0;
    double bs = 0.0;
    split_time(flight_time, &m, &s);
    split_time(best_time, &bm, &bs);
    std::snprintf(text, sizeof text, "TIME %d:%04.1f     BEST %d:%04.1f", m, s, bm, bs);
    draw_text_shadowed(640.0f, 330.0f, 1.0f, WHITE, text, ALIGN_CENTER);
    std::snprintf(text, sizeof text, "%.1f SECONDS TO SPARE", (double)time_left);
    draw_text_shadowed(640.0f, 378.0f, 0.8f, PALE_TEXT, text, ALIGN_CENTER);
    if (state_time > PROMPT_DELAY) {
      draw_text_shadowed(640.0f, 440.0f, 0.9f, prompt_color(), "TAP OR PRESS ENTER TO FLY AGAIN",
                         ALIGN_CENTER);
    }
  }
}

void game_render() {
  draw_world();
  if (game_state == STATE_TITLE) {
    draw_title();
    return;
  }
  draw_hud();
  draw_state_panel();
}
