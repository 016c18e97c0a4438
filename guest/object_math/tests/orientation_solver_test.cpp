// The orientation solver: no frame gives the block's own pose; the matrix
// of the block's angles times the reference's transposed matrix (Q14 with
// an arithmetic shift); the three cases of the matrix-to-angles steps with
// their arctangent arguments and conversions; the position transform; and
// the angle conversion on its own (the difference above Kc, f - Kc formed
// in every case or only when used).
#include <gtest/gtest.h>

#include "guest/object_math/tests/object_math_test.h"

using namespace object_math_test;

namespace {

constexpr u32 kPos = 0x80500000u, kAng = 0x80500010u;
constexpr u32 kBlock = 0x802F4DB0u + 696u * 5u + 24u;
constexpr u32 kNegZero = 0x80000000u;

u32 bits(fs v) { return v.bits; }
fs I(s32 v) { return fs::cvt(v); }

class OrientationSolverTest : public ObjectMathTest {
 protected:
  void SetUp() override {
    ObjectMathTest::SetUp();
    // Conversion n takes (Ka, Kb) of its own, none 1, Kc = 2^31; the calls
    // return 100.5, 200.25, 300.75:
    //   C1 (6, 5):   100.5 x 6 = 603, / 5 = 120.6, 120
    //   C2 (10, 3):  100.5 x 10 = 1005, / 3 = 335
    //   C3 (7, 9):   100.5 x 7 = 703.5, / 9 = 78.16.., 78
    //   C4 (11, 7):  200.25 x 11 = 2202.75, / 7 = 314.67.., 314
    //   C5 (13, 11): 300.75 x 13 = 3909.75, / 11 = 355.43.., 355
    const float ka[5] = {6.0f, 10.0f, 7.0f, 11.0f, 13.0f}, kb[5] = {5.0f, 3.0f, 9.0f, 7.0f, 11.0f};
    for (u32 n = 0; n < 5; ++n) {
      pokef(kSolverAngles + 12 * n, ka[n]);
      pokef(kSolverAngles + 12 * n + 4, kb[n]);
      poke32(kSolverAngles + 12 * n + 8, k2p31);
    }
    poke32(kSolverScale, kQ14);
    put3(kBlock + 180, {10, 20, 30});
    poke16(kBlock + 230, 0x0123);
    poke16(kBlock + 232, 0x8000);
    poke16(kBlock + 234, 0xFFFE);
    put3(rec(7) + OBJ_WORLD_POS, {1, 2, 3});
    poke16(rec(7) + REC_KIND, 1);
    fill(kPos, 16, 0xCC);
    fill(kAng, 8, 0xCC);
    rotation_writes(kIdentity);
    arctan_gives({f32_bits(100.5f), f32_bits(200.25f), f32_bits(300.75f)});
  }
  void solve(u32 ref) {
    g::r(g::A0, kBlock);
    g::r(g::A1, ref);
    g::r(g::A2, kPos);
    g::r(g::A3, kAng);
    for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x100u + u32(i));
    ASSERT_TRUE(run(kOrientation));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x100u + u32(i));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
    EXPECT_EQ(peek32(kPos + 12), 0xCCCCCCCCu);
  }
  std::array<u16, 3> angles() { return {peek16(kAng), peek16(kAng + 2), peek16(kAng + 4)}; }
  // With R the identity, P is the transpose of O: O is given as P's transpose.
  void reference_with_p(const mat3& p) {
    mat3 o;
    for (u32 r = 0; r < 3; ++r)
      for (u32 c = 0; c < 3; ++c) o[3 * c + r] = p[3 * r + c];
    put_matrix(rec(7) + OBJ_WORLD_MATRIX, o);
  }
};

}  // namespace

TEST_F(OrientationSolverTest, WithoutAFrameThePoseIsTheBlocksOwn) {
  for (u32 ref : {0xFFFFFFFFu, 0x0000FFF0u, 7u, 8u}) {
    SetUp();
    poke16(rec(7) + REC_KIND, 5);
    poke16(rec(8) + REC_KIND, 0);
    solve(ref);
    EXPECT_EQ(get3(kPos), (vec3{10, 20, 30})) << ref;
    EXPECT_EQ(angles(), (std::array<u16, 3>{0x0123, 0x8000, 0xFFFE})) << ref;
    EXPECT_TRUE(rotations.empty());
    EXPECT_TRUE(arctans.empty());
    TearDown();
  }
}

// The reference on both sides of the pool's end: the pool's last record
// gives its frame as any other (the pose is solved against it); past the
// pool or below it (-1 included) no record is named and the pose is the
// block's own, although the records there are objects with a frame.
TEST_F(OrientationSolverTest, AReferenceOutsideThePoolIsNoFrame) {
  for (s16 ref : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke16(rec(i) + REC_KIND, 1);
      put3(rec(i) + OBJ_WORLD_POS, {1, 2, 3});
      put_matrix(rec(i) + OBJ_WORLD_MATRIX, kIdentity);
    }
    solve(u32(s32(ref)));
    const bool in_pool = ref == 399;
    EXPECT_EQ(rotations.empty(), !in_pool) << ref;
    if (!in_pool) {
      EXPECT_EQ(get3(kPos), (vec3{10, 20, 30})) << ref;
      EXPECT_EQ(angles(), (std::array<u16, 3>{0x0123, 0x8000, 0xFFFE})) << ref;
    } else {
      EXPECT_EQ(get3(kPos), (vec3{9, 18, 27})) << ref;
    }
    TearDown();
  }
}

TEST_F(OrientationSolverTest, TheThreeCasesOfTheRelativeMatrix) {
  const mat3 general1 = {100, 0, 7, 0, -0x4000, 0, 1, 2, 3};
  // s of the last case: w = (3 x 5, -5 x 4, 4 x 4 + 3 x 3) = (15, -20, 25).
  const fs t0 = I(15);
  const fs t1 = t0 * I(4);
  const fs t2 = I(-20);
  const fs t3 = t1 + t2 * I(-3);
  const fs t4 = I(25);
  const fs t5 = t3 + t4 * I(0);
  const fs t6 = I(225);
  const fs t7 = t6 + I(400);
  const fs s2 = t5 / fs::sqrt(t7 + I(625));
  struct Case {
    const char* what;
    mat3 p;
    std::vector<arctan_call> calls;
    std::array<u16, 3> want;
  } cases[] = {
      {"case 1, sin x = 1", {-5, 9, 1, 0, 0, 0x4000, 1, 2, 3}, {{bits(I(9)), bits(I(-5))}}, {0x4000, 0, 120}},
      {"case 1, sin x = -1", {-5, 9, 1, 0, 0, -0x4000, 1, 2, 3}, {{bits(I(9)), bits(I(-5))}}, {0xC000, 0, 120}},
      {"case 1, row 1 zero", {0, 0, 1, 0, 0, 0, 1, 2, 3}, {{0, 0}}, {0x4000, 0, 120}},
      {"case 2, identity", {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, {{0, bits(I(0x4000))}}, {0, 335, 0}},
      {"case 2", {1, 2, 3, 0, 7, 0, -4, 5, 6}, {{bits(I(-4)), bits(I(6))}}, {0, 335, 0}},
      {"general, P11 negative",
       general1,
       {{kNegZero, bits(I(-0x4000))}, {0, bits(I(0x4000))}, {bits(I(-7)), bits(I(-100))}},
       {314, 355, 78}},
      {"general",
       {4, -3, 0, 3, 4, 5, 1, 2, 3},
       {{bits(I(-3)), bits(I(4))}, {bits(I(5)), bits(I(5))}, {bits(-s2), bits(I(5))}},
       {314, 355, 78}},
  };
  for (const auto& c : cases) {
    SetUp();
    reference_with_p(c.p);
    solve(7);
    EXPECT_EQ(arctans, c.calls) << c.what;
    EXPECT_EQ(angles(), c.want) << c.what;
    // The position: the difference along the rows of O (the columns of P).
    const vec3 d = {9, 18, 27};
    vec3 want;
    for (u32 j = 0; j < 3; ++j) {
      const fs t8 = I(d[0]);
      const fs t9 = t8 * (I(c.p[j]) * F(kQ14));
      const fs t10 = I(d[1]);
      const fs t11 = t9 + t10 * (I(c.p[3 + j]) * F(kQ14));
      const fs t12 = I(d[2]);
      const fs sum = t11 + t12 * (I(c.p[6 + j]) * F(kQ14));
      want[j] = fs::trunc(sum);
    }
    EXPECT_EQ(get3(kPos), want) << c.what;
    TearDown();
  }
}

TEST_F(OrientationSolverTest, TheMatrixOfTheAnglesTimesTheTransposedReference) {
  // Row 0 of R against rows 0 and 1 of O: P00 = (-3 x 0x4000 - 1) >> 14 =
  // -4 (the shift rounds down), P01 = (-3 x 0x7FFF - 0x7FFF) >> 14 = -8;
  // row 1 of R is zero, so row 1 of P is too: case 1.
  rotation_writes({-3, -1, 0, 0, 0, 0, 5, 5, 5});
  poke16(rec(7) + REC_KIND, 2);
  put3(rec(7) + PART_POS, {10, 20, 30});
  put_matrix(rec(7) + PART_MATRIX, {0x4000, 1, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0});
  solve(7);
  EXPECT_EQ(arctans, (std::vector<arctan_call>{{bits(I(-8)), bits(I(-4))}}));
  EXPECT_EQ(get3(kPos), (vec3{0, 0, 0}));
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations[0], (std::array<u32, 4>{0x123, 0xFFFF8000u, 0xFFFFFFFEu, kStackTop - 136 + 16}));
}

TEST_F(OrientationSolverTest, AngleConversionTakesKcOffLargeValues) {
  const angle_conv k{0x80500100u, 0x80500104u, 0x80500108u};
  pokef(k.ka, 1.0f);
  pokef(k.kb, 1.0f);
  poke32(k.kc, k2p31);
  // 3e9 - 2^31 = 852516352 = 0x32D05E00; trunc(3e9) itself would be 0x80000000.
  EXPECT_EQ(convert_angle(F(kBig), k, false), 0x5E00u);
  EXPECT_EQ(convert_angle(F(kBig), k, true), 0x5E00u);
  EXPECT_EQ(convert_angle(fs::of_bits(f32_bits(-100.5f)), k, true), u16(-100));
  // f - Kc is formed in every case only where the routine does so: with Kc
  // 3e9, 1 - 3e9 is inexact.
  poke32(k.kc, kBig);
  g::ctc1(0);
  EXPECT_EQ(convert_angle(F(kOne), k, false), 1u);
  EXPECT_EQ(g::cfc1() & 0x4u, 0u);
  EXPECT_EQ(convert_angle(F(kOne), k, true), 1u);
  EXPECT_EQ(g::cfc1() & 0x4u, 0x4u);
}

namespace {

// The matrix-to-angles steps as another routine takes them: its own charges
// on each path and in each conversion (the rest of the steps as above).
TEST_F(OrientationSolverTest, SharedAngleStepsChargeEachRoutinesCounts) {
  constexpr u32 kMatrix = 0x80500100u;
  struct row {
    const char* what;
    mat3 m;
    s32 extra;  // over the same steps with every charge 0
  };
  // entry, pole, upright, general, x_args, y_args, conv
  const angle_solver::charges counts = {1, 10, 100, 1000, 3, 30, 5};
  const row rows[] = {
      {"pole", {9001, -3001, 5003, 0, 0, 7001, -4001, 6007, 13001}, 1 + 10 + 5},
      {"upright", {9001, -3001, 5003, 0, 11003, 0, -4001, 6007, 13001}, 1 + 100 + 5},
      {"general", {9001, -3001, 5003, 2003, 11003, -7001, -4001, 6007, 13001}, 1 + 1000 + 5 + 3 + 5 + 30 + 5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    s32 spent[2];
    for (int pass = 0; pass < 2; ++pass) {
      SetUp();
      put_matrix(kMatrix, r.m);
      angle_solver s{conv_at(kSolverAngles),
                     conv_at(kSolverAngles + 12),
                     conv_at(kSolverAngles + 24),
                     conv_at(kSolverAngles + 36),
                     conv_at(kSolverAngles + 48),
                     0x8003CADCu,
                     0x8003CB70u,
                     0x8003CBECu,
                     0x8003CC98u,
                     0x8003CE34u,
                     false,
                     true};
      s.charge = pass == 0 ? angle_solver::charges{0, 0, 0, 0, 0, 0, 0} : counts;
      const s32 before = kq_budget;
      ASSERT_TRUE(object_math::matrix_angles(kMatrix, s, kAng, kAng + 2, kAng + 4));
      spent[pass] = before - kq_budget;
      TearDown();
    }
    EXPECT_EQ(spent[1] - spent[0], r.extra);
  }
}

}  // namespace
