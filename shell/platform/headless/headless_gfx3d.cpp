// Headless platform, 3D services: recorded like the 2D ones, with the last
// transforms, scene and material kept for tests to inspect.
#include <cstring>

#include "shell/platform/headless/headless.h"

void headless_reset_gfx3d() {
  std::memset(headless.transforms, 0, sizeof headless.transforms);
  std::memset(&headless.scene, 0, sizeof headless.scene);
  std::memset(&headless.material, 0, sizeof headless.material);
  headless.mesh_create_fails = false;
  headless.mesh_count = 0;
  headless.world_vertices.clear();
}

void platform_set_transform(int kind, const float m[16]) {
  if (kind < 0 || kind > 2) return;
  std::memcpy(headless.transforms[kind], m, sizeof headless.transforms[kind]);
  headless_log_call(HCALL_TRANSFORM, kind);
}

void platform_begin_3d(const Scene3D& scene) {
  headless.scene = scene;
  headless_log_call(HCALL_BEGIN_3D);
}

void platform_set_material(const Material3D& material) {
  headless.material = material;
  headless_log_call(HCALL_MATERIAL);
}

void platform_set_vertex_colors(bool on) {
  headless_log_call(HCALL_VERTEX_COLORS, on);
}
void platform_set_culling(bool cull_ccw) {
  headless_log_call(HCALL_CULLING, cull_ccw);
}
void platform_begin_transparent_3d(bool textured) {
  headless_log_call(HCALL_TRANSPARENT_3D, textured);
}
void platform_set_depth_writes(bool on) {
  headless_log_call(HCALL_DEPTH_WRITES, on);
}

void platform_clear_depth(float depth) {
  HeadlessCall* c = headless_log_call(HCALL_CLEAR_DEPTH);
  if (c != nullptr) c->depth = depth;
}

int platform_mesh_create(const MeshVertex* vertices, int vertex_count, const uint16_t* indices,
                         int index_count) {
  (void)vertices;
  (void)indices;
  const int handle = headless.mesh_create_fails ? -1 : headless.mesh_count++;
  headless_log_call(HCALL_MESH_CREATE, handle, vertex_count, index_count);
  return handle;
}

void platform_draw_mesh(int mesh, int triangle_count) {
  headless.draw_calls++;
  headless_log_call(HCALL_DRAW_MESH, mesh, triangle_count);
}

void platform_draw_mesh_triangles(const MeshVertex* vertices, int vertex_count) {
  (void)vertices;
  headless.draw_calls++;
  headless_log_call(HCALL_DRAW_MESH_TRIANGLES, vertex_count);
}

void platform_draw_world_triangles(const WorldVertex* vertices, int vertex_count) {
  if (headless.on_draw_world) headless.on_draw_world(vertices, vertex_count);
  headless.draw_calls++;
  HeadlessCall* c = headless_log_call(HCALL_DRAW_WORLD_TRIANGLES, vertex_count);
  if (c != nullptr) {
    c->first = (int)headless.world_vertices.size();
    headless.world_vertices.insert(headless.world_vertices.end(), vertices,
                                   vertices + vertex_count);
  }
}

void platform_mesh_release_all() {
  headless.mesh_count = 0;
  headless_log_call(HCALL_MESH_RELEASE_ALL);
}
