// Particle bursts, the colour helper that turns hues into burst colours, and
// the ambient bubbles.
#include <cmath>

#include "reef/world.h"

Particle particles[PARTICLE_CAPACITY];
Bubble bubbles[BUBBLE_COUNT];

// count, speed, size, colour, saturation (hue-coloured rows), life
const BurstRow BURSTS[BURST_COUNT] = {
    {4, 60.0f, 6.0f, 0, 0.5f, 0.4f},                // BURST_MOTE_EATEN: at the mote
    {18, 200.0f, 9.0f, 0, 0.6f, 0.7f},              // BURST_FISH_EATEN: at the fish
    {14, 160.0f, 7.0f, 0xFF7FE8FFu, 0.0f, 0.5f},    // BURST_DASH: at the tail
    {1, 40.0f, 8.0f, 0xFF7FE8FFu, 0.0f, 0.5f},      // BURST_DASH_TRAIL
    {24, 240.0f, 8.0f, 0xFFFF7FE0u, 0.0f, 0.6f},    // BURST_STING
    {90, 380.0f, 16.0f, 0xFF9FF6FFu, 0.0f, 1.4f},   // BURST_SWALLOWED
    {40, 300.0f, 10.0f, 0xFFFFF2B0u, 0.0f, 0.9f},   // BURST_LEVEL_UP
    {160, 520.0f, 18.0f, 0xFFFFF2B0u, 0.0f, 2.0f},  // BURST_WIN
    {1, 40.0f, 10.0f, 0, 0.5f, 1.5f},               // BURST_WON_SPARKLE: a random point
};

void spawn_burst(float x, float y, int count, float speed, float size, Color color, float life) {
  int placed = 0;
  for (int i = 0; i < PARTICLE_CAPACITY && placed < count; i++) {
    Particle& p = particles[i];
    if (p.life > 0.0f) continue;
    float a = TWO_PI_F * rand01();
    float v = speed * (0.2f + 0.8f * rand01());
    p.x = x;
    p.y = y;
    p.vx = v * std::cos(a);
    p.vy = v * std::sin(a);
    p.life = life * 0.6f * (1.0f + rand01());
    p.max_life = p.life;
    p.size = size * (0.6f + 0.7f * rand01());
    p.color = color;
    placed++;
  }
}

void fire_burst(int burst, float x, float y, float hue) {
  const BurstRow& b = BURSTS[burst];
  Color c = b.saturation > 0.0f ? hsv_color(hue, b.saturation) : b.color;
  spawn_burst(x, y, b.count, b.speed, b.size, c, b.life);
}

static uint32_t channel_byte(float c) {
  return (uint32_t)(int)(c * 255.0f + 0.5f);
}

Color hsv_color_value(float h, float s, float v) {
  const float f = h - std::floor(h);
  int i = (int)(6.0f * f);
  float g = 6.0f * f - (float)i;
  // A hue a hair below a whole number gives f = 1 in float: hue 0 again.
  if (i > 5) {
    i = 0;
    g = 0.0f;
  }
  const float p = clamp01(1.0f - s) * v;
  const float q = clamp01(1.0f - s * g) * v;
  const float t = clamp01(1.0f - s * (1.0f - g)) * v;
  float r, gr, b;
  switch (i) {
    case 0:
      r = v;
      gr = t;
      b = p;
      break;
    case 1:
      r = q;
      gr = v;
      b = p;
      break;
    case 2:
      r = p;
      gr = v;
      b = t;
      break;
    case 3:
      r = p;
      gr = q;
      b = v;
      break;
    case 4:
      r = t;
      gr = p;
      b = v;
      break;
    default:
      r = v;
      gr = p;
      b = q;
      break;
  }
  return 0xFF000000u | channel_byte(r) << 16 | channel_byte(gr) << 8 | channel_byte(b);
}

Color hsv_color(float h, float s) {
  return hsv_color_value(h, s, 1.0f);
}

void update_particles(float dt) {
  float damping = 1.0f - 2.2f * dt;
  for (int i = 0; i < PARTICLE_CAPACITY; i++) {
    Particle& p = particles[i];
    if (p.life <= 0.0f) continue;
    p.life -= dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.vx *= damping;
    p.vy *= damping;
  }
}

void place_bubbles() {
  for (int i = 0; i < BUBBLE_COUNT; i++) {
    Bubble& b = bubbles[i];
    b.x = 1280.0f * rand01();
    b.y = 720.0f * rand01();
    b.size = 2.0f + 5.0f * rand01();
    b.rise_speed = 20.0f + 40.0f * rand01();
    b.phase = 10.0f * rand01();
  }
}

void update_bubbles(float dt) {
  for (int i = 0; i < BUBBLE_COUNT; i++) {
    Bubble& b = bubbles[i];
    b.y -= b.rise_speed * dt;
    if (b.y < -10.0f) {
      b.y = 730.0f;
      b.x = 1280.0f * rand01();
    } else {
      b.x += 10.0f * std::sin(b.phase + 2.0f * shell_clock) * dt;
    }
  }
}
