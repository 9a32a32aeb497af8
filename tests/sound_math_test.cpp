// The mixer's own sin, exp and pow: within an ulp or two of the C library's
// over the ranges sound uses and far beyond, and the C standard's exact
// values at the edges. That they give the same bits on every platform is
// shown where it matters, by the Windows and Linux captures' WAVs
// (tests/fidelity/compare.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "shell/audio.h"

// Distance in representable values between two finite numbers of one sign.
static int64_t ulps(double a, double b) {
  int64_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia > ib ? ia - ib : ib - ia;
}
static int32_t ulps(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia > ib ? ia - ib : ib - ia;
}

TEST(SoundMath, AgreesWithTheLibraryWithinAnUlpOrTwo) {
  // Phases of a turn, clock arguments of hours of play, envelopes and
  // glides: a million points of each.
  uint32_t x = 2463534242u;
  auto next = [&x](double lo, double hi) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return lo + (hi - lo) * (double)x / 4294967296.0;
  };
  for (int i = 0; i < 1000000; ++i) {
    const double a = next(-1e5, 1e5);
    const double s = std::sin(a);
    if (std::fabs(s) > 1e-6) {
      ASSERT_LE(ulps(sound_sin(a), s), 2) << a;
    }
    const double e = next(-700.0, 700.0);
    ASSERT_LE(ulps(sound_exp(e), std::exp(e)), 2) << e;
    const float f = (float)next(-40.0, 40.0);
    if (std::fabs(std::sin(f)) > 1e-6f) {
      ASSERT_LE(ulps(sound_sin(f), std::sin(f)), 1) << f;
    }
    ASSERT_LE(ulps(sound_exp(f * 0.25f), std::exp(f * 0.25f)), 1) << f;
    const float base = (float)next(1e-3, 1e3), power = (float)next(-6.0, 6.0);
    ASSERT_LE(ulps(sound_pow(base, power), std::pow(base, power)), 1) << base << " ^ " << power;
  }
}

TEST(SoundMath, ExactValuesAtTheEdges) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, expected;
  };
  const Case pows[] = {
      {2.0f, 3.0f, 8.0f},     {2.0f, 1.0f, 2.0f},     {2.0f, -1.0f, 0.5f}, {-2.0f, 3.0f, -8.0f},
      {-2.0f, 2.0f, 4.0f},    {5.0f, 0.0f, 1.0f},     {nan, 0.0f, 1.0f},   {1.0f, nan, 1.0f},
      {0.0f, 2.0f, 0.0f},     {0.0f, -1.0f, inf},     {inf, -2.0f, 0.0f},  {0.5f, inf, 0.0f},
      {2.0f, 12.0f, 4096.0f}, {440.0f, 1.0f, 440.0f},
  };
  for (const Case& c : pows) EXPECT_EQ(sound_pow(c.x, c.y), c.expected) << c.x << " ^ " << c.y;
  EXPECT_TRUE(std::isnan(sound_pow(-2.0f, 0.5f)));
  EXPECT_TRUE(std::isnan(sound_pow(nan, 2.0f)));

  EXPECT_EQ(sound_exp(0.0), 1.0);
  EXPECT_EQ(sound_exp(-1000.0), 0.0);
  EXPECT_EQ(sound_exp(1000.0), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(sound_exp(std::nan(""))));
  EXPECT_EQ(sound_exp(-745.0) > 0.0, std::exp(-745.0) > 0.0);  // the subnormal end

  EXPECT_EQ(sound_sin(0.0), 0.0);
  EXPECT_EQ(sound_sin(0.0f), 0.0f);
  EXPECT_TRUE(std::isnan(sound_sin(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(sound_sin(nan)));
}
