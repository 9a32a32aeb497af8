// The helpers both games share: the xorshift generator and its seed, and the
// byte-wise colour mix.
#include "tests/test_game.h"

namespace {

TEST_F(ShellTest, GeneratorStepsAndStoresItsState) {
  rng_state.store(1u);
  EXPECT_EQ(rng_next(), 0x00042021u);
  EXPECT_EQ(rng_state.load(), 0x00042021u);
  EXPECT_EQ(rng_next(), 0x04080601u);
  // The shifts are logical: a full word does not smear its top bit.
  rng_state.store(0xFFFFFFFFu);
  EXPECT_EQ(rng_next(), 0x0003E01Fu);
}

TEST_F(ShellTest, Rand01UsesTheTop24Bits) {
  rng_state.store(RNG_INITIAL);
  const float r = rand01();
  EXPECT_EQ(rng_state.load(), 0x510C4619u);
  EXPECT_EQ(r, (float)(0x510C4619u >> 8) / 16777216.0f);
  for (int i = 0; i < 10000; ++i) {
    const float x = rand01();
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
  }
}

TEST_F(ShellTest, SeedXorsTheTickCountTimesTheGoldenConstant) {
  EXPECT_EQ(rng_state.load(), 0x9E3779B9u);
  rng_seed(1000u);
  EXPECT_EQ(rng_state.load(), 0x968422D1u);
  rng_state.store(RNG_INITIAL);
  rng_seed(0u);
  EXPECT_EQ(rng_state.load(), RNG_INITIAL);
}

// A time that counts whole steps gives whole figures however long it runs.
TEST(StepTime, WholeStepsAreExactSeconds) {
  const struct {
    int steps;
    float seconds;
  } cases[] = {{1, 1.0f / 60.0f}, {18, 0.3f},     {72, 1.2f},
               {96, 1.6f},        {6000, 100.0f}, {216000, 3600.0f}};
  float t = 0.0f;
  int done = 0;
  for (const auto& c : cases) {
    for (; done < c.steps; ++done) t = step_time_after(t);
    EXPECT_EQ(t, c.seconds) << c.steps << " steps";
  }
  // From a time set by hand the count goes on from the nearest whole step.
  EXPECT_EQ(step_time_after(2.0f), 121.0f / 60.0f);
  EXPECT_EQ(step_time_after(0.0f), 1.0f / 60.0f);
}

struct MixCase {
  Color a, b;
  float t;
  Color mixed;
};

class MixColorTest : public ShellTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixColorTest, MixesEachByteIncludingAlpha) {
  const MixCase& c = GetParam();
  EXPECT_EQ(mix_color(c.a, c.b, c.t), c.mixed) << std::hex << c.a << " " << c.b << " " << c.t;
}

INSTANTIATE_TEST_SUITE_P(Colours, MixColorTest,
                         ::testing::Values(MixCase{0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF808080u},
                                           MixCase{0x00000000u, 0xFF0000FFu, 0.25f, 0x40000040u},
                                           MixCase{0xFFFFFFFFu, 0x00000000u, 0.5f, 0x80808080u},
                                           MixCase{0x12345678u, 0x9ABCDEF0u, 0.0f, 0x12345678u},
                                           MixCase{0x12345678u, 0x9ABCDEF0u, 1.0f, 0x9ABCDEF0u},
                                           MixCase{0x10203040u, 0x20406080u, 0.3f, 0x152A3E53u}));

}  // namespace
