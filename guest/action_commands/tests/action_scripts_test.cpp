// The action script commands: the starting run's helper call, the waits for
// the last frame, the replays and the end of a counted command, the slot
// tables, the kept turn fields, and the held action that goes on at once.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

// Guest address of the command under test. The object's script pointer starts here, so an expected
// kCmd means that the command still holds and kCmd plus a size that the script has moved past it.
constexpr u32 kCmd = 0x80200100u;

// The command routines run for real on object block 3, while the helper that fills in the action
// request is a stub that only answers. Repeats and flags are therefore changed by the tested
// routine or by the test itself, not by the helper.
class ActionScriptsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(3);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    // Bit 6 is set and bit 31 clear: a plain running object. The expected flag words below are
    // this 0x40 plus or minus the bits the routine handles.
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
    // Answers all ones in V0, as the real helper does. A routine that returns 0, a flag word or a
    // script address must thus have written V0 itself after the call.
    stub(kActionHelper, [](u32) { g::r(g::V0, 0xFFFFFFFFu); });
  }
  bool go(u32 routine) {
    g::r(g::A0, blk);
    return run(routine);
  }
};

// The code is the low halfword of the second word, so 0xAAAA0123 gives 0x0123. 800C62A4 takes its
// count from the signed top byte of the first word: 0x03 gives 3, 0x80 gives -128 (0xFFFFFF80).
// The other two routines pass 1 although their top byte is 5.
TEST_F(ActionScriptsTest, StartingRunsCallTheHelperAndKeepTheCommand) {
  struct c {
    u32 routine, size, w0, w1, w2;
    u32 code, count;
  };
  for (const c& k : {
           c{0x800C62A4u, 8, 0x03001512u, 0xAAAA0123u, 0, 0x0123, 3},
           c{0x800C62A4u, 8, 0x80000912u, 0x00000044u, 0, 0x0044, 0xFFFFFF80u},
           c{0x800C6E1Cu, 8, 0x05000812u, 0xAAAA0321u, 0, 0x0321, 1},
           c{0x800C6F30u, 12, 0x05000412u, 0x7FFF0222u, 0xFFFFFFFFu, 0x0222, 1},
       }) {
    // Each case sets up anew because the helper must be counted once per case and its call read at
    // index 0.
    SetUp();
    poke32(kCmd, k.w0);
    poke32(kCmd + 4, k.w1);
    poke32(kCmd + 8, k.w2);
    ASSERT_TRUE(go(k.routine));
    ASSERT_EQ(count(kActionHelper), 1);
    const auto& cl = calls()[0];
    EXPECT_EQ(cl.a[0], k.code);
    EXPECT_EQ(cl.a[1], k.count);
    EXPECT_EQ(cl.a[2], k.w0);
    EXPECT_EQ(cl.a[3], blk);
    // A starting run leaves the script on the command and notes only the continuation, so the next
    // frame runs the same command again and reaches its waiting branch.
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_CONT)), kCmd + k.size);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// With 7 frames the last is 6, and a frame at or past it ends one play. The count goes 3, 2, 1,
// with bit 1 set (0x42) to ask for a replay; the play that brings it to 0 sets no bit, moves the
// script on by 8 and returns the new address. The waiting and replaying runs return 0.
TEST_F(ActionScriptsTest, CountedCommandWaitsReplaysAndEnds) {
  poke32(kCmd, 0x03001512u);
  poke16(blk + in_block(OBJ_ACTION_REPEATS), 3);
  poke16(blk + in_block(OBJ_FRAME_COUNT), 7);
  struct step {
    s16 frame;
    u32 flags_after;
    s16 count_after;
    u32 script_after, v0;
  };
  // A frame of -1 (0xFFFF, read signed) is below the last frame 6 and waits.
  for (const step& s : {step{-1, 0x40, 3, kCmd, 0}, step{5, 0x40, 3, kCmd, 0}, step{6, 0x42, 2, kCmd, 0},
                        step{7, 0x42, 1, kCmd, 0}, step{6, 0x40, 0, kCmd + 8, kCmd + 8}}) {
    // The flags go back to 0x40 for each step, so a bit 1 seen afterwards was set by this run and
    // not left from the one before.
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
    poke16(blk + in_block(OBJ_TRACK_FRAME), u16(s.frame));
    ASSERT_TRUE(go(0x800C62A4u));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), s.flags_after) << s.frame;
    EXPECT_EQ(g::rds16(blk + in_block(OBJ_ACTION_REPEATS)), s.count_after);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), s.script_after);
    EXPECT_EQ(g::r(g::V0), s.v0);
  }
  // A count other than 0 marks the action as already started, so even the replays go through bit 1
  // and not through a new helper call.
  EXPECT_EQ(count(kActionHelper), 0);
}

// A count of -1 is not decremented: every pass at the last frame asks for a replay and the script
// stays. The real helper stores 0xFFFF for a requested count of 0, so such a command repeats
// without end.
TEST_F(ActionScriptsTest, EndlessCountNeverEnds) {
  poke16(blk + in_block(OBJ_ACTION_REPEATS), 0xFFFF);
  poke16(blk + in_block(OBJ_FRAME_COUNT), 1);
  for (int i = 0; i < 3; ++i) {
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
    ASSERT_TRUE(go(0x800C6350u));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x42u);
    EXPECT_EQ(g::rds16(blk + in_block(OBJ_ACTION_REPEATS)), -1);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
  }
}

TEST_F(ActionScriptsTest, SlotTableOwnOrLinked) {
  const u32 linked = block_of(11);
  poke16(blk + in_block(OBJ_BOUND_INDEX), 11);
  // A slot takes 4 bytes, and its code is the halfword 2 bytes in. Slot 3 therefore lies at offset
  // 12 and slot 7 at 28.
  poke16(blk + (in_block(OBJ_SCRIPT_REGS) + 2) + 12, 0x0111);
  poke16(linked + (in_block(OBJ_SCRIPT_REGS) + 2) + 12, 0x0222);
  poke16(blk + (in_block(OBJ_SCRIPT_REGS) + 2) + 8, 0x0333);
  // Slots 6 and 7 (bits 16-18 = 6, 7) of each table, each its own code.
  poke16(blk + (in_block(OBJ_SCRIPT_REGS) + 2) + 24, 0x0666);
  poke16(blk + (in_block(OBJ_SCRIPT_REGS) + 2) + 28, 0x0E77);
  poke16(linked + (in_block(OBJ_SCRIPT_REGS) + 2) + 28, 0x0777);
  struct c {
    u32 w;
    u32 code;
  };
  int n = 0;
  // Bits 16-18 choose the slot and bit 19 the linked object's table. 0x030B has 0xB = 8 + 3, the
  // linked slot 3 (0x0222); 0x0303 is the own slot 3 (0x0111); 0x020F is the linked slot 7
  // (0x0777). The top byte is the signed count, so 0xFE gives -2.
  for (const c& k : {c{0x030B0012u, 0x0222}, c{0x03030012u, 0x0111}, c{0xFE020012u, 0x0333}, c{0x020F0012u, 0x0777},
                     c{0x01070012u, 0x0E77}, c{0x01060012u, 0x0666}}) {
    poke16(blk + in_block(OBJ_ACTION_REPEATS), 0);
    poke32(kCmd, k.w);
    ASSERT_TRUE(go(0x800C6350u));
    ASSERT_EQ(count(kActionHelper), ++n);
    // The code arrives whole, 0x0E77 included; cutting it to ten bits (0x277) is left to the real
    // helper.
    EXPECT_EQ(calls().back().a[0], k.code);
    EXPECT_EQ(calls().back().a[1], u32(s32(k.w) >> 24));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_CONT)), kCmd + 4);
  }
}

// The linked index on both sides of the pool's end, for a code from the
// linked table (bit 19): the pool's last record's table gives its code as
// any other; an index past the pool or below it (-1 included) names no
// table, and nothing is started or taken on (the continuation as it was),
// although the records there hold a code too. The object's own table
// (bit 19 clear) is read whatever the index.
TEST_F(ActionScriptsTest, ALinkedIndexOutsideThePoolStartsNothing) {
  for (s16 li : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    for (bool own : {false, true}) {
      SetUp();
      for (s32 i : {399, 400, -1, -2})  // 0x7FFF lies past RAM
        poke16(block_of(i) + (in_block(OBJ_SCRIPT_REGS) + 2) + 12, 0x0222);
      poke16(blk + (in_block(OBJ_SCRIPT_REGS) + 2) + 12, 0x0111);
      poke16(blk + in_block(OBJ_BOUND_INDEX), u16(li));
      poke16(blk + in_block(OBJ_ACTION_REPEATS), 0);
      // A marker value, so that a continuation left alone can be told from one that was cleared or
      // rewritten.
      poke32(blk + in_block(OBJ_SCRIPT_CONT), 0x5A5A5A5Au);
      poke32(kCmd, own ? 0x03030012u : 0x030B0012u);
      ASSERT_TRUE(go(0x800C6350u));
      SCOPED_TRACE(testing::Message() << li << " " << own);
      const bool starts = own || li == 399;
      ASSERT_EQ(count(kActionHelper), starts ? 1 : 0);
      if (starts) {
        EXPECT_EQ(calls().back().a[0], own ? 0x0111u : 0x0222u);
      } else {
        EXPECT_EQ(g::r(g::V0), 0u);
      }
      EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_CONT)), starts ? kCmd + 4 : 0x5A5A5A5Au);
      TearDown();
    }
  }
}

TEST_F(ActionScriptsTest, KeptTurnFieldsAroundTheAction) {
  poke32(kCmd, 0x05000812u);
  poke32(kCmd + 4, 0x00000321u);
  poke32(blk + 0xC0, 0x11111111u);
  poke32(blk + 0xC4, 0x22222222u);
  poke32(blk + 0xC8, 0x33333333u);
  poke16(blk + 0xEE, 0xBEEF);
  poke32(blk + in_block(OBJ_STATE_FLAGS), 0x840);
  ASSERT_TRUE(go(0x800C6E1Cu));
  EXPECT_EQ(g::rd32(blk + 0x138), 0x11111111u);
  EXPECT_EQ(g::rd32(blk + 0x13C), 0x22222222u);
  EXPECT_EQ(g::rd32(blk + 0x140), 0x33333333u);
  EXPECT_EQ(g::rd16(blk + 0x132), 0xBEEF);
  // From 0x840 to 0x640: bit 11 goes, bits 9 and 10 come. The real helper also clears bits 10 and
  // 11, but the stub leaves the flags alone, so the whole change seen here is the routine's own.
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x640u);
  EXPECT_EQ(g::r(g::V0), 0x640u);
  // Ending run: the kept position goes back, bits 9 and 10 clear.
  poke16(blk + in_block(OBJ_ACTION_REPEATS), 1);
  poke16(blk + in_block(OBJ_TRACK_FRAME), 4);
  poke16(blk + in_block(OBJ_FRAME_COUNT), 5);
  // Changed between the two runs to show that the ending run restores from the kept fields at
  // 0x138 and does not read 0xC0 again.
  poke32(blk + 0x138, 0x44444444u);
  ASSERT_TRUE(go(0x800C6E1Cu));
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x040u);
  EXPECT_EQ(g::rd32(blk + 0xA8), 0x44444444u);
  EXPECT_EQ(g::rd32(blk + 0xAC), 0x22222222u);
  EXPECT_EQ(g::rd32(blk + 0xB0), 0x33333333u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
  EXPECT_EQ(g::r(g::V0), kCmd + 8);
}

TEST_F(ActionScriptsTest, CommandTurnValuesAndTheirStandIn) {
  struct c {
    u16 h4, h8, h10;
    u16 w138, w13a, w13c;
  };
  // A turn value of 0xFFFF is replaced by 0x2000. The last two halfwords change places on the way:
  // the one at +8 goes to 0x13C and the one at +10 to 0x13A, which the second row shows with
  // 0x0001 and 0x8000.
  for (const c& k :
       {c{0xFFFF, 0xFFFF, 0xFFFF, 0x2000, 0x2000, 0x2000}, c{0x7FFF, 0x0001, 0x8000, 0x7FFF, 0x8000, 0x0001}}) {
    SetUp();
    poke32(kCmd, 0x00000412u);
    poke16(kCmd + 4, k.h4);
    poke16(kCmd + 6, 0x0055);
    poke16(kCmd + 8, k.h8);
    poke16(kCmd + 10, k.h10);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x440);
    ASSERT_TRUE(go(0x800C6F30u));
    EXPECT_EQ(g::rd16(blk + 0x138), k.w138);
    EXPECT_EQ(g::rd16(blk + 0x13A), k.w13a);
    EXPECT_EQ(g::rd16(blk + 0x13C), k.w13c);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x840u);
    EXPECT_EQ(g::r(g::V0), 0x840u);
    TearDown();
  }
  SetUp();
  poke16(blk + in_block(OBJ_ACTION_REPEATS), 1);
  // Both bits 10 and 11 are set beforehand to show that this command's end clears only bit 11,
  // where the end of 800C6E1C clears 9 and 10.
  poke32(blk + in_block(OBJ_STATE_FLAGS), 0xC40);
  ASSERT_TRUE(go(0x800C6F30u));
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x440u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 12);
}

TEST_F(ActionScriptsTest, HeldActionGoesOnAtOnce) {
  for (u32 flags : {0x40u, 0x80000040u}) {
    SetUp();
    poke32(kCmd, 0x07FF0512u);
    poke32(blk + in_block(OBJ_STATE_FLAGS), flags);
    // The helper is called although the count is not 0, so this command has no waiting run. The 1
    // is what the real helper would store; the stub stores nothing, so the 0 found afterwards is
    // the routine's own write, and it lets the next command start afresh.
    poke16(blk + in_block(OBJ_ACTION_REPEATS), 1);
    ASSERT_TRUE(go(0x800C6458u));
    ASSERT_EQ(count(kActionHelper), 1);
    EXPECT_EQ(calls()[0].a[0], 0x07FFu);
    EXPECT_EQ(calls()[0].a[1], 1u);
    EXPECT_EQ(calls()[0].a[2], 0x07FF0512u);
    // Bit 7 is added only while bit 31 is clear. The real helper clears bit 7, so the routine has
    // to set it after the call for it to last.
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), flags < 0x80000000u ? flags | 0x80u : flags);
    EXPECT_EQ(g::rds16(blk + in_block(OBJ_ACTION_REPEATS)), 0);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    TearDown();
  }
}

}  // namespace
