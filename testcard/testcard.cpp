// The shell's test card: a tiny game whose three hooks exercise everything a
// platform backend must get right. It shows every atlas cell, every shape
// primitive and a line of text, each in alpha and additive blending, a row of
// key cells that light while a key is held, the pointer, and it plays a short
// tone for every first key press.
#include "testcard/testcard.h"

#include <cstdio>

#include "shell/audio.h"
#include "shell/keys.h"
#include "shell/renderer.h"

TestCardState testcard;

void game_init() {
  testcard.steps = 0;
  testcard.tones = 0;
  testcard.presses = 0;
}

void game_update(float dt) {
  (void)dt;
  testcard.steps++;
  for (int k = 0; k < 256; ++k) {
    if (input.key_pressed[k]) {
      testcard.presses++;
      testcard.last_pressed = k;
      // One sine tone per first press; the pitch follows the key code so
      // that a capture can tell keys apart.
      play_tone(WAVE_SINE, TESTCARD_TONE_BASE + 4.0f * (float)k,
                TESTCARD_TONE_BASE + 4.0f * (float)k, TESTCARD_TONE_SECONDS, 0.4f, 0.0f, 0.004f);
      testcard.tones++;
    }
  }
  if (input.pointer_pressed) testcard.clicks++;
}

static void draw_cells_row(float y, Color tint) {
  const AtlasCell cells[4] = {CELL_GLOW, CELL_DISC, CELL_RING, CELL_SPARKLE_REGION};
  for (int i = 0; i < 4; ++i) {
    draw_rotated_quad(100.0f + 140.0f * (float)i, y, 120.0f, 120.0f, 0.0f, tint, cells[i]);
  }
  // The font rows and the panel region, sampled as they lie in the atlas.
  draw_rotated_quad(760.0f, y, 240.0f, 60.0f, 0.0f, tint, AtlasCell{0.0f, 0.25f, 1.0f, 0.375f});
  draw_rounded_rect(900.0f, y - 60.0f, 160.0f, 120.0f, tint);
  fill_rect(1100.0f, y - 60.0f, 120.0f, 120.0f, tint);
}

static void draw_primitives_row(float y, Color c) {
  draw_triangle(40.0f, y + 60.0f, 100.0f, y - 60.0f, 160.0f, y + 60.0f, 0xFFFF4040u, 0xFF40FF40u,
                0xFF4040FFu);
  draw_sprite(240.0f, y, 60.0f, c);
  draw_disc(380.0f, y, 55.0f, c);
  draw_line(460.0f, y - 50.0f, 600.0f, y + 50.0f, 8.0f, c);
  draw_rotated_quad(700.0f, y, 120.0f, 30.0f, 0.5f, c, CELL_DISC);
  draw_axes_quad(860.0f, y, 70.0f, 0.0f, 0.0f, 40.0f, c, CELL_DISC);
  draw_rounded_rect(960.0f, y - 30.0f, 100.0f, 60.0f, c);
  fill_rect(1100.0f, y - 30.0f, 120.0f, 60.0f, c);
}

void game_render() {
  // A mid-grey card so both blend modes show against it.
  fill_rect(0.0f, 0.0f, 1280.0f, 720.0f, 0xFF203040u);
  draw_cells_row(80.0f, 0xFFFFFFFFu);
  draw_primitives_row(230.0f, 0xFFFFC040u);
  draw_text(40.0f, 320.0f, 1.0f, 0xFFFFFFFFu, "THE QUICK BROWN FOX 0123456789 .,:!?-+/'()%*<>=#",
            0);
  set_blend(BLEND_ADDITIVE);
  draw_cells_row(420.0f, 0xFF4080FFu);
  draw_primitives_row(560.0f, 0xFF4080FFu);
  draw_text_shadowed(40.0f, 630.0f, 1.0f, 0xFFFFFFFFu, "additive: jumps over the lazy dog", 0);
  set_blend(BLEND_ALPHA);
  // Held keys: a row of cells for the letters and the arrows.
  for (int k = 0; k < 26; ++k) {
    Color c = input.key_down['A' + k] ? 0xFF40FF40u : 0xFF404040u;
    fill_rect(40.0f + 32.0f * (float)k, 680.0f, 28.0f, 28.0f, c);
  }
  const int arrows[5] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_SPACE};
  for (int k = 0; k < 5; ++k) {
    Color c = input.key_down[arrows[k]] ? 0xFF40FF40u : 0xFF404040u;
    fill_rect(900.0f + 32.0f * (float)k, 680.0f, 28.0f, 28.0f, c);
  }
  char line[64];
  std::snprintf(line, sizeof line, "PRESSES %d", testcard.presses);
  draw_text(1260.0f, 684.0f, 0.7f, 0xFFFFFFFFu, line, 2);
  draw_disc(input.pointer_x, input.pointer_y, 6.0f, input.pointer_down ? 0xFFFF4040u : 0xFFFFFFFFu);
}

const GameDescriptor testcard_game = {"Halvok Test Card", game_init, game_update, game_render};
