// The island and the course: the height grid built from six hills and three
// octaves of hashed value noise, the ground query, the twenty rings on their
// wobbly circle, the ring and ground tests and the reset of a round. Nothing
// here is random: the course is the same in every run.
#include <cmath>

#include "flight/world.h"

float heightmap[GRID_POINTS];

const Hill HILLS[HILL_COUNT] = {
    {0.0f, 0.0f, 230.0f, 95.0f},      {280.0f, 190.0f, 110.0f, 45.0f},
    {-300.0f, 140.0f, 120.0f, 55.0f}, {-160.0f, -300.0f, 130.0f, 40.0f},
    {250.0f, -250.0f, 100.0f, 60.0f}, {40.0f, 340.0f, 80.0f, 30.0f},
};

Ring rings[RING_COUNT];

// The value of lattice point (i, j): a 32-bit hash scaled to [0, 1].
static float lattice_value(int32_t i, int32_t j) {
  uint32_t a = (uint32_t)i * 0x165667B1u + (uint32_t)j * 0x27D4EB2Fu;
  uint32_t m = (a ^ (a >> 13)) * 0x4BF19F61u;
  return (float)((m ^ (m >> 16)) & 0xFFFFu) * 1.5259022e-05f;
}

float value_noise(float x, float z) {
  float fx0 = std::floor(x);
  float fz0 = std::floor(z);
  int32_t ix = (int32_t)fx0;
  int32_t iz = (int32_t)fz0;
  float fx = x - fx0;
  float fz = z - fz0;
  float sx = fx * fx * (3.0f - 2.0f * fx);
  float sz = fz * fz * (3.0f - 2.0f * fz);
  float v00 = lattice_value(ix, iz);
  float v10 = lattice_value(ix + 1, iz);
  float v01 = lattice_value(ix, iz + 1);
  float v11 = lattice_value(ix + 1, iz + 1);
  float bottom = v00 + (v10 - v00) * sx;
  float top = v01 + (v11 - v01) * sx;
  return bottom + (top - bottom) * sz;
}

void build_heightmap() {
  for (int row = 0; row < GRID_SIZE; row++) {
    for (int col = 0; col < GRID_SIZE; col++) {
      float x = (float)col * GRID_SPACING - GRID_HALF;
      float z = (float)row * GRID_SPACING - GRID_HALF;
      float base = -20.0f;
      for (int h = 0; h < HILL_COUNT; h++) {
        const Hill& hill = HILLS[h];
        float dx = x - hill.x;
        float dz = z - hill.z;
        float d = std::sqrt(dx * dx + dz * dz) / hill.radius;
        if (d < 1.4f) {
          float s = d / 1.4f;
          if (s < 0.0f) s = 0.0f;
          float rise = (1.1f - 0.1f * d) * hill.height * (1.0f - s * s * (3.0f - 2.0f * s)) - 14.0f;
          if (rise > base) base = rise;
        }
      }
      float n = 0.6f * value_noise(0.012f * x, 0.012f * z) +
                0.3f * value_noise(0.03f * x, 0.03f * z) +
                0.1f * value_noise(0.08f * x, 0.08f * z) - 0.5f;
      // The open sea floor and the outer fringe of every hill are calmer.
      float f = base > -10.0f ? 1.0f : 0.4f;
      heightmap[row * GRID_SIZE + col] = base + 36.0f * f * n;
    }
  }
}

static float grid(int i, int j) {
  return heightmap[j * GRID_SIZE + i];
}

float terrain_height(float x, float z) {
  float gx = (x + GRID_HALF) / GRID_SPACING;
  float gz = (z + GRID_HALF) / GRID_SPACING;
  // Written so that a coordinate that is not a number fails the test too:
  // NaN compares false everywhere.
  if (!(gx >= 0.0f && gz >= 0.0f && x < GRID_HALF && z < GRID_HALF)) return OUTSIDE_HEIGHT;
  int ix = (int)std::floor(gx);
  int iz = (int)std::floor(gz);
  // Just below 512 the division can round up to exactly 128, the grid's last
  // point; the cell to interpolate is then the last one, at its far edge.
  if (ix > GRID_SIZE - 2) ix = GRID_SIZE - 2;
  if (iz > GRID_SIZE - 2) iz = GRID_SIZE - 2;
  float fx = gx - (float)ix;
  float fz = gz - (float)iz;
  if (fx + fz < 1.0f) {
    float h00 = grid(ix, iz);
    return h00 + (grid(ix + 1, iz) - h00) * fx + (grid(ix, iz + 1) - h00) * fz;
  }
  float h11 = grid(ix + 1, iz + 1);
  return h11 + (grid(ix, iz + 1) - h11) * (1.0f - fx) + (grid(ix + 1, iz) - h11) * (1.0f - fz);
}

bool ring_crossed(const Ring& ring, Vec3 p0, Vec3 p1) {
  float d0 = (p0.x - ring.x) * ring.nx + (p0.y - ring.y) * ring.ny + (p0.z - ring.z) * ring.nz;
  float d1 = (p1.x - ring.x) * ring.nx + (p1.y - ring.y) * ring.ny + (p1.z - ring.z) * ring.nz;
  // Only a crossing from the back side to the front side counts.
  if (!(d0 < 0.0f && d1 >= 0.0f)) return false;
  float t = d0 / (d0 - d1);
  float qx = p0.x + t * (p1.x - p0.x) - ring.x;
  float qy = p0.y + t * (p1.y - p0.y) - ring.y;
  float qz = p0.z + t * (p1.z - p0.z) - ring.z;
  return qx * qx + qy * qy + qz * qz < RING_PASS_RADIUS_SQ;
}

bool plane_is_down(Vec3 p) {
  float ground = terrain_height(p.x, p.z);
  if (ground < 0.0f) ground = 0.0f;  // the sea counts as ground at 0
  return p.y < ground + 0.8f;
}

static float ground_or_sea(float x, float z) {
  float h = terrain_height(x, z);
  return h > 0.0f ? h : 0.0f;
}

void course_reset() {
  for (int i = 0; i < RING_COUNT; i++) {
    float fi = (float)i;
    float a = 0.3f + fi * PI_F / 10.0f;
    float r = 300.0f + 40.0f * std::cos(0.9f * fi) + 90.0f * std::sin(1.7f * fi);
    Ring& ring = rings[i];
    ring.x = r * std::sin(a);
    ring.z = r * std::cos(a);
    ring.y = ground_or_sea(ring.x, ring.z) + 22.0f + 9.0f * (std::sin(2.3f * fi) + 1.0f);
    ring.passed = 0;
    ring.flash = 0.0f;
  }
  // Rings 6 and 14 are pulled in to lead the course over the island.
  rings[6].x *= 0.55f;
  rings[6].z *= 0.55f;
  rings[6].y = ground_or_sea(rings[6].x, rings[6].z) + 24.0f;
  rings[14].x *= 0.6f;
  rings[14].z *= 0.6f;
  rings[14].y = ground_or_sea(rings[14].x, rings[14].z) + 24.0f;

  // Each ring faces from its predecessor toward its successor, flattened.
  for (int i = 0; i < RING_COUNT; i++) {
    const Ring& next = rings[(i + 1) % RING_COUNT];
    const Ring& prev = rings[(i + RING_COUNT - 1) % RING_COUNT];
    float dx = next.x - prev.x;
    float dy = (next.y - prev.y) * 0.3f;
    float dz = next.z - prev.z;
    float len_sq = dx * dx + dy * dy + dz * dz;
    Ring& ring = rings[i];
    if (len_sq > 1e-12f) {
      float len = std::sqrt(len_sq);
      ring.nx = dx / len;
      ring.ny = dy / len;
      ring.nz = dz / len;
    } else {
      ring.nx = ring.ny = ring.nz = 0.0f;
    }
  }

  next_ring = 0;
  plane.speed = 42.0f;
  plane.boost_energy = 1.0f;
  time_left = START_TIME;
  trail_count = 0;
  flight_time = 0.0f;
  plane.roll = 0.0f;
  plane.pitch = 0.0f;

  // The plane starts 70 behind ring 0 and 4 above it, nose on its centre.
  const Ring& r0 = rings[0];
  plane.pos.x = r0.x - 70.0f * r0.nx;
  plane.pos.y = r0.y + 4.0f;
  plane.pos.z = r0.z - 70.0f * r0.nz;
  float fx = 70.0f * r0.nx;
  float fz = 70.0f * r0.nz;
  float len = std::sqrt(fx * fx + fz * fz + 16.0f);
  plane.fwd.x = fx / len;
  plane.fwd.y = -4.0f / len;
  plane.fwd.z = fz / len;
  plane.heading = std::atan2(plane.fwd.x, plane.fwd.z);
  plane_prev_pos = plane.pos;

  camera_reset();

  for (int i = 0; i < PARTICLE_COUNT; i++) particles[i].life = 0.0f;
}
