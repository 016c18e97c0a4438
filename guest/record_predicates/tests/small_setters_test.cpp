// The flag word and mark byte with their predicates, the object setters and
// coded-message triggers, the setters of guest globals and the smallest
// routines, each against a table of cases.
#include <gtest/gtest.h>

#include "guest/record_predicates/record_predicates.h"
#include "guest/testing/routine_test.h"

using namespace record_predicates;

namespace {

// Runs many short routines by address through one helper that loads the arguments and checks the
// stack pointer, then compares the answer and the guest memory they touch. Calls within a test
// build on each other: the mark and flag word left by one routine are what the next one starts
// from, so their order matters. Where cases must not mix, SetUp runs again to start from fresh
// memory and an empty call log.
constexpr u32 kObj = object_pool::kPool + 0x18 + 696 * 5;

class SmallSettersTest : public GuestRoutineTest {
 protected:
  u32 call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0) {
    // Unused arguments are set to 0, so a routine does not run on what an earlier call left in
    // them.
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(addr)) << std::hex << addr;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(SmallSettersTest, FlagWordAndMarkChangeOnlyInModeOne) {
  const u32 r1 = kRecord1;
  for (u32 mode : {0u, 1u, 2u}) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke32(kLinkMode, mode);
    poke32(kGameFlagWord, 0x00000100u);
    poke8(r1 + PR_BLEND_MARK, 0x05);
    poke8(kRecords + PR_BLEND_MARK, 0x05);
    const bool on = mode == 1;
    EXPECT_EQ(call(0x800C9D0Cu, 0, 31), 1u);
    // Bit numbers 32 and -1 are refused, though the answer is still 1. Shift counts wrap at 32, so
    // a 32 let through would set bit 0 and the word would read 0x80000101.
    EXPECT_EQ(call(0x800C9D0Cu, 0, 32), 1u);
    EXPECT_EQ(call(0x800C9D0Cu, 0, u32(-1)), 1u);
    EXPECT_EQ(peek32(kGameFlagWord), on ? 0x80000100u : 0x100u);
    // The mark goes from 0x05 to 0x01, gains bit 7 from the next routine, and keeps it when this
    // one runs again. The local index is 1, so the other record's mark stays 0x05.
    EXPECT_EQ(call(0x800C9C34u), 1u);
    EXPECT_EQ(peek8(r1 + PR_BLEND_MARK), on ? 0x01 : 0x05);
    EXPECT_EQ(call(0x800C9C94u), 1u);
    EXPECT_EQ(peek8(r1 + PR_BLEND_MARK), on ? 0x81 : 0x05);
    EXPECT_EQ(call(0x800C9C34u), 1u);
    EXPECT_EQ(peek8(r1 + PR_BLEND_MARK), on ? 0x81 : 0x05);
    EXPECT_EQ(peek8(kRecords + PR_BLEND_MARK), 0x05);
    EXPECT_EQ(call(0x800CA090u), on ? 1u : 0u);
    EXPECT_EQ(call(0x800C9CE8u), 1u);
    EXPECT_EQ(peek32(kGameFlagWord), on ? 0u : 0x100u);
    EXPECT_EQ(call(0x800CA068u), on ? 1u : 0u);
    EXPECT_EQ(call(0x800C9F58u), on ? 1u : 0u);
    // These two answer opposite ways on flag 2 in mode 1, but both answer 0 in the other modes, so
    // one cannot stand in for the negation of the other.
    poke32(r1 + PR_FLAGS, 2);
    EXPECT_EQ(call(0x800CA014u, r1), 0u);
    EXPECT_EQ(call(0x800CA040u, r1), on ? 1u : 0u);
    poke32(r1 + PR_FLAGS, ~2u);
    EXPECT_EQ(call(0x800CA014u, r1), on ? 1u : 0u);
    EXPECT_EQ(call(0x800CA040u, r1), 0u);
    TearDown();
  }
}

TEST_F(SmallSettersTest, MarkPredicatesReadTheLowSevenBits) {
  // Bit 7 does not count, so 0x80 is unmarked while 0x7F is marked. The first predicate also needs
  // the state to allow it: 0x7F with state 0 is marked but not in play.
  struct Case {
    u8 mark;
    u32 mode, in_play, marked;
  } cases[] = {{0x80, 1, 0, 0}, {0x01, 1, 1, 1}, {0x7F, 0, 0, 1}, {0x00, 1, 0, 0}};
  for (const auto& c : cases) {
    poke8(kRecords + PR_BLEND_MARK, c.mark);
    poke32(kRecords + PR_STATE, c.mode);
    EXPECT_EQ(call(0x800C9E20u, kRecords), c.in_play) << int(c.mark);
    EXPECT_EQ(call(0x800C9EDCu, kRecords), c.marked);
    EXPECT_EQ(call(0x800C9EECu, kRecords), c.marked);
  }
}

TEST_F(SmallSettersTest, ObjectSettersAndTriggers) {
  stub_ret(kRunBothArg, 0xFFFFFFFFu);
  // The frame keeps the low 16 bits of 0x12345 and the position word the low 24 bits of its
  // argument. The queue's answer of all ones becomes 0.
  EXPECT_EQ(call(0x800C9BC0u, kObj, 0x12345, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 0x2345);
  EXPECT_EQ(peek32(kObj + in_block(OBJ_LOCAL_POS)), 0x00FFFFFFu);
  ASSERT_EQ(count(kRunBothArg), 1);
  EXPECT_EQ((std::vector<u32>{calls()[0].a[0], calls()[0].a[1], calls()[0].a[2]}), (std::vector<u32>{kObj, 113, 0}));

  EXPECT_EQ(call(0x800C9BFCu, kObj, 0x1ABCD, 0x7777), 1u);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_SELECT)), 0xABCD);
  EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_FRAME)), 0x7777);

  // The age is compared as a signed half: 0xFFFF is -1, below a limit of 0, so the answer is 0 and
  // the selection stays. Against a limit of -1 it passes and takes 0x0300. Age 5 meets limit 5, so
  // equality passes, but an a1 of 0 leaves 0x0100 in place.
  struct Limit {
    u16 v90;
    u32 a1, a2, want;
    u16 want10a;
  } limits[] = {{0xFFFF, 0x0300, 0, 0, 0x0100}, {0xFFFF, 0x0300, u32(-1), 1, 0x0300}, {5, 0, 5, 1, 0x0100}};
  for (const auto& c : limits) {
    poke16(kObj + in_block(OBJ_AGE), c.v90);
    poke16(kObj + in_block(OBJ_TRACK_SELECT), 0x0100);
    EXPECT_EQ(call(0x800C9C0Cu, kObj, c.a1, c.a2), c.want);
    EXPECT_EQ(peek16(kObj + in_block(OBJ_TRACK_SELECT)), c.want10a);
  }

  poke32(kObj, 0x80000001u);
  EXPECT_EQ(call(0x800C9D48u, kObj), 1u);
  EXPECT_EQ(peek32(kObj), 0x80400001u);
  poke32(kObj + (in_block(OBJ_WORLD_POS) + 4), 0xDEADBEEFu);
  EXPECT_EQ(call(0x800C9DB4u, kObj), 1u);
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 28)), 0xDEADBEEFu);
  poke8(kObj + in_block(OBJ_ACTION_SETUP), 0x37);
  EXPECT_EQ(call(0x800CA2FCu, kObj), 1u);
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 28)), 7u);
  poke8(kObj + in_block(OBJ_ACTION_SETUP), 0xBD);  // bits 3 and 4 tell four bits from three or five
  EXPECT_EQ(call(0x800CA2FCu, kObj), 1u);
  EXPECT_EQ(peek32(kObj + (in_block(OBJ_SCRIPT_REGS) + 28)), 0xDu);

  // A code of 0 in the table means that no message is expected. In link mode 0 the second routine
  // answers 1 without sending, even though the stubbed queue would refuse; in modes 1 and 2 it
  // sends 116.
  struct Trigger {
    u32 routine, mode, queue, code, want;
  } triggers[] = {{0x800C9D80u, 0, 0, 114, 1},
                  {0x800C9D80u, 0, 0xFFFFFFFFu, 114, 0},
                  {0x800C9DE4u, 0, 0xFFFFFFFFu, 0, 1},
                  {0x800C9DE4u, 2, 0xFFFFFFFFu, 116, 0},
                  {0x800C9DE4u, 1, 3, 116, 1}};
  for (const auto& c : triggers) {
    SetUp();
    stub_ret(kRunBoth, c.queue);
    poke32(kLinkMode, c.mode);
    EXPECT_EQ(call(c.routine, kObj), c.want);
    ASSERT_EQ(count(kRunBoth), c.code ? 1 : 0);
    if (c.code) {
      EXPECT_EQ(calls()[0].a[0], kObj);
      EXPECT_EQ(calls()[0].a[1], c.code);
    }
    TearDown();
  }
}

TEST_F(SmallSettersTest, GlobalSetters) {
  struct Byte {
    u32 routine, addr;
    u8 before, after;
  } bytes[] = {{0x800C9A00u, 0x802F404Fu, 0x20, 0x24},
               {0x800C9A18u, 0x802F4050u, 0x00, 0x04},
               {0x800C9A98u, 0x802F404Fu, 0x04, 0x00},
               {0x800C9AB0u, 0x802F4050u, 0x24, 0x20}};
  for (const auto& c : bytes) {
    // Both neighbouring bytes start at 0x99, so a write wider than one byte or to the wrong one
    // shows up in the last check.
    poke8(0x802F404Fu, 0x99);
    poke8(0x802F4050u, 0x99);
    poke8(c.addr, c.before);
    EXPECT_EQ(call(c.routine), u32(c.after));
    EXPECT_EQ(peek8(c.addr), c.after);
    EXPECT_EQ(peek8(c.addr == 0x802F404Fu ? 0x802F4050u : 0x802F404Fu), 0x99);
  }
  // The two arguments are stored in reverse order after a leading 1: a2 at the second word, a1 at
  // the third.
  EXPECT_EQ(call(0x800C9B30u, 0, 0xAAAA, 0xBBBB), 1u);
  EXPECT_EQ((std::vector<u32>{peek32(0x802CEE68u), peek32(0x802CEE6Cu), peek32(0x802CEE70u)}),
            (std::vector<u32>{1, 0xBBBB, 0xAAAA}));
  EXPECT_EQ(call(0x800C9B48u), 1u);
  EXPECT_EQ(peek32(0x802CEE74u), 1u);
  EXPECT_EQ(call(0x800C9B58u), 1u);
  EXPECT_EQ(peek32(0x802CEE74u), 0u);
  EXPECT_EQ(call(0x800C9B64u), 1u);
  EXPECT_EQ(peek32(0x802CEE4Cu) + peek32(0x802CEE50u), 2u);
  EXPECT_EQ(call(0x800C9B78u), 1u);
  EXPECT_EQ(peek32(0x802CEE4Cu) + peek32(0x802CEE50u), 0u);

  // The bound is signed and lies between 30 and 31: 31 and 99 are cut to 30 and start the fade,
  // while 30 and -5 stay as they are.
  for (s32 v : {30, 31, 99, -5}) {
    SetUp();
    stub(prog::kFadeUp);
    poke32(0x802CEE58u, u32(v));
    EXPECT_EQ(call(0x800C9B88u), 0u);
    EXPECT_EQ(s32(peek32(0x802CEE58u)), v >= 31 ? 30 : v);
    ASSERT_EQ(count(prog::kFadeUp), v >= 31 ? 1 : 0);
    if (v >= 31) {
      EXPECT_EQ((std::vector<u32>{calls()[0].a[0], calls()[0].a[1]}), (std::vector<u32>{0x02000000u, 29}));
    }
    TearDown();
  }
}

TEST_F(SmallSettersTest, SmallRoutines) {
  stub(0x800A027Cu, [](u32) {
    EXPECT_EQ(g::r(g::A0), 0xA0u);
    EXPECT_EQ(g::r(g::A3), 0xA3u);
    g::r(g::V0, 1);
  });
  // The helper does not load A3, so it is set beforehand; the stub checks that it arrives
  // unchanged.
  g::r(g::A3, 0xA3);
  EXPECT_EQ(call(0x800C9D60u, 0xA0), 1u);
  stub_ret(0x800CDC40u, 0);
  EXPECT_EQ(call(0x800C9DC4u), 0u);
  // V0 is preloaded because this routine gives no answer of its own and must leave the register
  // alone.
  g::r(g::V0, 5);
  ASSERT_TRUE(run(0x800C9DA4u));
  EXPECT_EQ(g::r(g::V0), 5u);
  EXPECT_EQ(call(0x800C9DACu), 1u);
  // Only the low byte is judged, by whether it is below 128: 127 gives 1, 128 gives 0, and 0x17F
  // counts as 0x7F and gives 1.
  stub_seq(prog::kRandomByte, {127, 128, 0x17F});
  EXPECT_EQ(call(0x800C9EFCu), 1u);
  EXPECT_EQ(call(0x800C9EFCu), 0u);
  EXPECT_EQ(call(0x800C9EFCu), 1u);
}
