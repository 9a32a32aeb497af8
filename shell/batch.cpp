// The vertex batch: one large array of pre-transformed triangles, drawn
// when full, when the blend mode changes and at the end of the frame.
#include "shell/platform.h"
#include "shell/renderer.h"

Vertex vertex_batch[BATCH_CAPACITY];
int batch_count = 0;
int current_blend = -1;

void flush_batch() {
  if (batch_count == 0) return;
  platform_draw_triangles(vertex_batch, batch_count);
  batch_count = 0;
}

Vertex* batch_reserve(int n) {
  if (batch_count > BATCH_CAPACITY - n) flush_batch();
  Vertex* v = vertex_batch + batch_count;
  batch_count += n;
  return v;
}

void set_blend(int mode) {
  if (mode == current_blend) return;
  flush_batch();
  current_blend = mode;
  platform_set_blend(mode);
}

void begin_frame() {
  flush_batch();
  platform_set_2d_state(atlas_texture);
  current_blend = -1;
  set_blend(BLEND_ALPHA);
}
