// The program icon of MARIVELL (see icon.h).
#include "reef/icon.h"

#include "reef/presentation.h"

// The water: lit from above, darkening toward the floor, as the reef's own.
static const Color ICON_WATER_TOP = 0xFF16557Fu;
static const Color ICON_WATER_BOTTOM = 0xFF020A16u;

// The title fish's size and a tail swing that shows the fork.
static const float ICON_FISH_SIZE = 30.0f;
static const float ICON_SWIM_PHASE = 1.9f;

void reef_draw_icon() {
  const float x0 = REEF_ICON_CENTER_X - REEF_ICON_HALF;
  const float x1 = REEF_ICON_CENTER_X + REEF_ICON_HALF;
  const float y0 = REEF_ICON_CENTER_Y - REEF_ICON_HALF;
  const float y1 = REEF_ICON_CENTER_Y + REEF_ICON_HALF;
  draw_triangle(x0, y0, x1, y0, x1, y1, ICON_WATER_TOP, ICON_WATER_TOP, ICON_WATER_BOTTOM);
  draw_triangle(x0, y0, x1, y1, x0, y1, ICON_WATER_TOP, ICON_WATER_BOTTOM, ICON_WATER_BOTTOM);

  // The fish spans 1.55 sizes behind its centre to the lure's glow 1.6
  // ahead, and from the lure above to the belly fin below: its centre sits
  // a little below the square's so that the whole figure is framed.
  const float saved_x = shake_offset_x;
  const float saved_y = shake_offset_y;
  shake_offset_x = 0.0f;
  shake_offset_y = 0.0f;
  const Player saved = player;
  player.x = REEF_ICON_CENTER_X - 0.05f * ICON_FISH_SIZE;
  player.y = REEF_ICON_CENTER_Y + 0.2f * ICON_FISH_SIZE;
  player.size = ICON_FISH_SIZE;
  player.heading = 0.0f;
  player.swim_phase = ICON_SWIM_PHASE;
  // The lure at rest: lit, its glow would wash out the fish at 16 px.
  player.dash_cooldown = 1.0f;
  player.hurt_time = 0.0f;
  draw_player();
  player = saved;
  shake_offset_x = saved_x;
  shake_offset_y = saved_y;
}
