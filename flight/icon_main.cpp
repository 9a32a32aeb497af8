// The icon program of the flight game ORIVANE (tools/icon): flight/icon.cpp
// draws the scene.
#include "flight/icon.h"
#include "flight/world.h"
#include "tools/icon/icon_run.h"

int main(int argc, char** argv) {
  const IconScene scene = {"orivane",        FLIGHT_ICON_CENTER_X, FLIGHT_ICON_CENTER_Y,
                           FLIGHT_ICON_HALF, flight_draw_icon,     &flight_game};
  return icon_main(argc, argv, scene);
}
