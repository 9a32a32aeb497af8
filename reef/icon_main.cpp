// The icon program of the reef game MARIVELL (tools/icon): reef/icon.cpp
// draws the scene.
#include "reef/icon.h"
#include "reef/world.h"
#include "tools/icon/icon_run.h"

int main(int argc, char** argv) {
  const IconScene scene = {"marivell",     REEF_ICON_CENTER_X, REEF_ICON_CENTER_Y,
                           REEF_ICON_HALF, reef_draw_icon,     &reef_game};
  return icon_main(argc, argv, scene);
}
