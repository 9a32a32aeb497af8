// ORIVANE played by a virtual game controller on the SDL platform: the pad
// plugged in on the title, A to take off, the left stick to bank and turn,
// the right trigger to boost, START to pause, B to fly on, and the pad
// unplugged with the stick held, which leaves nothing held.
#include "tests/sdl/pad_play.h"

#include "flight/world.h"

const GameDescriptor* const pad_play_game = &flight_game;

namespace {

const char* round_lost() {
  if (game_state == STATE_CRASHED) return "the plane crashed";
  if (game_state == STATE_OUT_OF_TIME) return "the clock ran out";
  if (game_state == STATE_WON) return "the course was flown";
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
      SDL_CONTROLLER_BUTTON_A, [] { return game_state == STATE_FLYING; }, "a take-off from A");
  pad_play_round_lost = round_lost;
  pad_settle();
  PAD_CHECK(controls.source == SOURCE_PAD, "the controls' source is %d, not the pad",
            controls.source);
  PAD_CHECK(!controls.action_held, "the trigger at rest holds the boost");
  pad_play_note("A took off");

  // The stick held hard right banks right (roll below zero) and turns.
  const float heading0 = plane.heading;
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
  pad_settle();
  PAD_CHECK(controls.move_x == 1.0f, "a stick held right moves %g right", controls.move_x);
  run_until([] { return plane.roll < -0.5f * STEER_BANK; }, "the bank to the right");
  PAD_CHECK(plane.heading > heading0, "banked right, the heading went from %g to %g", heading0,
            plane.heading);
  screenshot("bank");
  pad_play_note("the stick held right banked the plane (roll %.2f), heading %.2f to %.2f",
                plane.roll, heading0, plane.heading);
  pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
  run_until([] { return plane.roll > -0.1f * STEER_BANK; }, "the wings level again");

  // The right trigger pulled: the boost, faster and spending its energy.
  const float energy0 = plane.boost_energy;
  pad_trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  pad_settle();
  PAD_CHECK(controls.action_held, "the trigger pulled holds no boost");
  run_until([] { return plane.speed > CRUISE_SPEED + 6.0f; }, "the boost's speed");
  PAD_CHECK(plane.boost_energy < energy0, "boosting, the energy went from %g to %g", energy0,
            plane.boost_energy);
  screenshot("boost");
  pad_play_note("the trigger boosted to %.1f m/s, energy %.2f to %.2f", plane.speed, energy0,
                plane.boost_energy);
  pad_trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  pad_settle();
  PAD_CHECK(!controls.action_held, "the trigger let go still holds the boost");

  pad_press(
      SDL_CONTROLLER_BUTTON_START, [] { return game_state == STATE_PAUSED; },
      "the pause from START");
  const Vec3 pos = plane.pos;
  const float left = time_left;
  run_steps(20);
  PAD_CHECK(game_state == STATE_PAUSED, "the pause ended by itself (state %d)", (int)game_state);
  PAD_CHECK(
      plane.pos.x == pos.x && plane.pos.y == pos.y && plane.pos.z == pos.z && time_left == left,
      "the paused flight moved on");
  screenshot("paused");
  pad_play_note("START paused the flight, which stayed still for 20 steps");

  pad_press(
      SDL_CONTROLLER_BUTTON_B, [] { return game_state == STATE_FLYING; },
      "the flight again from B");
  const float flown = flight_time;
  run_until([flown] { return flight_time > flown + 0.5f; }, "half a second of flight after B");
  screenshot("resumed");
  pad_play_note("B flew on");

  // Unplugged with the stick held up (a climb): the move is let go.
  pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
  pad_settle();
  PAD_CHECK(controls.move_y == -1.0f, "a stick held up moves %g down", controls.move_y);
  pad_unplug();
  run_steps(1);
  PAD_CHECK(!pads[slot].connected, "the slot is still connected");
  PAD_CHECK(controls.move_x == 0.0f && controls.move_y == 0.0f && !controls.action_held,
            "the unplugged pad still moves (%g, %g) or holds its action", controls.move_x,
            controls.move_y);
  pad_play_note("the pad unplugged mid-climb left nothing held");
}
