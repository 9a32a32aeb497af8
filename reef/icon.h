// The program icon of MARIVELL: the title screen's fish, drawn with the
// game's own figure, over the deep water of the reef. Drawn by the icon
// tool (tools/icon) at build time; the game itself never calls it.
#pragma once

// The square of the canvas the icon shows: its centre and half its side,
// canvas units. The scene covers the whole square (and spills past it).
const float REEF_ICON_CENTER_X = 640.0f;
const float REEF_ICON_CENTER_Y = 360.0f;
const float REEF_ICON_HALF = 58.0f;

// Draws the icon scene: the water, then the title fish as the title screen
// draws it, facing right, its lure at rest. Reads no clock and leaves the
// player record as it found it. BLEND_ALPHA on entry and on exit.
void reef_draw_icon();
