// Reading drawn text back, for tests and tools: the texts a vertex list
// holds as glyph quads of the font rows, and the character whose glyph a
// grid of dots shows. The inverse of draw_text and of the font's cells, kept
// next to them so that a change of the font's layout changes both.
#pragma once

#include <string>
#include <vector>

#include "shell/renderer.h"

// One text as its glyph quads show it: the characters (a skipped advance
// reads as a space), the ink's left, top and right edges, the scale and the
// colour, and the index of its first vertex in the list.
struct DrawnText {
  std::string text;
  float left, top, right;
  float size;
  Color color;
  int first;
};

// The texts in `count` vertices (triangles, three vertices each), in drawing
// order. Consecutive glyph quads of one colour, scale and top edge whose pens
// lie a whole number of advances apart (1 to 8) are one text. `shift` is
// added to every position: 0.5 undoes the canvas's half-pixel shift at scale
// 1 and offset 0.
std::vector<DrawnText> read_drawn_texts(const Vertex* vertices, int count, float shift);

// The character whose glyph has these seven rows of five dots ('#' or '.',
// top row first), or 0 when no glyph has them.
char glyph_character(const char* const rows[7]);
