// The icon of the reef game MARIVELL: reef/icon.cpp draws it.
#include "reef/icon.h"
#include "reef/world.h"
#include "tools/icon/icon_run.h"

int main(int argc, char** argv) {
  const IconScene scene = {"marivell",     REEF_ICON_CENTER_X, REEF_ICON_CENTER_Y,
                           REEF_ICON_HALF, reef_draw_icon,     &reef_game};
  return icon_main(argc, argv, scene);
}
