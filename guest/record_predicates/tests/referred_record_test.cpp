// Routines on the referred player record: the two-phase tracking step table,
// the flag byte, the side-coded message, and the value of the selected
// player records.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

// Checks routines that find a player record through a stubbed lookup on the object and then update
// the object or send a message from what the record holds. The object's state flags steer them:
// bit 31 holds the object out before the lookup, and bit 0x100 marks the second call of a tracking
// pair. Tests therefore set the flags, run the routine and also count the lookups.
constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 3;

class ReferredRecordTest : public GuestRoutineTest {
 protected:
  u32 referred = kRecord1;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    referred = kRecord1;
    stub(kPlayerOf, [this](u32) {
      EXPECT_EQ(g::r(g::A0), kObj);
      g::r(g::V0, referred);
    });
  }
  u32 call(u32 addr) {
    g::r(g::A0, kObj);
    EXPECT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(ReferredRecordTest, TrackingStepsOnEverySecondCall) {
  // The counter moves a quarter of the signed 16-bit difference, truncated toward zero, and at
  // least one while they differ. From 100 to 93 is -7, a step of -1; from 0x0001 to 0xFFF0 is -17,
  // a step of -4 that wraps to 0xFFFD; from 0x8000 to 0 is -32768, a step of -0x2000 down to
  // 0x6000.
  struct Case {
    u16 cur, target;
    u16 want;
  } cases[] = {{100, 103, 101},          {100, 104, 101}, {100, 95, 99},       {100, 93, 99},           {100, 108, 102},
               {0x8000, 0x0000, 0x6000}, {5, 5, 5},       {0xFFFE, 1, 0xFFFF}, {0x0001, 0xFFF0, 0xFFFD}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kRecord1 + PR_STATE, 1);
    poke16(kRecord1 + PR_TRACK_POS, c.target);
    poke16(kObj + in_block(FOLLOW_COUNTER), c.cur);
    poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x00000001);
    EXPECT_EQ(call(0x800C9700u), 0u);
    EXPECT_EQ(peek16(kObj + in_block(FOLLOW_COUNTER)), c.want) << c.cur << " -> " << c.target;
    EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), c.want);
    EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x101u);
    EXPECT_EQ(call(0x800C9700u), 1u);
    EXPECT_EQ(peek32(kObj + in_block(OBJ_STATE_FLAGS)), 0x1u);
    // One lookup for the pair: the second call clears the marker and answers without going to the
    // record.
    EXPECT_EQ(count(kPlayerOf), 1);
    TearDown();
  }
}

TEST_F(ReferredRecordTest, SpanTargetWrapsAndUntrackedRecordsZero) {
  // +0x6A - (+0x68 + 1) = -1 against 0xFFFF: no step, the copy refreshed.
  poke32(kRecord1 + PR_STATE, 1);
  poke16(kRecord1 + PR_TRACK_POS, 0x20);
  poke16(kRecord1 + PR_TRACK_LEN, 0x20);
  poke16(kObj + in_block(FOLLOW_COUNTER), 0xFFFF);
  poke16(kObj + in_block(OBJ_TRACK_FRAME), 0x1234);
  EXPECT_EQ(call(0x800C980Cu), 0u);
  EXPECT_EQ(peek16(kObj + in_block(FOLLOW_COUNTER)), 0xFFFF);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 0xFFFF);
  // Not tracking: both zero.
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0);
  // The flags were zeroed first because the call above left the marker set, and a marked object
  // would answer 1 without work. The state has bit 0 alone clear, so that bit decides whether the
  // record is tracked.
  poke32(kRecord1 + PR_STATE, 0xFFFFFFFEu);
  EXPECT_EQ(call(0x800C980Cu), 0u);
  EXPECT_EQ(peek16(kObj + in_block(FOLLOW_COUNTER)), 0);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 0);
  // Held out: only the marker, answers still alternate.
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
  poke16(kObj + in_block(FOLLOW_COUNTER), 7);
  EXPECT_EQ(call(0x800C9700u), 0u);
  EXPECT_EQ(call(0x800C9700u), 1u);
  EXPECT_EQ(peek16(kObj + in_block(FOLLOW_COUNTER)), 7);
  // Both lookups belong to the two calls of 0x800C980C; the held-out pair added none.
  EXPECT_EQ(count(kPlayerOf), 2);
}

TEST_F(ReferredRecordTest, FlagByteFollowsTheRecordFlag) {
  // The whole byte is replaced, so 0x77 becomes 4 or 0 and no old bit remains. The held-out row
  // still gets its byte zeroed, but without a lookup. The first routine tests 0x100 and the second
  // 0x400, so 0x100 gives 0 there.
  struct Case {
    u32 routine, obj_flags, rec_flags;
    u8 want;
  } cases[] = {{0x800C9920u, 0, 0x100, 4},
               {0x800C9920u, 0, ~0x100u, 0},
               {0x800C9920u, 0x80000000u, 0x100, 0},
               {0x800C9990u, 0, 0x400, 4},
               {0x800C9990u, 0, 0x100, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kObj + in_block(OBJ_STATE_FLAGS), c.obj_flags);
    poke32(kRecord1 + PR_FLAGS, c.rec_flags);
    poke8(kObj + in_block(OBJ_SCRIPT_CC), 0x77);
    EXPECT_EQ(call(c.routine), 1u);
    EXPECT_EQ(peek8(kObj + in_block(OBJ_SCRIPT_CC)), c.want);
    EXPECT_EQ(count(kPlayerOf), c.obj_flags ? 0 : 1);
    TearDown();
  }
}

TEST_F(ReferredRecordTest, SideMessageCodeAndQueueAnswer) {
  // Flag 2 of the record adds 2 to the code: 101 becomes 103, and 102 becomes 104. A queue answer
  // of all ones turns into 0, while 0 and 5 both turn into 1.
  struct Case {
    u32 routine, rec_flags, queue, code, want;
  } cases[] = {{0x800C9A30u, 0, 0, 101, 1},
               {0x800C9A30u, 2, 0xFFFFFFFFu, 103, 0},
               {0x800C9AC8u, 0, 5, 102, 1},
               {0x800C9AC8u, 2, 0, 104, 1}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kRunBoth, c.queue);
    poke32(kRecord1 + PR_FLAGS, c.rec_flags);
    EXPECT_EQ(call(c.routine), c.want);
    ASSERT_EQ(count(kRunBoth), 1);
    EXPECT_EQ(calls_of(kRunBoth)[0].a[0], kObj);
    EXPECT_EQ(calls_of(kRunBoth)[0].a[1], c.code);
    TearDown();
  }
  SetUp();
  stub(kRunBoth);
  // Held out, the routine answers 1 as if the message had gone through, with no lookup and no
  // message.
  poke32(kObj + in_block(OBJ_STATE_FLAGS), 0x80000000u);
  EXPECT_EQ(call(0x800C9A30u), 1u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{});
}

TEST_F(ReferredRecordTest, ValueOfTheSelectedRecords) {
  // The select value is not a record index: 0x4 yields the first record's -5 in one row and the
  // second record's 9 in the last, where the second alone has 0x8000 set. With 0xC, clearing m1
  // gives -1 and does not fall back to the first record. Where nothing qualifies, -1 is written.
  struct Case {
    u16 select;
    u32 s0, s1, m0, m1;
    s32 want;
  } cases[] = {
      {0x0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x01000000u, 0x01000000u, -1},
      {0x4, 0x01008000u, 0x02008000u, 0x01000000u, 0x01000000u, -5},
      {0x8, 0x03008000u, 0x02008000u, 0x01000000u, 0x01000000u, 9},
      {0xC, 0x01008000u, 0x02008000u, 0x01000000u, 0x01000000u, 9},
      {0xC, 0x01008000u, 0x02008000u, 0x01000000u, 0x00000000u, -1},
      {0xC, 0x01000000u, 0x02000000u, 0x01000000u, 0x01000000u, -1},
      {0x4, 0x01000000u, 0x01008000u, 0x01000000u, 0x01000000u, 9},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kObj + in_block(OBJ_DRAW_FLAGS), c.select);
    poke32(kRecords + PR_FLAGS, c.s0);
    poke32(kRecord1 + PR_FLAGS, c.s1);
    poke32(kRecords + PR_STATE, c.m0);
    poke32(kRecord1 + PR_STATE, c.m1);
    poke16(kRecords + PR_WORK_HALF, u16(-5));
    poke16(kRecord1 + PR_WORK_HALF, 9);
    EXPECT_EQ(call(0x800CA1C0u), 1u);
    // The source is a 16-bit field, so -5 must come back sign-extended to the full word.
    EXPECT_EQ(s32(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 28))), c.want) << c.select << " " << std::hex << c.s0;
    TearDown();
  }
}
