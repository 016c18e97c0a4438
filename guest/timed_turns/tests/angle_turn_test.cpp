// The timed angle turn: equal steps the shorter way round, the last call's
// exact end angle, counts that finish at once, a zero count, and a call that
// finds a step already under way.
#include <string>

#include "guest/testing/routine_test.h"
#include "guest/timed_turns/timed_turns.h"

using namespace timed_turns;

namespace {

constexpr u32 kTurn = 0x800F868Cu;
const u32 kRec = 0x80200000u;

class AngleTurnTest : public GuestRoutineTest {
 protected:
  u32 call(u32 a1, u32 a2) {
    g::r(g::A0, kRec);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(kTurn));
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(AngleTurnTest, StepsToTheTarget) {
  struct Case {
    u16 start;
    u32 target;
    u32 steps;
    std::vector<u16> angles;
    s32 end_word;
  } cases[] = {
      {0x7000, 0x9000, 4, {0x7800, 0x8000, 0x8800, 0x9000}, 0x9000},
      {30000, 0xFFFF8AD0u, 1, {0x8AD0}, 35536},        // +5536 through 32767, not -60000
      {0x0000, 0x8000, 2, {0xC000, 0x8000}, -32768},   // half a turn: the negative way
      {0x1000, 0x12000, 2, {0x1800, 0x2000}, 0x2000},  // only a1's low 16 bits count
      {0x1000, 0x2000, 0x8001, {0x2000}, 0x2000},      // count reads negative: done at once
      // A span the count does not divide, on the negative side: -256 x 1 / 3
      // = -85.3 and -256 x 2 / 3 = -170.7 truncate toward zero (-85, -170),
      // where a floor would give -86, -171 and a count one off other steps.
      {0x1000, 0x0F00, 3, {0x0FAB, 0x0F56, 0x0F00}, 0x0F00},
      {0x1000, 0x1100, 3, {0x1055, 0x10AA, 0x1100}, 0x1100},  // +85, +170 on the positive side
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + in_block(OBJ_LOCAL_ANGLE_Y), c.start);
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0xFFFFFEFFu);
    for (size_t i = 0; i < c.angles.size(); ++i) {
      const bool last = i + 1 == c.angles.size();
      EXPECT_EQ(call(c.target, c.steps), last ? 1u : 0u) << c.start << " " << i;
      EXPECT_EQ(peek16(kRec + in_block(OBJ_LOCAL_ANGLE_Y)), c.angles[i]) << c.start << " " << i;
      EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), last ? 0xFFFFFEFFu : 0xFFFFFFFFu);
    }
    EXPECT_EQ(s32(peek32(kRec + in_block(TIMED_START))), s32(s16(c.start)));
    EXPECT_EQ(s32(peek32(kRec + in_block(TIMED_END))), c.end_word) << c.start;
    TearDown();
  }
}

// a2 = 0: the divide is reported, the quotient is 0, the count wraps to
// 0xFFFF and the same call writes the end angle and returns 1.
TEST_F(AngleTurnTest, ZeroCountFinishesWithReports) {
  poke16(kRec + in_block(OBJ_LOCAL_ANGLE_Y), 0x1000);
  kq_n_div0 = 0;
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  EXPECT_EQ(call(0x2000, 0), 1u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("signed divide by zero"), std::string::npos) << log;
  EXPECT_NE(log.find("-> 0x00001C00: trap instruction"), std::string::npos) << log;
  EXPECT_EQ(peek16(kRec + in_block(OBJ_LOCAL_ANGLE_Y)), 0x2000u);
  EXPECT_EQ(peek16(kRec + in_block(TIMED_LEFT)), 0xFFFFu);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0u);
}

// Bit 8 already set: the stored start, end and count are used as they are.
TEST_F(AngleTurnTest, StepUnderWaySkipsTheStart) {
  poke32(kRec + in_block(OBJ_STATE_FLAGS), OBJF_WAITING);
  poke32(kRec + in_block(TIMED_START), 100);
  poke32(kRec + in_block(TIMED_END), 200);
  poke16(kRec + in_block(TIMED_LEFT), 2);
  poke16(kRec + in_block(OBJ_LOCAL_ANGLE_Y), 0x7777);
  EXPECT_EQ(call(0x4000, 2), 0u);  // k = 2 - 2 + 1 = 1: 100 + 100 / 2
  EXPECT_EQ(peek16(kRec + in_block(OBJ_LOCAL_ANGLE_Y)), 150u);
  EXPECT_EQ(peek32(kRec + in_block(TIMED_START)), 100u);
  EXPECT_EQ(peek32(kRec + in_block(TIMED_END)), 200u);
  EXPECT_EQ(peek16(kRec + in_block(TIMED_LEFT)), 1u);
}
