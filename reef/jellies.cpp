// Jellies: from level 1 on, up to four rise from below the screen in pulsing
// strokes while swaying; the zone under a bell stings the player's fish.
#include <algorithm>
#include <cmath>

#include "reef/world.h"

Jelly jellies[JELLY_CAPACITY];

void spawn_jelly() {
  for (int i = 0; i < JELLY_CAPACITY; i++) {
    Jelly& j = jellies[i];
    if (j.active) continue;
    j.active = 1;
    j.size = 26.0f + 4.0f * (float)level + 12.0f * rand01();
    j.x = 150.0f + 980.0f * rand01();
    j.y = 800.0f;
    j.phase = 10.0f * rand01();
    j.hue = 0.75f + 0.2f * rand01();
    return;
  }
}

void update_jellies(float dt) {
  for (int i = 0; i < JELLY_CAPACITY; i++) {
    Jelly& j = jellies[i];
    if (!j.active) continue;
    j.phase += dt;
    j.y -= (22.0f + 40.0f * std::max(0.0f, std::sin(2.2f * j.phase))) * dt;
    j.x += 14.0f * std::sin(0.6f * j.phase) * dt;
    if (j.y < -3.0f * j.size) j.active = 0;
  }
}

bool sting_player() {
  for (int i = 0; i < JELLY_CAPACITY; i++) {
    const Jelly& j = jellies[i];
    // A sting protects the player, so at most one jelly stings per step.
    if (player.hurt_time > 0.0f) return false;
    if (!j.active) continue;
    float zx = player.x - j.x;
    float zy = player.y - (j.y + 0.3f * j.size);
    float reach = 0.6f * player.size + 0.9f * j.size;
    if (std::sqrt(zx * zx + zy * zy) >= reach) continue;

    player.hurt_time = STING_PROTECTION;
    player.size = std::max(START_SIZE, STING_SHRINK * player.size);
    float dx = player.x - j.x;
    float dy = player.y - j.y;
    float d2 = dx * dx + dy * dy;
    if (d2 > 1e-12f) {
      float d = std::sqrt(d2);
      player.vx = STING_THROW_SPEED * dx / d;
      player.vy = STING_THROW_SPEED * dy / d;
    } else {
      player.vx = 0.0f;
      player.vy = 0.0f;
    }
    play_cue(CUE_STING);
    fire_burst(BURST_STING, player.x, player.y);
    shake = 8.0f;
    return true;
  }
  return false;
}
