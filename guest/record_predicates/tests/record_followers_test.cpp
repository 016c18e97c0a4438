// Objects following their referred player record: the track opener, the
// alternating follow step in both modes with its counter walk, and the pose
// copy.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

// Checks the routines that make a pool object follow a player record. The object reaches the
// record through a stubbed lookup and the step table through a pointer in its script registers,
// and what is read there ends up in the object or in the record's own counters. The follow step
// works in pairs of calls: the first does the work, sets marker bit 0x100 and answers 0, the
// second clears the marker and answers 1.
constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 3;
constexpr u32 kTable = 0x80440000u;

class RecordFollowersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kPlayerOf, [](u32) {
      EXPECT_EQ(g::r(g::A0), kObj);
      g::r(g::V0, kRecord1);
    });
    stub(kOpenById);
    // Leaves the requested code selected with the two top bits set, so the stored half is not
    // equal to the bare code from the table.
    stub(kActionHelper, [this](u32) { poke16(kObj + in_block(OBJ_TRACK_SELECT), u16(0xC000 | g::r(g::A0))); });
    poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x00000001u);
    poke32(kObj + (in_block(OBJ_SCRIPT_REGS) + 20), kTable);
    // The half at +2 is the action the first mode holds; the one at +6 is the id the track opener
    // passes on.
    poke16(kTable + 2, 0x0123);
    poke16(kTable + 6, 0x0045);
  }
  u32 call(u32 addr) {
    g::r(g::A0, kObj);
    EXPECT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  // Entry k of the step table: action code, words +12, +16, +20, and +28.
  void entry(u32 k, u16 code, u32 w28) {
    // Entries are 28 bytes apart, so the word at +28 is the first word of the next entry: for k =
    // 2 the entry starts at +56 and w28 lands at +84. Filling entry k + 1 does not overwrite it,
    // because this helper writes nothing below +10.
    const u32 e = kTable + 28 * k;
    poke16(e + 10, code);
    poke32(e + 12, 0x11110000u + k);
    poke32(e + 16, 0x22220000u + k);
    poke32(e + 20, 0x33330000u + k);
    poke32(e + 28, w28);
  }
};

}  // namespace

TEST_F(RecordFollowersTest, TrackOpenerResetsTheCountsAndOpensTheObjectsTrack) {
  poke16(kRecord1 + PR_CHANGES, 9);
  poke16(kRecord1 + PR_LAST_SEEN, 9);
  EXPECT_EQ(call(0x800CA310u), 1u);
  EXPECT_EQ(peek16(kRecord1 + PR_CHANGES), 0u);
  EXPECT_EQ(peek16(kRecord1 + PR_LAST_SEEN), 0u);
  ASSERT_EQ(count(kOpenById), 1);
  const auto t = calls_of(kOpenById)[0];
  EXPECT_EQ(t.a[0], 0x45u);
  EXPECT_EQ(t.a[1], 0xFFFFFFFFu);
  EXPECT_EQ(t.a[2], kRecord1 + 0x3AC);
  // The fourth argument points into the routine's own stack frame, between the stack pointer at
  // the call and the top the run began with.
  EXPECT_LT(t.a[3], kStackTop);
  EXPECT_GE(t.a[3], t.sp);
  // Held out: nothing.
  SetUp();
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
  poke16(kRecord1 + PR_CHANGES, 9);
  EXPECT_EQ(call(0x800CA310u), 1u);
  // SetUp emptied the call log, so this covers the second pass alone and shows that even the
  // record lookup is skipped.
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(kRecord1 + PR_CHANGES), 9u);
}

TEST_F(RecordFollowersTest, HeldOutObjectAlternatesWithoutWork) {
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
  EXPECT_EQ(call(0x800CA374u), 0u);
  // Bit 0x100 is toggled even with bit 31 set, so a caller waiting for the answer 1 still gets it
  // on the second call.
  EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x80000100u);
  EXPECT_EQ(call(0x800CA374u), 1u);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x80000000u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(RecordFollowersTest, FirstModeHoldsTheTableActionAndCountsChanges) {
  struct Case {
    u16 action, last, value;
    int helper_calls;
    u16 changes;
  } cases[] = {
      {0x0123, 5, 7, 0, 4},  // changed 5 -> 7: counted
      {0x8123, 7, 7, 0, 3},  // unchanged; bits above the code ignored
      {0x0124, 7, 7, 1, 3},  // another action: restarted
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x00000601u);
    // Bits 0 and 1 are both set here and the first mode runs, so bit 1 takes precedence; the
    // second mode's tests use 1.
    poke32(kRecord1 + PR_STATE, 3);
    poke16(kObj + in_block(OBJ_TRACK_SELECT), c.action);
    poke16(kRecord1 + PR_LAST_SEEN, c.last);
    poke16(kRecord1 + PR_WORK_HALF, c.value);
    poke16(kRecord1 + PR_CHANGES, 3);
    poke16(kObj + in_block(FOLLOW_COUNTER), 0x55);
    EXPECT_EQ(call(0x800CA374u), 0u);
    EXPECT_EQ(count(kActionHelper), c.helper_calls);
    if (c.helper_calls) {
      const auto h = calls_of(kActionHelper)[0];
      EXPECT_EQ((std::vector<u32>{h.a[0], h.a[1], h.a[2], h.a[3]}), (std::vector<u32>{0x123, 1, 0x800, kObj}));
    }
    // This mode writes 0xFFFF as the track frame whether or not the action was restarted, and
    // leaves the follow counter at 0x55.
    EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 0xFFFFu);
    EXPECT_EQ(peek16(kRecord1 + PR_CHANGES), c.changes);
    EXPECT_EQ(peek16(kRecord1 + PR_LAST_SEEN), 7u);
    EXPECT_EQ(peek16(kObj + in_block(FOLLOW_COUNTER)), 0x55u);
    // Bits 0x600 are dropped and the marker is added: 0x601 becomes 0x101.
    EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x00000101u);
    EXPECT_EQ(call(0x800CA374u), 1u);
    EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x00000001u);
    TearDown();
  }
}

TEST_F(RecordFollowersTest, SecondModeRestartsFromTheStepEntryAndWalksTheCounter) {
  entry(2, 0x0077, 0xABCD1234u);
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x00000801u);
  poke32(kRecord1 + PR_STATE, 1);
  poke16(kRecord1 + PR_WORK_STEP, 2);
  // One off the entry's code 0x77, which forces the restart; with equal codes the target would not
  // be copied and the helper not called.
  poke16(kObj + in_block(OBJ_TRACK_SELECT), 0x0076);
  poke16(kRecord1 + PR_TRACK_POS, 9);
  poke16(kRecord1 + PR_TRACK_LEN, 30);          // target 30 - 10 = 20
  poke16(kObj + in_block(FOLLOW_COUNTER), 11);  // diff 9: +2
  poke16(kRecord1 + PR_WORK_HALF, 6);
  poke16(kRecord1 + PR_LAST_SEEN, 5);
  poke16(kRecord1 + PR_CHANGES, 3);
  EXPECT_EQ(call(0x800CA374u), 0u);
  ASSERT_EQ(count(kActionHelper), 1);
  const auto h = calls_of(kActionHelper)[0];
  EXPECT_EQ((std::vector<u32>{h.a[0], h.a[1], h.a[2], h.a[3]}), (std::vector<u32>{0x77, 1, 0x800, kObj}));
  EXPECT_EQ(peek32(kObj + in_block(TRACK_TARGET)), 0x11110002u);
  EXPECT_EQ(peek32(kObj + (in_block(TRACK_TARGET) + 4)), 0x22220002u);
  EXPECT_EQ(peek32(kObj + (in_block(TRACK_TARGET) + 8)), 0x33330002u);
  // The yaw is the low half of the word at +28, 0x1234 out of 0xABCD1234.
  EXPECT_EQ(peek16(kObj + in_block(TRACK_TARGET_YAW)), 0x1234u);
  // From 0x801, the restart clears 0x800 and sets 0x680, and the marker adds 0x100.
  EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x00000781u);
  EXPECT_EQ(peek16(kObj + in_block(FOLLOW_COUNTER)), 13u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 13u);
  EXPECT_EQ(peek16(kRecord1 + PR_CHANGES), 3u);  // counted only in the first mode
  EXPECT_EQ(peek16(kRecord1 + PR_LAST_SEEN), 6u);
}

TEST_F(RecordFollowersTest, CounterWalkByOneNearAndByAQuarterFar) {
  struct Case {
    // Differences below 4 either way move the counter by one, larger ones by a quarter truncated
    // toward zero: 9 moves 2, and -9 moves -2 where rounding down would give -3. For 9 the counter
    // starts at 91, the target is 100 and it ends at 93.
    s32 diff, move;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {9, 2}, {-1, -1}, {-3, -1}, {-5, -1}, {-9, -2}, {-8, -2}};
  for (const auto& c : cases) {
    SetUp();
    entry(0, 0x0077, 0);
    poke32(kRecord1 + PR_STATE, 1);
    poke16(kObj + in_block(OBJ_TRACK_SELECT), 0x0077);  // the same action: no copy, no call
    poke16(kRecord1 + PR_TRACK_POS, 0xFFFF);            // + 1 wraps to 0x10000; the difference is taken in 16 bits
    poke16(kRecord1 + PR_TRACK_LEN, 100);
    poke16(kObj + in_block(FOLLOW_COUNTER), u16(100 - c.diff));
    EXPECT_EQ(call(0x800CA374u), 0u);
    EXPECT_EQ(count(kActionHelper), 0);
    EXPECT_EQ(peek32(kObj + in_block(TRACK_TARGET)), 0u);
    EXPECT_EQ(s32(peek16(kObj + in_block(FOLLOW_COUNTER))), 100 - c.diff + c.move) << c.diff;
    EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), peek16(kObj + in_block(FOLLOW_COUNTER)));
    TearDown();
  }
}

TEST_F(RecordFollowersTest, NeitherModeOnlyNotesTheValue) {
  // Bits 0 and 1 are clear and the rest set, so no other bit can select a mode. The value goes
  // from 0 to 7 and is noted, yet the change count stays at 3.
  poke32(kRecord1 + PR_STATE, 0xFFFFFFFCu);
  poke16(kRecord1 + PR_WORK_HALF, 7);
  poke16(kRecord1 + PR_CHANGES, 3);
  poke16(kObj + in_block(OBJ_TRACK_FRAME), 0x4444);
  EXPECT_EQ(call(0x800CA374u), 0u);
  EXPECT_EQ(peek16(kRecord1 + PR_LAST_SEEN), 7u);
  EXPECT_EQ(peek16(kRecord1 + PR_CHANGES), 3u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 0x4444u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPlayerOf}));
}

TEST_F(RecordFollowersTest, PoseCopyLowersTheHeightWithWrap) {
  poke32(kRecord1 + 0, 0x01020304u);
  poke32(kRecord1 + 8, 0x05060708u);
  // The middle word comes out 0x3000 lower than this one: 0x1000 - 0x3000 is -0x2000, stored as
  // 0xFFFFE000.
  poke32(kRecord1 + 0x2C, 0x1000);
  poke16(kRecord1 + 0xC, 0xAAAA);
  poke16(kRecord1 + 0xE, 0xBBBB);
  poke16(kRecord1 + 0x10, 0xCCCC);
  EXPECT_EQ(call(0x800CADE4u), 1u);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_LOCAL_POS)), 0x01020304u);
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_LOCAL_POS) + 4)), 0xFFFFE000u);
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_LOCAL_POS) + 8)), 0x05060708u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLES)), 0xAAAAu);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Y)), 0xBBBBu);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_LOCAL_ANGLE_Z)), 0xCCCCu);
  SetUp();
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
  EXPECT_EQ(call(0x800CADE4u), 1u);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_LOCAL_POS) + 4)), 0u);
}
