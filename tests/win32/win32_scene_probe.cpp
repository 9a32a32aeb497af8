// Shows one still 3D scene through the platform's 3D services, for the
// smoke test to photograph: each patch of the screen proves one part of the
// fixed-function pass (lighting from vertex colours and from a material,
// linear vertex fog, indexed meshes in device buffers and triangles from
// memory, culling, the depth test of the transparent pass, textured and
// untextured blending) and a 2D rectangle drawn after begin_frame proves
// the 2D state comes back. It closes itself after 30 seconds if nobody
// closes it first. Takes no arguments.
//
// The camera sits at the origin looking along +z (view = identity) through
// a 90-degree vertical field of view at the canvas's 16:9, so a point
// (x, y, z) lands at canvas-viewport coordinates
// ((1 + 0.5625 x / z) / 2, (1 - y / z) / 2) of its width and height.
#include <cstring>

#include "shell/platform.h"
#include "shell/render3d.h"
#include "shell/renderer.h"
#include "shell/shell.h"

static const Color GREY = 0xFF808080u;
static const float NEAR_Z = 1.0f;
static const float FAR_Z = 1000.0f;

struct SceneProbe {
  int lit_quad;                 // grey, lit from its vertex colour, z = 10
  int fogged_quad;              // beyond the fog's end, z = 300
  int half_fogged;              // halfway through the fog, z = 150
  int culled_quad;              // wound counter-clockwise as seen: culled
  MeshVertex material_quad[6];  // drawn from memory with the material's colour
  WorldVertex transparent[12];  // half-transparent white in front, white behind
  WorldVertex textured[6];      // the atlas's white block tinted blue
  uint64_t start;
  uint64_t frequency;
};
static SceneProbe probe;

static MeshVertex mesh_vertex(float x, float y, float z, Color c) {
  MeshVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  // Facing the camera.
  v.nx = 0.0f;
  v.ny = 0.0f;
  v.nz = -1.0f;
  v.color = c;
  return v;
}

static WorldVertex world_vertex(float x, float y, float z, Color c, float u, float v) {
  WorldVertex w;
  w.x = x;
  w.y = y;
  w.z = z;
  w.color = c;
  w.u = u;
  w.v = v;
  return w;
}

// The corners of a rectangle at depth z, clockwise as seen (front facing):
// top-left, top-right, bottom-right, bottom-left.
static void corners(float x0, float y0, float x1, float y1, float z, Color c, MeshVertex out[4]) {
  out[0] = mesh_vertex(x0, y1, z, c);
  out[1] = mesh_vertex(x1, y1, z, c);
  out[2] = mesh_vertex(x1, y0, z, c);
  out[3] = mesh_vertex(x0, y0, z, c);
}

static int make_quad(float x0, float y0, float x1, float y1, float z, bool front) {
  MeshVertex v[4];
  corners(x0, y0, x1, y1, z, GREY, v);
  const uint16_t front_faces[6] = {0, 1, 2, 0, 2, 3};
  const uint16_t back_faces[6] = {0, 2, 1, 0, 3, 2};
  return platform_mesh_create(v, 4, front ? front_faces : back_faces, 6);
}

static void world_quad(float x0, float y0, float x1, float y1, float z, Color c, float uv,
                       WorldVertex out[6]) {
  out[0] = world_vertex(x0, y1, z, c, uv, uv);
  out[1] = world_vertex(x1, y1, z, c, uv, uv);
  out[2] = world_vertex(x1, y0, z, c, uv, uv);
  out[3] = out[0];
  out[4] = out[2];
  out[5] = world_vertex(x0, y0, z, c, uv, uv);
}

void game_init() {
  probe.frequency = platform_counter_frequency();
  probe.start = platform_counter();
  probe.lit_quad = make_quad(-16.0f, -8.0f, -2.0f, 8.0f, 10.0f, true);
  probe.fogged_quad = make_quad(300.0f, -240.0f, 500.0f, 240.0f, 300.0f, true);
  probe.half_fogged = make_quad(-200.0f, 127.5f, -20.0f, 142.5f, 150.0f, true);
  probe.culled_quad = make_quad(2.0f, 2.0f, 8.0f, 8.0f, 10.0f, false);

  MeshVertex c[4];
  corners(2.0f, -8.0f, 8.0f, -2.0f, 10.0f, GREY, c);
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) probe.material_quad[i] = c[order[i]];

  world_quad(-6.0f, -1.0f, -1.0f, 1.0f, 5.0f, 0x80FFFFFFu, 0.0f, probe.transparent);
  world_quad(-22.0f, -10.0f, -14.0f, -2.0f, 20.0f, 0xFFFFFFFFu, 0.0f, probe.transparent + 6);
  world_quad(-0.8f, -1.0f, 0.8f, 1.0f, 5.0f, 0xFF0000FFu, SOLID_UV, probe.textured);
}

void game_update(float) {
  const double elapsed = (double)(platform_counter() - probe.start) / (double)probe.frequency;
  if (elapsed > 30.0) shell_close();
}

void game_render() {
  float identity[16] = {0};
  identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
  // Perspective, left-handed, depth 0 to 1: y scale 1 (90 degrees), x scale
  // 1 / (16/9).
  float projection[16] = {0};
  projection[0] = 0.5625f;
  projection[5] = 1.0f;
  projection[10] = FAR_Z / (FAR_Z - NEAR_Z);
  projection[11] = 1.0f;
  projection[14] = -NEAR_Z * FAR_Z / (FAR_Z - NEAR_Z);

  flush_batch();
  platform_set_transform(TRANSFORM_VIEW, identity);
  platform_set_transform(TRANSFORM_PROJECTION, projection);
  platform_set_transform(TRANSFORM_WORLD, identity);

  Scene3D scene;
  scene.ambient = 0xFF202020u;
  scene.light_direction[0] = 0.0f;
  scene.light_direction[1] = 0.0f;
  scene.light_direction[2] = 1.0f;  // travelling away from the camera
  scene.light_diffuse[0] = scene.light_diffuse[1] = scene.light_diffuse[2] = 0.5f;
  scene.light_diffuse[3] = 1.0f;
  scene.fog_start = 100.0f;
  scene.fog_end = 200.0f;
  scene.fog_color = 0xFF00FF00u;
  platform_begin_3d(scene);

  Material3D white;
  std::memset(&white, 0, sizeof white);
  for (int i = 0; i < 4; ++i) white.diffuse[i] = white.ambient[i] = 1.0f;
  platform_set_material(white);
  platform_clear_depth(1.0f);

  platform_draw_mesh(probe.lit_quad, 2);
  platform_draw_mesh(probe.fogged_quad, 2);
  platform_draw_mesh(probe.half_fogged, 2);
  platform_draw_mesh(probe.culled_quad, 2);

  Material3D red;
  std::memset(&red, 0, sizeof red);
  red.diffuse[0] = red.ambient[0] = 1.0f;
  red.diffuse[3] = red.ambient[3] = 1.0f;
  red.emissive[2] = 0.5f;
  platform_set_vertex_colors(false);
  platform_set_material(red);
  platform_draw_mesh_triangles(probe.material_quad, 6);
  platform_set_vertex_colors(true);
  platform_set_material(white);

  platform_begin_transparent_3d(false);
  platform_draw_world_triangles(probe.transparent, 12);
  platform_begin_transparent_3d(atlas_texture);
  platform_draw_world_triangles(probe.textured, 6);
  platform_set_depth_writes(true);

  begin_frame();
  fill_rect(0.0f, 0.0f, 100.0f, 50.0f, 0xFFFF8000u);
}

extern const GameDescriptor scene_probe = {"Halvok Scene Probe", game_init, game_update,
                                           game_render};

int main() {
  return shell_run(&scene_probe);
}
