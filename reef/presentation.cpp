// The reef's drawing hook: the layers of each game state, back to front, the
// screen shake, and the text and panel layer: the title screen with its
// demo fish, the HUD with the combo counter, and the panels of the paused,
// won and swallowed states.
#include "reef/presentation.h"

#include <cmath>
#include <cstdio>

float shake_offset_x = 0.0f;
float shake_offset_y = 0.0f;

// The reef's text colours.
static const Color TEXT_BRIGHT = 0xFFE8FBFFu;
static const Color TEXT_SOFT = 0xFFBFEFFFu;
static const Color TEXT_HINT = 0xFF9FCFDFu;
static const Color WARM_WHITE = 0xFFFFF2B0u;
static const Color WARM_WHITE_RGB = 0x00FFF2B0u;
static const Color PANEL_COLOR = 0x99000A18u;
static const Color METER_BACK = 0x80000000u;

void update_shake_offsets() {
  shake_offset_x = 0.0f;
  shake_offset_y = 0.0f;
  if (shake > 0.0f) {
    // Two draws, the y offset first; each uniform in [-shake, +shake).
    const uint32_t r1 = rng_next();
    const uint32_t r2 = rng_next();
    const float scale = 1.0f / 8388608.0f;  // 2^-23
    shake_offset_y = (float)(r1 >> 8) * shake * scale - shake;
    shake_offset_x = (float)(r2 >> 8) * shake * scale - shake;
  }
}

void draw_title_screen() {
  const float t = shell_clock;

  set_blend(BLEND_ADDITIVE);
  draw_sprite(640.0f, 230.0f, 420.0f, 0x2E7FE8FFu);
  set_blend(BLEND_ALPHA);

  // The title: three soft glow copies, a shadow, the title itself.
  draw_text(637.0f, 183.0f, 4.0f, 0x407FE8FFu, "MARIVELL", ALIGN_CENTER);
  draw_text(640.0f, 183.0f, 4.0f, 0x407FE8FFu, "MARIVELL", ALIGN_CENTER);
  draw_text(643.0f, 183.0f, 4.0f, 0x407FE8FFu, "MARIVELL", ALIGN_CENTER);
  draw_text(645.5f, 185.5f, 4.0f, 0x80000000u, "MARIVELL", ALIGN_CENTER);
  draw_text(640.0f, 180.0f, 4.0f, TEXT_BRIGHT, "MARIVELL", ALIGN_CENTER);

  draw_text_shadowed(640.0f, 312.0f, 0.9f, TEXT_SOFT, "GROW UNTIL YOUR LIGHT FILLS THE REEF",
                     ALIGN_CENTER);

  // The demo fish swims to and fro, facing the way it moves, with its lure
  // lit and no blinking. The player record is posed for the one draw and
  // put back as it was.
  const Player saved = player;
  player.x = 640.0f + 120.0f * std::sin(0.7f * t);
  player.y = 430.0f + 16.0f * std::sin(1.3f * t);
  player.size = 30.0f;
  player.heading = std::cos(0.7f * t) > 0.0f ? 0.0f : PI_F;
  player.swim_phase = 6.0f * t;
  player.dash_cooldown = 0.0f;
  player.hurt_time = 0.0f;
  draw_player();
  player = saved;

  draw_text_shadowed(640.0f, 540.0f, 1.1f, prompt_color(), "TAP OR PRESS ENTER TO SWIM",
                     ALIGN_CENTER);
  draw_text_shadowed(640.0f, 600.0f, 0.7f, TEXT_HINT,
                     "STICK OR ARROWS: SWIM    DASH: SPACE    HOLD A FINGER TO STEER",
                     ALIGN_CENTER);
  draw_text_shadowed(640.0f, 636.0f, 0.7f, TEXT_HINT,
                     "EAT SMALLER GLOWS  -  FLEE BIGGER ONES  -  MIND THE JELLIES", ALIGN_CENTER);
  if (best_score >= 1) {
    char best[40];
    std::snprintf(best, sizeof best, "BEST %d", (int)best_score);
    draw_text_shadowed(1250.0f, 680.0f, 0.7f, TEXT_HINT, best, ALIGN_RIGHT);
  }
}

void draw_hud() {
  const float g = growth_fraction(player.size);
  char text[64];

  draw_rounded_rect(16.0f, 12.0f, 1248.0f, 50.0f, 0x55001020u);
  std::snprintf(text, sizeof text, "SCORE %d", (int)score);
  draw_text_shadowed(36.0f, 23.0f, 1.0f, TEXT_BRIGHT, text, ALIGN_LEFT);

  // GLOW: an aqua-to-warm fill over a dark back, ticks at the fifths.
  draw_text_shadowed(390.0f, 25.0f, 0.8f, TEXT_SOFT, "GLOW", ALIGN_RIGHT);
  draw_rounded_rect(410.0f, 24.0f, 460.0f, 26.0f, METER_BACK);
  if (g > 0.01f) {
    draw_rounded_rect(413.0f, 27.0f, 454.0f * g, 20.0f, mix_color(0xFF7FE8FFu, WARM_WHITE, g));
  }
  const float ticks[4] = {502.0f, 594.0f, 686.0f, 778.0f};
  for (float x : ticks) fill_rect(x, 26.0f, 2.0f, 22.0f, 0x60FFFFFFu);

  // DASH: full and warm when ready, a grey fill growing while it recharges.
  // Fills narrower than 1 % of the bar are left out.
  const bool ready = player.dash_cooldown <= 0.0f;
  draw_text_shadowed(1070.0f, 25.0f, 0.8f, ready ? WARM_WHITE : 0xFF7F9FAFu, "DASH", ALIGN_RIGHT);
  draw_rounded_rect(1084.0f, 24.0f, 160.0f, 26.0f, METER_BACK);
  if (ready) {
    draw_rounded_rect(1087.0f, 27.0f, 154.0f, 20.0f, WARM_WHITE);
  } else if (player.dash_cooldown < 1.287f) {
    draw_rounded_rect(1087.0f, 27.0f, 154.0f * (1.0f - player.dash_cooldown / DASH_COOLDOWN), 20.0f,
                      0xFF5F7F8Fu);
  }

  // The combo floats above the fish's stored position (no shake) and fades
  // out in the last second of its window.
  if (combo >= 2 && combo_timer > 0.0f) {
    std::snprintf(text, sizeof text, "COMBO X%d", (int)combo);
    draw_text_shadowed(player.x, player.y - 2.2f * player.size - 30.0f, 0.8f,
                       (alpha_byte(combo_timer) << 24) | WARM_WHITE_RGB, text, ALIGN_CENTER);
  }
}

void draw_state_panel() {
  char text[80];
  if (game_state == STATE_PAUSED) {
    draw_rounded_rect(280.0f, 250.0f, 720.0f, 200.0f, PANEL_COLOR);
    draw_text_shadowed(640.0f, 290.0f, 2.0f, TEXT_BRIGHT, "PAUSED", ALIGN_CENTER);
    draw_text_shadowed(640.0f, 380.0f, 0.8f, TEXT_SOFT, "TAP OR PRESS ENTER TO GO ON",
                       ALIGN_CENTER);
  } else if (game_state == STATE_SWALLOWED) {
    if (!(state_time > 0.6f)) return;
    draw_rounded_rect(280.0f, 200.0f, 720.0f, 300.0f, PANEL_COLOR);
    draw_text_shadowed(640.0f, 236.0f, 2.2f, 0xFFFF9FB0u, "SWALLOWED!", ALIGN_CENTER);
    std::snprintf(text, sizeof text, "SCORE %d     BEST %d", (int)score, (int)best_score);
    draw_text_shadowed(640.0f, 330.0f, 1.0f, TEXT_BRIGHT, text, ALIGN_CENTER);
    std::snprintf(text, sizeof text, "YOU ATE %d FISH AND REACHED %d%% GLOW", (int)fish_eaten,
                  (int)(growth_fraction(player.size) * 100.0f));
    draw_text_shadowed(640.0f, 378.0f, 0.7f, TEXT_SOFT, text, ALIGN_CENTER);
    if (state_time > END_RESTART_DELAY) {
      draw_text_shadowed(640.0f, 440.0f, 0.9f, prompt_color(), "TAP OR PRESS ENTER TO TRY AGAIN",
                         ALIGN_CENTER);
    }
  } else if (game_state == STATE_WON) {
    if (!(state_time > 0.8f)) return;
    // Wide enough for its title (836) with the 27 to spare on either side
    // that the swallowed panel leaves around its prompt.
    draw_rounded_rect(195.0f, 190.0f, 890.0f, 320.0f, PANEL_COLOR);
    draw_text_shadowed(640.0f, 226.0f, 2.2f, WARM_WHITE, "THE REEF IS LIT!", ALIGN_CENTER);
    std::snprintf(text, sizeof text, "SCORE %d     BEST %d", (int)score, (int)best_score);
    draw_text_shadowed(640.0f, 320.0f, 1.0f, TEXT_BRIGHT, text, ALIGN_CENTER);
    const int s = (int)play_time;
    std::snprintf(text, sizeof text, "%d FISH IN %d:%02d", (int)fish_eaten, s / 60, s % 60);
    draw_text_shadowed(640.0f, 368.0f, 0.8f, TEXT_SOFT, text, ALIGN_CENTER);
    if (state_time > END_RESTART_DELAY) {
      draw_text_shadowed(640.0f, 440.0f, 0.9f, prompt_color(), "TAP OR PRESS ENTER TO SWIM AGAIN",
                         ALIGN_CENTER);
    }
  }
}

void game_render() {
  update_shake_offsets();
  draw_scenery();
  if (game_state == STATE_TITLE) {
    draw_world(false);
    draw_particles();
    draw_title_screen();
    return;
  }
  draw_world(true);
  // A swallowed fish is gone from the picture.
  if (game_state != STATE_SWALLOWED) draw_player();
  draw_particles();
  draw_hud();
  draw_state_panel();
}
