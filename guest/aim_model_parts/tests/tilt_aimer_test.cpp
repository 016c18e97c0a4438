// The aiming part that tilts its reference part's matrix about the x axis
// by the weighted angle between that matrix's row 1 and its aim direction,
// and serves its one-shot routine.
#include <cmath>
#include <vector>

#include "guest/aim_model_parts/tests/aim_fixture.h"
#include "guest/testing/fixture_values.h"

using namespace aim_fixture;

namespace {

constexpr u32 kRowMin = 0x802C1880u, kDirMin = 0x802C1884u, kThreshold = 0x802C18A4u;

class TiltAimerTest : public AimTest {
 protected:
  static constexpr s32 kRef = 40;
  const member& m = kMembers[1];
  const u32 ref = object_pool::record(kRef);
  matrix tilt_rotation = kIdentity;
  std::vector<float> atan_args;

  void SetUp() override {
    AimTest::SetUp();
    base_setup(m);
    tilt_rotation = kIdentity;
    atan_args.clear();
    pokef(m.k + K_FALL, 0.0f);  // the weight stays as set
    stub(prog::kRotXYZ, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(tilt_rotation[i]));
    });
    stub(kAtan, [this](u32) {
      atan_args.push_back(g::f(12).host());
      g::f(0, g::fs::of_bits(f32_bits(2.25f)));
    });
    chain(kRef, 2, 0, 10, -1);
    poke16(root + object_pool::REC_NEXT, kRef);
    write(ref + PART_MATRIX, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384});
    pokef(part + PART_AIM_WEIGHT, 0.5f);
    write(part + PART_AIM_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  }
  bool go() {
    g::r(g::A0, part);
    return run(m.addr);
  }
};

TEST_F(TiltAimerTest, TiltAngleFromTheCosine) {
  struct tilt_case {
    const char* what;
    std::array<float, 3> dir;
    float weight, row_min, dir_min, threshold;
    s32 tilt;  // the rotation builder's x angle; 0x7FFFFFFF = not called
    size_t atans;
  };
  const s32 none = 0x7FFFFFFF;
  const float top = 2147483648.0f;
  const tilt_case cases[] = {
      // cosine -1 (the first special value): angle 0x4300 + 100 = 17252, x 7 = 120764,
      // / 5 = 24152.8, 24152; less 0x4300 (17152) = 7000, times 0.5
      {"first special", {0.0f, -5.0f, 0.0f}, 0.5f, 0.0f, 0.0f, top, 3500, 0},
      // cosine 0: 17112 x 7 = 119784, / 5 = 23956.8, 23956; less 17152 = 6804, times 0.5
      {"cosine 0", {16384.0f, 0.0f, 0.0f}, 0.5f, 0.0f, 0.0f, top, 3402, 0},
      // cosine 1: angle 0, so 0 - 0x4300 times 0.5
      {"second special", {0.0f, 5.0f, 0.0f}, 0.5f, 0.0f, 0.0f, top, -8576, 0},
      // cosine 0.6: the arctangent (2.25) taken from 0x4300 + 201: 17350.75, x 7 = 121455.25,
      // / 5 = 24291.05, 24291; less 17152 = 7139, times 0.5 = 3569.5, 3569
      {"general", {0.0f, 3.0f, 4.0f}, 0.5f, 0.0f, 0.0f, top, 3569, 1},
      {"general, full weight", {0.0f, 3.0f, 4.0f}, 1.0f, 0.0f, 0.0f, top, 7139, 1},
      // above the threshold: 24152.8 - 20000 = 4152.8, 4152 with bit 31, low half 4152;
      // less 17152 = -13000, times 0.5
      {"threshold", {0.0f, -5.0f, 0.0f}, 0.5f, 0.0f, 0.0f, 20000.0f, -6500, 0},
      {"row too short", {0.0f, -5.0f, 0.0f}, 0.5f, 16384.0f, 0.0f, top, none, 0},
      {"row just long enough", {0.0f, -5.0f, 0.0f}, 0.5f, 16383.0f, 0.0f, top, 3500, 0},
      {"direction too short", {0.0f, -5.0f, 0.0f}, 0.5f, 0.0f, 5.0f, top, none, 0},
      {"direction just long enough", {0.0f, -5.0f, 0.0f}, 0.5f, 0.0f, 4.5f, top, 3500, 0},
      {"weight 0", {0.0f, -5.0f, 0.0f}, 0.0f, 0.0f, 0.0f, top, none, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    putf(part + PART_AIM_DIR, c.dir);
    pokef(part + PART_AIM_WEIGHT, c.weight);
    pokef(kRowMin, c.row_min);
    pokef(kDirMin, c.dir_min);
    pokef(kThreshold, c.threshold);
    ASSERT_TRUE(go());
    ASSERT_EQ(count(prog::kRotXYZ), c.tilt == none ? 0 : 1) << c.what;
    EXPECT_EQ(atan_args.size(), c.atans) << c.what;
    if (c.atans) {
      EXPECT_NEAR(atan_args[0], 0.75f, 1e-6f) << c.what;
    }
    if (c.tilt != none) {
      const auto r = calls_of(prog::kRotXYZ)[0];
      EXPECT_EQ(s32(r.a[0]), c.tilt) << c.what;
      EXPECT_EQ(r.a[1], 0u);
      EXPECT_EQ(r.a[2], 0u);
      EXPECT_EQ(r.a[3], part + PART_MATRIX);
      EXPECT_EQ(read(part + PART_MATRIX), kIdentity) << c.what;  // I x the reference's identity
    } else {
      EXPECT_EQ(read(part + PART_MATRIX), (matrix{1, 2, 3, 4, 5, 6, 7, 8, 9})) << c.what;
    }
    EXPECT_EQ(draws(), 1);
    TearDown();
  }
}

// A reference row 1 and a direction with every component non-zero and of
// mixed signs, so that each term of the dot product and of both lengths
// shows in the cosine handed to the arctangent as c / sqrt(1 - c c).
TEST_F(TiltAimerTest, CosineFromEveryComponent) {
  // row 1 (-2000, 3000, 6000): length 7000; direction (4, -4, 7): length 9
  write(ref + PART_MATRIX, {11, -13, 17, -2000, 3000, 6000, 19, -23, 29});
  putf(part + PART_AIM_DIR, {4.0f, -4.0f, 7.0f});
  ASSERT_TRUE(go());
  // dot = -8000 - 12000 + 42000 = 22000; c = 22000 / 63000
  const double c = 22000.0 / 63000.0;
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_NEAR(atan_args[0], c / std::sqrt(1.0 - c * c), 1e-6);
  ASSERT_EQ(count(prog::kRotXYZ), 1);
  EXPECT_EQ(s32(calls_of(prog::kRotXYZ)[0].a[0]), 3569);  // the arctangent's 2.25, as in the general case
}

TEST_F(TiltAimerTest, TiltTimesTheReferenceRowByRow) {
  const matrix quarter = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  putf(part + PART_AIM_DIR, {0.0f, -5.0f, 0.0f});
  tilt_rotation = quarter;
  // Another reference: R x Q computed from Q as it stands.
  write(ref + PART_MATRIX, {1, 2, 3, 0, 16384, 0, 16384, 0, 0});
  ASSERT_TRUE(go());
  EXPECT_EQ(read(part + PART_MATRIX), (matrix{0, 16384, 0, -1, -2, -3, 16384, 0, 0}));
  TearDown();
  // The part is its own reference: each row reads Q after the rows above were stored.
  SetUp();
  putf(part + PART_AIM_DIR, {0.0f, -5.0f, 0.0f});
  tilt_rotation = quarter;
  chain(kPart, 2, 0, 10, -1);
  poke16(root + object_pool::REC_NEXT, kPart);
  write(part + PART_MATRIX, quarter);
  ASSERT_TRUE(go());
  EXPECT_EQ(read(part + PART_MATRIX), (matrix{-16384, 0, 0, 16384, 0, 0, 0, 0, 16384}));
}

// The tilt rotation and the reference matrix both full (no 0, no 0x4000, no
// element equal to its mirror, the two different in every element): the
// drawn matrix is P' = P x Q, P'[i][j] = (P[i][0] Q[0][j] + P[i][1] Q[1][j] +
// P[i][2] Q[2][j]) >> 14, so a transposed read, a row or column one off or a
// swapped operand shows; the cosine reads Q's row 1 with every component
// non-zero.
TEST_F(TiltAimerTest, TiltOfAFullRotationTimesAFullReference) {
  tilt_rotation = fixture::kFrameA;
  fixture::put(ref + PART_MATRIX, fixture::kFrameB);
  putf(part + PART_AIM_DIR, {4.0f, -4.0f, 7.0f});
  ASSERT_TRUE(go());
  // Q's row 1 (8009, -2011, 10007): dot = 32036 + 8044 + 70049 = 110129;
  // |row| = sqrt(168328251), |dir| = 9.
  const double c = 110129.0 / (9.0 * std::sqrt(168328251.0));
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_NEAR(atan_args[0], c / std::sqrt(1.0 - c * c), 1e-4);
  ASSERT_EQ(count(prog::kRotXYZ), 1);
  EXPECT_EQ(s32(calls_of(prog::kRotXYZ)[0].a[0]), 3569);  // the arctangent's 2.25, as in the general case
  const fixture::q14_matrix got = fixture::get_q14(part + PART_MATRIX);
  EXPECT_EQ(got, fixture::q14_product(fixture::kFrameA, fixture::kFrameB));
  EXPECT_EQ(fixture::get_q14(ref + PART_MATRIX), fixture::kFrameB);
  TearDown();

  // The part is its own reference: its row 1 gives the cosine before the
  // rotation is written; then each row i of P = R reads Q = P as it stands,
  // with the rows above already replaced, and is stored before row i + 1.
  SetUp();
  tilt_rotation = fixture::kFrameA;
  putf(part + PART_AIM_DIR, {4.0f, -4.0f, 7.0f});
  chain(kPart, 2, 0, 10, -1);
  poke16(root + object_pool::REC_NEXT, kPart);
  fixture::put(part + PART_MATRIX, fixture::kFrameB);
  ASSERT_TRUE(go());
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_NEAR(atan_args[0], c / std::sqrt(1.0 - c * c), 1e-4);
  fixture::q14_matrix want = fixture::kFrameA;
  for (size_t i = 0; i < 3; ++i) {
    s32 row[3];
    for (size_t j = 0; j < 3; ++j)
      row[j] =
          (s32(want[3 * i]) * want[j] + s32(want[3 * i + 1]) * want[3 + j] + s32(want[3 * i + 2]) * want[6 + j]) >> 14;
    for (size_t j = 0; j < 3; ++j) want[3 * i + j] = s16(row[j]);
  }
  EXPECT_EQ(fixture::get_q14(part + PART_MATRIX), want);
}

TEST_F(TiltAimerTest, OneShotRoutine) {
  struct shot_case {
    u16 requests;
    u32 routine;
    s16 phase;
    bool called;
    u16 after;
  };
  const shot_case cases[] = {
      {0x0003, kCallback, 2, true, 0x0002},
      {0x0001, 0, 2, false, 0x0000},  // cleared, nothing to call
      {0x0002, kCallback, 2, false, 0x0002},
      {0x0001, kCallback, 0, false, 0x0001},  // a reset ends the call first
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(part + PART_REQUESTS, c.requests);
    poke32(part + PART_ROUTINE, c.routine);
    poke16(root + OBJ_FRAME_STATE, u16(c.phase));
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(part + PART_REQUESTS), c.after) << c.requests;
    ASSERT_EQ(count(kCallback), c.called ? 1 : 0) << c.requests;
    if (c.called) {
      EXPECT_EQ(calls_of(kCallback)[0].a[0], part);
      EXPECT_EQ(called_addrs().back(), kCallback);  // after the draw
      EXPECT_EQ(draws(), 1);
    }
    TearDown();
  }
}

}  // namespace
