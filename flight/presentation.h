// The presentation of ORIVANE: the camera's view and projection matrices,
// the world pass (sky and sun in 2D, then the lit and fogged terrain, rings
// and paper plane in 3D, then the sea, the camera-facing sprites and the
// trail ribbon as transparent layers), and the HUD and screens on top.
//
// The presentation reads the world (flight/world.h) once per frame and
// never changes it. Its only writes are its own per-frame values: the two
// matrices and the per-frame vertex lists. All device work goes through the
// 3D services of the platform seam; draw_world hands the device back in the
// renderer's 2D state, with BLEND_ALPHA, so the HUD draws as usual.
#pragma once

#include <cstddef>

#include "flight/world.h"
#include "shell/render3d.h"
#include "shell/renderer.h"

// ---------------------------------------------------------------------------
// Camera matrices and projection.

// A 4 x 4 matrix, row-major, row vectors: a point (x, y, z, 1) is multiplied
// from the left, as Direct3D does.
struct Mat4 {
  float m[4][4];
};

// Recomputed by camera_matrices at the start of every frame's world pass.
extern Mat4 view_matrix;
extern Mat4 proj_matrix;

// The screen's height over its width: 720 / 1280.
const float PROJ_ASPECT = 0.5625f;
// Depth terms of a near plane at 1 and a far plane at 1400.
const float PROJ_DEPTH_SCALE = 1.0007148f;
const float PROJ_FAR = 1400.0f;
// A point is in front of the camera once its W reaches this.
const float PROJECT_MIN_W = 0.1f;

Mat4 mat4_identity();
// out[r][c] = sum over k of a[r][k] b[k][c].
Mat4 mat4_multiply(const Mat4& a, const Mat4& b);
// A left-handed look-at with world up (0, 1, 0). When eye and target
// coincide the camera looks along +z; when it looks straight up or down its
// right axis is +x.
Mat4 look_at_matrix(Vec3 eye, Vec3 target);
// A left-handed perspective with the given vertical field of view.
Mat4 perspective_matrix(float fov);
// view_matrix and proj_matrix from `camera`.
void camera_matrices();

// The point's clip coordinates (X, Y, Z, W) = (x, y, z, 1) x view x proj.
void project_clip(float x, float y, float z, float out[4]);
// True when the point lies in front of the camera (W >= 0.1); then (sx, sy)
// is its canvas position. Nothing is written otherwise. No test against the
// canvas edges.
bool project_point(float x, float y, float z, float* sx, float* sy);

// ---------------------------------------------------------------------------
// The world pass.

// The direction toward the sun, normalize(0.45, 0.8, -0.35).
const Vec3 SUN_DIRECTION = {0.4580879f, 0.8143786f, -0.3562906f};
const float SUN_DISTANCE = 1000.0f;
const float SUN_GLOW_HALF = 220.0f;
const Color SUN_GLOW_COLOR = 0x80FFF6D8u;
const float SUN_DISC_HALF = 27.504131f;
const Color SUN_DISC_COLOR = 0xFFFFFCF0u;

// The sky's two bands: y 0..446.4 and 446.4..720, top and bottom colours.
const float SKY_SPLIT_Y = 446.4f;
const Color SKY_TOP = 0xFF4A8FD8u;
const Color SKY_HORIZON = 0xFFCFE6F5u;
const Color SKY_BOTTOM = 0xFF9CC8E0u;

// The opaque pass: ambient light, light 0 travelling along -L, linear fog
// in the horizon colour.
const Color WORLD_AMBIENT = 0xFF4A5468u;
const float FOG_START = 320.0f;
const float FOG_END = 950.0f;
const Color FOG_COLOR = 0xFFCFE6F5u;
Scene3D world_scene();

// The ring materials.
extern const Material3D MATERIAL_WHITE;   // the terrain and the plane
extern const Material3D MATERIAL_GOLD;    // the next ring and a fading passed one
extern const Material3D MATERIAL_BRIGHT;  // the ring after the next
extern const Material3D MATERIAL_RING;    // every other ring

// Mesh handles of the device, -1 until upload_world_meshes has made them
// (or when the device could not); a mesh without a handle is not drawn.
extern int terrain_mesh;
extern int ring_mesh;
// Hands the terrain and ring arrays of the world to device buffers that
// survive resets. Once, in game_init, after build_terrain_mesh and
// build_ring_mesh and before course_reset.
void upload_world_meshes();

const int RING_TRIANGLE_COUNT = ring_index_count / 3;  // 448

// Ring i's scale this frame: a passed ring swells to 1.6 as its flash
// fades, the next one pulses gently, the rest are 1. 0 for a passed ring
// whose flash is gone: it is not drawn.
float ring_draw_scale(int i);
// Gold for the next ring and a fading passed one, bright for the one after
// the next, the plain ring colour for the rest.
const Material3D& ring_material(int i);
// The local x, y and z axes of the ring mesh become the ring's side, its
// upright and its normal, scaled by s and centred on the ring.
Mat4 ring_world_matrix(const Ring& r, float s);
// Bank about the nose, then climb, then heading, then the position.
Mat4 plane_world_matrix();

// Per-frame vertex lists, rebuilt every frame and drawn from memory.
const int WORLD_SPRITE_CAPACITY = 3072;  // 512 quads
const int SEA_GRID = 16;                 // squares per side
const float SEA_SQUARE = 375.0f;
const float SEA_HALF = 3000.0f;
const int SEA_VERTEX_COUNT = SEA_GRID * SEA_GRID * 6;  // 1536
const Color SEA_DEEP = 0xD0207AC0u;
const Color SEA_LIGHT = 0xD042A8DAu;
// The sea in full fog: the fog's colour at the sea's opacity.
const Color SEA_FOGGED = (SEA_DEEP & 0xFF000000u) | (FOG_COLOR & 0xFFFFFFu);
// The sea past the far clip plane, drawn in 2D over the sky (see
// draw_world.cpp): the part of the canvas below the horizon whose rays meet
// the sea beyond PROJ_FAR, as SEA_FOGGED triangles into the batch. Reads
// view_matrix, proj_matrix and camera.eye; draws nothing when no such part
// is in view.
void draw_sea_beyond_far_plane();
const int TRAIL_VERTEX_CAPACITY = (TRAIL_LENGTH - 1) * 6;  // 162
extern WorldVertex world_sprites[WORLD_SPRITE_CAPACITY];
extern WorldVertex sea_vertices[SEA_VERTEX_COUNT];
extern WorldVertex trail_vertices[TRAIL_VERTEX_CAPACITY];

// Appends one quad (six vertices) to world_sprites and adds 6 to count,
// unless count > 3066. Corners centre -/+ right x size +/- up x size with
// the cell's corners (u0, v0), (u1, v0), (u1, v1), (u0, v1); triangles
// (0, 1, 2) and (0, 2, 3). size is the half-width.
void emit_world_quad(int& count, Vec3 right, Vec3 up, Vec3 centre, float size, Color color,
                     AtlasCell cell);

// The sea grid of this frame at time t into sea_vertices.
void build_sea(float t);
// The shadow, the clouds and the particles of this frame into
// world_sprites; returns the vertex count.
int build_world_sprites(Vec3 right, Vec3 up);
// The trail ribbon facing the eye into trail_vertices; returns the vertex
// count, 6 (trail_count - 1), or 0 when the trail is too short to draw.
int build_trail(Vec3 eye);

// Whether the plane and its shadow are shown: flying, paused, won or out of
// time; not on the title and not after a crash.
bool plane_shown();

void draw_world();

// ---------------------------------------------------------------------------
// HUD and screens (game_render is declared in shell/shell.h).

// A time in whole minutes and seconds, rounded to tenths first, so that the
// seconds never show 60.0: 59.96 s is 1 minute and 0.0 seconds.
void split_time(float t, int* minutes, double* seconds);

// The blinking prompt: alpha 0.6 + 0.4 sin(4 T) over 0xFFF2B0.
Color blink_color();
// White, pulsing toward 0xFFFF6A50 while less than 8 s are left.
Color clock_color();

// The box outside which the next ring gets an edge arrow instead of its
// distance label, and the box on whose border the arrow sits.
const float MARKER_LABEL_LEFT = 40.0f;
const float MARKER_LABEL_RIGHT = 1240.0f;
const float MARKER_LABEL_TOP = 90.0f;
const float MARKER_LABEL_BOTTOM = 680.0f;

// The direction from the screen centre toward the next ring for the edge
// arrow, a unit vector on the canvas. clip are the ring's clip coordinates.
void marker_direction(const float clip[4], float* dx, float* dy);

void draw_title();
void draw_hud();
void draw_ring_marker();
void draw_state_panel();
