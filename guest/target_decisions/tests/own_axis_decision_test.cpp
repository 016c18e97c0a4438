/*
 * Runs the guest routine at 0x800C474C on a test object and checks the aim it produces in two
 * modes. In aim mode 0 it builds a matrix from the object's angles and follows the third row to
 * the plane Z = 0; in mode 1, which SetUp selects, it picks a player and a variant and steps a
 * chance index. One stub hands out `matrix`, the other copies the requested point into `points`.
 * Tests needing several starting states call TearDown and SetUp themselves.
 */
#include "guest/target_decisions/tests/decision_test.h"

namespace {

constexpr u32 kDecision = 0x800C474Cu;

class OwnAxisDecisionTest : public DecisionTest {
 protected:
  s16 matrix[9] = {1, 2, 3, 4, 5, 6, 0, 0, 0};
  std::vector<std::array<u32, 3>> points;

  void SetUp() override {
    DecisionTest::SetUp();
    // Table rows share one fixture object, so points left by an earlier row would break the size
    // check. `matrix` is not reset here; a looping test must set the elements it relies on.
    points.clear();
    stub(prog::kAngleMatrix, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(matrix[i]));
      g::r(g::V0, g::r(g::A3));
    });
    stub(td::kActionRequest, [this](u32) {
      const u32 a = g::r(g::A1);
      points.push_back({g::rd32(a), g::rd32(a + 4), g::rd32(a + 8)});
    });
    poke16(obj + td::in_block(td::DECIDER_AIM_MODE), 1);
    // 0x9000 has bit 15 set, which shows that the angle is sign-extended: it must reach the matrix
    // routine as 0xFFFF9000.
    poke16(obj + td::in_block(td::OBJ_WORLD_ANGLES), 0x9000);
    poke16(obj + td::in_block(td::OBJ_WORLD_ANGLES) + 2, 0x0020);
    poke16(obj + td::in_block(td::OBJ_WORLD_ANGLES) + 4, 0x0030);
  }
  void call() {
    g::r(g::A0, obj);
    ASSERT_TRUE(run(kDecision));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(OwnAxisDecisionTest, NothingForADisabledObjectOrWithoutAPlayer) {
  // Bit 31 stops the routine before it calls anything; clear target bits, tested below, still lead
  // to one kEmptyDecision call.
  poke32(obj, 0x80000000u);
  call();
  EXPECT_TRUE(calls().empty());

  TearDown();
  SetUp();
  poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), 0);
  call();
  EXPECT_EQ(called_addrs(), (std::vector<u32>{td::kEmptyDecision}));
  EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_CODE_POS)), 0u);
}

TEST_F(OwnAxisDecisionTest, OwnAxisMeetsTheGroundPlane) {
  struct row {
    s16 m6, m7, m8;
    s32 x, y, z;
    bool aims;
    s32 px, py;
  };
  // The point is x - m6 * z / m8, y - m7 * z / m8, multiplied before dividing. In the second row 7
  // * 3 / -2 = -10 gives 10 + 10 = 20; dividing first would give 3 / -2 = -1 and end at 17.
  const row rows[] = {
      {100, -50, 200, 1000, 2000, 400, true, 1000 - 200, 2000 + 100},
      {7, 9, -2, 10, 20, 3, true, 10 + 10, 20 + 13},  // quotients truncate toward zero
      {123, 45, 6, 77, 88, 0, true, 77, 88},          // Z = 0: the position itself
      {100, 100, 0, 1, 2, 3, false, 0, 0},            // m8 = 0: nothing
  };
  for (const auto& r : rows) {
    SetUp();
    poke16(obj + td::in_block(td::DECIDER_AIM_MODE), 0);
    matrix[6] = r.m6, matrix[7] = r.m7, matrix[8] = r.m8;
    poke32(obj + td::in_block(td::OBJ_WORLD_POS), u32(r.x));
    poke32(obj + td::in_block(td::OBJ_WORLD_POS) + 4, u32(r.y));
    poke32(obj + td::in_block(td::OBJ_WORLD_POS) + 8, u32(r.z));
    call();
    const auto m = calls_of(prog::kAngleMatrix).at(0);
    EXPECT_EQ(m.a[0], 0xFFFF9000u);
    EXPECT_EQ(m.a[1], 0x20u);
    EXPECT_EQ(m.a[2], 0x30u);
    if (r.aims) {
      ASSERT_EQ(points.size(), 1u);
      EXPECT_EQ(points[0], (std::array<u32, 3>{u32(r.px), u32(r.py), 0u}));
      const auto c = calls_of(td::kActionRequest)[0];
      EXPECT_EQ(c.a[0], obj);
      EXPECT_EQ(c.a[2], 0u);
      EXPECT_EQ(c.a[3], 0u);
    } else {
      EXPECT_TRUE(points.empty());
    }
    EXPECT_EQ(count(td::kRandomByteB), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_CODE_POS)), 0u);
    TearDown();
  }
}

TEST_F(OwnAxisDecisionTest, OverflowingQuotientIsReportedAndUsed) {
  poke16(obj + td::in_block(td::DECIDER_AIM_MODE), 0);
  matrix[6] = -16384, matrix[7] = 0, matrix[8] = -1;
  poke32(obj + td::in_block(td::OBJ_WORLD_POS), 5);
  poke32(obj + td::in_block(td::OBJ_WORLD_POS) + 8, 0x20000);  // -16384 x 0x20000 = -2^31
  expect_reports(1);                                           // the break 6 of -2^31 / -1
  testing::internal::CaptureStderr();
  call();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[TRAP]"), std::string::npos) << err;
  ASSERT_EQ(points.size(), 1u);
  // The quotient 2^31 does not fit and is taken as 0x80000000, so X is 5 - 0x80000000, which wraps
  // to 0x80000005.
  EXPECT_EQ(points[0][0], 0x80000005u);
}

TEST_F(OwnAxisDecisionTest, VariantAimStepsTheChanceIndex) {
  // The three chance words yield variants 0, 1 and 2 in turn. The index goes from 0 to 1 to 2 and
  // stays there, so the third and fourth calls use the same word.
  poke16(obj + td::in_block(td::OBJ_CODES), 0x0000);
  poke16(obj + td::in_block(td::OBJ_CODES) + 2, 0x007F);
  poke16(obj + td::in_block(td::OBJ_CODES) + 4, 0x7F00);
  poke32(player(1) + td::PR_STATE, 1);
  poke32(player_record::kLocalIndex, 1);
  poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), td::DRAWF_TARGET_2);
  const u32 codes[] = {6, 8, 4, 4};  // variants 0, 1, 2, 2 aimed at player 1
  for (u32 i = 0; i < 4; ++i) {
    call();
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), codes[i]) << i;
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_CODE_POS)), i == 0 ? 1u : 2u);
  }
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].word(0), 5u);
  EXPECT_EQ(sent[0].half(16), 6u);
  EXPECT_EQ(peek32(rcv + td::PART_ORDER_WORD), aim_word_value(2));
  EXPECT_EQ(sent[3].half(16), 4u);

  TearDown();
  SetUp();
  // Bit 31 found set at the recheck: no aim, but the chance index steps;
  // an end mark in chance word 2 holds it at 1.
  poke16(obj + td::in_block(td::OBJ_CODES) + 4, 0x8000);
  poke8(obj + td::in_block(td::OBJ_CODE_POS), 1);
  // The byte is drawn between the first check of bit 31 and the recheck, so setting the bit here
  // reaches the second check; set before the call, it would end the routine at once.
  stub(td::kRandomByteB, [this](u32) {
    poke32(obj, 0x80000000u);
    g::r(g::V0, 0);
  });
  call();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_CODE_POS)), 1u);
}

TEST_F(OwnAxisDecisionTest, PreferredPlayerBeforeTheCoin) {
  poke32(player(1) + td::PR_FLAGS, state_of(1) | td::kOpenToShotsBit);
  call();
  EXPECT_EQ(count(td::kRandomByte), 0);
  EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), 6u);  // variant 0 at player 1 from cabinet 0
}

}  // namespace
