// The program icon of ORIVANE: the paper plane flying out of a gold ring
// against the sky, drawn with the game's own meshes, materials and light.
// Drawn by the icon tool (tools/icon) at build time; the game itself never
// calls it.
#pragma once

// The square of the canvas the icon shows: its centre and half its side,
// canvas units. The 3D scene fills the viewport, which the icon tool makes
// exactly that square.
const float FLIGHT_ICON_CENTER_X = 640.0f;
const float FLIGHT_ICON_CENTER_Y = 360.0f;
const float FLIGHT_ICON_HALF = 360.0f;

// Draws the icon scene: the sky in 2D, then the ring and the plane lit
// with the world's light, and the 2D state back. Needs the meshes of
// game_init. Reads no clock and changes no world record. BLEND_ALPHA on
// entry and on exit.
void flight_draw_icon();
