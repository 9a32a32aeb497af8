// The frame as a whole: the shake and what it moves, the layers of every
// game state in their order, and the title screen's demo fish.
#include <cmath>
#include <cstring>

#include "reef/tests/presentation_fixture.h"

namespace {

// The scenery's vertex layout: water, rays, back ridge, kelp, front ridge
// and reef lights stay put; the motes (glows, then cores) shake; the
// bubbles stay put.
const int SCENERY_STILL_END = 6 + 36 + 258 + 672 + 258 + 108;
const int MOTES_END = SCENERY_STILL_END + 720;
const int SCENERY_END = MOTES_END + 240;

const Color PARTICLE_RGB = 0x00123456u;

int find_rgb(const std::vector<DrawnVertex>& frame, Color rgb) {
  for (int i = 0; i < (int)frame.size(); ++i) {
    if ((frame[i].v.color & 0x00FFFFFFu) == rgb) return i;
  }
  return -1;
}

int last_color(const std::vector<DrawnVertex>& frame, Color c) {
  for (int i = (int)frame.size() - 1; i >= 0; --i) {
    if (frame[i].v.color == c) return i;
  }
  return -1;
}

class FrameTest : public PresentationTest {
 protected:
  // A jelly, one prey fish, a particle and a running combo around the player.
  void populate() {
    Jelly& j = jellies[0];
    j.active = 1;
    j.x = 300.0f;
    j.y = 400.0f;
    j.size = 30.0f;
    j.hue = 0.8f;
    place_fish(0, 900.0f, 300.0f, 10.0f);
    Particle& p = particles[0];
    p.x = 500.0f;
    p.y = 500.0f;
    p.life = 0.5f;
    p.max_life = 1.0f;
    p.size = 8.0f;
    p.color = 0xFF000000u | PARTICLE_RGB;
    combo = 2;
    combo_timer = 1.0f;
  }
};

TEST_F(FrameTest, NoShakeDrawsNoRandomNumber) {
  shake = 0.0f;
  shake_offset_x = 3.0f;  // left over from an earlier frame
  shake_offset_y = -2.0f;
  const uint32_t before = rng_state.load();
  render_frame();
  EXPECT_EQ(rng_state.load(), before);
  EXPECT_EQ(shake_offset_x, 0.0f);
  EXPECT_EQ(shake_offset_y, 0.0f);
}

TEST_F(FrameTest, ShakeTakesTwoDrawsTheFirstForY) {
  const uint32_t seeds[] = {0x6D2B79F5u, 0x00000001u, 0xFFFFFFFFu, 0x12345678u};
  for (uint32_t seed : seeds) {
    shake = 8.0f;
    rng_state.store(seed);
    const uint32_t r1 = rng_next();
    const uint32_t r2 = rng_next();
    const uint32_t after = rng_state.load();
    rng_state.store(seed);
    update_shake_offsets();
    EXPECT_EQ(rng_state.load(), after) << seed;
    EXPECT_FLOAT_EQ(shake_offset_y, (float)(r1 >> 8) / 16777216.0f * 16.0f - 8.0f) << seed;
    EXPECT_FLOAT_EQ(shake_offset_x, (float)(r2 >> 8) / 16777216.0f * 16.0f - 8.0f) << seed;
    EXPECT_GE(shake_offset_y, -8.0f);
    EXPECT_LT(shake_offset_y, 8.0f);
    EXPECT_GE(shake_offset_x, -8.0f);
    EXPECT_LT(shake_offset_x, 8.0f);
  }
}

TEST_F(FrameTest, ShakeMovesTheWorldButNotWaterReefBubblesOrHud) {
  populate();
  const std::vector<DrawnVertex> still = render_frame();
  shake = 6.0f;
  const std::vector<DrawnVertex> shaken = render_frame();
  ASSERT_EQ(still.size(), shaken.size());
  const float ox = shake_offset_x;
  const float oy = shake_offset_y;
  ASSERT_GT(std::fabs(ox), 0.01f);
  ASSERT_GT(std::fabs(oy), 0.01f);

  // After the scenery: the jelly, the fish, the player's aura and fish and
  // the particle shake; the HUD with the combo text comes after them.
  const int world_end = SCENERY_END + 306 + 60 + (6 + 108) + 6;
  ASSERT_LT(world_end, (int)still.size());
  for (int i = 0; i < (int)still.size(); ++i) {
    const bool moves =
        (i >= SCENERY_STILL_END && i < MOTES_END) || (i >= SCENERY_END && i < world_end);
    const float dx = shaken[i].v.x - still[i].v.x;
    const float dy = shaken[i].v.y - still[i].v.y;
    ASSERT_NEAR(dx, moves ? ox : 0.0f, 2e-3f) << "vertex " << i;
    ASSERT_NEAR(dy, moves ? oy : 0.0f, 2e-3f) << "vertex " << i;
  }
  // The combo text is among the still vertices: it follows the stored position.
  const std::vector<TextRun> texts = find_texts(shaken);
  const TextRun* combo_text = find_text(texts, "COMBO X2");
  ASSERT_NE(combo_text, nullptr);
  EXPECT_GE(combo_text->first, world_end);
}

struct StateCase {
  const char* name;
  int state;
  float state_time;
  bool hud;
  bool player_fish;
  bool title;
  PanelRect panel;  // w = 0: no state panel
};

TEST_F(FrameTest, LayersOfEveryStateInOrder) {
  const StateCase cases[] = {
      {"title", STATE_TITLE, 1.0f, false, true, true, {0, 0, 0, 0, 0, 0}},
      {"playing", STATE_PLAYING, 1.0f, true, true, false, {0, 0, 0, 0, 0, 0}},
      {"paused", STATE_PAUSED, 1.0f, true, true, false, {280, 250, 720, 200, 0x99000A18u, 0}},
      {"won early", STATE_WON, 0.5f, true, true, false, {0, 0, 0, 0, 0, 0}},
      {"won", STATE_WON, 1.0f, true, true, false, {195, 190, 890, 320, 0x99000A18u, 0}},
      {"swallowed",
       STATE_SWALLOWED,
       1.0f,
       true,
       false,
       false,
       {280, 200, 720, 300, 0x99000A18u, 0}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    quiet_reef();
    populate();
    game_state = c.state;
    state_time = c.state_time;
    const std::vector<DrawnVertex> frame = render_frame();
    const std::vector<PanelRect> panels = find_panels(frame);
    const std::vector<TextRun> texts = find_texts(frame);

    // The water comes first in every state.
    ASSERT_GE(frame.size(), (size_t)SCENERY_END);
    EXPECT_EQ(frame[0].v.color, 0xFF0B2E52u);
    const int school = find_rgb(frame, 0x00FFFFFFu & hsv_color(0.13f + 0.2f * 0.5f, 0.6f));
    const int particle = find_rgb(frame, PARTICLE_RGB);
    const int player_first = find_color(frame, PLAYER_BODY);
    EXPECT_GE(school, SCENERY_END);
    EXPECT_GT(particle, school);

    const PanelRect* hud = find_panel(panels, 16, 12, 1248, 50);
    EXPECT_EQ(hud != nullptr, c.hud);
    EXPECT_EQ(player_first >= 0, c.player_fish);
    const TextRun* title = find_text(texts, "MARIVELL");
    EXPECT_EQ(title != nullptr, c.title);

    if (c.state == STATE_TITLE) {
      // Title texts, then the demo fish, then the prompts.
      ASSERT_NE(title, nullptr);
      const TextRun* prompt = find_text(texts, "TAP OR PRESS ENTER TO SWIM");
      ASSERT_NE(prompt, nullptr);
      EXPECT_GT(title->first, particle);
      EXPECT_GT(player_first, title->first);
      EXPECT_GT(prompt->first, player_first);
    } else {
      ASSERT_NE(hud, nullptr);
      if (c.player_fish) {
        EXPECT_GT(player_first, school);
        EXPECT_GT(particle, last_color(frame, PLAYER_BODY));
      }
      EXPECT_GT(hud->first, particle);
    }

    const PanelRect* panel = nullptr;
    for (const PanelRect& p : panels) {
      if (p.color == 0x99000A18u) panel = &p;
    }
    if (c.panel.w == 0) {
      EXPECT_EQ(panel, nullptr);
    } else {
      ASSERT_NE(panel, nullptr);
      EXPECT_FLOAT_EQ(panel->x, c.panel.x);
      EXPECT_FLOAT_EQ(panel->y, c.panel.y);
      EXPECT_FLOAT_EQ(panel->w, c.panel.w);
      EXPECT_FLOAT_EQ(panel->h, c.panel.h);
      EXPECT_GT(panel->first, hud->first);
    }
    EXPECT_EQ(current_blend, BLEND_ALPHA);
  }
}

TEST_F(FrameTest, TitleDemoFishIsPosedForTheDrawAndRestored) {
  game_state = STATE_TITLE;
  // A player record that would hide (blinking), dim the lure and sit elsewhere.
  player.x = 100.0f;
  player.y = 200.0f;
  player.vx = 12.0f;
  player.size = 50.0f;
  player.heading = 1.0f;
  player.dash_time = 0.1f;
  player.dash_cooldown = 0.7f;
  player.hurt_time = 0.05f;
  player.swim_phase = 2.0f;
  const Player before = player;

  struct Pose {
    float t;
    bool facing_right;
  };
  const Pose poses[] = {{1.0f, true}, {3.0f, false}};
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.t);
    shell_clock = pose.t;
    const std::vector<DrawnVertex> frame = render_frame();
    EXPECT_EQ(memcmp(&player, &before, sizeof player), 0);

    // The aura: centred on the posed point, 5.5 radii of a size-30 fish,
    // alpha 0.3.
    const float x = 640.0f + 120.0f * std::sin(0.7f * pose.t);
    const float y = 430.0f + 16.0f * std::sin(1.3f * pose.t);
    const int aura = find_color(frame, 0x4D7FE8FFu);
    ASSERT_GE(aura, 0);
    const Quad a = quad_at(frame, aura);
    EXPECT_NEAR(a.cx, x, 1e-3f);
    EXPECT_NEAR(a.cy, y, 1e-3f);
    EXPECT_NEAR(a.x1 - a.x0, 2.0f * 5.5f * 30.0f, 1e-3f);

    // Lit lure (a dash is ready), and the eye on the side it swims to.
    EXPECT_GE(find_color(frame, 0xBFFFF2B0u, aura), 0);
    const int eye = find_color(frame, 0xFFFFFFFFu, aura);
    ASSERT_GE(eye, 0);
    EXPECT_EQ(quad_at(frame, eye).cx > x, pose.facing_right);
  }
}

}  // namespace
