// Sine-table drift, turn decay, the eased turn of the heading and the small
// clears and read beside them.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 3;

class SineDriftTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kObj + in_block(OBJ_STATE_FLAGS), 1);
  }
  u32 call(u32 addr, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, kObj);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  void sine(u32 a, s16 v) { poke16(kSineTable + 2 * a, u16(v)); }
};

}  // namespace

TEST_F(SineDriftTest, SineStepMovesNegativeEntriesTwiceAsFar) {
  struct Case {
    u32 phase, entry_at;
    s16 entry;
    s32 add;
  } cases[] = {
      {0x0001, 0x0008, 32, 1},        {0x0001, 0x0008, -32, -2}, {0x0001, 0x0008, 31, 0},
      {0x0001, 0x0008, -1, -1},       {0x2000, 0x0000, 64, 2},  // 8 x 0x2000 wraps to entry 0
      {0x12345678u, 0xB3C0, 320, 10},                           // only the low 16 bits of 8 x phase
  };
  for (const auto& c : cases) {
    for (u32 routine : {0x800CA58Cu, 0x800CA600u}) {
      SetUp();
      sine(c.entry_at, c.entry);
      poke32(kObj + (in_block(OBJ_SCRIPT_REGS) + 16), c.phase);
      poke32(kObj + (in_block(OBJ_LOCAL_POS) + 4), 1000);
      EXPECT_EQ(call(routine), 1u);
      EXPECT_EQ(s32(peek32(kObj + (in_block(OBJ_LOCAL_POS) + 4))), 1000 + c.add) << c.entry;
      TearDown();
    }
  }
}

TEST_F(SineDriftTest, DecayLosesASixtyFourthTowardZeroAndTurnsTheRoll) {
  struct Case {
    s32 rate, after;
    u16 roll, roll_after;
  } cases[] = {
      {100, 99, 0x1000, 0x1063},
      {-100, -99, 0x1000, 0x0F9D},
      {63, 63, 0xFFF0, 0x002F},
      {-63, -63, 0x0000, 0xFFC1},
      {64, 63, 0, 63},
      {-64, -63, 0, 0xFFC1},
      {0, 0, 7, 7},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kObj + in_block(DRIFT_TURN_RATE), u32(c.rate));
    poke16(kObj + in_block(OBJ_LOCAL_ANGLE_Z), c.roll);
    EXPECT_EQ(call(0x800CA600u), 1u);
    EXPECT_EQ(s32(peek32(kObj + in_block(DRIFT_TURN_RATE))), c.after) << c.rate;
    EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Z)), c.roll_after) << c.rate;
    TearDown();
  }
}

TEST_F(SineDriftTest, HeldOutObjectsStayExceptForTheClearOf98) {
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
  sine(0, 320);
  poke32(kObj + (in_block(OBJ_LOCAL_POS) + 4), 5);
  poke32(kObj + in_block(DRIFT_TURN_RATE), 640);
  poke32(kObj + in_block(OBJ_PARTNER_ID), 9);
  EXPECT_EQ(call(0x800CA58Cu), 1u);
  EXPECT_EQ(call(0x800CA600u), 1u);
  EXPECT_EQ(call(0x800CA5DCu), 1u);
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_LOCAL_POS) + 4)), 5u);
  EXPECT_EQ(peek32(kObj + in_block(DRIFT_TURN_RATE)), 640u);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_PARTNER_ID)), 9u);
  EXPECT_EQ(call(0x800CA580u), 1u);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_PARTNER_ID)), 0u);
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0);
  poke32(kObj + in_block(OBJ_PARTNER_ID), 9);
  EXPECT_EQ(call(0x800CA5DCu), 1u);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_PARTNER_ID)), 0u);
  EXPECT_EQ(peek32(kObj + in_block(DRIFT_TURN_RATE)), 0u);
  poke32(kObj + (in_block(OBJ_SCRIPT_REGS) + 16), 0xDEADBEEFu);
  EXPECT_EQ(call(0x800CA574u), 0xDEADBEEFu);
}

// Cosine entries used: q = 0, 0x4000, 0x8000 and 0x2000, 0x6000 (n = 4).
TEST_F(SineDriftTest, EasedTurnFollowsTheCosineAndLandsOnTheTarget) {
  struct Case {
    u16 start;
    u32 target, n;
    std::vector<u16> headings;
    u32 end_word;
  } cases[] = {
      {0x1000, 0x00014000u, 1, {0x4000}, 0x4000},           // one call: exactly the target
      {0, 0x4000, 4, {2399, 8192, 13984, 0x4000}, 0x4000},  // d x (1 - cos) / 2, truncated
      {0xF000, 0x1000, 2, {0x0000, 0x1000}, 0x11000},       // upward through 0
      {0x1000, 0xF000, 2, {0x0000, 0xF000}, 0xFFFFF000u},   // downward through 0
      {0, 0x8000, 2, {0x4000, 0x8000}, 0x8000},             // exactly half a turn: no adjustment
      {0x8000, 0, 2, {0x4000, 0x0000}, 0},                  // exactly half a turn down: no adjustment
      {0, 0x8001, 2, {0xC000, 0x8001}, 0xFFFF8001u},        // one past half a turn up: the other way
      {0x8001, 0, 2, {0xC000, 0x0000}, 0x10000},            // one past half a turn down: the other way
  };
  for (const auto& c : cases) {
    SetUp();
    sine(0x4000, 16384);   // cos 0
    sine(0x6000, 11585);   // cos 0x2000
    sine(0x8000, 0);       // cos 0x4000
    sine(0xA000, -11585);  // cos 0x6000
    sine(0xC000, -16384);  // cos 0x8000
    poke16(kObj + in_block(OBJ_LOCAL_ANGLE_Y), c.start);
    poke32(kObj + in_block(TIMED_CLEARED), 77);
    for (size_t i = 0; i < c.headings.size(); ++i) {
      const u32 last = i + 1 == c.headings.size();
      // a1 is read only on the starting call.
      EXPECT_EQ(call(0x800CAE80u, i == 0 ? c.target : 0x2222, c.n), last) << i;
      EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), c.headings[i]) << c.start << " call " << i;
      if (i == 0) {
        EXPECT_EQ(peek32(kObj + in_block(TIMED_END)), c.end_word);
        EXPECT_EQ(peek32(kObj + in_block(TIMED_START)), c.start);
        EXPECT_EQ(peek32(kObj + in_block(TIMED_CLEARED)), 0u);
      }
      if (!last) {
        EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x301u);
      }
    }
    EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 1u);
    TearDown();
  }
}

TEST_F(SineDriftTest, EasedTurnOverZeroStepsFinishesOnTheStartingCall) {
  poke16(kObj + in_block(OBJ_LOCAL_ANGLE_Y), 0x1000);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  EXPECT_EQ(call(0x800CAE80u, 0x2000, 0), 1u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), 0x2000u);
  EXPECT_EQ(peek16(kObj + in_block(TIMED_LEFT)), 0xFFFFu);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 1u);
}
