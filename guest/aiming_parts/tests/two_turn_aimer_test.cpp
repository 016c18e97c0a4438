// The aiming part with two turns: its first-call set-up, the aim vector
// through the cone test with the aim weight's rise and fall, the first turn
// about the parent's second row (with its offset), the second turn from the
// angles to the part's second row, the skip with the identity, and the draw.
#include <cmath>

#include "guest/aiming_parts/tests/aim_test.h"
#include "guest/player_record.h"

using namespace aim_test;

namespace {

constexpr u32 kRoutine = 0x80051B34u;
using player_record::kRecords;
constexpr u32 kSp = 0x803F0000u - 176;  // the routine's frame under the fixture's stack top

class TwoTurnAimerTest : public AimTest {
 protected:
  std::vector<float> plane_angles;  // results of the plane-angle calls, in order
  std::vector<u32> atan_args;
  void SetUp() override {
    AimTest::SetUp();
    plane_angles.clear();
    atan_args.clear();
    on_object();
    stub(kPlaneAngle, [this](u32) {
      note(kPlaneAngle);
      const size_t n = count(kPlaneAngle) - 1;
      g::f(0, fs::of_bits(fbits(n < plane_angles.size() ? plane_angles[n] : 0.0f)));
    });
    stub(kAtan, [this](u32) {
      note(kAtan);
      atan_args.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(fbits(100.0f)));
    });
    // Blend: whole 1.0, step 0.25, new target 0.5.
    pokef(0x802C03B4u, 1.0f);
    pokef(0x802C03ACu, 0.25f);
    pokef(0x802C03A8u, 0.5f);
    pokef(0x802C03A4u, 0.125f);
    // Cone: pivot one unit along the second row, inverse length 10 / L,
    // cone value scale 2^-14, aim vector scale 0.5, threshold 9.
    pokef(0x802C03B8u, 1.0f / 16384.0f);
    pokef(0x802C03BCu, 10.0f);
    pokef(0x802C03C0u, 1.0f / 16384.0f);
    pokef(0x802C03C4u, 0.5f);
    pokef(0x802C03C8u, 9.0f);
    // Weight: up 0.25 to 1.0, down 0.125.
    pokef(0x802C03CCu, 0.25f);
    pokef(0x802C03D0u, 1.0f);
    pokef(0x802C03D4u, 0.125f);
    // Turns: the plain angle difference, unit axes, K = 1.0 in Q14.
    for (u32 a : {0x802C03E8u, 0x802C03ECu, 0x802C042Cu, 0x802C0430u, 0x802C03F4u, 0x802C0438u}) pokef(a, 1.0f);
    for (u32 a : {0x802C03F0u, 0x802C0434u}) pokef(a, 1e9f);
    for (u32 a : {0x802C03F8u, 0x802C043Cu}) pokef(a, 16384.0f);
    // Offset: (10 - |aim y * 3|) * 100, or * 1000 mirrored.
    pokef(0x802C03D8u, 3.0f);
    pokef(0x802C03DCu, 10.0f);
    pokef(0x802C03E0u, 100.0f);
    pokef(0x802C03E4u, 1000.0f);
    // The angle to the second row: thresholds +-0.99, fixed angles.
    const float row_consts[2][6] = {{0.99f, 1000.0f, -0.99f, 1500.0f, 1.0f, 1700.0f},
                                    {0.99f, 3000.0f, -0.99f, 5000.0f, 1.0f, 7100.0f}};
    for (u32 i = 0; i < 2; ++i)
      for (u32 k = 0; k < 6; ++k) pokef(0x802C03FCu + 24 * i + 4 * k, row_consts[i][k]);
    fill(kRecords, 1140, 0);
    poke32(kRecords + PR_FLAGS, 0x01008000u);
  }
  // The part aims at player 0 at `p` with the blend already there.
  void aim_at(vec3 p) {
    poke16(kObject + OBJ_DRAW_FLAGS, DRAWF_AIMING | DRAWF_TARGET_1);
    set_pos(kRecords, p);
    poke16(kPart + PART_TARGET_KEY, 0);
    set_pos(kPart + PART_AIM_FROM, p);
    set_pos(kPart + PART_AIM_TARGET, p);
  }
};

TEST_F(TwoTurnAimerTest, FirstCallSetsTheAimUp) {
  poke16(kPart + PART_AIM_SETUP, 0);
  pokef(kPart + PART_AIM_WEIGHT, 3.0f);
  set_pos(kPart + PART_AIM_FROM, {7, 7, 7});
  set_pos(kPart + PART_AIM_TARGET, {8, 8, 8});
  set_vec(kPart + PART_AIM_DIR, {1.0f, 1.0f, 1.0f});
  pokef(0x802C03C8u, 1e30f);  // the cone test fails: the aim vector stays
  set_mat(kObject + OBJ_WORLD_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0x0123, -0x0456, 0x0789});
  run_part(kRoutine);
  EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1u);
  EXPECT_EQ(s16(peek16(kPart + PART_TARGET_KEY)), -1);
  EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.375f);
  EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), (vec3{0, 0, 0}));
  EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), (vec3{0, 0, 0}));
  EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
  // The aim vector starts as the part matrix's third row.
  EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{291.0f, -1110.0f, 1929.0f}));
  // No weight: no turn, the second turn matrix is the identity.
  EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), kIdentity);
  EXPECT_EQ(count(kPlaneAngle), 0);
}

TEST_F(TwoTurnAimerTest, ConeTestAndAimWeight) {
  struct weight_case {
    float threshold;
    bool aiming;
    s32 dz;  // aim point above the pivot
    float weight, weight_after;
    bool updated;
  };
  const weight_case cases[] = {
      {9.0f, true, 10, 0.5f, 0.75f, true},     // inside the cone: the weight rises
      {9.0f, true, 10, 0.9f, 1.0f, true},      // up to its maximum
      {10.0f, true, 10, 0.5f, 0.375f, false},  // on the cone's edge: outside
      {9.0f, false, 10, 0.5f, 0.375f, true},   // no target: updated, but falls
      {9.0f, true, 0, 0.1f, 0.0f, false},      // aim point on the pivot: falls to 0
  };
  for (const weight_case& c : cases) {
    SetUp();
    pokef(0x802C03C8u, c.threshold);
    aim_at({1000, 2001, 3000 + c.dz});
    if (!c.aiming) poke16(kObject + OBJ_DRAW_FLAGS, 0);
    pokef(kPart + PART_AIM_WEIGHT, c.weight);
    set_vec(kPart + PART_AIM_DIR, {7.0f, 8.0f, 9.0f});
    set_mat(kPart + PART_TURN_MATRIX, kTurnZ);
    run_part(kRoutine);
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), c.weight_after) << c.threshold << " " << c.weight;
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR),
              c.updated ? (std::array<float, 3>{0.0f, 0.0f, 5.0f}) : (std::array<float, 3>{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(count(kPlaneAngle), c.weight_after > 0.0f ? 2 : 0);
    if (c.weight_after == 0.0f) {
      EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), kIdentity);
      EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), kTurnZ);
      EXPECT_EQ(part_mat(), kIdentity);
    }
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].a[0], 200u);
  }
}

TEST_F(TwoTurnAimerTest, TheTwoTurns) {
  struct turn_case {
    std::array<float, 3> aim;
    bool mirrored;
    float offset;  // of the first turn
    s32 n2;        // the second turn's angle
    bool atan;
  };
  const turn_case cases[] = {
      {{0.0f, 0.0f, 0.0f}, false, 1000.0f, 3000 - 1000, false},  // no length: the fixed angle
      {{0.0f, 2.0f, 0.0f}, false, 400.0f, 0 - 1000, false},      // along the row: 0
      {{0.0f, -2.0f, 0.0f}, true, 4000.0f, 5000 - 1000, false},  // against it
      {{0.0f, 2.0f, 2.0f}, false, 400.0f, 7000 - 1000, true},    // between: the arctangent
  };
  for (const turn_case& c : cases) {
    SetUp();
    poke16(kPart + PART_PARENT, kParentIndex);
    set_mat(kParent + PART_MATRIX, kIdentity);
    if (c.mirrored) poke16(kObject + OBJ_PART_CONTROL, PARTC_MIRRORED);
    pokef(0x802C03C8u, 1e30f);
    pokef(kPart + PART_AIM_WEIGHT, 1.125f);  // 1.0 after the fall
    set_vec(kPart + PART_AIM_DIR, c.aim);
    // First turn: angle (0 + offset) - (offset - 0x4000) = a quarter turn.
    plane_angles = {c.offset - 16384.0f, 0.0f};
    const u32 i2 = u32(c.n2) & 0xFFFF, c2 = (u32(c.n2) + 0x4000) & 0xFFFF;
    poke16(kSineTable + 2 * i2, 0x0123);
    poke16(kSineTable + 2 * c2, 0x0456);
    run_part(kRoutine);
    const auto pa = calls_of(kPlaneAngle);
    ASSERT_EQ(pa.size(), 2u);
    EXPECT_EQ(ras_of(kPlaneAngle), (std::vector<u32>{0x800526C0u, 0x800526D4u}));
    EXPECT_EQ(pa[0].a[0], kSp + 40);
    EXPECT_EQ(pa[1].a[0], kPart + PART_AIM_DIR);
    for (const auto& call : pa) {
      EXPECT_EQ(call.a[1], kParent + PART_MATRIX + 12);
      EXPECT_EQ(call.a[2], kParent + PART_MATRIX);
    }
    // A quarter turn about y, applied to the identity.
    const mat9 quarter_y = {0, 0, -0x4000, 0, 0x4000, 0, 0x4000, 0, 0};
    EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), quarter_y) << c.n2;
    EXPECT_EQ(part_mat(), quarter_y);
    // The second turn about the new first row (0, 0, -1).
    EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), (mat9{0x0456, -0x0123, 0, 0x0123, 0x0456, 0, 0, 0, 0x4000})) << c.n2;
    EXPECT_EQ(ras_of(kAtan), c.atan ? std::vector<u32>{0x80052ED0u} : std::vector<u32>{});
    if (c.atan) {
      EXPECT_NEAR(bits_f32(atan_args[0]), 1.0f, 1e-5f);
    }
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].mat, quarter_y);
  }
}

TEST_F(TwoTurnAimerTest, TurnsWithScaledConstantsOnATurnedParent) {
  // Multipliers, divisors, axis numerators and the builders' K are none 1 or
  // 16384, each turn's constants differ from the other's, and the parent's
  // matrix has no 0, no 1 and no symmetric pair; the sine table is whole. The
  // expected matrices follow the conversion, the builder and the product in
  // their described order. Two first-turn angles: one below U, one above it
  // (U subtracted, bit 31 set, the low 16 bits kept).
  struct scaled_case {
    float a1;  // the first plane angle (the object's third row)
    float u1;  // U of the first conversion
  };
  const scaled_case cases[] = {{1000.0f, 1e9f}, {-1000.0f, 1000.0f}};
  const fixture::q14_matrix& pm = fixture::kFrameA;
  for (const scaled_case& c : cases) {
    SetUp();
    fixture::fill_sine_table(kSineTable);
    poke16(kPart + PART_PARENT, kParentIndex);
    set_mat(kParent + PART_MATRIX, pm);
    pokef(0x802C03C8u, 1e30f);             // outside the cone: the aim vector stays
    pokef(kPart + PART_AIM_WEIGHT, 1.0f);  // 0.875 after the fall
    const std::array<float, 3> aim = {0.5f, 2.0f, 1.5f};
    set_vec(kPart + PART_AIM_DIR, aim);
    plane_angles = {c.a1, 200.0f};
    const float m1 = 2.5f, d1 = 3.25f, s1 = 1.375f, k1 = 16000.0f;
    const float m2 = 1.75f, d2 = 2.75f, s2 = 0.8125f, k2 = 15000.0f;
    pokef(0x802C03E8u, m1);
    pokef(0x802C03ECu, d1);
    pokef(0x802C03F0u, c.u1);
    pokef(0x802C03F4u, s1);
    pokef(0x802C03F8u, k1);
    pokef(0x802C042Cu, m2);
    pokef(0x802C0430u, d2);
    pokef(0x802C0434u, 1e9f);
    pokef(0x802C0438u, s2);
    pokef(0x802C043Cu, k2);
    // The angles to the second row: the first at or above its upper
    // threshold (0), the second at or below its lower one (5000).
    pokef(0x802C03FCu, -2.0f);
    pokef(0x802C0414u, 2.0f);
    pokef(0x802C041Cu, 2.0f);
    pokef(0x802C0420u, 5000.0f);
    // HI and LO on entry; the still track pose's rotation rows add products
    // of 0 by MADD, leaving HI as it is and LO 0.
    gx::mthi(0x2468ACE1u);
    gx::mtlo(0x0BADF00Du);
    run_part(kRoutine);

    const float w = 0.875f;
    // The conversion: ((p - q) * weight * M) / D, U subtracted at or above it.
    auto angle = [w](float p, float q, float m, float d, float u) {
      float x = p - q;
      x = x * w;
      x = x * m;
      x = x / d;
      return u <= x ? u32(s32(x - u)) | 0x80000000u : u32(s32(x));
    };
    // First turn: offset (10 - |2 * 3|) * 100 = 400 on the second angle.
    const float p1 = 200.0f + ((10.0f - std::fabs(aim[1] * 3.0f)) * 100.0f);
    const u32 n1 = angle(p1, c.a1, m1, d1, c.u1);
    const mat9 turn = fixture::axis_turn({pm[3], pm[4], pm[5]}, n1, s1, k1);
    EXPECT_EQ(get_mat(kPart + PART_TURN_MATRIX), turn) << c.a1;
    // The part's matrix (the parent's, its track pose being still) times the turn.
    const mat9 turned = fixture::q14_product(pm, turn);
    EXPECT_EQ(part_mat(), turned) << c.a1;
    // Each element of the product: its first product into LO, the other two
    // added by MADD, row by row and element by element; HI takes the carries
    // of all nine, LO keeps the last element's sum. Nothing after it touches
    // them: the draw and the return find them so.
    fixture::hi_lo acc{0x2468ACE1u, 0};
    for (size_t r = 0; r < 3; ++r)
      for (size_t j = 0; j < 3; ++j) {
        acc.mtlo(s64(pm[3 * r]) * turn[j]);
        acc.madd(pm[3 * r + 1], turn[3 + j]);
        acc.madd(pm[3 * r + 2], turn[6 + j]);
      }
    EXPECT_EQ(acc.lo, u32(s32(pm[6]) * turn[2] + s32(pm[7]) * turn[5] + s32(pm[8]) * turn[8])) << c.a1;
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].hi, acc.hi) << c.a1;
    EXPECT_EQ(packets[0].lo, acc.lo) << c.a1;
    EXPECT_EQ(g::hi(), acc.hi) << c.a1;
    EXPECT_EQ(g::lo(), acc.lo) << c.a1;
    // Second turn about the turned first row by (5000 - 0) weighted.
    const u32 n2 = angle(5000.0f, 0.0f, m2, d2, 1e9f);
    EXPECT_EQ(get_mat(kPart + PART_AIM_MATRIX), fixture::axis_turn({turned[0], turned[1], turned[2]}, n2, s2, k2))
        << c.a1;
    EXPECT_EQ(count(kAtan), 0);
  }
}

TEST_F(TwoTurnAimerTest, ConeWithScaledConstantsOnATurnedObject) {
  // The object's matrix (the part's too, its track pose being still) has no
  // 0, no 1 and no symmetric pair; the pivot's, the length's, the cone
  // value's and the aim vector's factors are none 1 or 2^-14, and the
  // weight's maximum lies below the sum. The threshold sits on the cone value
  // and one step to either side of it (the value must lie above it).
  const fixture::q14_matrix& om = fixture::kFrameA;
  const float pivot_k = 0.0625f, len_k = 12.5f, cone_k = 0.000375f, vec_k = 0.625f, w_max = 0.9375f;
  constexpr vec3 kAimPoint = {1300, 1800, 3900};
  // The pivot: the position plus the second row times its factor, truncated:
  // 1000 + 125.1875, 2000 + 687.6875, 3000 - 437.5625.
  constexpr vec3 kPivot = {1125, 2687, 2562};
  const float dx = float(kAimPoint[0] - kPivot[0]), dy = float(kAimPoint[1] - kPivot[1]),
              dz = float(kAimPoint[2] - kPivot[2]);
  const float inv = len_k / std::sqrt(((dx * dx) + (dy * dy)) + (dz * dz));
  const float e = ((((float(om[6]) * dx) + (float(om[7]) * dy)) + (float(om[8]) * dz)) * inv) * cone_k;
  const float s = inv * vec_k;
  struct cone_case {
    float threshold;
    bool updated;
  };
  const cone_case cases[] = {{std::nextafter(e, -1e30f), true}, {e, false}, {std::nextafter(e, 1e30f), false}};
  const std::array<float, 3> kOld = {7.0f, 8.0f, 9.0f};
  for (const cone_case& c : cases) {
    SetUp();
    set_mat(kObject + OBJ_WORLD_MATRIX, om);
    pokef(0x802C03B8u, pivot_k);
    pokef(0x802C03BCu, len_k);
    pokef(0x802C03C0u, cone_k);
    pokef(0x802C03C4u, vec_k);
    pokef(0x802C03C8u, c.threshold);
    pokef(0x802C03D0u, w_max);
    aim_at(kAimPoint);
    pokef(kPart + PART_AIM_WEIGHT, 0.8f);
    set_vec(kPart + PART_AIM_DIR, kOld);
    run_part(kRoutine);
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), c.updated ? (std::array<float, 3>{dx * s, dy * s, dz * s}) : kOld)
        << c.threshold;
    // Held: 0.8 + 0.25 passes the maximum; else 0.8 - 0.125.
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), c.updated ? w_max : 0.8f - 0.125f) << c.threshold;
  }
}

}  // namespace
