// The 3D graphics seam: the services of shell/render3d.h on the same device
// as the 2D seam (shell/platform/gfx2d.h). A game that uses them calls
// begin_frame() afterwards, which restores the complete 2D state.
//
// What a backend owes: every function below, as the graphics API's state
// and draws. The camera, the matrices' contents, the passes' order and the
// meshes' data are the game's and the shell's; a backend only sets what it
// is given and keeps the meshes for the whole run, through resets.
#pragma once

#include <cstdint>

struct MeshVertex;
struct WorldVertex;
struct Scene3D;
struct Material3D;

// Row-major, row-vector 4 x 4 matrix for the world, view or projection stage.
void platform_set_transform(int kind, const float m[16]);
// The opaque pass's state and light 0 (see Scene3D).
void platform_begin_3d(const Scene3D& scene);
void platform_set_material(const Material3D& material);
// Vertex colours as the material's diffuse and ambient source, or not.
void platform_set_vertex_colors(bool on);
// Counter-clockwise faces culled (true) or no culling (false).
void platform_set_culling(bool cull_ccw);
// The transparent pass: lighting off, alpha blending (source alpha, inverse
// source alpha), depth writes off with the depth test kept, no culling, fog
// kept; stage 0 modulates the atlas with the vertex colour when textured.
void platform_begin_transparent_3d(bool textured);
void platform_set_depth_writes(bool on);
// Clears only the depth buffer, over the current viewport.
void platform_clear_depth(float depth);
// Static geometry kept by the device for the whole run and through resets:
// returns a handle, or -1 when the buffers could not be made.
int platform_mesh_create(const MeshVertex* vertices, int vertex_count, const uint16_t* indices,
                         int index_count);
void platform_draw_mesh(int mesh, int triangle_count);
// Triangle lists from memory.
void platform_draw_mesh_triangles(const MeshVertex* vertices, int vertex_count);
void platform_draw_world_triangles(const WorldVertex* vertices, int vertex_count);
// Gives back every mesh (at shutdown, before the device goes).
void platform_mesh_release_all();
