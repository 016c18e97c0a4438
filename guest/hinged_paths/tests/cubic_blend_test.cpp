// The cubic blend of one value, with the program's two weight constants.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"

namespace {

constexpr u32 kBlend = 0x8006FBB4u;

class CubicBlendTest : public HingedTest {
 protected:
  float blend(float p0, float p1, float m0, float m1, float t) {
    g::f(12, g::fs::of_bits(f32_bits(p0)));
    g::f(14, g::fs::of_bits(f32_bits(p1)));
    g::r(g::A2, f32_bits(m0));
    g::r(g::A3, f32_bits(m1));
    pokef(kStackTop + 16, t);
    EXPECT_TRUE(run(kBlend));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::f(0).host();
  }
};

TEST_F(CubicBlendTest, WeightsWithTheProgramsConstants) {
  struct blend_case {
    float k1, k2, p0, p1, m0, m1, t, want;
  };
  const blend_case cases[] = {
      {3, -2, 0, 0, 1, 0, 0.5f, 0.125f},  // the textbook weights
      {3, -2, 7, 9, 100, -100, 0, 7},     // t = 0: the start value, tangents add nothing
      {3, -2, 7, 9, 100, -100, 1, 9},     // t = 1: the end value
      {5, 7, 2, 3, 4, 8, 0.5f, 5.875f},   // 0 + 6.375 + 0.5 - 1
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(0x802C0B80u, c.k1);
    pokef(0x802C0B84u, c.k2);
    EXPECT_EQ(blend(c.p0, c.p1, c.m0, c.m1, c.t), c.want) << c.t;
    TearDown();
  }
  SetUp();
  pokef(0x802C0B80u, 5);
  pokef(0x802C0B84u, 7);
  blend(2, 3, 4, 8, 0.5f);
  EXPECT_EQ(g::f(14).host(), 6.375f);  // the end value times its weight
}

}  // namespace
