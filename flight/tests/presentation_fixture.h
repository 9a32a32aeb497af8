// Shared helpers of the flight presentation tests: a fresh recording device
// and a small, known world before every test, and readers that turn the
// recorded 2D vertices back into texts, rounded rectangles and triangles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight/presentation.h"
#include "shell/platform/headless/headless.h"

// One text as drawn: the characters, the top-left corner of its ink in
// canvas units, its scale and colour.
struct TextRun {
  std::string text;
  float x, y;   // ink's top-left corner
  float right;  // ink's right edge
  float size;
  Color color;
};

// A recording device with the canvas at scale 1 and no offset, the atlas
// present, and a world of level ground at height 0: the plane at (0, 30, 0)
// facing +z, the camera 100 behind it at the same height looking along +z,
// every ring, cloud, particle and trail point cleared, both meshes made.
void fresh_frame();

// The texts in `vertices` (any list of 2D vertices), in drawing order.
std::vector<TextRun> decode_texts(const std::vector<Vertex>& vertices);
// The texts queued in the batch plus those already drawn.
std::vector<Vertex> frame_vertices();
std::vector<TextRun> frame_texts();
// The first text that reads exactly `text` in colour `color`, or null.
const TextRun* find_text(const std::vector<TextRun>& runs, const std::string& text, Color color);
// Whether any text reads exactly `text`, in any colour.
bool has_text(const std::vector<TextRun>& runs, const std::string& text);
// The first text at canvas row y (its ink's top) in colour `color`, or null.
const TextRun* text_at(const std::vector<TextRun>& runs, float y, Color color);

// A draw_rounded_rect read back from its nine quads: its box in canvas
// units and its colour.
struct PanelBox {
  float x, y, w, h;
  Color color;
};
std::vector<PanelBox> decode_panels(const std::vector<Vertex>& vertices);

// Expects every text (its shadow included) that overlaps a panel of the
// frame to lie inside that panel, with at least `side_margin` to spare on
// the left and the right.
void expect_panels_hold_their_texts(const std::vector<Vertex>& vertices, float side_margin);

// The positions, in canvas units, of the vertices with colour `color`.
struct Point2 {
  float x, y;
};
std::vector<Point2> vertices_in_color(const std::vector<Vertex>& vertices, Color color);

// The recorded calls with their first two arguments, in order.
struct LoggedCall {
  int kind;
  int a, b;
};
std::vector<LoggedCall> call_log();

// The world vertices of the n-th world-triangle draw of the log.
std::vector<WorldVertex> world_draw(int n);
int world_draw_count();

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_frame(); }
};
