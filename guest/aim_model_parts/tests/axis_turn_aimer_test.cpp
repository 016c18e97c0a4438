// The aiming part that turns its reference part's matrix about that
// matrix's row 1 by the weighted angle of its aim direction.
#include <cmath>

#include "guest/aim_model_parts/tests/aim_fixture.h"
#include "guest/testing/fixture_values.h"

using namespace aim_fixture;

namespace {

constexpr u32 kAngleMul = 0x802C1844u, kAngleThreshold = 0x802C184Cu, kAxisK = 0x802C1850u, kTurnOne = 0x802C1854u;

class AxisTurnAimerTest : public AimTest {
 protected:
  static constexpr s32 kRef = 40;
  const member& m = kMembers[0];
  const u32 ref = object_pool::record(kRef);
  float phi = 2.0f;  // the plane angle's result

  void SetUp() override {
    AimTest::SetUp();
    base_setup(m);
    phi = 2.0f;
    pokef(m.k + K_FALL, 0.0f);  // the weight stays as set
    // weight 0.5 x angle 2.0 = 1.0; x 12288 = 12288, / 3 = angle 0x1000 (over 2 or 4 it
    // would be 0x1800 or 0x0C00)
    pokef(kAngleMul, 12288.0f);
    pokef(kAngleMul + 4, 3.0f);
    stub(kPlaneAngle, [this](u32) { g::f(0, g::fs::of_bits(f32_bits(phi))); });
    chain(kRef, 2, 0, 2, -1);
    poke16(root + object_pool::REC_NEXT, kRef);
    pokef(part + PART_AIM_WEIGHT, 0.5f);
    putf(part + PART_AIM_DIR, {1.0f, 2.0f, 3.0f});
    write(part + PART_AIM_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    sine(0x1000, 50, 100);
    sine(96, 10, 200);
    sine(0xF000, -50, 100);
  }
  bool go() {
    g::r(g::A0, part);
    return run(m.addr);
  }
};

TEST_F(AxisTurnAimerTest, TurnsTheReferenceMatrix) {
  struct turn_case {
    const char* what;
    float phi, weight, threshold, axis_k;
    matrix s;
    matrix drawn;
  };
  const matrix z_axis = {16384, 0, 0, 0, 0, 16384, 0, -16384, 0};  // row 1 = (0, 0, 1)
  const float none = 2147483648.0f;
  const turn_case cases[] = {
      // angle 0x1000 (sin 50, cos 100): R = [100 50 0; -50 100 0; 0 0 16384], then R x S
      {"about z", 2.0f, 0.5f, none, 1.0f, z_axis, {100, 0, 50, -50, 0, 100, 0, -16384, 0}},
      // the other way (sin -50)
      {"negative", -2.0f, 0.5f, none, 1.0f, z_axis, {100, 0, -50, 50, 0, 100, 0, -16384, 0}},
      // at the threshold the angle is 4096 - 4000 = 96 (sin 10, cos 200)
      {"threshold", 2.0f, 0.5f, 4000.0f, 1.0f, z_axis, {200, 0, 10, -10, 0, 200, 0, -16384, 0}},
      // a row 1 of no length: the identity, S unturned
      {"no axis", 2.0f, 0.5f, none, 1.0f, {16384, 0, 0, 0, 0, 0, 0, -16384, 0}, {16384, 0, 0, 0, 0, 0, 0, -16384, 0}},
      // axis (0, 3, 4) scaled by 5/5: R = [100 200 -150; -200 15584 -1200; 150 -1200 -1500]
      // (146656, 195408 and 260644 keep their low 16 bits), then R x S
      {"general axis",
       2.0f,
       0.5f,
       none,
       5.0f,
       {16384, 0, 0, 0, 3, 4, 0, -16384, 0},
       {100, 150, 0, -200, 1202, 3, 150, 1499, -1}},
      // weight 0: the animated matrix, no angle
      {"weight 0", 2.0f, 0.0f, none, 1.0f, z_axis, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SetUp();
    phi = c.phi;
    pokef(part + PART_AIM_WEIGHT, c.weight);
    pokef(kAngleThreshold, c.threshold);
    pokef(kAxisK, c.axis_k);
    write(ref + PART_MATRIX, c.s);
    ASSERT_TRUE(go());
    EXPECT_EQ(read(part + PART_MATRIX), c.drawn) << c.what;
    EXPECT_EQ(read(ref + PART_MATRIX), c.s) << c.what;
    ASSERT_EQ(count(kPlaneAngle), c.weight == 0.0f ? 0 : 1) << c.what;
    if (c.weight != 0.0f) {
      const auto p = calls_of(kPlaneAngle)[0];
      EXPECT_EQ(p.a[0], part + PART_AIM_DIR);
      EXPECT_EQ(p.a[1], ref + PART_MATRIX + 12);
      EXPECT_EQ(p.a[2], ref + PART_MATRIX);
      // row 1 of S as words in the frame
      const u32 slots = kStackTop - m.frame + 64;
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(s32(peek32(slots + 4 * i)), s32(c.s[3 + i])) << c.what;
    }
    EXPECT_EQ(draws(), 1);
    TearDown();
  }
}

// An axis with three non-zero components (the reference's row 1), an angle
// that is no quarter turn from the whole sine table, a normalising numerator
// and a "one" that are neither 1 nor a power of two, and a full reference
// matrix: the rotation worked out from its described entries in single
// precision, truncated, then R x S row by row. A wrong entry, a sign of the
// sine term, the axis taken from another row or the product's operands
// swapped shows.
TEST_F(AxisTurnAimerTest, TurnsAFullReferenceAboutAFullAxis) {
  fixture::fill_sine_table(prog::kSineTable);
  phi = 1.7f;
  pokef(kAxisK, 0.9375f);
  pokef(kTurnOne, 16001.0f);
  const fixture::q14_matrix S = fixture::kFrameB;  // row 1 (8009, -2011, 10007)
  fixture::put(ref + PART_MATRIX, S);
  ASSERT_TRUE(go());
  // The angle: ((phi x w) x 12288) / 3 = 3481.6, truncated: 3481.
  volatile float v = 1.7f * 0.5f;
  v = v * 12288.0f;
  v = v / 3.0f;
  const s32 theta = s16(s32(v));
  ASSERT_EQ(theta, 3481);
  const float ax = 8009.0f, ay = -2011.0f, az = 10007.0f;
  volatile float l2 = ax * ax;
  l2 = l2 + ay * ay;
  l2 = l2 + az * az;
  const float g = 0.9375f / std::sqrt(float(l2));
  const float ux = ax * g, uy = ay * g, uz = az * g;
  const float c = float(fixture::cosine(theta)), sn = float(fixture::sine(theta));
  const float k = 16001.0f - c;
  volatile float p = (ux * uy) * k, e = uz * sn, q = (ux * uz) * k, h = uy * sn, r = (uy * uz) * k, f = ux * sn;
  volatile float d0 = (ux * ux) * k, d1 = (uy * uy) * k, d2 = (uz * uz) * k;
  const fixture::q14_matrix R = {s16(s32(d0 + c)), s16(s32(p + e)), s16(s32(q - h)), s16(s32(p - e)), s16(s32(d1 + c)),
                                 s16(s32(r + f)),  s16(s32(q + h)), s16(s32(r - f)), s16(s32(d2 + c))};
  EXPECT_EQ(fixture::get_q14(part + PART_MATRIX), fixture::q14_product(R, S));
  EXPECT_EQ(fixture::get_q14(ref + PART_MATRIX), S);
}

}  // namespace
