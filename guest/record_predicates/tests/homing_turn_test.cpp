// The homing turn: target choice (object by id, player records by the
// object's selection), the matrix of the negated angles, the two columns,
// the scaling and the unsigned split, the eighth and its wrap.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 3;
constexpr u32 kOther = object_pool::kPool + 0x18 + 696 * 9;

class HomingTurnTest : public GuestRoutineTest {
 protected:
  float atan_answer = 0;
  std::vector<std::pair<float, float>> atan_args;
  std::vector<u32> matrix_args;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    atan_answer = 24.0f;  // (24 x 4) / 8 = 12: a step of 1
    pokef(0x802C15E0u, 1.0f / 16384);
    pokef(0x802C15E4u, 4.0f);
    pokef(0x802C15E8u, 8.0f);
    pokef(0x802C15ECu, 2147483648.0f);
    // Columns 0 and 2: e0 = 1, e3 = 0.5, e6 = -1; e2 = 0.25, e5 = 0, e8 = 1.
    // Column 1 holds values that would change every result.
    stub(kAngleMatrix, [this](u32) {
      matrix_args = {g::r(g::A0), g::r(g::A1), g::r(g::A2)};
      const s16 m[9] = {16384, 3000, 4096, 8192, -7000, 0, -16384, 5000, 16384};
      for (u32 i = 0; i < 9; ++i) poke16(g::r(g::A3) + 2 * i, u16(m[i]));
      g::r(g::V0, g::r(g::A3));
    });
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(atan_answer)));
    });
    stub_ret(kFindBody, kOther);
    poke16(kObj + in_block(OBJ_TARGET_ID), 0xFFFF);
    poke16(kObj + in_block(OBJ_DRAW_FLAGS), 0x0084);  // player target, selection bit 2
    poke32(kRecords + PR_FLAGS, 0x01008000u);
    poke32(kRecord1 + PR_FLAGS, 0x02008000u);
    // Object at (1000, 2000, 3000); player 0 at +(100, 41, 10).
    poke32(kObj + in_block(OBJ_WORLD_POS), 1000);
    poke32(kObj + in_block(OBJ_WORLD_POS) + 4, 2000);
    poke32(kObj + in_block(OBJ_WORLD_POS) + 8, 3000);
    poke32(kRecords, 1100);
    poke32(kRecords + 4, 2041);
    poke32(kRecords + 8, 3010);
    poke16(kObj + in_block(OBJ_LOCAL_ANGLE_Y), 0x1000);
  }
  void turn() {
    g::r(g::A0, kObj);
    g::r(g::S0, 0xABCD);
    ASSERT_TRUE(run(0x800CAF9Cu));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::S0), 0xABCDu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace

TEST_F(HomingTurnTest, RotatedColumnsAreTruncatedAndScaledIntoAnEighth) {
  poke16(kObj + in_block(OBJ_WORLD_ANGLES), 0x0001);
  poke16(kObj + in_block(OBJ_WORLD_ANGLES) + 2, 0x8000);
  poke16(kObj + in_block(OBJ_WORLD_ANGLES) + 4, 0xC000);
  turn();
  EXPECT_EQ(matrix_args, (std::vector<u32>{0xFFFFFFFFu, 0xFFFF8000u, 0x4000}));
  // X = (100 + 20.5) - 10 = 110.5 -> 110; Z = (25 + 0) + 10 = 35.
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_EQ(atan_args[0], (std::pair<float, float>{110.0f, 35.0f}));
  EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), 0x1001u);
}

// s = (atan x 4) / 8: the step is the low half of n shifted right by 3.
TEST_F(HomingTurnTest, StepIsTheLowHalfShiftedRightByThree) {
  struct Case {
    float atan;
    u16 heading, after;
  } cases[] = {
      {512.0f, 0xFFF0, 0x0010},         // n = 256: step 0x20, wraps
      {-2.0f, 0x1000, 0x0FFF},          // n = -1 (0xFFFF): step -1
      {-16.0f, 0x1000, 0x0FFF},         // n = -8 (0xFFF8): step -1
      {14.0f, 0x1000, 0x1000},          // n = 7: step 0
      {2.0f, 0x1000, 0x1000},           // n = 1: step 0
      {4294967808.0f, 0x1000, 0x1020},  // s = 2^31 + 256: split, n = 0x80000100, step 32
  };
  for (const auto& c : cases) {
    SetUp();
    atan_answer = c.atan;
    poke16(kObj + in_block(OBJ_LOCAL_ANGLE_Y), c.heading);
    turn();
    EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), c.after) << c.atan;
    TearDown();
  }
}

// Record 0 at +(100, 41, 10) gives (110, 35); record 1 at +(200, 60, -20)
// gives (250, 30); the other object at (10, 0, 0) gives (1010, -3247).
TEST_F(HomingTurnTest, TargetChoice) {
  struct Case {
    u16 id, select;
    u32 w0, w1;
    bool turns;
    std::pair<float, float> args;
  } cases[] = {
      {0xFFFF, 0x0004, 0x01008000u, 0x02008000u, false, {}},        // bit 0x80 clear
      {0xFFFF, 0x008C, 0x01008000u, 0x02008000u, true, {250, 30}},  // both chosen: the second record
      {0xFFFF, 0x0084, 0x01000000u, 0x02008000u, false, {}},        // record 0 without 0x8000
      {0xFFFF, 0x008C, 0x03000000u, 0x02008000u, true, {250, 30}},  // record 0 never chosen
      {0xFFFF, 0x0088, 0x03008000u, 0x01008000u, true, {110, 35}},  // bit 3 matches record 0 only
      {0x0007, 0x0000, 0, 0, true, {1010, -3247}},                  // an object by id
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kObj + in_block(OBJ_TARGET_ID), c.id);
    poke16(kObj + in_block(OBJ_DRAW_FLAGS), c.select);
    poke32(kRecords + PR_FLAGS, c.w0);
    poke32(kRecord1 + PR_FLAGS, c.w1);
    poke32(kRecord1, 1200);
    poke32(kRecord1 + 4, 2060);
    poke32(kRecord1 + 8, 2980);
    poke32(kOther + in_block(OBJ_WORLD_POS), 10);
    poke32(kOther + in_block(OBJ_WORLD_POS) + 4, 0);
    poke32(kOther + in_block(OBJ_WORLD_POS) + 8, 0);
    turn();
    EXPECT_EQ(atan_args.size(), c.turns ? 1u : 0u) << c.select;
    if (c.turns) {
      EXPECT_EQ(atan_args[0], c.args) << c.select;
      EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), 0x1001u);
    } else {
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), 0x1000u);
    }
    if (c.id != 0xFFFF) {
      EXPECT_EQ(calls_of(kFindBody)[0].a[0], 7u);
    } else {
      EXPECT_EQ(count(kFindBody), 0);
    }
    TearDown();
  }
}

TEST_F(HomingTurnTest, UnknownIdEndsWithNothingWritten) {
  stub_ret(kFindBody, 0xFFFFFFFFu);
  poke16(kObj + in_block(OBJ_TARGET_ID), 0x0042);
  turn();
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFindBody}));
  EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), 0x1000u);
}

// On a full matrix (no zero, one or symmetric element) with a scale that is
// no power of two: the arctangent is asked for the truncated columns 0 and 2
// of the offset d = (1237, -2081, 733) times the matrix, scaled:
// ((d0 m[0][j] k + d1 m[1][j] k) + d2 m[2][j] k) for j = 0 and 2.
TEST_F(HomingTurnTest, ColumnsOfAFullMatrix) {
  const float k = 3.0f / 65536;
  pokef(0x802C15E0u, k);
  stub(kAngleMatrix, [](u32) {
    fixture::put(g::r(g::A3), fixture::kFrameA);
    g::r(g::V0, g::r(g::A3));
  });
  const std::array<s32, 3> d = fixture::kTrackOffset;
  for (u32 i = 0; i < 3; ++i) poke32(kRecords + 4 * i, u32(1000 * s32(i + 1) + d[i]));
  turn();
  const auto w = fixture::part_position(d, fixture::kFrameA, {0, 0, 0}, k);
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_EQ(atan_args[0], (std::pair<float, float>{float(w[0]), float(w[2])}));
}
