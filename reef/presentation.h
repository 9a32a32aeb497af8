// The reef presentation of MARIVELL: everything the player sees, drawn back
// to front every frame from the world records: the water, light rays,
// ridges, kelp, reef lights, motes and bubbles; the jellies and the school
// coloured as prey or danger; the player's fish with its aura and lure; the
// particles; the HUD, the title screen and the panels; and the screen shake.
//
// The presentation reads the world (reef/world.h) and never changes it. Its
// only writes are the two shake offsets, the two random draws of a shaking
// frame, and the title screen's demo fish, which poses the player record and
// restores it before the frame ends.
//
// Every routine expects BLEND_ALPHA on entry and leaves BLEND_ALPHA: light
// effects switch to BLEND_ADDITIVE and back themselves.
#pragma once

#include "reef/world.h"
#include "shell/renderer.h"

// The screen shake of this frame, canvas units. Set at the start of
// game_render and added to the position of every world object: fish, the
// player and its aura, jellies, motes and particles. The water, rays,
// ridges, kelp, reef lights, bubbles and all texts and panels stay put.
extern float shake_offset_x;
extern float shake_offset_y;

// Sets both offsets for this frame. Draws two numbers from the shared
// generator only while `shake` > 0 (the y offset takes the first).
void update_shake_offsets();

// The layers. The title screen, the HUD and the panels are steps of
// game_render (declared in shell/shell.h), split out below for reading.
void draw_scenery();
void draw_fish(float x, float y, Color body, float heading, float size, Color glow, float menace,
               float swim_phase, bool has_lure, float lure_pulse);
void draw_world(bool threat_colours);
void draw_player();
void draw_particles();
void draw_title_screen();
void draw_hud();
void draw_state_panel();

// The colours of one school fish against the player's current size.
struct FishLook {
  Color body;
  Color glow;
  float menace;
};
FishLook fish_look(const Fish& f, bool threat_colours);

// clamp((size - 14) / 48, 0, 1): how far the player's fish has grown; the
// GLOW meter, the aura and the swallowed panel's percentage.
float growth_fraction(float size);
