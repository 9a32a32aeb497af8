// One fish figure: its cost with each face and the lure, the face chosen by
// menace, the mirror between facing right and facing left, and the lure's
// brightness.
#include <cmath>

#include "reef/tests/presentation_fixture.h"

namespace {

const Color BODY = 0xFF40A0E0u;
const Color GLOW = 0x59FFD080u;

// The figure's primitives in drawing order, by their first vertex (no lure).
const int GLOW_QUAD = 0;
const int TAIL_1 = 6, TAIL_2 = 9, BACK_FIN = 12, BELLY_FIN = 15;
const int BODY_QUAD = 18, BELLY_LIGHT = 24, GILL = 30, EYE = 36, PUPIL = 42, GLINT = 48;
const int FACE = 54;

class FishTest : public PresentationTest {
 protected:
  std::vector<DrawnVertex> fish_at(float heading, float menace = 0.0f, bool lure = false,
                                   float pulse = 0.0f, float phase = 0.7f) {
    draw_fish(400.0f, 300.0f, BODY, heading, 20.0f, GLOW, menace, phase, lure, pulse);
    EXPECT_EQ(current_blend, BLEND_ALPHA);
    return take_frame();
  }
};

struct CostCase {
  float menace;
  bool lure;
  size_t vertices;
  Color face;  // colour of the first face primitive
};

TEST_F(FishTest, CostAndFaceFollowMenaceAndLure) {
  const Color mouth = mix_color(BODY, 0xFF000000u, 0.5f);
  const Color brow = 0xFF1A0610u;
  const CostCase cases[] = {
      {0.0f, false, 60, mouth}, {0.5f, false, 60, mouth}, {0.51f, false, 66, brow},
      {1.0f, false, 66, brow},  {0.0f, true, 108, mouth}, {1.0f, true, 114, brow},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "menace " << c.menace << " lure " << c.lure);
    const std::vector<DrawnVertex> f = fish_at(0.3f, c.menace, c.lure, 1.0f);
    ASSERT_EQ(f.size(), c.vertices);
    EXPECT_EQ(f[FACE].v.color, c.face);
    // The glow is additive, the figure itself alpha-blended.
    EXPECT_EQ(f[GLOW_QUAD].blend, BLEND_ADDITIVE);
    EXPECT_EQ(f[GLOW_QUAD].v.color, GLOW);
    EXPECT_EQ(f[TAIL_1].blend, BLEND_ALPHA);
    EXPECT_EQ(f[BODY_QUAD].v.color, BODY);
    if (c.menace > 0.5f) {
      // Two white fangs after the brow.
      for (int i = FACE + 6; i < FACE + 12; ++i) EXPECT_EQ(f[i].v.color, 0xFFFFFFFFu);
    }
  }
}

TEST_F(FishTest, FinsAndTailFadeFromBodyToADarkerTip) {
  const Color tip = mix_color(BODY, 0xFF000000u, 0.25f);
  const std::vector<DrawnVertex> f = fish_at(0.0f);
  const Color expected[12] = {BODY, tip, tip, BODY, tip, tip, BODY, BODY, tip, BODY, BODY, tip};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f[TAIL_1 + i].v.color, expected[i]) << i;
  EXPECT_EQ(f[BELLY_LIGHT].v.color, mix_color(BODY, 0xFFFFFFFFu, 0.35f) & 0x80FFFFFFu);
  EXPECT_EQ(alpha_of(f[BELLY_LIGHT].v.color), 0x80u);
  EXPECT_EQ(f[GILL].v.color, mix_color(BODY, 0xFF000000u, 0.18f));
}

float centre_x(const std::vector<DrawnVertex>& f, int first, int n) {
  float sum = 0.0f;
  for (int i = first; i < first + n; ++i) sum += f[i].v.x;
  return sum / (float)n;
}
float centre_y(const std::vector<DrawnVertex>& f, int first, int n) {
  float sum = 0.0f;
  for (int i = first; i < first + n; ++i) sum += f[i].v.y;
  return sum / (float)n;
}

TEST_F(FishTest, FacingLeftMirrorsFacingRight) {
  const std::vector<DrawnVertex> right = fish_at(0.0f);
  const std::vector<DrawnVertex> left = fish_at(3.1415927f);
  ASSERT_EQ(right.size(), left.size());
  const float cx = 400.0f;
  const float cy = 300.0f;

  // Triangles (tail and fins) mirror point by point about x = 400.
  for (int i = TAIL_1; i < BODY_QUAD; ++i) {
    EXPECT_NEAR(left[i].v.x, 2.0f * cx - right[i].v.x, 1e-3f) << i;
    EXPECT_NEAR(left[i].v.y, right[i].v.y, 1e-3f) << i;
  }
  // Every quad but the glint has its centre mirrored.
  for (int q = 0; q < 60; q += 6) {
    const int first = q < TAIL_1 ? q : (q < BODY_QUAD ? -1 : q);
    if (first < 0 || first == GLINT) continue;
    EXPECT_NEAR(centre_x(left, first, 6), 2.0f * cx - centre_x(right, first, 6), 1e-3f) << first;
    EXPECT_NEAR(centre_y(left, first, 6), centre_y(right, first, 6), 1e-3f) << first;
  }
  // Back fin up and belly fin down in both; the eye leads.
  for (const std::vector<DrawnVertex>* f : {&right, &left}) {
    EXPECT_LT((*f)[BACK_FIN + 2].v.y, cy - 15.0f);
    EXPECT_GT((*f)[BELLY_FIN + 2].v.y, cy + 15.0f);
  }
  EXPECT_GT(centre_x(right, EYE, 6), cx);
  EXPECT_LT(centre_x(left, EYE, 6), cx);
  // The glint keeps its screen offset up and to the left of the pupil.
  for (const std::vector<DrawnVertex>* f : {&right, &left}) {
    EXPECT_NEAR(centre_x(*f, GLINT, 6) - centre_x(*f, PUPIL, 6), -0.8f, 1e-3f);
    EXPECT_NEAR(centre_y(*f, GLINT, 6) - centre_y(*f, PUPIL, 6), -1.0f, 1e-3f);
  }
}

TEST_F(FishTest, FishSwimmingUpOrDownIsNeverUpsideDown) {
  // Heading down-left and up-left: the belly vector points down the screen.
  for (float heading : {2.0f, -2.0f, 1.2f, -1.2f}) {
    const std::vector<DrawnVertex> f = fish_at(heading);
    const float belly = centre_y(f, BELLY_LIGHT, 6) - centre_y(f, BODY_QUAD, 6);
    const float forward = 0.12f * 20.0f * std::sin(heading);
    EXPECT_GT(belly - forward, 0.0f) << heading;
  }
}

TEST_F(FishTest, MenaceMovesThePupilForward) {
  const std::vector<DrawnVertex> calm = fish_at(0.0f, 0.0f);
  const std::vector<DrawnVertex> angry = fish_at(0.0f, 1.0f);
  EXPECT_NEAR(centre_x(angry, PUPIL, 6) - centre_x(calm, PUPIL, 6), 0.04f * 20.0f, 1e-3f);
}

TEST_F(FishTest, TailSwingsWithThePhase) {
  const std::vector<DrawnVertex> still = fish_at(0.0f, 0.0f, false, 0.0f, 0.0f);
  const std::vector<DrawnVertex> swung = fish_at(0.0f, 0.0f, false, 0.0f, 1.5707964f);
  // The notch P(-1.3, W) moves by W = 0.35 radii across the body.
  EXPECT_NEAR(swung[TAIL_1 + 2].v.y - still[TAIL_1 + 2].v.y, 0.35f * 20.0f, 1e-3f);
  EXPECT_NEAR(swung[TAIL_1 + 2].v.x, still[TAIL_1 + 2].v.x, 1e-3f);
}

struct LureCase {
  float pulse;
  Color glow;
  float half;  // radii
  Color bulb;
};

TEST_F(FishTest, LureBrightnessFollowsThePulse) {
  const LureCase cases[] = {
      {1.0f, 0xBFFFF2B0u, 1.6f, 0xFFFFFFFFu},
      {0.0f, 0x79FFF2B0u, 1.3f, mix_color(0xFFFFE9A0u, 0xFFFFFFFFu, 0.5f)},
      {-1.0f, 0x33FFF2B0u, 1.0f, 0xFFFFE9A0u},
  };
  for (const LureCase& c : cases) {
    SCOPED_TRACE(c.pulse);
    const std::vector<DrawnVertex> f = fish_at(0.0f, 0.0f, true, c.pulse);
    const Quad glow = quad_at(f, 96);
    EXPECT_EQ(glow.color, c.glow);
    EXPECT_EQ(glow.blend, BLEND_ADDITIVE);
    EXPECT_NEAR(glow.x1 - glow.x0, 2.0f * c.half * 20.0f, 1e-3f);
    const Quad bulb = quad_at(f, 102);
    EXPECT_EQ(bulb.color, c.bulb);
    EXPECT_EQ(bulb.blend, BLEND_ALPHA);
    // The bulb hangs above and ahead of the snout, where the stalk ends.
    EXPECT_NEAR(bulb.cx, glow.cx, 1e-3f);
    EXPECT_NEAR(bulb.cx, 400.0f + 1.1f * 20.0f, 1e-3f);
    EXPECT_LT(bulb.cy, 300.0f - 0.6f * 20.0f);
    EXPECT_NEAR(f[60 + 30 + 2].v.x, bulb.cx, 0.8f);  // the last stalk segment's end
  }
}

}  // namespace
