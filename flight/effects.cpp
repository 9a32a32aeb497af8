// Particle bursts: short-lived coloured points in world space, in one fixed
// pool. A burst takes the lowest free slots and quietly drops what does not
// fit; particles drift and slow down, with no gravity.
#include "flight/world.h"

Particle particles[PARTICLE_COUNT];

const BurstRow BURSTS[BURST_COUNT] = {
    {"ring", 30, 14.0f, 2.0f, 0xFFFFE6A0u, 1.0f},
    {"crash flash", 60, 18.0f, 3.0f, 0xFFFFFFFFu, 1.6f},
    {"crash earth", 40, 12.0f, 4.0f, 0xFFB89A70u, 1.4f},
    {"crash spray", 40, 12.0f, 4.0f, 0xFFBFE8FFu, 1.4f},
    {"spark", 1, 2.0f, 1.2f, 0xFFFFE6A0u, 0.5f},
};

static const float TWO_POW_M24 = 1.0f / 16777216.0f;

void particle_burst(float x, float y, float z, int count, float spread, float size, Color color,
                    float life) {
  int spawned = 0;
  int slot = 0;
  // Values are drawn only for a slot being filled, so a burst that spawns
  // nothing leaves the generator as it was.
  while (spawned < count) {
    while (slot < PARTICLE_COUNT && particles[slot].life > 0.0f) slot++;
    if (slot >= PARTICLE_COUNT) return;
    Particle& p = particles[slot];
    p.x = x;
    p.y = y;
    p.z = z;
    p.color = color;
    float u1 = (float)(rng_next() >> 8);
    float u2 = (float)(rng_next() >> 8);
    float u3 = (float)(rng_next() >> 8);
    float u4 = (float)(rng_next() >> 8);
    float u5 = (float)(rng_next() >> 8);
    p.vz = (u1 * TWO_POW_M23 - 1.0f) * spread;
    p.vy = (u2 * 1.5f * TWO_POW_M24 - 0.5f) * spread;  // biased upward
    p.vx = (u3 * TWO_POW_M23 - 1.0f) * spread;
    p.size = (0.6f + u4 * 0.7f * TWO_POW_M24) * size;
    p.life = (1.0f + u5 * TWO_POW_M24) * life * 0.6f;
    p.max_life = p.life;
    spawned++;
    slot++;
  }
}

void fire_burst(int burst, float x, float y, float z) {
  const BurstRow& b = BURSTS[burst];
  particle_burst(x, y, z, b.count, b.spread, b.size, b.color, b.life);
}

void particles_step(float dt) {
  float damping = 1.0f - 1.5f * dt;
  for (int i = 0; i < PARTICLE_COUNT; i++) {
    Particle& p = particles[i];
    if (p.life <= 0.0f) continue;
    p.life -= dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.z += p.vz * dt;
    p.vx *= damping;
    p.vy *= damping;
    p.vz *= damping;
  }
}
