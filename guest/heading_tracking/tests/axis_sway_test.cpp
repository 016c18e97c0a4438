// The sway: the cross product of the previous and the new reference axis,
// turned by the heading, pushes the x- and z-rates; the spring-damper then
// moves both angles; no axis clears the remembered one.
#include <gtest/gtest.h>

#include "guest/heading_tracking/heading_tracking.h"
#include "guest/testing/fixture_values.h"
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
  for (u32 j = 0; j < 3; ++j) poke16(kRec + PLACED_LAST_AXIS + 2 * j, 0x1111);
  pokef(kRec + PLACED_X_RATE, 2.0f);
  poke16(kRec + OBJ_LOCAL_ANGLES, 10);
  pokef(kRec + PLACED_Z_RATE, -4.0f);
  poke16(kRec + OBJ_LOCAL_ANGLE_Z, u16(-20));
  sway(0);
  for (u32 j = 0; j < 3; ++j) EXPECT_EQ(peek16(kRec + PLACED_LAST_AXIS + 2 * j), 0u);
  // x: 2 - (10 * 0.5 + 2 * 0.25) = -3.5, angle trunc(6.5); z: -4 - (-10 - 1) = 7, angle -13.
  EXPECT_EQ(peekf(kRec + PLACED_X_RATE), -3.5f);
  EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES), 6u);
  EXPECT_EQ(peekf(kRec + PLACED_Z_RATE), 7.0f);
  EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLE_Z)), -13);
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
      poke16(kRec + PLACED_LAST_AXIS + 2 * j, u16(c.u[j]));
      poke16(kAxis + 2 * j, u16(c.v[j]));
    }
    poke16(kRec + OBJ_LOCAL_ANGLE_Y, c.psi);
    sway(kAxis);
    EXPECT_EQ(peekf(kRec + PLACED_X_RATE), c.x_rate) << c.psi;
    EXPECT_EQ(peekf(kRec + PLACED_Z_RATE), c.z_rate) << c.psi;
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES), c.x_angle);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Z), c.z_angle);
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(s16(peek16(kRec + PLACED_LAST_AXIS + 2 * j)), c.v[j]);
    TearDown();
  }
}

// Axes with three non-zero components, a heading that is no quarter turn,
// rates and angles that are not 0, and gains, spring and damping that
// differ from each other: every term of the push and of the spring-damper.
// The expected values follow the routine's steps in single precision.
TEST_F(AxisSwayTest, EveryTermOfThePushAndTheSpring) {
  const float k = 3.0f / 65536.0f, gx = 4.75f, gz = 8.25f, spring = 0.3125f, damp = 0.1875f;
  const s16 u[3] = {5003, -7001, 3011}, v[3] = {-2003, 6007, 9001};
  struct row {
    u16 psi;
    float x_rate, z_rate;
    s16 x_angle, z_angle;
  };
  const row rows[] = {{0x1234, 2.5f, -3.75f, 120, -340}, {0xD3C8, -1.25f, 6.5f, -75, 410}};
  for (const auto& c : rows) {
    SetUp();
    fixture::fill_sine_table(prog::kSineTable);
    pokef(kSwayScale, k);
    pokef(kSwayGainX, gx);
    pokef(kSwayGainZ, gz);
    pokef(kSwaySpring, spring);
    pokef(kSwayDamp, damp);
    for (u32 j = 0; j < 3; ++j) {
      poke16(kRec + PLACED_LAST_AXIS + 2 * j, u16(u[j]));
      poke16(kAxis + 2 * j, u16(v[j]));
    }
    poke16(kRec + OBJ_LOCAL_ANGLE_Y, c.psi);
    pokef(kRec + PLACED_X_RATE, c.x_rate);
    pokef(kRec + PLACED_Z_RATE, c.z_rate);
    poke16(kRec + OBJ_LOCAL_ANGLES, u16(c.x_angle));
    poke16(kRec + OBJ_LOCAL_ANGLE_Z, u16(c.z_angle));
    sway(kAxis);

    float fu[3], fv[3];
    for (int j = 0; j < 3; ++j) {
      fu[j] = float(u[j]) * k;
      fv[j] = float(v[j]) * k;
    }
    const float cx = fu[1] * fv[2] - fu[2] * fv[1];
    const float cz = fu[0] * fv[1] - fu[1] * fv[0];
    const float cos_psi = float(fixture::cosine(c.psi)) * k, sin_psi = float(fixture::sine(c.psi)) * k;
    float xr = c.x_rate + ((cx * cos_psi + cz * sin_psi) * gx);
    float zr = c.z_rate + ((-cx * sin_psi + cz * cos_psi) * gz);
    xr = xr - (float(c.x_angle) * spring + xr * damp);
    zr = zr - (float(c.z_angle) * spring + zr * damp);
    EXPECT_EQ(peekf(kRec + PLACED_X_RATE), xr) << c.psi;
    EXPECT_EQ(peekf(kRec + PLACED_Z_RATE), zr) << c.psi;
    EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLES)), s16(s32(float(c.x_angle) + xr))) << c.psi;
    EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLE_Z)), s16(s32(float(c.z_angle) + zr))) << c.psi;
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(s16(peek16(kRec + PLACED_LAST_AXIS + 2 * j)), v[j]);
    TearDown();
  }
}

}  // namespace
