// The sway: the cross product of the previous and the new reference axis,
// turned by the heading, pushes the x- and z-rates; the spring-damper then
// moves both angles; no axis clears the remembered one.
#include <gtest/gtest.h>

#include "guest/heading_tracking/heading_tracking.h"
#include "guest/testing/routine_test.h"

using namespace heading_tracking;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 2u;
constexpr u32 kAxis = 0x80270000u;

class AxisSwayTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(prog::kSineTable + 2 * 0x4000, 0x4000);
    pokef(kSwayScale, 1.0f / 16384.0f);
    pokef(kSwayGainX, 4.0f);
    pokef(kSwayGainZ, 8.0f);
    pokef(kSwaySpring, 0.5f);
    pokef(kSwayDamp, 0.25f);
  }
  void sway(u32 axis) {
    g::r(g::A0, kRec);
    g::r(g::A1, axis);
    ASSERT_TRUE(run(kAxisSway));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(AxisSwayTest, NoAxisClearsItAndTheSpringStillRuns) {
  for (u32 j = 0; j < 3; ++j) poke16(kRec + SW_LAST_AXIS + 2 * j, 0x1111);
  pokef(kRec + TR_X_RATE, 2.0f);
  poke16(kRec + TR_X_ANGLE, 10);
  pokef(kRec + SW_Z_RATE, -4.0f);
  poke16(kRec + SW_Z_ANGLE, u16(-20));
  sway(0);
  for (u32 j = 0; j < 3; ++j) EXPECT_EQ(peek16(kRec + SW_LAST_AXIS + 2 * j), 0u);
  // x: 2 - (10 * 0.5 + 2 * 0.25) = -3.5, angle trunc(6.5); z: -4 - (-10 - 1) = 7, angle -13.
  EXPECT_EQ(peekf(kRec + TR_X_RATE), -3.5f);
  EXPECT_EQ(peek16(kRec + TR_X_ANGLE), 6u);
  EXPECT_EQ(peekf(kRec + SW_Z_RATE), 7.0f);
  EXPECT_EQ(s16(peek16(kRec + SW_Z_ANGLE)), -13);
}

TEST_F(AxisSwayTest, TurnOfTheAxisPushesTheRates) {
  struct push_case {
    std::vector<s16> u, v;
    u16 psi;
    float x_rate, z_rate;  // after the spring-damper, from rates and angles 0
    u16 x_angle, z_angle;
  };
  const push_case cases[] = {
      // x then y: cz = 1; heading 0: z pushed by 8, then 8 - 2 = 6.
      {{0x4000, 0, 0}, {0, 0x4000, 0}, 0, 0.0f, 6.0f, 0, 6},
      // Heading a quarter turn: the x-rate takes cz (4 - 1), the z-rate nothing.
      {{0x4000, 0, 0}, {0, 0x4000, 0}, 0x4000, 3.0f, 0.0f, 3, 0},
      // y then z: cx = 1; heading 0: x pushed by 4.
      {{0, 0x4000, 0}, {0, 0, 0x4000}, 0, 3.0f, 0.0f, 3, 0},
      // Quarter turn: the z-rate takes -cx: -8 + 2, the angle wraps.
      {{0, 0x4000, 0}, {0, 0, 0x4000}, 0x4000, 0.0f, -6.0f, 0, 0xFFFA},
      // The same axis twice: no push.
      {{0x4000, 0x2000, 0}, {0x4000, 0x2000, 0}, 0, 0.0f, 0.0f, 0, 0},
      // The y components of the cross product count for nothing.
      {{0x4000, 0, 0}, {0, 0, 0x4000}, 0, 0.0f, 0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 j = 0; j < 3; ++j) {
      poke16(kRec + SW_LAST_AXIS + 2 * j, u16(c.u[j]));
      poke16(kAxis + 2 * j, u16(c.v[j]));
    }
    poke16(kRec + TR_Y_ANGLE, c.psi);
    sway(kAxis);
    EXPECT_EQ(peekf(kRec + TR_X_RATE), c.x_rate) << c.psi;
    EXPECT_EQ(peekf(kRec + SW_Z_RATE), c.z_rate) << c.psi;
    EXPECT_EQ(peek16(kRec + TR_X_ANGLE), c.x_angle);
    EXPECT_EQ(peek16(kRec + SW_Z_ANGLE), c.z_angle);
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(s16(peek16(kRec + SW_LAST_AXIS + 2 * j)), c.v[j]);
    TearDown();
  }
}

}  // namespace
