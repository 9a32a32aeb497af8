// The school of fish and the food motes: spawning relative to the player's
// size, swimming (cruise, hunt, flee, scatter, wobble), leaving, and what
// happens when the player's fish meets a mote or a fish. Also the one step
// that moves everything in the reef.
#include <algorithm>
#include <cmath>

#include "reef/world.h"

Fish fish[FISH_CAPACITY];
Mote motes[MOTE_COUNT];

void spawn_mote(int m, bool anywhere) {
  Mote& mo = motes[m];
  mo.x = 1280.0f * rand01();
  mo.y = anywhere ? 70.0f + 650.0f * rand01() : 730.0f;
  mo.vx = 20.0f * rand01() - 10.0f;
  mo.vy = 14.0f * rand01() - 22.0f;
  mo.size = 2.5f + 2.0f * rand01();
  mo.phase = 10.0f * rand01();
  mo.hue = 0.42f + 0.18f * rand01();
}

void spawn_fish() {
  int slot = -1;
  for (int i = 0; i < FISH_CAPACITY; i++) {
    if (!fish[i].active) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return;

  Fish& f = fish[slot];
  float ps = player.size;
  f.active = 1;
  bool big = rand01() < 0.22f + 0.04f * (float)level;
  float r2 = rand01();
  f.size =
      big ? std::min(130.0f, ps * (1.25f + 0.75f * r2)) : std::max(6.0f, ps * (0.35f + 0.5f * r2));
  bool from_right = rand01() >= 0.5f;
  f.y = 90.0f + 560.0f * rand01();
  f.x = from_right ? 1300.0f + 2.0f * f.size : -20.0f - 2.0f * f.size;
  float speed = 55.0f + 65.0f * rand01();
  if (f.size > ps) speed *= 0.85f;
  f.vx = from_right ? -speed : speed;
  f.vy = 0.0f;
  f.hue = rand01();
  f.swim_phase = 10.0f * rand01();
  f.heading = from_right ? PI_F : 0.0f;
}

int count_fish() {
  int n = 0;
  for (int i = 0; i < FISH_CAPACITY; i++) n += fish[i].active ? 1 : 0;
  return n;
}

static void update_motes(float dt) {
  for (int m = 0; m < MOTE_COUNT; m++) {
    Mote& mo = motes[m];
    mo.y += mo.vy * dt;
    if (mo.y < 60.0f) {
      spawn_mote(m, false);
      continue;
    }
    mo.x += (mo.vx + 8.0f * std::sin(mo.phase + 0.8f * shell_clock)) * dt;
  }
}

static void update_fish(float dt, bool player_present) {
  float px = player.x;
  float py = player.y;
  float ps = player.size;
  for (int i = 0; i < FISH_CAPACITY; i++) {
    Fish& f = fish[i];
    if (!f.active) continue;
    f.swim_phase += (40.0f / f.size + 3.0f) * dt;
    float ex = f.vx;
    float ey = f.vy;

    if (player_present) {
      float dx = px - f.x;
      float dy = py - f.y;
      float d2 = dx * dx + dy * dy;
      if (d2 > 1e-12f) {
        float d = std::sqrt(d2);
        if (f.size > 1.1f * ps && d < 230.0f + f.size) {
          float pull = 45.0f + 6.0f * (float)level;
          ex += pull * dx / d;
          ey += pull * dy / d;
        } else if (f.size < 0.9f * ps && d2 < 28899.998f) {
          ex -= 70.0f * dx / d;
          ey -= 70.0f * dy / d;
        }
      }
    }

    // Once the reef is lit the whole school scatters from the player's fish.
    if (game_state == STATE_WON) {
      float ax = f.x - px;
      float ay = f.y - py;
      float a2 = ax * ax + ay * ay;
      if (a2 > 1e-12f) {
        float a = std::sqrt(a2);
        ex += 260.0f * ax / a;
        ey += 260.0f * ay / a;
      }
    }

    ey += 18.0f * std::sin(0.35f * f.swim_phase);
    f.x += ex * dt;
    f.y += ey * dt;

    const float delta = wrap_angle(std::atan2(ey, ex) - f.heading);
    f.heading += delta * std::min(1.0f, 4.0f * dt);

    f.y = std::min(std::max(f.y, 70.0f), 680.0f);
    // A fish leaves once it is past a side and moving away from the reef in
    // this step, whichever way it cruises: one that turned back (the won
    // school's scatter, a small fish fleeing) leaves by the side it came from. One still
    // moving in (the bigger fish a round start parks far out) is on its way
    // and stays.
    const bool past_left = f.x < -3.0f * f.size - 60.0f && ex <= 0.0f;
    const bool past_right = f.x > 1340.0f + 3.0f * f.size && ex >= 0.0f;
    if (past_left || past_right) f.active = 0;
  }
}

void update_world(float dt, bool player_present) {
  update_motes(dt);
  update_bubbles(dt);
  update_fish(dt, player_present);
  update_jellies(dt);
  update_particles(dt);
}

void eat_motes() {
  for (int m = 0; m < MOTE_COUNT; m++) {
    Mote& mo = motes[m];
    float dx = mo.x - player.x;
    float dy = mo.y - player.y;
    if (std::sqrt(dx * dx + dy * dy) < player.size + 6.0f) {
      score += 5;
      player.size = std::sqrt(player.size * player.size + 5.0f);
      fire_burst(BURST_MOTE_EATEN, mo.x, mo.y, mo.hue);
      play_cue(CUE_MOTE);
      spawn_mote(m, false);
    }
  }
}

float eat_cue_pitch(float fs) {
  return fs <= 100.0f ? 900.0f - 6.0f * fs : 300.0f;
}

bool meet_fish() {
  for (int i = 0; i < FISH_CAPACITY; i++) {
    Fish& f = fish[i];
    if (!f.active) continue;
    float ps = player.size;
    float fs = f.size;
    float dx = player.x - f.x;
    float dy = player.y - f.y;
    float d2 = dx * dx + dy * dy;
    float d = std::sqrt(d2);

    if (fs < 0.9f * ps && d < 0.35f * fs + ps) {
      f.active = 0;
      player.size = std::sqrt(ps * ps + 0.32f * fs * fs);
      score_fish(fs);
      fire_burst(BURST_FISH_EATEN, f.x, f.y, f.hue);
      play_cue(CUE_EAT, eat_cue_pitch(fs));
    } else if (fs > 1.1f * ps && d < 0.85f * fs + 0.4f * ps) {
      // While protected the player passes through a big fish untouched.
      if (player.hurt_time <= 0.0f) {
        swallow_player();
        return true;
      }
    } else if (d < 0.8f * (fs + ps) && d2 > 0.0001f) {
      player.vx += 120.0f * dx / d;
      player.vy += 120.0f * dy / d;
    }
  }
  return false;
}
