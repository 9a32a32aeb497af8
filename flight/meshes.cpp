// The fixed geometry of the world, computed once at start-up: the lit and
// coloured terrain from the height grid, one ring torus shared by all twenty
// rings, the four-triangle paper plane and the sixty clouds. The arrays stay
// as they are for the life of the program; the presentation copies them into
// its device buffers.
//
// Front faces are wound clockwise as seen from outside (the renderer culls
// counter-clockwise faces).
#include <cmath>

#include "flight/world.h"

MeshVertex terrain_vertices[TERRAIN_VERTEX_COUNT];
uint16_t terrain_indices[TERRAIN_INDEX_COUNT];
MeshVertex ring_vertices[ring_vertex_count];
uint16_t ring_indices[ring_index_count];
MeshVertex plane_mesh[PLANE_VERTEX_COUNT];
Cloud clouds[CLOUD_COUNT];

// The height of grid point (i, j), a neighbour outside the grid standing in
// for the point itself.
static float grid_or(int i, int j, int self_i, int self_j) {
  if (i < 0 || j < 0 || i >= GRID_SIZE || j >= GRID_SIZE) {
    i = self_i;
    j = self_j;
  }
  return heightmap[j * GRID_SIZE + i];
}

static Color terrain_colour(float h, float ny) {
  Color c;
  if (h < 1.5f) {
    // Pale sand, darker with depth under water; never tinted as cliff.
    return mix_color(0xFFE8D7A0u, 0xFFC9B27Au, clamp01(-0.05f * h));
  } else if (h < 5.0f) {
    c = mix_color(0xFFE8D7A0u, 0xFF7DBA4Eu, (h - 1.5f) / 3.5f);
  } else if (h < 45.0f) {
    c = mix_color(0xFF7DBA4Eu, 0xFF4E8F3Au, (h - 5.0f) / 40.0f);
  } else if (h < 65.0f) {
    c = mix_color(0xFF4E8F3Au, 0xFF8A8270u, (h - 45.0f) / 20.0f);
  } else {
    c = mix_color(0xFF8A8270u, 0xFFF4F4F8u, clamp01((h - 65.0f) / 12.0f));
  }
  if (ny < 0.65f && h > 4.0f) c = mix_color(c, 0xFF7A7264u, clamp01((0.65f - ny) * 2.5f));
  return c;
}

void build_terrain_mesh() {
  for (int j = 0; j < GRID_SIZE; j++) {
    for (int i = 0; i < GRID_SIZE; i++) {
      MeshVertex& v = terrain_vertices[j * GRID_SIZE + i];
      float h = heightmap[j * GRID_SIZE + i];
      v.x = (float)i * GRID_SPACING - GRID_HALF;
      v.y = h;
      v.z = (float)j * GRID_SPACING - GRID_HALF;
      // Central differences; one-sided at the border.
      float dx = grid_or(i - 1, j, i, j) - grid_or(i + 1, j, i, j);
      float dz = grid_or(i, j - 1, i, j) - grid_or(i, j + 1, i, j);
      float len = std::sqrt(dx * dx + 256.0f + dz * dz);
      v.nx = dx / len;
      v.ny = 16.0f / len;
      v.nz = dz / len;
      Color c = terrain_colour(h, v.ny);
      // Speckle: every vertex darkened by 0 to 6 %.
      uint32_t a = (uint32_t)j * 0x27D4EB2Fu + (uint32_t)i * 0x165667B1u;
      uint32_t m = (a ^ (a >> 13)) * 0x4BF19F61u;
      uint32_t r = (m ^ (m >> 16)) & 0xFFu;
      v.color = mix_color(c, 0xFF000000u, (float)r * 0.06f / 255.0f);
    }
  }
  // Two triangles per cell, split along the diagonal from (i+1, j) to
  // (i, j+1), the same split that terrain_height interpolates.
  int k = 0;
  for (int j = 0; j < GRID_SIZE - 1; j++) {
    for (int i = 0; i < GRID_SIZE - 1; i++) {
      uint16_t v = (uint16_t)(j * GRID_SIZE + i);
      terrain_indices[k++] = v;
      terrain_indices[k++] = (uint16_t)(v + GRID_SIZE);
      terrain_indices[k++] = (uint16_t)(v + 1);
      terrain_indices[k++] = (uint16_t)(v + GRID_SIZE + 1);
      terrain_indices[k++] = (uint16_t)(v + 1);
      terrain_indices[k++] = (uint16_t)(v + GRID_SIZE);
    }
  }
}

void build_ring_mesh() {
  // A torus around the local z axis. The last column and row repeat the
  // first exactly (the angle index wraps), so the surface closes without a
  // seam.
  for (int a = 0; a <= RING_SEGMENTS; a++) {
    float theta = (float)(a % RING_SEGMENTS) * TWO_PI_F / (float)RING_SEGMENTS;
    float ct = std::cos(theta);
    float st = std::sin(theta);
    for (int b = 0; b <= RING_SIDES; b++) {
      float phi = (float)(b % RING_SIDES) * PI_F / 4.0f;
      float cp = std::cos(phi);
      float sp = std::sin(phi);
      MeshVertex& v = ring_vertices[a * (RING_SIDES + 1) + b];
      float r = RING_RADIUS + RING_TUBE * cp;
      v.x = r * ct;
      v.y = r * st;
      v.z = RING_TUBE * sp;
      v.nx = cp * ct;
      v.ny = cp * st;
      v.nz = sp;
      v.color = 0xFFFFFFFFu;
    }
  }
  // Each quad as two triangles whose front side faces out of the tube, the
  // way its normals point.
  int k = 0;
  const int row = RING_SIDES + 1;
  for (int a = 0; a < RING_SEGMENTS; a++) {
    for (int b = 0; b < RING_SIDES; b++) {
      uint16_t v = (uint16_t)(a * row + b);
      ring_indices[k++] = v;
      ring_indices[k++] = (uint16_t)(v + row);
      ring_indices[k++] = (uint16_t)(v + 1);
      ring_indices[k++] = (uint16_t)(v + row);
      ring_indices[k++] = (uint16_t)(v + row + 1);
      ring_indices[k++] = (uint16_t)(v + 1);
    }
  }
}

// Each face is lit on its outer side: the wings from above, each keel face
// on the side of the centre line it lies on. A normal that the winding
// makes point the other way is turned round.
struct PlaneTriangle {
  Vec3 v[3];
  Color color;
  Vec3 outside;  // the side the normal must face
};
static const PlaneTriangle PLANE_TRIANGLES[4] = {
    // left wing
    {{{0.0f, 0.0f, 2.2f}, {0.0f, 0.0f, -1.6f}, {-1.9f, 0.25f, -1.7f}},
     0xFFFDFCF6u,
     {0.0f, 1.0f, 0.0f}},
    // right wing
    {{{0.0f, 0.0f, 2.2f}, {1.9f, 0.25f, -1.7f}, {0.0f, 0.0f, -1.6f}},
     0xFFFDFCF6u,
     {0.0f, 1.0f, 0.0f}},
    // keel, left face
    {{{0.0f, 0.0f, 2.2f}, {0.0f, -0.55f, -1.4f}, {-0.12f, 0.02f, -1.6f}},
     0xFFE4E0D4u,
     {-1.0f, 0.0f, 0.0f}},
    // keel, right face
    {{{0.0f, 0.0f, 2.2f}, {0.12f, 0.02f, -1.6f}, {0.0f, -0.55f, -1.4f}},
     0xFFE4E0D4u,
     {1.0f, 0.0f, 0.0f}},
};

void build_plane_mesh() {
  for (int t = 0; t < 4; t++) {
    const PlaneTriangle& tri = PLANE_TRIANGLES[t];
    Vec3 e1 = {tri.v[1].x - tri.v[0].x, tri.v[1].y - tri.v[0].y, tri.v[1].z - tri.v[0].z};
    Vec3 e2 = {tri.v[2].x - tri.v[0].x, tri.v[2].y - tri.v[0].y, tri.v[2].z - tri.v[0].z};
    Vec3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float len_sq = n.x * n.x + n.y * n.y + n.z * n.z;
    if (len_sq > 1e-12f) {
      float len = std::sqrt(len_sq);
      n.x /= len;
      n.y /= len;
      n.z /= len;
    } else {
      n.x = n.y = n.z = 0.0f;
    }
    if (n.x * tri.outside.x + n.y * tri.outside.y + n.z * tri.outside.z < 0.0f) {
      n.x = -n.x;
      n.y = -n.y;
      n.z = -n.z;
    }
    for (int k = 0; k < 3; k++) {
      MeshVertex& v = plane_mesh[t * 3 + k];
      v.x = tri.v[k].x;
      v.y = tri.v[k].y;
      v.z = tri.v[k].z;
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      v.color = tri.color;
    }
  }
}

void place_clouds() {
  const float scale = 1.0f / 16777216.0f;
  for (int i = 0; i < CLOUD_COUNT; i++) {
    float u1 = (float)(rng_next() >> 8);
    float u2 = (float)(rng_next() >> 8);
    float u3 = (float)(rng_next() >> 8);
    float u4 = (float)(rng_next() >> 8);
    Cloud& c = clouds[i];
    c.z = u1 * 1638.4f * scale - 819.2f;
    c.y = 175.0f + u2 * 55.0f * scale;
    c.x = u3 * 1638.4f * scale - 819.2f;
    c.size = 40.0f * (1.0f + u4 * scale);
  }
}
