// The smallest game the README's "Adding a game" describes: a ball that
// crosses the screen and bounces, and a tone for Enter. The new-game test
// registers it in a scratch tree from the README's own lines.
#include "shell/audio.h"
#include "shell/game.h"
#include "shell/renderer.h"
#include "shell/shell.h"

static float ball_x;
static float ball_vx;

void game_init() {
  ball_x = 640.0f;
  ball_vx = 240.0f;
}

void game_update(float dt) {
  ball_x += ball_vx * dt;
  if (ball_x < 20.0f || ball_x > 1260.0f) ball_vx = -ball_vx;
  if (input.key_pressed[VK_RETURN]) {
    play_tone(WAVE_SINE, 440.0f, 660.0f, 0.2f, 0.4f, 0.0f, 0.004f);
  }
}

void game_render() {
  fill_rect(0.0f, 0.0f, 1280.0f, 720.0f, 0xFF102030u);
  draw_disc(ball_x, 360.0f, 20.0f, 0xFFFFFFFFu);
}

extern const GameDescriptor my_game;
const GameDescriptor my_game = {"My Game", game_init, game_update, game_render};
