#include "reef/tests/presentation_fixture.h"

#include <cmath>
#include <cstring>

#include "shell/font_decode.h"

static const uint32_t PRESENTATION_SEED = 0x6D2B79F5u;

void quiet_reef() {
  memset(fish, 0, sizeof fish);
  memset(jellies, 0, sizeof jellies);
  memset(particles, 0, sizeof particles);
  for (int m = 0; m < MOTE_COUNT; ++m) {
    Mote& mote = motes[m];
    memset(&mote, 0, sizeof mote);
    mote.x = 20.0f + 20.0f * (float)m;
    mote.y = 100.0f;
    mote.size = 3.0f;
    mote.hue = 0.5f;
  }
  for (int b = 0; b < BUBBLE_COUNT; ++b) {
    Bubble& bubble = bubbles[b];
    memset(&bubble, 0, sizeof bubble);
    bubble.x = 30.0f + 30.0f * (float)b;
    bubble.y = 650.0f;
    bubble.size = 4.0f;
  }
  memset(&player, 0, sizeof player);
  player.x = 640.0f;
  player.y = 360.0f;
  player.size = 20.0f;

  game_state = STATE_PLAYING;
  state_time = 1.0f;
  score = 0;
  best_score = 0;
  fish_eaten = 0;
  level = 0;
  combo = 0;
  combo_timer = 0.0f;
  play_time = 0.0f;
  shake = 0.0f;
  reef_light = 0.0f;
  shake_offset_x = 0.0f;
  shake_offset_y = 0.0f;
  shell_clock = 0.0f;
  rng_state.store(PRESENTATION_SEED, std::memory_order_relaxed);
}

Fish& place_fish(int slot, float x, float y, float size, float hue) {
  Fish& f = fish[slot];
  memset(&f, 0, sizeof f);
  f.active = 1;
  f.x = x;
  f.y = y;
  f.size = size;
  f.hue = hue;
  return f;
}

void PresentationTest::SetUp() {
  headless_reset();
  // One canvas unit per pixel with the -0.5 shift undone, so recorded
  // positions read as canvas positions.
  canvas_scale = 1.0f;
  canvas_offset_x = 0.5f;
  canvas_offset_y = 0.5f;
  quiet_reef();
  batch_count = 0;
  begin_frame();
  headless_clear_log();
}

std::vector<DrawnVertex> PresentationTest::take_frame() {
  flush_batch();
  std::vector<DrawnVertex> frame;
  for (const HeadlessCall& c : headless.calls) {
    if (c.kind != HCALL_DRAW) continue;
    for (int k = 0; k < c.a; ++k) frame.push_back({headless.draw_vertices[c.first + k], c.blend});
  }
  headless_clear_log();
  return frame;
}

std::vector<DrawnVertex> PresentationTest::render_frame() {
  take_frame();
  begin_frame();
  game_render();
  return take_frame();
}

static bool near(float a, float b) {
  return std::fabs(a - b) < 1e-4f;
}

std::vector<TextRun> find_texts(const std::vector<DrawnVertex>& frame) {
  std::vector<Vertex> vertices;
  vertices.reserve(frame.size());
  for (const DrawnVertex& d : frame) vertices.push_back(d.v);
  std::vector<TextRun> runs;
  for (const DrawnText& t : read_drawn_texts(vertices.data(), (int)vertices.size(), 0.0f)) {
    runs.push_back({t.text, t.left, t.right, t.top, t.size, t.color, t.first});
  }
  return runs;
}

const TextRun* find_text(const std::vector<TextRun>& texts, const std::string& text) {
  for (const TextRun& t : texts) {
    if (t.text == text && (t.color >> 24) != 0 && (t.color & 0x00FFFFFFu) != 0) return &t;
  }
  return nullptr;
}

std::vector<PanelRect> find_panels(const std::vector<DrawnVertex>& frame) {
  std::vector<PanelRect> panels;
  for (int i = 0; i + 54 <= (int)frame.size(); ++i) {
    const Vertex& first = frame[i].v;
    if (!near(first.u, 4.0f / 512.0f) || !near(first.v, 388.0f / 512.0f)) continue;
    const Vertex& last_br = frame[i + 48 + 2].v;
    if (!near(last_br.u, 124.0f / 512.0f) || !near(last_br.v, 508.0f / 512.0f)) continue;
    panels.push_back({first.x, first.y, last_br.x - first.x, last_br.y - first.y, first.color, i});
    i += 53;
  }
  return panels;
}

const PanelRect* find_panel(const std::vector<PanelRect>& panels, float x, float y, float w,
                            float h) {
  for (const PanelRect& p : panels) {
    if (std::fabs(p.x - x) < 1e-3f && std::fabs(p.y - y) < 1e-3f && std::fabs(p.w - w) < 1e-3f &&
        std::fabs(p.h - h) < 1e-3f) {
      return &p;
    }
  }
  return nullptr;
}

Quad quad_at(const std::vector<DrawnVertex>& frame, int first) {
  const Vertex& tl = frame[first].v;
  const Vertex& br = frame[first + 2].v;
  Quad q;
  q.x0 = tl.x;
  q.y0 = tl.y;
  q.x1 = br.x;
  q.y1 = br.y;
  q.cx = (tl.x + br.x) * 0.5f;
  q.cy = (tl.y + br.y) * 0.5f;
  q.color = tl.color;
  q.u0 = tl.u;
  q.v0 = tl.v;
  q.blend = frame[first].blend;
  q.first = first;
  return q;
}

int find_color(const std::vector<DrawnVertex>& frame, Color c, int from) {
  for (int i = from; i < (int)frame.size(); ++i) {
    if (frame[i].v.color == c) return i;
  }
  return -1;
}

uint32_t alpha_of(Color c) {
  return c >> 24;
}
