// Staging for the reef presentation's tests: a quiet reef on the recording
// renderer with the canvas mapped one to one onto pixels, and readers that
// turn the recorded vertices back into what a player would see: texts,
// panels, sprites and fish.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reef/presentation.h"
#include "reef/world.h"
#include "shell/platform/headless/headless.h"

// The player fish's body colour, as the frame draws it.
const Color PLAYER_BODY = 0xFF8FF2FFu;

// One vertex as the device received it, with the blend mode it was drawn in.
struct DrawnVertex {
  Vertex v;
  int blend;
};

// A text as draw_text queued it: the ink's left, right and top edges.
struct TextRun {
  std::string text;
  float left, right, top;
  float size;
  Color color;
  int first;  // index of its first vertex in the frame
  float centre() const { return (left + right) * 0.5f; }
};

// A draw_rounded_rect: its nine quads read back as one rectangle.
struct PanelRect {
  float x, y, w, h;
  Color color;
  int first;
};

// A quad of six vertices from the frame: its corner TL and opposite BR, its
// centre, colour and texture origin.
struct Quad {
  float x0, y0, x1, y1;
  float cx, cy;
  Color color;
  float u0, v0;
  int blend;
  int first;
};

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Flushes the batch and returns every vertex drawn since SetUp or the
  // last call, in drawing order.
  std::vector<DrawnVertex> take_frame();
  // game_render into a fresh log, the frame returned.
  std::vector<DrawnVertex> render_frame();
};

// A calm world: no fish, jellies or particles, motes and bubbles parked in
// a row on screen, the player at (640, 360) with size 20 and a dash ready,
// no shake, clock at 0, STATE_PLAYING, a fixed seed.
void quiet_reef();
Fish& place_fish(int slot, float x, float y, float size, float hue = 0.5f);

std::vector<TextRun> find_texts(const std::vector<DrawnVertex>& frame);
const TextRun* find_text(const std::vector<TextRun>& texts, const std::string& text);
std::vector<PanelRect> find_panels(const std::vector<DrawnVertex>& frame);
const PanelRect* find_panel(const std::vector<PanelRect>& panels, float x, float y, float w,
                            float h);
// Reads vertices [first, first + 6) as a quad.
Quad quad_at(const std::vector<DrawnVertex>& frame, int first);
// Index of the first vertex with colour c at or after `from`, or -1.
int find_color(const std::vector<DrawnVertex>& frame, Color c, int from = 0);
uint32_t alpha_of(Color c);
