// The program icon of ORIVANE (see icon.h).
#include "flight/icon.h"

#include "flight/presentation.h"
#include "shell/platform.h"

// The camera: above the ring's centre and in front of it, with a narrow
// field of view so that the ring is seen nearly face on.
static const Vec3 ICON_EYE = {0.0f, 14.0f, -42.0f};
static const Vec3 ICON_TARGET = {0.0f, 0.0f, 0.0f};
static const float ICON_FOV = 0.7f;

// The ring, turned a little away so that its tube shows depth.
static const Ring ICON_RING = {0.0f, 0.0f, 0.0f, 0.42f, 0.08f, 0.9039f, 0, 0.0f};

// The plane between the camera and the ring, seen from above as it climbs
// across toward the viewer's right in a bank that turns its wings to the
// sun.
static const Vec3 ICON_PLANE_POS = {0.0f, 9.5f, -24.0f};
static const float ICON_PLANE_HEADING = 1.25f;
static const float ICON_PLANE_PITCH = 0.3f;
static const float ICON_PLANE_ROLL = -0.4f;

void flight_draw_icon() {
  // 1. The sky, top colour to the horizon's, over the whole square.
  const float x0 = FLIGHT_ICON_CENTER_X - FLIGHT_ICON_HALF;
  const float x1 = FLIGHT_ICON_CENTER_X + FLIGHT_ICON_HALF;
  const float y0 = FLIGHT_ICON_CENTER_Y - FLIGHT_ICON_HALF;
  const float y1 = FLIGHT_ICON_CENTER_Y + FLIGHT_ICON_HALF;
  draw_triangle(x0, y0, x1, y0, x1, y1, SKY_TOP, SKY_TOP, SKY_HORIZON);
  draw_triangle(x0, y0, x1, y1, x0, y1, SKY_TOP, SKY_HORIZON, SKY_HORIZON);
  flush_batch();

  // 2. The square viewport: the game's perspective with the aspect of one.
  const Mat4 view = look_at_matrix(ICON_EYE, ICON_TARGET);
  Mat4 proj = perspective_matrix(ICON_FOV);
  proj.m[0][0] = proj.m[1][1];
  platform_set_transform(TRANSFORM_VIEW, &view.m[0][0]);
  platform_set_transform(TRANSFORM_PROJECTION, &proj.m[0][0]);
  platform_begin_3d(world_scene());
  platform_clear_depth(1.0f);

  // 3. The ring in the gold of the next ring to fly.
  platform_set_vertex_colors(false);
  platform_set_material(MATERIAL_GOLD);
  const Mat4 ring = ring_world_matrix(ICON_RING, 1.0f);
  platform_set_transform(TRANSFORM_WORLD, &ring.m[0][0]);
  if (ring_mesh >= 0) platform_draw_mesh(ring_mesh, RING_TRIANGLE_COUNT);
  platform_set_vertex_colors(true);
  platform_set_material(MATERIAL_WHITE);

  // 4. The plane, posed in the plane record for plane_world_matrix and put
  // back as it was, seen from both sides.
  const Plane saved = plane;
  plane.pos = ICON_PLANE_POS;
  plane.heading = ICON_PLANE_HEADING;
  plane.pitch = ICON_PLANE_PITCH;
  plane.roll = ICON_PLANE_ROLL;
  const Mat4 pose = plane_world_matrix();
  plane = saved;
  platform_set_transform(TRANSFORM_WORLD, &pose.m[0][0]);
  platform_set_culling(false);
  platform_draw_mesh_triangles(plane_mesh, PLANE_VERTEX_COUNT);
  platform_set_culling(true);

  // 5. The 2D state back.
  platform_set_depth_writes(true);
  begin_frame();
}
