// MARIVELL played by a virtual game controller on the SDL platform: the pad
// plugged in on the title, A to start, the left stick to swim (full and
// half deflection), A to dash, START to pause, B to go on, and the pad
// unplugged with the stick held, which leaves nothing held.
#include "tests/sdl/pad_play.h"

#include <cmath>

#include "reef/world.h"

const GameDescriptor* const pad_play_game = &reef_game;

namespace {

const char* round_lost() {
  if (game_state == STATE_SWALLOWED) return "the fish was swallowed";
  if (game_state == STATE_WON) return "the round was won";
  return nullptr;
}

}  // namespace

void pad_play_schedule() {
  run_until([] { return state_time > 0.5f; }, "the title's first half second");
  PAD_CHECK(game_state == STATE_TITLE, "the game starts in state %d, not on the title",
            (int)game_state);
  screenshot("title");

  const int slot = pad_plug();
  run_until([] { return state_time > TITLE_START_DELAY + 0.1f; }, "the title's start delay");
  pad_press(
      SDL_CONTROLLER_BUTTON_A, [] { return game_state == STATE_PLAYING; }, "a round started by A");
  pad_play_round_lost = round_lost;
  PAD_CHECK(controls.source == SOURCE_PAD, "the controls' source is %d, not the pad",
            controls.source);
  pad_play_note("A started a round");

  // The stick held hard right: the right arrow's move, and the fish swims.
  const float x0 = player.x;
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
  pad_settle();
  PAD_CHECK(controls.move_x == 1.0f, "a stick held right moves %g right", controls.move_x);
  PAD_CHECK(controls.move_y == 0.0f, "a stick held right moves %g down", controls.move_y);
  run_until([x0] { return player.x > x0 + 120.0f; }, "the fish swimming right");
  screenshot("swim");
  pad_play_note("the stick held right swam the fish from x %.0f to %.0f", x0, player.x);

  // Half way out: (0.5 - 0.2) / 0.8 of the full move, past the dead zone.
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
  pad_settle();
  PAD_CHECK(std::fabs(controls.move_x - 0.375f) < 1e-3f, "half-way stick moves %g, not 0.375",
            controls.move_x);
  // Inside the dead zone: nothing.
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 0.15f);
  pad_settle();
  PAD_CHECK(controls.move_x == 0.0f, "a stick in its dead zone moves %g", controls.move_x);
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
  pad_play_note("half-way stick 0.375 of the move, dead zone none");

  run_until([] { return player.dash_cooldown <= 0.0f; }, "the dash's cool-down");
  pad_press(
      SDL_CONTROLLER_BUTTON_A, [] { return player.dash_time > 0.0f; }, "a dash from A");
  screenshot("dash");
  pad_play_note("A dashed");

  pad_press(
      SDL_CONTROLLER_BUTTON_START, [] { return game_state == STATE_PAUSED; },
      "the pause from START");
  const int32_t steps = play_steps;
  const float px = player.x, py = player.y;
  run_steps(20);
  PAD_CHECK(game_state == STATE_PAUSED, "the pause ended by itself (state %d)", (int)game_state);
  PAD_CHECK(play_steps == steps && player.x == px && player.y == py,
            "the paused round moved on (%d steps, fish at %g, %g)", (int)(play_steps - steps),
            player.x, player.y);
  screenshot("paused");
  pad_play_note("START paused the round, which stayed still for 20 steps");

  pad_press(
      SDL_CONTROLLER_BUTTON_B, [] { return game_state == STATE_PLAYING; },
      "the round again from B");
  run_until([steps] { return play_steps > steps + 30; }, "half a second of the round after B");
  pad_play_note("B went on with the round");

  // Unplugged with the stick held hard down: the move is let go.
  pad_axis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);
  pad_settle();
  PAD_CHECK(controls.move_y == 1.0f, "a stick held down moves %g down", controls.move_y);
  pad_unplug();
  run_steps(1);
  PAD_CHECK(!pads[slot].connected, "the slot is still connected");
  PAD_CHECK(controls.move_x == 0.0f && controls.move_y == 0.0f && !controls.action_held,
            "the unplugged pad still moves (%g, %g) or holds its action", controls.move_x,
            controls.move_y);
  screenshot("unplugged");
  pad_play_note("the pad unplugged mid-swim left nothing held");
}
