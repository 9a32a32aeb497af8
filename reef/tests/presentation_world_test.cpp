// The living reef: the colours that tell prey from danger, the jellies, the
// player's fish with its blinking, aura and lure, and the particles.
#include <cmath>
#include <vector>

#include "reef/tests/presentation_fixture.h"

namespace {

enum Look { PREY, NEUTRAL, DANGER };

struct LookCase {
  float size;  // against a player of size 20
  bool threat_colours;
  int look;
};

class WorldTest : public PresentationTest {};

TEST_F(WorldTest, SchoolColoursFollowTheSizeRatio) {
  const LookCase cases[] = {
      {10.0f, true, PREY},    {17.99f, true, PREY},   {18.0f, true, NEUTRAL},  // exactly 0.9
      {20.0f, true, NEUTRAL}, {22.0f, true, NEUTRAL},                          // exactly 1.1
      {22.01f, true, DANGER}, {60.0f, true, DANGER},  {18.0f, false, PREY},
      {60.0f, false, PREY},  // the title screen: all prey
  };
  const float hue = 0.0f;
  const Color prey_body = hsv_color(0.13f, 0.6f);
  const Color prey_glow = (hsv_color(0.13f, 0.7f) & 0x00FFFFFFu) | 0x59000000u;
  for (const LookCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " threat " << c.threat_colours);
    quiet_reef();
    place_fish(7, 300.0f, 300.0f, c.size, hue);
    draw_world(c.threat_colours);
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    const std::vector<DrawnVertex> f = take_frame();
    ASSERT_EQ(f.size(), c.look == DANGER ? 66u : 60u);
    const Color glow = f[0].v.color;
    const Color body = f[6].v.color;  // the tail's root
    switch (c.look) {
      case PREY:
        EXPECT_EQ(body, prey_body);
        EXPECT_EQ(glow, prey_glow);
        break;
      case NEUTRAL:
        EXPECT_EQ(body, 0xFFF2D485u);
        EXPECT_EQ(glow, 0x4DFFD27Fu);
        break;
      case DANGER:
        // hsv(0.97, 0.65) at value 0.95; the glow at 0.45 at t = 0.
        EXPECT_EQ(body, 0xFFF25571u);
        EXPECT_EQ(glow, 0x73FF4060u);
        break;
    }
  }
}

TEST_F(WorldTest, DangerGlowThrobsOutOfStepFromFishToFish) {
  Fish& a = place_fish(0, 300.0f, 300.0f, 40.0f);
  Fish& b = place_fish(1, 700.0f, 300.0f, 40.0f);
  a.swim_phase = 0.0f;
  b.swim_phase = 3.1415927f / 2.0f;
  shell_clock = 0.0f;
  EXPECT_EQ(fish_look(a, true).glow, 0x73FF4060u);  // 0.45
  EXPECT_EQ(fish_look(b, true).glow, 0x99FF4060u);  // 0.60
  shell_clock = 3.1415927f / 12.0f;                 // 6 t = pi / 2
  EXPECT_EQ(fish_look(a, true).glow, 0x99FF4060u);
  EXPECT_EQ(fish_look(a, true).menace, 1.0f);
}

TEST_F(WorldTest, TitleScreenDrawsBigFishAsPrey) {
  game_state = STATE_TITLE;
  player.size = 14.0f;
  place_fish(0, 300.0f, 300.0f, 100.0f, 0.5f);
  const std::vector<DrawnVertex> frame = render_frame();
  EXPECT_GE(find_color(frame, hsv_color(0.13f + 0.2f * 0.5f, 0.6f)), 0);
  EXPECT_LT(find_color(frame, 0xFF1A0610u), 0);  // no angry brow anywhere
}

// At value 1 the two are one colour, bit for bit: 1.2 million hues and
// saturations, the hues from -2 to 3 with every whole hue and its two float
// neighbours (where the sector wraps), the saturations from below 0 to
// above 1 (where the clamps act).
TEST_F(WorldTest, ValueScaledHsvMatchesHsvAtFullValue) {
  std::vector<float> hues;
  for (int k = 0; k < 5982; k++) hues.push_back(-2.0f + 5.0f * (float)k / 5982.0f);
  for (int whole = -2; whole <= 3; whole++) {
    hues.push_back((float)whole);
    hues.push_back(std::nextafter((float)whole, -10.0f));
    hues.push_back(std::nextafter((float)whole, 10.0f));
  }
  ASSERT_EQ(hues.size(), 6000u);
  int mismatches = 0;
  for (float h : hues) {
    for (int k = 0; k < 200; k++) {
      const float s = -0.1f + 1.2f * (float)k / 199.0f;
      if (hsv_color_value(h, s, 1.0f) != hsv_color(h, s) && ++mismatches <= 5) {
        ADD_FAILURE() << "h " << h << " s " << s;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(hsv_color_value(0.0f, 0.5f, 0.9f), 0xFFE67373u);
  EXPECT_EQ(hsv_color_value(0.5f, 1.0f, 0.0f), 0xFF000000u);
}

TEST_F(WorldTest, JellyHangsItsTentaclesAndNeverTilts) {
  Jelly& j = jellies[2];
  j.active = 1;
  j.x = 500.0f;
  j.y = 400.0f;
  j.size = 30.0f;
  j.phase = 1.3f;
  j.hue = 0.8f;
  draw_world(true);
  const std::vector<DrawnVertex> f = take_frame();
  ASSERT_EQ(f.size(), 6u + 45u * 6u + 5u * 6u);

  const Quad glow = quad_at(f, 0);
  EXPECT_EQ(glow.blend, BLEND_ADDITIVE);
  EXPECT_EQ(glow.color, (hsv_color(0.8f, 0.6f) & 0x00FFFFFFu) | 0x59000000u);
  EXPECT_NEAR(glow.x1 - glow.x0, 4.8f * 30.0f, 1e-3f);

  for (int i = 0; i < 9; ++i) {
    const Quad blob = quad_at(f, 6 + 6 * i);  // tentacle 0
    EXPECT_EQ(blob.blend, BLEND_ADDITIVE);
    EXPECT_NEAR(blob.x1 - blob.x0, 2.0f * (6.0f - 0.4f * (float)i), 1e-3f);
    EXPECT_NEAR(blob.cy, 400.0f + 30.0f * (0.2f + 0.22f * (float)i), 1e-3f);
    EXPECT_EQ(blob.color & 0x00FFFFFFu, hsv_color(0.8f, 0.5f) & 0x00FFFFFFu);
  }
  EXPECT_EQ(alpha_of(f[6].v.color), 128u);
  EXPECT_EQ(alpha_of(f[6 + 48].v.color), 36u);

  const int bell = 6 + 45 * 6;
  const Color bell_colours[5] = {
      (hsv_color(0.8f, 0.45f) & 0x00FFFFFFu) | 0xBF000000u,
      (hsv_color(0.8f, 0.25f) & 0x00FFFFFFu) | 0x80000000u,
      (hsv_color_value(0.8f, 0.5f, 0.9f) & 0x00FFFFFFu) | 0xD9000000u,
      0xFF201030u,
      0xFF201030u,
  };
  for (int k = 0; k < 5; ++k) {
    const Quad q = quad_at(f, bell + 6 * k);
    EXPECT_EQ(q.blend, BLEND_ALPHA) << k;
    EXPECT_EQ(q.color, bell_colours[k]) << k;
    EXPECT_FLOAT_EQ(q.u0, CELL_DISC.u0) << k;
  }
  const Quad eye = quad_at(f, bell + 18);
  EXPECT_NEAR(eye.x1 - eye.x0, 0.21157025f * 30.0f, 1e-3f);
  // Upright: every quad's top edge is level.
  for (int q = 0; q < (int)f.size(); q += 6) EXPECT_FLOAT_EQ(f[q].v.y, f[q + 1].v.y) << q;
}

struct BlinkCase {
  float hurt_time;
  bool drawn;
};

TEST_F(WorldTest, PlayerBlinksWhileProtected) {
  const BlinkCase cases[] = {{0.0f, true},  {0.15f, true}, {0.05f, false}, {0.25f, false},
                             {0.35f, true}, {1.55f, true}, {1.45f, false}, {-0.5f, true}};
  for (const BlinkCase& c : cases) {
    player.hurt_time = c.hurt_time;
    draw_player();
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    EXPECT_EQ(take_frame().size(), c.drawn ? 6u + 108u : 0u) << c.hurt_time;
  }
}

struct AuraCase {
  float size;
  float half;
  Color color;
};

TEST_F(WorldTest, AuraGrowsWithTheFishAndItsGlow) {
  const AuraCase cases[] = {
      {14.0f, 4.5f * 14.0f, 0x407FE8FFu},
      {38.0f, 6.0f * 38.0f, alpha_byte(0.325f) << 24 | 0x7FE8FFu},
      {62.0f, 7.5f * 62.0f, 0x667FE8FFu},
      {80.0f, 7.5f * 80.0f, 0x667FE8FFu},
  };
  for (const AuraCase& c : cases) {
    player.size = c.size;
    draw_player();
    const std::vector<DrawnVertex> f = take_frame();
    const Quad aura = quad_at(f, 0);
    EXPECT_EQ(aura.blend, BLEND_ADDITIVE);
    EXPECT_EQ(aura.color, c.color) << c.size;
    EXPECT_NEAR(aura.x1 - aura.x0, 2.0f * c.half, 1e-2f) << c.size;
    EXPECT_NEAR(aura.cx, 640.0f, 1e-3f);
    // The fish itself in the player's colours.
    EXPECT_EQ(f[6].v.color, 0x8CBFF8FFu);
    EXPECT_EQ(f[6 + 18].v.color, PLAYER_BODY);
  }
}

struct LureStateCase {
  float dash_cooldown;
  Color bulb_glow;
};

TEST_F(WorldTest, LureShinesExactlyWhenADashIsReady) {
  const LureStateCase cases[] = {
      {0.0f, 0xBFFFF2B0u}, {-0.01f, 0xBFFFF2B0u}, {0.01f, 0x79FFF2B0u}, {1.3f, 0x79FFF2B0u}};
  for (const LureStateCase& c : cases) {
    player.dash_cooldown = c.dash_cooldown;
    draw_player();
    const std::vector<DrawnVertex> f = take_frame();
    ASSERT_EQ(f.size(), 114u);
    EXPECT_EQ(f[6 + 96].v.color, c.bulb_glow) << c.dash_cooldown;
  }
}

struct ParticleCase {
  float life, max_life;
  bool drawn;
  float alpha;  // expected alpha byte, within half a step
  float half;   // in sizes
};

TEST_F(WorldTest, ParticlesShrinkAndFadeOverTheirLife) {
  const ParticleCase cases[] = {
      {1.0f, 1.0f, true, 0.9f * 255.0f, 1.5f},  // born: 0.9 alpha, never opaque
      {0.6f, 0.6f, true, 0.9f * 255.0f, 1.5f}, {0.5f, 1.0f, true, 0.45f * 255.0f, 1.0f},
      {0.0f, 1.0f, false, 0.0f, 0.0f},         {-0.2f, 1.0f, false, 0.0f, 0.0f},
  };
  for (const ParticleCase& c : cases) {
    SCOPED_TRACE(c.life);
    quiet_reef();
    Particle& p = particles[899];
    p.x = 200.0f;
    p.y = 250.0f;
    p.life = c.life;
    p.max_life = c.max_life;
    p.size = 10.0f;
    p.color = 0x22ABCDEFu;  // the pool's own alpha is ignored
    draw_particles();
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    const std::vector<DrawnVertex> f = take_frame();
    ASSERT_EQ(f.size(), c.drawn ? 6u : 0u);
    if (!c.drawn) continue;
    const Quad q = quad_at(f, 0);
    EXPECT_EQ(q.blend, BLEND_ADDITIVE);
    EXPECT_EQ(q.color & 0x00FFFFFFu, 0x00ABCDEFu);
    EXPECT_NEAR((float)alpha_of(q.color), c.alpha, 0.5f);
    EXPECT_LT(alpha_of(q.color), 255u);
    EXPECT_NEAR(q.x1 - q.x0, 2.0f * c.half * 10.0f, 1e-3f);
    EXPECT_NEAR(q.cx, 200.0f, 1e-3f);
  }
}

}  // namespace
