// Drawn text read back: glyph quads into texts, dot grids into characters.
#include "shell/font_decode.h"

#include <cmath>
#include <cstring>

static const float CELL_UV = 32.0f / 512.0f;  // one font cell in texture units

// Whether vertices i..i+5 are one glyph quad of the font rows (codes 0x20 to
// 0x5F, atlas rows 4 to 7): its code and scale.
static bool glyph_quad(const Vertex* v, int count, int i, int* code, float* size) {
  if (i + 6 > count) return false;
  const Vertex& tl = v[i];
  const Vertex& tr = v[i + 1];
  const Vertex& br = v[i + 2];
  if (std::fabs(tr.u - tl.u - CELL_UV) > 1e-6f || std::fabs(br.v - tl.v - CELL_UV) > 1e-6f ||
      std::fabs(tr.v - tl.v) > 1e-6f) {
    return false;
  }
  if (tl.v < 0.25f - 1e-6f || tl.v >= 0.5f - 0.5f * CELL_UV) return false;
  const int col = (int)std::lround(tl.u / CELL_UV);
  const int row = (int)std::lround(tl.v / CELL_UV) - 2;
  *code = row * 16 + col;
  *size = (tr.x - tl.x) / 32.0f;
  return true;
}

std::vector<DrawnText> read_drawn_texts(const Vertex* vertices, int count, float shift) {
  std::vector<DrawnText> texts;
  bool open = false;  // the last triangles were a glyph quad
  float last_pen = 0.0f;
  int i = 0;
  while (i + 3 <= count) {
    int code = 0;
    float size = 0.0f;
    if (!glyph_quad(vertices, count, i, &code, &size)) {
      open = false;
      i += 3;
      continue;
    }
    const Vertex& tl = vertices[i];
    const float pen = tl.x + shift + 6.0f * size;
    const float top = tl.y + shift + 2.0f * size;
    bool joined = false;
    if (open) {
      DrawnText& t = texts.back();
      const float gap = (pen - last_pen) / (24.0f * size);
      const float whole = std::round(gap);
      if (t.color == tl.color && std::fabs(t.size - size) < 1e-4f &&
          std::fabs(t.top - top) < 1e-3f && whole >= 1.0f && whole <= 8.0f &&
          std::fabs(gap - whole) < 1e-3f) {
        t.text.append((size_t)whole - 1, ' ');
        t.text.push_back((char)code);
        t.right = pen + 20.0f * size;
        joined = true;
      }
    }
    if (!joined) {
      texts.push_back(
          {std::string(1, (char)code), pen, top, pen + 20.0f * size, size, tl.color, i});
    }
    open = true;
    last_pen = pen;
    i += 6;
  }
  return texts;
}

char glyph_character(const char* const rows[7]) {
  for (int g = 0; g < GLYPH_COUNT; ++g) {
    bool same = true;
    for (int r = 0; r < 7 && same; ++r) same = std::strcmp(rows[r], GLYPHS[g].rows[r]) == 0;
    if (same) return GLYPHS[g].ch;
  }
  return 0;
}
