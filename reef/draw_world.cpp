// The living things of the reef: the jellies, the school in the colours that
// tell prey from danger, the player's fish with its aura and lure, and the
// particle pool. Everything here reads the world records and changes none.
#include <algorithm>
#include <cmath>

#include "reef/presentation.h"

static const float DANGER_RATIO = 1.1f;  // bigger than this can swallow the player
static const float PREY_RATIO = 0.9f;    // smaller than this can be eaten

static const Color DANGER_GLOW_RGB = 0x00FF4060u;
static const Color NEUTRAL_BODY = 0xFFF2D485u;
static const Color NEUTRAL_GLOW = 0x4DFFD27Fu;

static const Color PLAYER_BODY = 0xFF8FF2FFu;
static const Color PLAYER_GLOW = 0x8CBFF8FFu;
static const Color AURA_RGB = 0x007FE8FFu;

static const Color JELLY_EYE_COLOR = 0xFF201030u;
static const float JELLY_EYE_WIDTH = 0.21157025f;  // a disc of radius 0.1 S
static const int TENTACLE_COUNT = 5;
static const int TENTACLE_BLOBS = 9;

float growth_fraction(float size) {
  return clamp01((size - START_SIZE) / GLOW_SPAN);
}

static Color with_alpha(Color c, uint32_t a) {
  return (c & 0x00FFFFFFu) | (a << 24);
}

FishLook fish_look(const Fish& f, bool threat_colours) {
  FishLook look;
  const float r = f.size / player.size;
  if (threat_colours && r > DANGER_RATIO) {
    // Can swallow the player: red to pink, a throbbing glow, the angry face.
    look.body = hsv_color_value(0.97f + 0.08f * f.hue, 0.65f, 0.95f);
    const float a = 0.45f + 0.15f * std::sin(6.0f * shell_clock + f.swim_phase);
    look.glow = (alpha_byte(a) << 24) | DANGER_GLOW_RGB;
    look.menace = 1.0f;
  } else if (threat_colours && r >= PREY_RATIO) {
    // Too close in size to eat or to be eaten by.
    look.body = NEUTRAL_BODY;
    look.glow = NEUTRAL_GLOW;
    look.menace = 0.0f;
  } else {
    // Prey, and every fish on the title screen: orange to green.
    look.body = hsv_color(0.13f + 0.2f * f.hue, 0.6f);
    look.glow = with_alpha(hsv_color(0.13f + 0.2f * f.hue, 0.7f), 0x59u);
    look.menace = 0.0f;
  }
  return look;
}

// A jelly never tilts: every quad is upright and the tentacle blobs are
// axis-aligned glows. The bell widens as it flattens with the pulse.
static void draw_jelly(const Jelly& j) {
  const float jx = j.x + shake_offset_x;
  const float jy = j.y + shake_offset_y;
  const float sz = j.size;
  const float p = std::sin(2.2f * j.phase);
  const float wb = sz * (1.0f + 0.12f * p);
  const float hb = sz * (0.75f - 0.1f * p);

  set_blend(BLEND_ADDITIVE);
  draw_rotated_quad(jx, jy, 4.8f * sz, 4.8f * sz, 0.0f, with_alpha(hsv_color(j.hue, 0.6f), 0x59u),
                    CELL_GLOW);
  const Color tentacle = hsv_color(j.hue, 0.5f);
  for (int k = 0; k < TENTACLE_COUNT; ++k) {
    const float fk = (float)k;
    for (int i = 0; i < TENTACLE_BLOBS; ++i) {
      const float fi = (float)i;
      const float bx = jx + 0.35f * sz * (fk - 2.0f) +
                       std::sin(0.6f * fi + 3.0f * j.phase + fk) * (3.0f + 1.3f * fi);
      const float by = jy + sz * (0.2f + 0.22f * fi);
      draw_sprite(bx, by, 6.0f - 0.4f * fi, with_alpha(tentacle, alpha_byte(0.5f - 0.045f * fi)));
    }
  }
  set_blend(BLEND_ALPHA);

  draw_rotated_quad(jx, jy, 2.1f * wb, 2.1f * hb, 0.0f, with_alpha(hsv_color(j.hue, 0.45f), 0xBFu),
                    CELL_DISC);
  draw_rotated_quad(jx, jy - 0.15f * hb, 1.4f * wb, 1.1f * hb, 0.0f,
                    with_alpha(hsv_color(j.hue, 0.25f), 0x80u), CELL_DISC);
  draw_rotated_quad(jx, jy + 0.55f * hb, 2.0f * wb, 0.5f * hb, 0.0f,
                    with_alpha(hsv_color_value(j.hue, 0.5f, 0.9f), 0xD9u), CELL_DISC);
  const float eye = JELLY_EYE_WIDTH * sz;
  draw_rotated_quad(jx - 0.35f * wb, jy - 0.2f * hb, eye, eye, 0.0f, JELLY_EYE_COLOR, CELL_DISC);
  draw_rotated_quad(jx + 0.35f * wb, jy - 0.2f * hb, eye, eye, 0.0f, JELLY_EYE_COLOR, CELL_DISC);
}

void draw_world(bool threat_colours) {
  for (int j = 0; j < JELLY_CAPACITY; ++j) {
    if (jellies[j].active) draw_jelly(jellies[j]);
  }
  for (int i = 0; i < FISH_CAPACITY; ++i) {
    const Fish& f = fish[i];
    if (!f.active) continue;
    const FishLook look = fish_look(f, threat_colours);
    draw_fish(f.x, f.y, look.body, f.heading, f.size, look.glow, look.menace, f.swim_phase, false,
              0.0f);
  }
}

void draw_player() {
  // After a sting the fish blinks at 5 Hz, hidden half of the time.
  if (player.hurt_time > 0.0f && std::fmod(player.hurt_time, 0.2f) < 0.1f) return;
  const float g = growth_fraction(player.size);

  set_blend(BLEND_ADDITIVE);
  draw_sprite(player.x + shake_offset_x, player.y + shake_offset_y, (4.5f + 3.0f * g) * player.size,
              (alpha_byte(0.25f + 0.15f * g) << 24) | AURA_RGB);
  set_blend(BLEND_ALPHA);

  // The lure shines fully exactly when a dash is available.
  const float lure_pulse = player.dash_cooldown <= 0.0f ? 1.0f : 0.0f;
  draw_fish(player.x, player.y, PLAYER_BODY, player.heading, player.size, PLAYER_GLOW, 0.0f,
            player.swim_phase, true, lure_pulse);
}

void draw_particles() {
  set_blend(BLEND_ADDITIVE);
  for (int i = 0; i < PARTICLE_CAPACITY; ++i) {
    const Particle& pt = particles[i];
    if (pt.life <= 0.0f) continue;
    // Born at 1.5 times its size and 0.9 alpha, it shrinks to half and fades out.
    const float t = pt.life / pt.max_life;
    draw_sprite(pt.x + shake_offset_x, pt.y + shake_offset_y, (t + 0.5f) * pt.size,
                (alpha_byte(0.9f * t) << 24) | (pt.color & 0x00FFFFFFu));
  }
  set_blend(BLEND_ALPHA);
}
