// The flight presentation tests' fresh frame and the readers of what the
// recording device saw.
#include "flight/tests/presentation_fixture.h"

#include <cmath>
#include <cstring>

#include "shell/font_decode.h"

// Puts the game's globals and the recording device into a known state, then turns what was drawn
// back into values a test can compare. The usual path is fresh_frame, a render call,
// frame_vertices, and then one of the decoders, which work on plain vertex lists and change
// nothing. Recorded vertices pile up over a frame, so a test that renders again needs another
// fresh_frame first. Within fresh_frame the camera is set before camera_matrices runs, because the
// matrices are built from it.
void fresh_frame() {
  headless_reset();
  canvas_fit(1280, 720);
  atlas_texture = true;
  batch_count = 0;
  current_blend = -1;
  shell_clock = 0.0f;

  std::memset(heightmap, 0, sizeof heightmap);
  std::memset(rings, 0, sizeof rings);
  std::memset(particles, 0, sizeof particles);
  std::memset(clouds, 0, sizeof clouds);
  std::memset(trail_points, 0, sizeof trail_points);
  trail_count = 0;
  game_state = STATE_FLYING;
  state_time = 0.0f;
  time_left = 28.0f;
  flight_time = 0.0f;
  best_time = 0.0f;
  next_ring = 0;
  // Every ring far off to the side, facing +z, so that none is the marker's
  // concern unless a test puts it somewhere.
  for (int i = 0; i < RING_COUNT; i++) {
    // Ring 0 is 300 to the right and 300 ahead of the camera, which at a field of view of 1.0
    // lands near canvas x 1299, already past the right edge. The later rings lie farther out
    // still.
    rings[i].x = 300.0f + 30.0f * (float)i;
    rings[i].y = 30.0f;
    rings[i].z = 200.0f;
    rings[i].nz = 1.0f;
  }

  plane = Plane{};
  plane.boost_energy = 1.0f;
  plane.speed = 42.0f;
  plane.fwd = Vec3{0.0f, 0.0f, 1.0f};
  plane.pos = Vec3{0.0f, 30.0f, 0.0f};
  camera.eye = Vec3{0.0f, 30.0f, -100.0f};
  camera.target = Vec3{0.0f, 30.0f, 0.0f};
  camera.fov = 1.0f;

  terrain_mesh = 0;
  ring_mesh = 1;
  // The matrices as a frame would leave them.
  camera_matrices();
}

std::vector<TextRun> decode_texts(const std::vector<Vertex>& vertices) {
  // The recorded positions carry the canvas's half-pixel shift.
  std::vector<TextRun> runs;
  for (const DrawnText& t : read_drawn_texts(vertices.data(), (int)vertices.size(), 0.5f)) {
    runs.push_back(TextRun{t.text, t.left, t.top, t.right, t.size, t.color});
  }
  return runs;
}

std::vector<Vertex> frame_vertices() {
  std::vector<Vertex> all = headless.draw_vertices;
  // Vertices already drawn go first and the waiting batch last, which keeps the list in drawing
  // order.
  all.insert(all.end(), vertex_batch, vertex_batch + batch_count);
  return all;
}

std::vector<TextRun> frame_texts() {
  return decode_texts(frame_vertices());
}

// The result points into `runs`, so the caller must keep that vector in a variable for as long as
// the pointer is used.
const TextRun* find_text(const std::vector<TextRun>& runs, const std::string& text, Color color) {
  for (const TextRun& r : runs) {
    if (r.text == text && r.color == color) return &r;
  }
  return nullptr;
}

bool has_text(const std::vector<TextRun>& runs, const std::string& text) {
  for (const TextRun& r : runs) {
    if (r.text == text) return true;
  }
  return false;
}

const TextRun* text_at(const std::vector<TextRun>& runs, float y, Color color) {
  for (const TextRun& r : runs) {
    if (std::fabs(r.y - y) < 1e-3f && r.color == color) return &r;
  }
  return nullptr;
}

std::vector<Point2> vertices_in_color(const std::vector<Vertex>& vertices, Color color) {
  std::vector<Point2> out;
  for (const Vertex& v : vertices) {
    if (v.color == color) out.push_back(Point2{v.x + 0.5f, v.y + 0.5f});
  }
  return out;
}

std::vector<PanelBox> decode_panels(const std::vector<Vertex>& v) {
  // The nine quads sample the panel cell of the atlas, from its corner
  // (4, 388) to (124, 508) in texels.
  const float eps = 1e-5f;
  std::vector<PanelBox> out;
  // A panel may start at any vertex, since texts and triangles around it need not come in
  // multiples of 54, so the scan moves one vertex at a time. Adding to i rather than subtracting
  // from size() avoids unsigned wrap-around on lists shorter than 54.
  for (size_t i = 0; i + 54 <= v.size(); i++) {
    const Vertex& first = v[i];
    if (std::fabs(first.u - 4.0f / 512.0f) > eps || std::fabs(first.v - 388.0f / 512.0f) > eps) {
      continue;
    }
    // Nine quads of six vertices make 54. The ninth starts at 48, and its vertex 2 is the corner
    // opposite the panel's first vertex.
    const Vertex& last = v[i + 48 + 2];
    if (std::fabs(last.u - 124.0f / 512.0f) > eps || std::fabs(last.v - 508.0f / 512.0f) > eps) {
      continue;
    }
    out.push_back(
        PanelBox{first.x + 0.5f, first.y + 0.5f, last.x - first.x, last.y - first.y, first.color});
    // With the loop's own increment this skips all 54 vertices of the panel just read.
    i += 53;
  }
  return out;
}

void expect_panels_hold_their_texts(const std::vector<Vertex>& vertices, float side_margin) {
  const std::vector<PanelBox> panels = decode_panels(vertices);
  for (const TextRun& r : decode_texts(vertices)) {
    const float bottom = r.y + 28.0f * r.size;
    for (const PanelBox& p : panels) {
      // The comparisons are strict, so a text that merely touches a panel's edge is not held to
      // it. A text over two panels must fit inside both.
      const bool overlaps = r.x < p.x + p.w && r.right > p.x && r.y < p.y + p.h && bottom > p.y;
      if (!overlaps) continue;
      SCOPED_TRACE(testing::Message() << "\"" << r.text << "\" from " << r.x << " to " << r.right
                                      << " over the panel from " << p.x << " to " << p.x + p.w);
      EXPECT_GE(r.x, p.x + side_margin);
      EXPECT_LE(r.right, p.x + p.w - side_margin);
      EXPECT_GE(r.y, p.y);
      EXPECT_LE(bottom, p.y + p.h);
    }
  }
}

std::vector<LoggedCall> call_log() {
  std::vector<LoggedCall> out;
  for (const HeadlessCall& c : headless.calls) out.push_back(LoggedCall{c.kind, c.a, c.b});
  return out;
}

int world_draw_count() {
  return headless_count(HCALL_DRAW_WORLD_TRIANGLES);
}

std::vector<WorldVertex> world_draw(int n) {
  for (const HeadlessCall& c : headless.calls) {
    if (c.kind != HCALL_DRAW_WORLD_TRIANGLES) continue;
    // Counts down over the world draws alone, so n starts at 0. An n past the last draw gives an
    // empty list.
    if (n-- == 0) {
      return std::vector<WorldVertex>(headless.world_vertices.begin() + c.first,
                                      headless.world_vertices.begin() + c.first + c.a);
    }
  }
  return {};
}
