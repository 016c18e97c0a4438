// The eased value: set-up, following by sixteenths with the snap, sinking
// to the floor once reached, the raise with its cap, the copy; and the two
// decision entries.
#include <gtest/gtest.h>

#include "guest/script_steps/script_steps.h"
#include "guest/testing/routine_test.h"

using namespace script_steps;

namespace {

// Runs guest routines by address on one record in guest memory and checks both the returned V0 and
// the words left in the record. The value sits in OBJ_LOCAL_POS; EASE_TARGET holds a signed 24-bit
// target with bit 24 as the reached mark, and that mark decides whether a pass sinks the target
// before the value follows it. The raise clears the mark again. The looping tests that call SetUp
// and TearDown themselves do so to give each row a fresh record.
constexpr u32 kRec = 0x80400018u;

class EasedValueTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Bit 0x100 marks the set-up pass as done, so a test starts directly in the following phase
    // unless it clears the bit itself.
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x40000100u);
  }
  u32 step(u32 routine, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, kRec);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

// The low 24 bits of 0xAB876543 become the target with bit 24 added, giving 0x01876543. The value
// keeps its top byte, and the sink of 100 is not applied on this pass.
TEST_F(EasedValueTest, FirstPassTakesTheCurrentValueAsAReachedTarget) {
  poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x40000000u);
  poke32(kRec + in_block(OBJ_LOCAL_POS), 0xAB876543u);
  poke32(kRec + in_block(EASE_TARGET), 0xFFFFFFFFu);
  EXPECT_EQ(step(0x800CC5F0u, 100, 0), 0u);
  EXPECT_EQ(peek32(kRec + in_block(EASE_TARGET)), 0x01876543u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_LOCAL_POS)), 0xAB876543u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000100u);
}

// The quotient is cut toward zero: -17 / 16 gives -1, where an arithmetic shift would give -2 and
// 15 instead of 16. A distance under 16 would give 0 and stall, so the snap closes it.
TEST_F(EasedValueTest, FollowsBySixteenthsAndSnapsBelowSixteen) {
  struct Case {
    s32 value, target;
    std::vector<s32> values;
    u32 target_after;
  } cases[] = {
      {0, 160, {10, 19, 27}, 0xA0},         // (160 - value) / 16 each pass
      {144, 160, {145, 160}, 0x010000A0u},  // 16 moves by 1, 15 snaps and marks reached
      {17, 0, {16, 15}, 0},                 // -17 and -16 move by -1
      {15, 0, {0}, 0x01000000u},            // -15 snaps
      {-20, 0xFFFFFF, {-19}, 0xFFFFFF},     // target -1 in 24 bits: 19 moves by 1
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + in_block(OBJ_LOCAL_POS), u32(c.value));
    poke32(kRec + in_block(EASE_TARGET), u32(c.target) & 0x00FFFFFFu);
    for (size_t i = 0; i < c.values.size(); ++i) {
      // The large sink and the lowest possible floor must have no effect while bit 24 is clear.
      // The rows that snap end on that very pass, so the reached target is not sunk here.
      EXPECT_EQ(step(0x800CC5F0u, 1000, 0x80000000u), 0u);
      EXPECT_EQ(s32(peek32(kRec + in_block(OBJ_LOCAL_POS))), c.values[i]) << c.value << " pass " << i;
    }
    EXPECT_EQ(peek32(kRec + in_block(EASE_TARGET)), c.target_after) << c.value;
    TearDown();
  }
}

TEST_F(EasedValueTest, SnapSetsTheReachedBitAndTakesTheWholeWord) {
  poke32(kRec + in_block(OBJ_LOCAL_POS), 0x7F000005u);  // low 24 bits 5, distance -15 from 0xFFFFF6 = -10
  poke32(kRec + in_block(EASE_TARGET), 0x00FFFFF6u);
  EXPECT_EQ(step(0x800CC5F0u, 3, 0), 0u);
  // The snap stores the sign-extended target over the whole word, so the old top byte 0x7F is
  // gone.
  EXPECT_EQ(peek32(kRec + in_block(OBJ_LOCAL_POS)), 0xFFFFFFF6u);
  EXPECT_EQ(peek32(kRec + in_block(EASE_TARGET)), 0x01FFFFF6u);
}

// The new target is the larger of target - sink and floor: 1000 - 100 = 900 stands over floor 0
// but gives way to 950.
TEST_F(EasedValueTest, ReachedTargetSinksByTheStepToTheFloor) {
  struct Case {
    s32 target, sink, floor, new_target;
  } cases[] = {
      {1000, 100, 0, 900},
      {1000, 100, 950, 950},    // not below the floor
      {1000, 100, 2000, 2000},  // a floor above the target raises it at once
      {-5, 10, -100, -15},      // signed 24-bit target
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + in_block(OBJ_LOCAL_POS), u32(c.new_target));  // the value sits on the new target: it snaps
    poke32(kRec + in_block(EASE_TARGET), (u32(c.target) & 0x00FFFFFFu) | 0x01000000u);
    EXPECT_EQ(step(0x800CC5F0u, u32(c.sink), u32(c.floor)), 0u);
    EXPECT_EQ(peek32(kRec + in_block(EASE_TARGET)), (u32(c.new_target) & 0x00FFFFFFu) | 0x01000000u) << c.target;
    EXPECT_EQ(s32(peek32(kRec + in_block(OBJ_LOCAL_POS))), c.new_target);
    TearDown();
  }
}

// The value moves by 1600 / 16 = 100. Had the target sunk by 500 first, the step would be 1100 /
// 16 = 68.
TEST_F(EasedValueTest, UnreachedTargetDoesNotSink) {
  poke32(kRec + in_block(OBJ_LOCAL_POS), 0);
  poke32(kRec + in_block(EASE_TARGET), 1600);
  step(0x800CC5F0u, 500, 0);
  EXPECT_EQ(peek32(kRec + in_block(EASE_TARGET)), 1600u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_LOCAL_POS)), 100u);
}

// The result is the smaller of target + inc and cap, stored in 24 bits.
TEST_F(EasedValueTest, RaiseIsCappedAndAlwaysClearsTheReachedBit) {
  struct Case {
    u32 target;
    s32 inc, cap;
    u32 after;
  } cases[] = {
      {0x01000064u, 50, 1000, 0x96},    // 100 + 50
      {0x01000064u, 50, 120, 120},      // capped
      {0x010003E8u, 0, 500, 500},       // the cap lowers a target above it
      {0x01FFFFF6u, 4, 100, 0xFFFFFA},  // -10 + 4 = -6
      {0x01000064u, 1000, 100, 100},    // the cap leaves it where it was; bit 24 still clears
  };
  for (const auto& c : cases) {
    poke32(kRec + in_block(EASE_TARGET), c.target);
    EXPECT_EQ(step(0x800CC6C8u, u32(c.inc), u32(c.cap)), 1u);
    EXPECT_EQ(peek32(kRec + in_block(EASE_TARGET)), c.after) << std::hex << c.target;
  }
}

// All 32 bits are copied, including the top byte that the target arithmetic drops.
TEST_F(EasedValueTest, CopyOfTheValue) {
  poke32(kRec + in_block(OBJ_LOCAL_POS), 0x89ABCDEFu);
  EXPECT_EQ(step(0x800CC6FCu), 1u);
  EXPECT_EQ(peek32(kRec + in_block(EASE_COPY)), 0x89ABCDEFu);
}

TEST_F(EasedValueTest, DecisionEntriesPassTheirArgumentsOn) {
  stub_ret(kDecidePool, 0);
  // The stub answers 0 and the step still returns 1, so this entry does not hand the answer back.
  EXPECT_EQ(step(0x800CC5B0u, 0x11, 0x22, 0x33), 1u);
  ASSERT_EQ(count(kDecidePool), 1);
  const auto c = calls_of(kDecidePool)[0];
  EXPECT_EQ((std::vector<u32>{c.a[0], c.a[1], c.a[2], c.a[3]}), (std::vector<u32>{kRec, 0x11, 0x22, 0x33}));
  // This entry returns 1 for a nonzero answer; 0x80000000 shows that neither the sign nor the raw
  // word is returned.
  for (auto [answer, v0] : {std::pair{0u, 0u}, {1u, 1u}, {0x80000000u, 1u}}) {
    SetUp();
    stub_ret(kDecideDrawn, answer);
    EXPECT_EQ(step(0x800CC5D0u, 0x44, 0x55, 0x66), v0) << answer;
    const auto d = calls_of(kDecideDrawn)[0];
    EXPECT_EQ((std::vector<u32>{d.a[0], d.a[1], d.a[2], d.a[3]}), (std::vector<u32>{kRec, 0x44, 0x55, 0x66}));
    TearDown();
  }
}
