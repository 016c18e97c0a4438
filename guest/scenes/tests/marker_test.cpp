// Distance-scaled marker: the scale from the square root of the distance,
// the cap, nothing at the view origin, the model and spin by kind and frame
// clock, and the view's own first two angles.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/scenes/tests/scene_test.h"

using namespace scenes;

namespace {

constexpr u32 kRec = 0x80640000u;
constexpr u32 kAnim = 0x80232E74u;

class MarkerTest : public SceneTest {
 protected:
  bool stubbed(u32 a) const override { return a != kMarker; }
  void SetUp() override {
    SceneTest::SetUp();
    stub(kSqrt, [](u32) { g::f(0, g::fs::of_bits(f32_bits(std::sqrt(bits_f32(g::f(12).bits))))); });
    for (u32 p = 0; p < 16; ++p) poke32(kAnim + 4 * p, 0x10 * p + 1);
    view(1000, -2000, 3000, 0x8123);
    poke16(kViewAngles, 0x9000);
  }
  void marker(s32 dx, s32 kind, s32 clock) {
    poke32(kRec, u32(1000 + dx));
    poke32(kRec + 4, u32(-2000));
    poke32(kRec + 8, 3000);
    poke32(kRec + 12, u32(kind));
    poke32(kFrameClock, u32(clock));
    g::r(g::A0, kRec);
    g::r(g::S1, 0x11);
    ASSERT_TRUE(run(kMarker));
  }
};

TEST_F(MarkerTest, ScaleGrowsWithTheSquareRootOfTheDistance) {
  struct scale_case {
    s32 distance;
    u32 scale;
  };
  for (const auto& c : std::vector<scale_case>{{1, 4},
                                               {3, 4},
                                               {4, 8},
                                               {8, 8},
                                               {9, 12},
                                               {10000, 400},
                                               {67100000, 0x7FFC},
                                               {67108864, 0x7FFF},
                                               {-10000, 400}}) {
    SCOPED_TRACE(c.distance);
    SetUp();
    marker(c.distance, 0, 0);
    ASSERT_EQ(of(kScaledDraw).size(), 1u);
    EXPECT_EQ(of(kScaledDraw)[0].s7, c.scale);
    EXPECT_EQ(g::r(g::S1), 0x11u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Off the view on all three axes: d^2 = 12^2 + 15^2 + 16^2 = 625, d = 25,
// its root 5, scale 4 x 5 = 20 (any one axis left out gives 16); drawn at
// the marker's own position.
TEST_F(MarkerTest, DistanceOnAllThreeAxes) {
  poke32(kRec, 1000 + 12);
  poke32(kRec + 4, u32(-2000 + 15));
  poke32(kRec + 8, 3000 + 16);
  poke32(kRec + 12, 1);
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kMarker));
  EXPECT_EQ(log, (std::vector<drawn>{{kScaledDraw, 0x81F, 1012, u32(-1985), 3016, 0xFFFF9000u, 0xFFFF8123u, 0, 20}}));
}

TEST_F(MarkerTest, NothingAtTheViewOrigin) {
  marker(0, 2, 7);
  EXPECT_TRUE(of(kScaledDraw).empty());
  EXPECT_EQ(of(kMarker).size(), 0u);
}

TEST_F(MarkerTest, ModelAndSpinByKindAndClock) {
  struct kind_case {
    s32 kind, clock;
    u32 model, spin;
  };
  const std::vector<kind_case> cases = {
      {2, 0, 0x821, 0},      {2, 5, 0x821, 0x7800},  {2, 6, 0x831, 0xFFFF9000},  {2, 96, 0x821, 0},
      {2, 1, 0x821, 0x1800}, {2, 11, 0x831, 0x0800}, {2, 95, 0x911, 0xFFFFE800}, {0, 1, 0x819, 0x600},
      {1, 0, 0x81F, 0},      {3, 0, 0x82B, 0},       {-1, 43, 0x813, 0x200},     {0, 22, 0x819, 0xFFFF8400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.clock);
    SetUp();
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    marker(16, c.kind, c.clock);
    // W / 6 a multiply-high by 0x2AAAAAAB, q / 16 a shift.
    EXPECT_EQ(kq_n_mults - mults, 1u);
    EXPECT_EQ(kq_n_divides - divides, 0u);
    EXPECT_EQ(
        log,
        (std::vector<drawn>{{kScaledDraw, c.model, 1016, u32(-2000), 3000, 0xFFFF9000u, 0xFFFF8123u, c.spin, 16}}));
    TearDown();
  }
}

}  // namespace
