// The float rotation matrix: the angle conversion (low 16 bits, signed),
// the three cosines then the three sines, each element's grouping and its
// truncation toward zero, the frame's kept registers and the result.
#include <gtest/gtest.h>

#include <map>

#include "guest/object_math/tests/object_math_test.h"

using namespace object_math_test;

namespace {

constexpr u32 kOut = 0x80500000u;

class FloatRotationTest : public ObjectMathTest {
 protected:
  std::vector<std::pair<u32, u32>> trig;  // routine, argument bits
  void SetUp() override {
    ObjectMathTest::SetUp();
    trig.clear();
    // Angles 1, -2, 3 become 3, -6, 9 (x 6 / 2); the float sine and cosine
    // give values that make every element exact.
    pokef(kRotationMul, 6.0f);
    pokef(kRotationDiv, 2.0f);
    const std::map<float, float> cosine = {{3.0f, 0.5f}, {-6.0f, 0.25f}, {9.0f, -0.75f}};
    const std::map<float, float> sine = {{3.0f, 0.125f}, {-6.0f, -0.5f}, {9.0f, 0.375f}};
    for (auto [fn, table] : {std::pair{kCos, cosine}, std::pair{kFloatSine, sine}}) {
      stub(fn, [this, fn, table](u32) {
        trig.push_back({fn, g::f(12).bits});
        const auto it = table.find(g::f(12).host());
        g::f(0, fs::of_bits(f32_bits(it == table.end() ? 99.0f : it->second)));
        g::r(g::A0, 0xBAD);  // the callees may change a0
      });
    }
    fill(kOut - 4, 26, 0xCC);
  }
  std::array<u16, 9> run_with(u32 a0, u32 a1, u32 a2, float scale) {
    pokef(kRotationScale, scale);
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, kOut);
    EXPECT_TRUE(run(kFloatRotation));
    std::array<u16, 9> m;
    for (u32 i = 0; i < 9; ++i) m[i] = peek16(kOut + 2 * i);
    return m;
  }
};

}  // namespace

TEST_F(FloatRotationTest, ElementsFollowTheirGroupingAndTruncateTowardZero) {
  // C0 0.5, C1 0.25, C2 -0.75, S0 0.125, S1 -0.5, S2 0.375.
  struct Case {
    float scale;
    std::array<s16, 9> want;
  } cases[] = {
      {16384.0f, {-2688, 2304, 4096, -3072, -6144, 2048, 6336, -2688, 2048}},
      // -0.91875, 0.7875, 1.4, -1.05, -2.1, 0.7, 2.165625, -0.91875, 0.7
      {5.6f, {0, 0, 1, -1, -2, 0, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    g::r(g::S0, 0x1010);
    g::r(g::S2, 0x3030);
    g::f(20, fs::of_bits(0x11111111u));
    g::f(30, fs::of_bits(0x33333333u));
    const auto m = run_with(0x12340001u, 0x0000FFFEu, 3, c.scale);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(s16(m[i]), c.want[i]) << c.scale << " element " << i;
    EXPECT_EQ(g::r(g::V0), kOut);
    EXPECT_EQ(peek32(kOut - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kOut + 18), 0xCCCCCCCCu);
    const u32 three = 0x40400000u, minus_six = 0xC0C00000u, nine = 0x41100000u;
    EXPECT_EQ(trig, (std::vector<std::pair<u32, u32>>{{kCos, three},
                                                      {kCos, minus_six},
                                                      {kCos, nine},
                                                      {kFloatSine, three},
                                                      {kFloatSine, minus_six},
                                                      {kFloatSine, nine}}));
    // The frame: ra at +36, s0 at +24, f20 at +40, f30 at +60, cos of the
    // second angle at +20; everything kept is back.
    const u32 sp = kStackTop - 64;
    EXPECT_EQ(peek32(sp + 36), kHostSite + 8);
    EXPECT_EQ(peek32(sp + 24), 0x1010u);
    EXPECT_EQ(peek32(sp + 40), 0x11111111u);
    EXPECT_EQ(peek32(sp + 60), 0x33333333u);
    EXPECT_EQ(peek32(sp + 20), f32_bits(0.25f));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x1010u);
    EXPECT_EQ(g::r(g::S2), 0x3030u);
    EXPECT_EQ(g::f(20).bits, 0x11111111u);
    EXPECT_EQ(g::f(30).bits, 0x33333333u);
    TearDown();
  }
}

TEST_F(FloatRotationTest, OnlyTheLow16BitsOfEachAngleCount) {
  const auto a = run_with(1, 0xFFFE, 3, 16384.0f);
  const auto b = run_with(0x00010001u, 0xFFFFFFFEu, 0x7FFF0003u, 16384.0f);
  EXPECT_EQ(a, b);
}
