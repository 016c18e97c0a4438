// The swivel part: its aim through a pivot and a cone, the rest while its
// weight is zero, the reference direction and plane angles it measures, and
// the two axis-angle turns it applies before the draw.
#include <cmath>

#include "guest/testing/axis_turns.h"
#include "guest/testing/fixture_values.h"
#include "guest/turning_parts/tests/turning_test.h"

using namespace tpt;

namespace {

constexpr s16 kSin1 = 0x0C00, kCos1 = 0x3000;  // the sine table at 0x1000 and 0x5000
constexpr s16 kSin2 = 0x0500, kCos2 = 0x3500;  // at 0xC00 and 0x4C00

class SwivelPartTest : public TurningTest {
 protected:
  void SetUp() override {
    TurningTest::SetUp();
    poke16(kPart + PART_AIM_SETUP, 0);
    fill(kPart + PART_TURN_MATRIX, 18, 0xA5);
    // The part hangs from the parent at (-50, 60, 70); the target is 16384 ahead.
    poke16(kPart + PART_PARENT, kParentIndex);
    set_pos(kObject + OBJ_WORLD_POS, {-50, 60, 70 + 16384});
    // The reference direction turns the owner's row 2 by entries 0x2D28 and 0xED28.
    pokef(0x802C0518u, 1.0f / 16384.0f);
    poke16(kSineTable + 2 * 0x2D28, 0x2000);
    poke16(kSineTable + 2 * 0xED28, u16(-0x3000));
    // No correction of the aim plane angle; turns of (difference x weight).
    for (u32 a : {0x802C051Cu, 0x802C0520u, 0x802C0524u}) pokef(a, 0.0f);
    for (u32 a : {0x802C0528u, 0x802C052Cu, 0x802C056Cu, 0x802C0570u, 0x802C0534u, 0x802C0578u}) pokef(a, 1.0f);
    for (u32 a : {0x802C0530u, 0x802C0574u}) pokef(a, 1e9f);
    for (u32 a : {0x802C0538u, 0x802C057Cu}) pokef(a, 16384.0f);
    // The row angles: K_hi, K_mid, K_lo, K_neg, K_one, K_base.
    const float row[6] = {2.0f, 5.0f, -2.0f, 9.0f, 1.0f, 3.0f};
    for (u32 k = 0; k < 6; ++k) {
      pokef(0x802C053Cu + 4 * k, row[k]);
      pokef(0x802C0554u + 4 * k, row[k]);
    }
    poke16(kSineTable + 2 * 0x1000, u16(kSin1));
    poke16(kSineTable + 2 * 0x5000, u16(kCos1));
    poke16(kSineTable + 2 * 0x0C00, u16(kSin2));
    poke16(kSineTable + 2 * 0x4C00, u16(kCos2));
  }
};

TEST_F(SwivelPartTest, FirstFrameAcceptsTheTargetInsideTheConeAndMeasuresThePlaneAngles) {
  run_part(kSwivel);
  const u32 sp = frame_of(kMembers[0]);
  EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1);
  EXPECT_EQ(peek16(kPart + PART_TARGET_KEY), 7u);
  EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), (vec3{-50, 60, 70 + 16384}));
  EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.5f);
  EXPECT_EQ(get_pos(sp + 24), (vec3{-50, 60, 70}));  // the pivot
  EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.5f);
  ASSERT_EQ(plane_args.size(), 2u);
  EXPECT_EQ(plane_args[0], (std::array<u32, 3>{sp + 40, kParent + 200, kParent + 188}));
  EXPECT_EQ(plane_args[1], (std::array<u32, 3>{kPart + PART_AIM_DIR, kParent + 200, kParent + 188}));
  EXPECT_EQ(plane_refs[0], (std::array<float, 3>{-12288.0f, 0.0f, 8192.0f}));
  EXPECT_TRUE(atan_args.empty());  // both rows at right angles: K_mid
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].routine, kModelPacket);
}

// The first turn: (aim plane angle - reference plane angle) x weight, an angle
// word against the threshold, about the parent's row 1.
TEST_F(SwivelPartTest, TheFirstTurnIsAboutTheParentsRowOne) {
  struct turn_case {
    float threshold;
    mat9 expected;
  };
  const turn_case cases[] = {
      {1e9f, {kCos1, 0, -kSin1, 0, 0x4000, 0, kSin1, 0, kCos1}},     // angle 0x1000
      {4096.0f, kIdentity},                                          // at the threshold: angle 0
      {1024.0f, {kCos2, 0, -kSin2, 0, 0x4000, 0, kSin2, 0, kCos2}},  // 0x80000000 | 0xC00
  };
  for (const turn_case& c : cases) {
    SetUp();
    pokef(0x802C0530u, c.threshold);
    plane_results = {100.0f, 100.0f + 2 * 4096.0f};
    const u32 mults = kq_n_mults;
    run_part(kSwivel);
    // The pose's 41 products (the track rotation's 14, two of them
    // multiply-adds, and the world matrix's 27), then the world matrix
    // times the first turn: 3 for each element, the first two of each row
    // summed by two multiply-adds.
    EXPECT_EQ(kq_n_mults - mults, 41u + 27u) << c.threshold;
    EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), c.expected) << c.threshold;
    EXPECT_EQ(part_mat(), c.expected);  // the identity world matrix turned
    // The second turn is by 0: the identity.
    EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), kIdentity);
    ASSERT_EQ(draws.size(), 1u);
    TearDown();
  }
}

TEST_F(SwivelPartTest, TheSecondTurnIsAboutTheNewRowZeroByTheRowAngles) {
  // The target up and ahead: the aim direction (0, r, r) lies at 45 degrees
  // to row 1, the reference direction at 90 (K_mid = 5).
  set_pos(kObject + OBJ_WORLD_POS, {-50, 60 + 16384, 70 + 16384});
  atan_results = {-9.0f, -9.0f};
  run_part(kSwivel);
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_NEAR(atan_args[0], 1.0f, 1e-6f);  // k / sqrt(1 - k * k) with k = cos 45
  // Next frame, weight 1: aim row angle 3 - (-9) = 12, reference 5: angle 7.
  poke16(kSineTable + 2 * 7, 0x1000);
  poke16(kSineTable + 2 * 0x4007, 0x3000);
  // The axis is row 0 = (0x4000, 0, 0): a turn about x.
  run_part(kSwivel);
  EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), (mat9{0x4000, 0, 0, 0, 0x3000, 0x1000, 0, -0x1000, 0x3000}));
}

TEST_F(SwivelPartTest, AtRestTheSecondRotationIsTheIdentityAndNothingIsMeasured) {
  poke16(kOwner + OBJ_DRAW_FLAGS, 0);
  run_part(kSwivel);
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
  EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), kIdentity);
  for (u32 k = 0; k < 18; ++k) EXPECT_EQ(peek8(kPart + PART_TURN_MATRIX + k), 0xA5);
  EXPECT_TRUE(plane_args.empty());
  EXPECT_EQ(part_mat(), kIdentity);
  ASSERT_EQ(draws.size(), 1u);
}

TEST_F(SwivelPartTest, OutsideTheConeTheDirectionStaysAndTheWeightFalls) {
  pokef(0x802C0508u, 2.0f);  // the cosine must exceed 2: never
  run_part(kSwivel);
  EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, 0.0f, 16384.0f}));  // row 2
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
  EXPECT_TRUE(plane_args.empty());
}

// The approach, the pivot, the cone and the weight through constants of
// their own (no 0 or 1, no pivot step of 0), on a parent frame and an owner
// frame with no zero, one or symmetric element: t = start + step; aim point
// = trunc((one - t) target + t target); the pivot is the position moved by
// row 1 of the part's matrix times k1, then by row 0 times k0, each
// truncated; d = aim point - pivot; the cosine ((row 2 of the owner . d)
// (num / |d|)) cos-scale is compared with the cone limit; the direction is
// d (num / |d|) dir-scale; the weight rises by its step up to its cap, or
// falls by its own step.
TEST_F(SwivelPartTest, ApproachPivotConeAndWeightThroughTheirOwnConstants) {
  const float c[13] = {0.375f,       0.1875f, 0.9375f, 1.25f,   0.3125f, -0.4375f, 2.5f,
                       3.0f / 65536, 1.5f,    0.125f,  0.3125f, 0.6875f, 0.1875f};
  struct frame_case {
    float weight_before;
    float cone;
    float weight_after;
  };
  const frame_case cases[] = {
      {0.0f, 0.125f, 0.3125f},  // rises
      {0.5f, 0.125f, 0.6875f},  // to its cap
      {0.5f, 1e9f, 0.3125f},    // outside the cone: falls by its own step
  };
  for (const auto& fc : cases) {
    SetUp();
    for (u32 k = 0; k < 13; ++k) pokef(0x802C04E4u + 4 * k, c[k]);
    pokef(0x802C0508u, fc.cone);
    set_mat(kParent + PART_MATRIX, fixture::kFrameA);
    set_mat(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameA);
    pokef(kPart + PART_AIM_WEIGHT, fc.weight_before);
    if (fc.weight_before != 0.0f) {
      // Already aiming at this target: no restart.
      poke16(kPart + PART_AIM_SETUP, 1);
      poke16(kPart + PART_TARGET_KEY, 7);
      set_pos(kPart + PART_AIM_FROM, {-50, 60, 70 + 16384});
      set_pos(kPart + PART_AIM_TARGET, {-50, 60, 70 + 16384});
      pokef(kPart + PART_AIM_BLEND, c[0]);
    }
    run_part(kSwivel);
    SCOPED_TRACE(testing::Message() << fc.weight_before << " " << fc.cone);
    const u32 sp = frame_of(kMembers[0]);
    const vec3 T = {-50, 60, 70 + 16384};
    const float t = c[0] + c[1];
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), t);
    const float q = c[3] - t;
    vec3 ap;
    for (u32 k = 0; k < 3; ++k) ap[k] = s32(q * float(T[k]) + t * float(T[k]));
    EXPECT_EQ(get_pos(kPart + PART_AIM_POINT), ap);
    const auto& M = fixture::kFrameA;
    const vec3 P = {-50, 60, 70};
    vec3 pivot;
    for (u32 j = 0; j < 3; ++j) pivot[j] = s32(float(P[j]) + float(M[3 + j]) * c[4]);
    for (u32 j = 0; j < 3; ++j) pivot[j] = s32(float(pivot[j]) + float(M[j]) * c[5]);
    EXPECT_EQ(get_pos(sp + 24), pivot);
    float d[3];
    for (u32 j = 0; j < 3; ++j) d[j] = float(ap[j] - pivot[j]);
    const float len = std::sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]);
    const float inv = c[6] / len;
    const float dot = (float(M[6]) * d[0] + float(M[7]) * d[1]) + float(M[8]) * d[2];
    const float cosv = (dot * inv) * c[7];
    const float f = inv * c[8];
    const bool inside = fc.cone < cosv;
    EXPECT_EQ(inside, fc.cone < 1.0f);
    if (inside) {
      EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{d[0] * f, d[1] * f, d[2] * f}));
    }
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), fc.weight_after);
    TearDown();
  }
}

// The first turn's angle through constants of its own: the aim plane angle
// corrected by (base - |height|) times the plain or the mirrored factor
// (neither 0 nor 1, different from each other), then (aim - reference) x
// weight x K1 / K2 with K1 / K2 = 2, while the second turn's block (ratio
// 4) is a decoy. Aim direction (0, 0, 1): height 0. Plain: (8192 + 512 x 2)
// x 0.5 x 2 = 0x2400; mirrored: (8192 - 512 x 3) x 0.5 x 2 = 0x1A00.
TEST_F(SwivelPartTest, TheFirstTurnsAngleThroughItsOwnConstants) {
  constexpr s16 kSinA = 0x0A00, kCosA = 0x3A00, kSinB = 0x0700, kCosB = 0x3700;
  for (const bool mirrored : {false, true}) {
    SetUp();
    pokef(0x802C051Cu, 512.0f);
    pokef(0x802C0520u, 2.0f);
    pokef(0x802C0524u, -3.0f);
    pokef(0x802C0528u, 1.5f);
    pokef(0x802C052Cu, 0.75f);
    pokef(0x802C056Cu, 2.5f);
    pokef(0x802C0570u, 0.625f);
    if (mirrored) poke16(kOwner + OBJ_PART_CONTROL, PARTC_MIRRORED);
    poke16(kSineTable + 2 * 0x2400, u16(kSinA));
    poke16(kSineTable + 2 * 0x6400, u16(kCosA));
    poke16(kSineTable + 2 * 0x1A00, u16(kSinB));
    poke16(kSineTable + 2 * 0x5A00, u16(kCosB));
    plane_results = {100.0f, 100.0f + 2 * 4096.0f};
    run_part(kSwivel);
    const s16 sn = mirrored ? kSinB : kSinA, cs = mirrored ? kCosB : kCosA;
    EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), (mat9{cs, 0, s16(-sn), 0, 0x4000, 0, sn, 0, cs})) << mirrored;
    TearDown();
  }
}

// Both turns through axis numerators and builder constants that are none 1
// or 16384, multipliers and divisors of their own, on a parent whose matrix
// has no 0, no 1 and no symmetric pair (the part's matrix is the parent's,
// its track pose being still), with the whole sine table; the two row-angle
// blocks differ (each ends on its own "at or below the lower bound" value,
// 9 and 13). Outside the cone the weight only falls: 1.375 - 0.5. The
// expected matrices follow the conversion, the builder and the product in
// their described order.
TEST_F(SwivelPartTest, BothTurnsThroughTheirOwnConstantsOnATurnedParent) {
  fixture::fill_sine_table(kSineTable);
  const fixture::q14_matrix& pm = fixture::kFrameA;
  set_mat(kParent + PART_MATRIX, pm);
  set_mat(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameB);
  poke16(kPart + PART_AIM_SETUP, 1);
  poke16(kPart + PART_TARGET_KEY, 7);
  set_pos(kPart + PART_AIM_FROM, {-50, 60, 70 + 16384});
  set_pos(kPart + PART_AIM_TARGET, {-50, 60, 70 + 16384});
  pokef(0x802C0508u, 2.0f);  // outside the cone: the aim direction stays
  pokef(0x802C0514u, 0.5f);
  pokef(kPart + PART_AIM_WEIGHT, 1.375f);
  const std::array<float, 3> aim = {0.5f, 2.0f, 1.5f};
  for (u32 k = 0; k < 3; ++k) pokef(kPart + PART_AIM_DIR + 4 * k, aim[k]);
  const float m1 = 2.5f, d1 = 3.25f, s1 = 1.375f, k1 = 16000.0f;
  const float m2 = 1.75f, d2 = 2.75f, s2 = 0.8125f, k2 = 15000.0f;
  const float c1[6] = {2.0f, 5.0f, 2.0f, 9.0f, 1.0f, 3.0f}, c2[6] = {2.0f, 6.0f, 2.0f, 13.0f, 1.0f, 4.0f};
  for (u32 k = 0; k < 6; ++k) {
    pokef(0x802C053Cu + 4 * k, c1[k]);
    pokef(0x802C0554u + 4 * k, c2[k]);
  }
  pokef(0x802C0528u, m1);
  pokef(0x802C052Cu, d1);
  pokef(0x802C0534u, s1);
  pokef(0x802C0538u, k1);
  pokef(0x802C056Cu, m2);
  pokef(0x802C0570u, d2);
  pokef(0x802C0578u, s2);
  pokef(0x802C057Cu, k2);
  plane_results = {1000.0f, 200.0f};
  run_part(kSwivel);
  const float w = 0.875f;
  ASSERT_EQ(peekf(kPart + PART_AIM_WEIGHT), w);
  // ((aim - reference) x weight x M) / D, truncated (below the thresholds 1e9).
  auto angle = [w](float a, float b, float m, float d) {
    float x = a - b;
    x = x * w;
    x = x * m;
    x = x / d;
    return u32(s32(x));
  };
  const fixture::q14_matrix turn = fixture::axis_turn({pm[3], pm[4], pm[5]}, angle(200.0f, 1000.0f, m1, d1), s1, k1);
  EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), turn);
  const fixture::q14_matrix turned = fixture::q14_product(pm, turn);
  EXPECT_EQ(part_mat(), turned);
  EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX),
            fixture::axis_turn({turned[0], turned[1], turned[2]}, angle(13.0f, 9.0f, m2, d2), s2, k2));
  EXPECT_TRUE(atan_args.empty());
}

}  // namespace
