// The world pass of one frame: the sky bands and the sun in 2D, then the
// terrain, the rings and the paper plane lit and fogged with the depth
// buffer, then the transparent layers (the sea, the camera-facing sprites of
// shadow, clouds and particles, and the trail ribbon), and at last the 2D
// state back for the HUD.
#include <cmath>

#include "flight/presentation.h"
#include "shell/platform.h"

// These three arrays are rewritten for every frame that draw_world draws. build_world_sprites and
// build_trail return how many vertices from the front are current, and anything past that count is
// left over from an earlier frame.
WorldVertex world_sprites[WORLD_SPRITE_CAPACITY];
WorldVertex sea_vertices[SEA_VERTEX_COUNT];
WorldVertex trail_vertices[TRAIL_VERTEX_CAPACITY];

// A negative handle means there is no mesh. draw_world and draw_rings test for it, so until
// upload_world_meshes has run the terrain and the rings are simply left out.
int terrain_mesh = -1;
int ring_mesh = -1;

const Material3D MATERIAL_WHITE = {
    {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
const Material3D MATERIAL_GOLD = {
    {1.0f, 0.8f, 0.25f, 1.0f}, {1.0f, 0.8f, 0.25f, 1.0f}, {0.55f, 0.4f, 0.1f, 0.0f}};
const Material3D MATERIAL_BRIGHT = {
    {0.95f, 0.95f, 0.95f, 1.0f}, {0.95f, 0.95f, 0.95f, 1.0f}, {0.15f, 0.15f, 0.15f, 0.0f}};
const Material3D MATERIAL_RING = {
    {0.75f, 0.82f, 0.95f, 1.0f}, {0.75f, 0.82f, 0.95f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};

Scene3D world_scene() {
  Scene3D s = {};
  s.ambient = WORLD_AMBIENT;
  // SUN_DIRECTION points from the eye toward the sun, as draw_world uses it to place the disc. The
  // light travels the other way, hence the minus signs; changing one use without the other would
  // light the world from a side where no sun stands.
  s.light_direction[0] = -SUN_DIRECTION.x;
  s.light_direction[1] = -SUN_DIRECTION.y;
  s.light_direction[2] = -SUN_DIRECTION.z;
  s.light_diffuse[0] = 1.0f;
  s.light_diffuse[1] = 0.96f;
  s.light_diffuse[2] = 0.88f;
  s.light_diffuse[3] = 1.0f;
  s.fog_start = FOG_START;
  s.fog_end = FOG_END;
  s.fog_color = FOG_COLOR;
  return s;
}

// The terrain and ring arrays and the ring counts must be filled before this call, because they
// are read here.
void upload_world_meshes() {
  terrain_mesh = platform_mesh_create(terrain_vertices, TERRAIN_VERTEX_COUNT, terrain_indices,
                                      TERRAIN_INDEX_COUNT);
  ring_mesh =
      platform_mesh_create(ring_vertices, ring_vertex_count, ring_indices, ring_index_count);
}

// Decides for both the plane mesh and its shadow sprite, so the two appear and vanish together. It
// is false on the title screen and after a crash.
bool plane_shown() {
  return game_state == STATE_FLYING || game_state == STATE_PAUSED || game_state == STATE_WON ||
         game_state == STATE_OUT_OF_TIME;
}

static WorldVertex world_vertex(Vec3 p, Color c, float u, float v) {
  return WorldVertex{p.x, p.y, p.z, c, u, v};
}

static Vec3 add_scaled(Vec3 p, Vec3 a, float s) {
  return Vec3{p.x + a.x * s, p.y + a.y * s, p.z + a.z * s};
}

// Appends two triangles, c0 c1 c2 and c0 c2 c3, to world_sprites and moves count on by six. The
// size is half the side: with unit axes, 3.2 gives a square 6.4 across.
void emit_world_quad(int& count, Vec3 right, Vec3 up, Vec3 centre, float size, Color color,
                     AtlasCell cell) {
  // A quad that would not fit whole is dropped without notice, and count stays as it was.
  if (count > WORLD_SPRITE_CAPACITY - 6) return;
  const Vec3 c0 = add_scaled(add_scaled(centre, right, -size), up, size);
  const Vec3 c1 = add_scaled(add_scaled(centre, right, size), up, size);
  const Vec3 c2 = add_scaled(add_scaled(centre, right, size), up, -size);
  const Vec3 c3 = add_scaled(add_scaled(centre, right, -size), up, -size);
  const WorldVertex q0 = world_vertex(c0, color, cell.u0, cell.v0);
  const WorldVertex q1 = world_vertex(c1, color, cell.u1, cell.v0);
  const WorldVertex q2 = world_vertex(c2, color, cell.u1, cell.v1);
  const WorldVertex q3 = world_vertex(c3, color, cell.u0, cell.v1);
  WorldVertex* v = world_sprites + count;
  v[0] = q0;
  v[1] = q1;
  v[2] = q2;
  v[3] = q0;
  v[4] = q2;
  v[5] = q3;
  count += 6;
}

// One vertical band of the sky: the full width, top colour above, bottom
// colour below.
static void sky_band(float y0, float y1, Color top, Color bottom) {
  Vertex* v = batch_reserve(6);
  put_vertex(v + 0, 0.0f, y0, top, SOLID_UV, SOLID_UV);
  put_vertex(v + 1, CANVAS_WIDTH, y0, top, SOLID_UV, SOLID_UV);
  put_vertex(v + 2, CANVAS_WIDTH, y1, bottom, SOLID_UV, SOLID_UV);
  put_vertex(v + 3, 0.0f, y0, top, SOLID_UV, SOLID_UV);
  put_vertex(v + 4, CANVAS_WIDTH, y1, bottom, SOLID_UV, SOLID_UV);
  put_vertex(v + 5, 0.0f, y1, bottom, SOLID_UV, SOLID_UV);
}

// A view ray's height gain per unit of view depth, as an affine function of
// the canvas point: dy(x, y) = c + gx x + gy y.
struct RaySlope {
  float c, gx, gy;
};

static RaySlope ray_slope() {
  // The ray through canvas point (x, y) at view depth 1 is ahead + a right +
  // b up, with a = (x / 640 - 1) / P00 and b = (1 - y / 360) / P11.
  const float right_y = view_matrix.m[1][0];
  const float up_y = view_matrix.m[1][1];
  const float ahead_y = view_matrix.m[1][2];
  const float ax = 1.0f / (640.0f * proj_matrix.m[0][0]);
  const float by = 1.0f / (360.0f * proj_matrix.m[1][1]);
  return RaySlope{ahead_y - right_y / proj_matrix.m[0][0] + up_y / proj_matrix.m[1][1],
                  right_y * ax, -up_y * by};
}

// Keeps the part of the convex polygon (px, py; n corners, at most 8) where
// k + s dy >= 0, in place; returns the new corner count.
static int clip_polygon(float* px, float* py, int n, RaySlope dy, float k, float s) {
  float ox[8], oy[8];
  int m = 0;
  for (int i = 0; i < n; i++) {
    const int j = (i + 1) % n;
    const float fi = k + s * (dy.c + dy.gx * px[i] + dy.gy * py[i]);
    const float fj = k + s * (dy.c + dy.gx * px[j] + dy.gy * py[j]);
    if (fi >= 0.0f && m < 8) {
      ox[m] = px[i];
      oy[m] = py[i];
      m++;
    }
    if ((fi >= 0.0f) != (fj >= 0.0f) && m < 8) {
      const float t = fi / (fi - fj);
      ox[m] = px[i] + (px[j] - px[i]) * t;
      oy[m] = py[i] + (py[j] - py[i]) * t;
      m++;
    }
  }
  for (int i = 0; i < m; i++) {
    px[i] = ox[i];
    py[i] = oy[i];
  }
  return m;
}

// The sea is a plane cut off by the far clip plane: seen at a slant from
// above, the rays between that cut and the horizon would meet the sea past
// it, and there the sky's bands would show below the horizon, bounded by a
// straight edge. That stretch lies past the fog's end, where the sea is the
// fog's colour at its own opacity; so it is painted so over the sky before
// the 3D pass. The 3D sea then draws over the rest as ever. The cut is moved
// one canvas unit toward the camera so that no pixel row of sky is left
// between the two.
void draw_sea_beyond_far_plane() {
  const float eye_height = camera.eye.y;
  if (!(eye_height > 0.0f)) return;
  const RaySlope dy = ray_slope();
  const float unit = std::sqrt(dy.gx * dy.gx + dy.gy * dy.gy);
  float px[8] = {0.0f, CANVAS_WIDTH, CANVAS_WIDTH, 0.0f};
  float py[8] = {0.0f, 0.0f, CANVAS_HEIGHT, CANVAS_HEIGHT};
  // Below the horizon (dy < 0), and past the cut (dy > -height / far).
  int n = clip_polygon(px, py, 4, dy, 0.0f, -1.0f);
  n = clip_polygon(px, py, n, dy, eye_height / PROJ_FAR + unit, 1.0f);
  for (int i = 1; i + 1 < n; i++) {
    draw_triangle(px[0], py[0], px[i], py[i], px[i + 1], py[i + 1], SEA_FOGGED, SEA_FOGGED,
                  SEA_FOGGED);
  }
}

// Turns the ring mesh so that its z axis lies along the ring's normal. The first axis, a, is kept
// level, and b is the cross product of the normal and a. The normal must have unit length for the
// three to be equally long. A normal of (0, 0, 1) gives a = (1, 0, 0) and b = (0, 1, 0), which is
// no turn at all.
Mat4 ring_world_matrix(const Ring& r, float s) {
  const float l2 = std::sqrt(r.nx * r.nx + r.nz * r.nz);
  Vec3 a = {0.0f, 0.0f, 0.0f};
  Vec3 b = {0.0f, 0.0f, 0.0f};
  // A vertical or zero normal has no level direction to divide by. Both axes then stay zero and
  // the ring collapses instead of getting invalid coordinates; course_reset stores a zero normal
  // when a ring's two neighbours coincide.
  if (l2 > 0.0f) {
    a = Vec3{r.nz / l2, 0.0f, -r.nx / l2};
    b = Vec3{-r.nx * r.ny / l2, l2, -r.nz * r.ny / l2};
  }
  Mat4 m = {};
  m.m[0][0] = a.x * s;
  m.m[0][1] = a.y * s;
  m.m[0][2] = a.z * s;
  m.m[1][0] = b.x * s;
  m.m[1][1] = b.y * s;
  m.m[1][2] = b.z * s;
  m.m[2][0] = r.nx * s;
  m.m[2][1] = r.ny * s;
  m.m[2][2] = r.nz * s;
  // The position is not multiplied by s, so a pulsing or swelling ring stays centred on its place.
  m.m[3][0] = r.x;
  m.m[3][1] = r.y;
  m.m[3][2] = r.z;
  m.m[3][3] = 1.0f;
  return m;
}

// Rotations of the left-handed, row-vector convention.
static Mat4 rotation_x(float t) {
  Mat4 m = mat4_identity();
  m.m[1][1] = std::cos(t);
  m.m[1][2] = std::sin(t);
  m.m[2][1] = -std::sin(t);
  m.m[2][2] = std::cos(t);
  return m;
}

static Mat4 rotation_y(float t) {
  // A positive angle takes the z axis to (sin t, 0, cos t). That matches the heading, which
  // course_reset takes as atan2(fwd.x, fwd.z): at a quarter turn the nose points along +x.
  Mat4 m = mat4_identity();
  m.m[0][0] = std::cos(t);
  m.m[0][2] = -std::sin(t);
  m.m[2][0] = std::sin(t);
  m.m[2][2] = std::cos(t);
  return m;
}

static Mat4 rotation_z(float t) {
  Mat4 m = mat4_identity();
  m.m[0][0] = std::cos(t);
  m.m[0][1] = std::sin(t);
  m.m[1][0] = -std::sin(t);
  m.m[1][1] = std::cos(t);
  return m;
}

Mat4 plane_world_matrix() {
  // With row vectors the left factor acts first, so the plane rolls about its own nose, then
  // pitches, then turns to its heading. The pitch is negated because a positive rotation_x tips
  // the z axis, the nose, downward.
  Mat4 m = mat4_multiply(rotation_z(plane.roll), rotation_x(-plane.pitch));
  m = mat4_multiply(m, rotation_y(plane.heading));
  m.m[3][0] = plane.pos.x;
  m.m[3][1] = plane.pos.y;
  m.m[3][2] = plane.pos.z;
  return m;
}

static void set_world_transform(const Mat4& m) {
  platform_set_transform(TRANSFORM_WORLD, &m.m[0][0]);
}

// Zero means the ring is not drawn. A flown ring grows as its flash fades: 1.0 at flash 1, 1.15 at
// 0.75, close to 1.6 just before it disappears. The next ring pulses between 0.95 and 1.05.
float ring_draw_scale(int i) {
  const Ring& r = rings[i];
  if (r.passed) return r.flash > 0.0f ? 1.0f + 0.6f * (1.0f - r.flash) : 0.0f;
  if (i == next_ring) return 1.0f + 0.05f * std::sin(6.0f * shell_clock);
  return 1.0f;
}

const Material3D& ring_material(int i) {
  // A flown ring stays gold while it swells, although next_ring has already moved on. The bright
  // ring is not wrapped around, so when the last ring is next, none is bright.
  if (i == next_ring || rings[i].passed) return MATERIAL_GOLD;
  if (i == next_ring + 1) return MATERIAL_BRIGHT;
  return MATERIAL_RING;
}

static void draw_rings() {
  platform_set_vertex_colors(false);
  for (int i = 0; i < RING_COUNT; i++) {
    const float s = ring_draw_scale(i);
    // The exact comparison is sound because ring_draw_scale returns a literal zero for a hidden
    // ring.
    if (s == 0.0f) continue;
    set_world_transform(ring_world_matrix(rings[i], s));
    platform_set_material(ring_material(i));
    if (ring_mesh >= 0) platform_draw_mesh(ring_mesh, RING_TRIANGLE_COUNT);
  }
  // The plane is drawn right after the rings and sets neither of these itself, so both must be put
  // back here.
  platform_set_vertex_colors(true);
  platform_set_material(MATERIAL_WHITE);
}

// Only the colour moves; the surface stays flat at height 0, the level plane_is_down takes for the
// sea. The wave depends on world position, so neighbouring squares get matching colours at shared
// corners. At t = 0 and x = 0 the sine is 0 and w is 0.5, halfway between the two colours.
void build_sea(float t) {
  int n = 0;
  for (int j = 0; j < SEA_GRID; j++) {
    for (int i = 0; i < SEA_GRID; i++) {
      const float x0 = -SEA_HALF + SEA_SQUARE * (float)i;
      const float z0 = -SEA_HALF + SEA_SQUARE * (float)j;
      const float xs[4] = {x0, x0 + SEA_SQUARE, x0 + SEA_SQUARE, x0};
      const float zs[4] = {z0, z0, z0 + SEA_SQUARE, z0 + SEA_SQUARE};
      WorldVertex corner[4];
      for (int k = 0; k < 4; k++) {
        float w =
            (std::sin(0.02f * xs[k] + 0.8f * t) * std::cos(0.017f * zs[k] + 0.6f * t) + 1.0f) *
            0.5f;
        if (w < 0.0f) w = 0.0f;
        if (w > 1.0f) w = 1.0f;
        corner[k] = WorldVertex{xs[k], 0.0f, zs[k], mix_color(SEA_DEEP, SEA_LIGHT, w), 0.0f, 0.0f};
      }
      sea_vertices[n++] = corner[0];
      sea_vertices[n++] = corner[1];
      sea_vertices[n++] = corner[2];
      sea_vertices[n++] = corner[0];
      sea_vertices[n++] = corner[2];
      sea_vertices[n++] = corner[3];
    }
  }
}

// Writes the shadow first, then the clouds, then the particles, so if the array fills up it is the
// last particles that go missing.
int build_world_sprites(Vec3 right, Vec3 up) {
  int count = 0;
  if (plane_shown()) {
    float g = terrain_height(plane.pos.x, plane.pos.z);
    // Over water the terrain is the sea floor, so the shadow is raised to the surface at 0.
    if (g < 0.0f) g = 0.0f;
    const float altitude = plane.pos.y - g;
    float alpha = 0.0f;
    if (altitude <= 60.0f) {
      // The shadow fades with height and is capped: at 45 units up alpha is 0.25, while at 15 it
      // would be 0.75 and is held to 0.45. The cap applies below 33 units.
      alpha = 1.0f - altitude / 60.0f;
      if (alpha < 0.0f) alpha = 0.0f;
      if (alpha > 0.45f) alpha = 0.45f;
    }
    const Color shadow = alpha_bits(alpha) | 0x102030u;
    // Flat on the ground: x across, z up the atlas cell.
    emit_world_quad(count, Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f},
                    Vec3{plane.pos.x, g + 0.4f, plane.pos.z}, 3.2f, shadow, CELL_GLOW);
  }
  for (int i = 0; i < CLOUD_COUNT; i++) {
    const Cloud& c = clouds[i];
    const float s = c.size;
    // Each cloud is three overlapping glows. Their offsets follow the world axes while each quad
    // faces the camera, so a cloud's outline changes as the view goes round it.
    emit_world_quad(count, right, up, Vec3{c.x, c.y, c.z}, s, 0x90FFFFFFu, CELL_GLOW);
    emit_world_quad(count, right, up, Vec3{c.x + 0.5f * s, c.y - 0.1f * s, c.z}, 0.7f * s,
                    0x80FFFFFFu, CELL_GLOW);
    emit_world_quad(count, right, up, Vec3{c.x - 0.55f * s, c.y - 0.15f * s, c.z - 0.2f * s},
                    0.6f * s, 0x80FFFFFFu, CELL_GLOW);
  }
  for (int i = 0; i < PARTICLE_COUNT; i++) {
    const Particle& p = particles[i];
    if (p.life <= 0.0f) continue;
    // f runs from 1 down to 0 over a particle's life. Halfway through, alpha is 0.45 and the size
    // has grown to 1.25 times the original.
    const float f = p.life / p.max_life;
    const Color c = alpha_bits(0.9f * f) | (p.color & 0xFFFFFFu);
    emit_world_quad(count, right, up, Vec3{p.x, p.y, p.z}, p.size * (1.5f - 0.5f * f), c,
                    CELL_GLOW);
  }
  return count;
}

// Widens each stretch between two trail points at right angles to both the stretch and the line to
// the eye, which keeps the ribbon facing the camera. It returns the vertex count, 6 x (n - 1) for
// n points.
int build_trail(Vec3 eye) {
  // The ribbon has room for the full trail; a longer count draws that much.
  const int n = trail_count < TRAIL_LENGTH ? trail_count : TRAIL_LENGTH;
  if (n <= 2) return 0;
  int count = 0;
  for (int k = 0; k + 1 < n; k++) {
    const Vec3 a = trail_points[k];
    const Vec3 b = trail_points[k + 1];
    const Vec3 ab = {b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3 ae = {eye.x - a.x, eye.y - a.y, eye.z - a.z};
    const Vec3 nrm = {ab.y * ae.z - ab.z * ae.y, ab.z * ae.x - ab.x * ae.z,
                      ab.x * ae.y - ab.y * ae.x};
    const float len2 = nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z;
    Vec3 w = {0.0f, 0.0f, 0.0f};
    // The cross product vanishes when two points coincide or the stretch points straight at the
    // eye. The width is then left at zero, giving an invisible quad rather than a division by
    // zero.
    if (len2 > 1e-12f) {
      const float s = 0.16f / std::sqrt(len2);
      w = Vec3{nrm.x * s, nrm.y * s, nrm.z * s};
    }
    // Opacity falls from 0.35 at point 0 along the trail; with n = 10, point 5 gets 0.175. Each cb
    // equals the next stretch's ca, so the fade has no steps.
    const Color ca = alpha_bits((1.0f - (float)k / (float)n) * 0.35f) | 0xFFFFFFu;
    const Color cb = alpha_bits((1.0f - (float)(k + 1) / (float)n) * 0.35f) | 0xFFFFFFu;
    const WorldVertex q0 = world_vertex(add_scaled(a, w, -1.0f), ca, SOLID_UV, SOLID_UV);
    const WorldVertex q1 = world_vertex(add_scaled(a, w, 1.0f), ca, SOLID_UV, SOLID_UV);
    const WorldVertex q2 = world_vertex(add_scaled(b, w, 1.0f), cb, SOLID_UV, SOLID_UV);
    const WorldVertex q3 = world_vertex(add_scaled(b, w, -1.0f), cb, SOLID_UV, SOLID_UV);
    WorldVertex* v = trail_vertices + count;
    v[0] = q0;
    v[1] = q1;
    v[2] = q2;
    v[3] = q0;
    v[4] = q2;
    v[5] = q3;
    count += 6;
  }
  return count;
}

void draw_world() {
  // 1-2. The sky, drawn opaque before anything else, and the sea past the
  // far clip plane over it; the matrices of this frame first.
  camera_matrices();
  sky_band(0.0f, SKY_SPLIT_Y, SKY_TOP, SKY_HORIZON);
  sky_band(SKY_SPLIT_Y, CANVAS_HEIGHT, SKY_HORIZON, SKY_BOTTOM);
  draw_sea_beyond_far_plane();
  set_blend(BLEND_ADDITIVE);
  flush_batch();

  // 3-4. The sun far along L from the eye, skipped when that point lies
  // behind the camera.
  const Vec3 sun = add_scaled(camera.eye, SUN_DIRECTION, SUN_DISTANCE);
  float sx = 0.0f;
  float sy = 0.0f;
  if (project_point(sun.x, sun.y, sun.z, &sx, &sy)) {
    draw_sprite(sx, sy, SUN_GLOW_HALF, SUN_GLOW_COLOR);
    queue_rect(sx - SUN_DISC_HALF, sy - SUN_DISC_HALF, sx + SUN_DISC_HALF, sy + SUN_DISC_HALF,
               SUN_DISC_COLOR, CELL_DISC.u0, CELL_DISC.v0, CELL_DISC.u1, CELL_DISC.v1);
  }
  set_blend(BLEND_ALPHA);

  // 5-7. The opaque pass: transforms, light, fog, white material, and a
  // fresh depth buffer over the sky.
  platform_set_transform(TRANSFORM_VIEW, &view_matrix.m[0][0]);
  platform_set_transform(TRANSFORM_PROJECTION, &proj_matrix.m[0][0]);
  flush_batch();
  platform_begin_3d(world_scene());
  platform_set_material(MATERIAL_WHITE);
  platform_clear_depth(1.0f);

  // 8. Terrain.
  const Mat4 identity = mat4_identity();
  set_world_transform(identity);
  if (terrain_mesh >= 0) platform_draw_mesh(terrain_mesh, TERRAIN_TRIANGLE_COUNT);

  // 9. Rings.
  draw_rings();

  // 10. The paper plane, from memory, seen from both sides.
  if (plane_shown()) {
    set_world_transform(plane_world_matrix());
    platform_set_culling(false);
    platform_draw_mesh_triangles(plane_mesh, PLANE_VERTEX_COUNT);
    platform_set_culling(true);
  }

  // 11-12. The transparent pass, the sea first, untextured.
  set_world_transform(identity);
  platform_begin_transparent_3d(false);
  build_sea(shell_clock);
  platform_draw_world_triangles(sea_vertices, SEA_VERTEX_COUNT);

  // 13-14. The atlas for the camera-facing sprites; their axes are the
  // camera's right and up.
  platform_begin_transparent_3d(atlas_texture);
  const Vec3 right = {view_matrix.m[0][0], view_matrix.m[1][0], view_matrix.m[2][0]};
  const Vec3 up = {view_matrix.m[0][1], view_matrix.m[1][1], view_matrix.m[2][1]};
  const int sprite_count = build_world_sprites(right, up);
  if (sprite_count != 0) platform_draw_world_triangles(world_sprites, sprite_count);

  // 15. The trail ribbon.
  if (game_state != STATE_TITLE) {
    const int trail_vertex_count = build_trail(camera.eye);
    if (trail_vertex_count != 0) platform_draw_world_triangles(trail_vertices, trail_vertex_count);
  }

  // 16. The 2D state back.
  platform_set_depth_writes(true);
  begin_frame();
}
