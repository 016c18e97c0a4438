// The view ray of a screen point: the origin copied from the view origin,
// the direction (vx, vy, d) times the raw view matrix, scaled, with the
// products and sums rounded in the game's order.
#include <gtest/gtest.h>

#include <array>

#include "guest/gun_aim/tests/gun_test.h"

using namespace gun_aim;

namespace {

constexpr u32 kOrigin = 0x80500010u;
constexpr u32 kDir = 0x80500040u;

using matrix = std::array<s16, 9>;

class ViewRayTest : public GunTest {
 protected:
  void SetUp() override {
    GunTest::SetUp();
    poke32(kCameraOrigin + 0, 0x12345678u);
    poke32(kCameraOrigin + 4, 0xFFFFFC18u);  // -1000
    poke32(kCameraOrigin + 8, 0x80000001u);
    fill(kOrigin - 4, 20, 0xCC);
    fill(kDir - 4, 20, 0xCC);
  }
  void view(const matrix& m) {
    for (u32 i = 0; i < 9; ++i) poke16(kViewMatrix + 2 * i, u16(m[i]));
  }
  bool ray(s32 x, s32 y, float depth, float scale) {
    pokef(kScreenDepth, depth);
    pokef(kRayScale, scale);
    mark_saved();
    args(u32(x), u32(y), kOrigin, kDir);
    const bool ok = run(kViewRay);
    expect_saved();
    return ok;
  }
  std::array<float, 3> dir() { return {peekf(kDir), peekf(kDir + 4), peekf(kDir + 8)}; }
};

}  // namespace

TEST_F(ViewRayTest, DirectionIsThePointTimesTheRawMatrixScaled) {
  // Every value is exact in single precision, so the expectations are exact.
  const matrix identity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  const matrix mixed = {3, -5, 7, -11, 13, 17, 0x4000, -0x2000, 19};
  struct Case {
    matrix m;
    s32 x, y;
    float d, s;
    std::array<float, 3> want;
  } cases[] = {
      // The screen's top-left corner with the identity matrix.
      {identity, 0, 0, 2.0f, 0.25f, {-320.0f * 16384 * 0.25f, 240.0f * 16384 * 0.25f, 2.0f * 16384 * 0.25f}},
      // The centre: the third row alone, times d and s.
      {mixed, 320, 240, 3.0f, 0.5f, {16384 * 1.5f, -8192 * 1.5f, 19 * 1.5f}},
      // Off the screen: nothing is clamped. vx = -330, vy = -260.
      {mixed,
       -10,
       500,
       1.0f,
       2.0f,
       {2.0f * (3 * -330 + -11 * -260 + 16384), 2.0f * (-5 * -330 + 13 * -260 + -8192),
        2.0f * (7 * -330 + 17 * -260 + 19)}},
  };
  for (const auto& c : cases) {
    SetUp();
    view(c.m);
    ASSERT_TRUE(ray(c.x, c.y, c.d, c.s));
    EXPECT_EQ(dir(), c.want) << c.x << "," << c.y;
    EXPECT_EQ(peek32(kOrigin + 0), 0x12345678u);
    EXPECT_EQ(peek32(kOrigin + 4), 0xFFFFFC18u);
    EXPECT_EQ(peek32(kOrigin + 8), 0x80000001u);
    EXPECT_EQ(peek32(kOrigin - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kOrigin + 12), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kDir - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kDir + 12), 0xCCCCCCCCu);
    TearDown();
  }
}

TEST_F(ViewRayTest, SumsRoundInTheGamesOrder) {
  // vx = 1024 and m = 16384 give 2^24; adding 1 rounds back to 2^24 each
  // time, where (1 + 1) first would give 2^24 + 2.
  view({0x4000, 0x4000, 0x4000, 1, 1, 1, 1, 1, 1});
  ASSERT_TRUE(ray(1344, 239, 1.0f, 1.0f));
  EXPECT_EQ(dir(), (std::array<float, 3>{16777216.0f, 16777216.0f, 16777216.0f}));
  EXPECT_NE(kq_fcsr() & 0x4u, 0u);  // the inexact flag gathered
}
