// The context switch, the frame script's resume command, the redirect, the
// linked-object resolve, and the routine-call commands.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

// Drives the commands that change which position, return stack and flags a body's script runs
// with, and those that hold the script until other guest code answers. The tests preset the body's
// words, run a handler by address and compare the position with the parked or continued one.
// Object search, condition and guest routine are stubs whose answers decide whether a command
// advances.
class ContextsTest : public ScriptTest {};

TEST_F(ContextsTest, SwitchSwapsInTheSecondContextOrOnlyAdvances) {
  command({0x30});
  // 0xFFFFFFFF as the second position means there is no context to switch to.
  poke32(kBody + in_block(OBJ_SCRIPT2_PC), 0xFFFFFFFFu);
  handle(0x800B761Cu);
  EXPECT_EQ(pc(), kScript + 4);
  EXPECT_EQ(peek32(kBody) & OBJF_CONTEXT2, 0u);

  command({0x30});
  poke32(kBody, OBJF_WAITING | 0x10);
  poke32(kBody + in_block(OBJ_SCRIPT2_PC), 0x80700000u);
  poke32(kBody + in_block(OBJ_SCRIPT2_CONT), 0x44u);
  poke16(kBody + in_block(OBJ_SCRIPT2_STATE), 0x0902);  // depth 2, flags 9, not waiting
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 1);
  poke8(kBody + in_block(OBJ_SCRIPT_CC), 4);
  poke32(kBody + in_block(OBJ_SCRIPT2_STACK) + 4, 0x55u);
  handle(0x800B761Cu);
  EXPECT_EQ(pc(), 0x80700000u);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT2_PC)), kScript + 4);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), 0x44u);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_STACK) + 4), 0x55u);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 2);
  EXPECT_EQ(cc(), 9);
  // The swapped-in state had no wait mark, so OBJF_WAITING leaves the live word, and the unrelated
  // bit 0x10 stays.
  EXPECT_EQ(peek32(kBody), OBJF_CONTEXT2 | 0x10);
  // The outgoing state packs as 0x8000 for the wait, flags 4 from bit 8 and depth 1 in the low
  // byte.
  EXPECT_EQ(peek16(kBody + in_block(OBJ_SCRIPT2_STATE)), 0x8401);
}

TEST_F(ContextsTest, ResumePopsTheParkedFlagsByte) {
  command({0x31});
  poke32(kBody + in_block(OBJ_SCRIPT_RESUME), 0x80750000u);
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 2);
  // Depth 2 makes this the top entry; only its low byte 0x0B becomes the flags.
  poke32(kBody + in_block(OBJ_SCRIPT_STACK) + 4, 0x1234560Bu);
  poke8(kBody + in_block(OBJ_SCRIPT_CC), 0);
  handle(0x800B7710u);
  EXPECT_EQ(pc(), 0x80750000u);
  EXPECT_EQ(cc(), 0x0B);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 1);
  command({0x31});
  // With nothing on the stack the flags must stay 6; the 0 that an empty pop returns must not
  // overwrite them.
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 0);
  poke8(kBody + in_block(OBJ_SCRIPT_CC), 6);
  handle(0x800B7710u);
  EXPECT_EQ(cc(), 6);
  EXPECT_EQ(pc(), 0x80750000u);
}

TEST_F(ContextsTest, RedirectToTheContinuationOrARegister) {
  struct c {
    u32 w0;
    u32 resume;
  };
  // 0xFFFFF032 takes the continuation, selector 3 takes own register 3, which holds 0x1003, and
  // 0xE takes the linked object's register 6, 0x2006.
  for (const c& t : {c{0xFFFFF032u, 0x80760000u}, c{0x00003032u, 0x1003u}, c{0x0000E032u, 0x2006u}}) {
    SetUp();
    command({t.w0});
    poke32(kBody, OBJF_WAITING | OBJF_LINK_FED);
    poke32(kBody + in_block(OBJ_SCRIPT_CONT), 0x80760000u);
    poke16(kBody + 260, 0x7777);
    handle(0x800B7BE0u);
    EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_RESUME)), t.resume);
    EXPECT_EQ(peek32(kBody), OBJF_LINK_FED);
    EXPECT_EQ(peek16(kBody + 260), 0);
    EXPECT_EQ(pc(), kScript + 4);
  }
}

TEST_F(ContextsTest, LinkedObjectResolveWaitsUntilTheIdIsLive) {
  command({0x33, 0});
  poke16(kBody + in_block(OBJ_BOUND_ID), 0xFFFF);
  handle(0x800B74B8u);
  EXPECT_EQ(pc(), kScript + 8);
  EXPECT_EQ(count(prog::kFindObject), 0);
  command({0x33, 0});
  poke16(kBody + in_block(OBJ_BOUND_ID), 0x0321);
  stub_ret(prog::kFindObject, 0xFFFFFFFFu);
  handle(0x800B74B8u);
  EXPECT_EQ(pc(), kScript);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_BOUND_INDEX)), 0xFFFF);
  // Only the low half of this answer is kept as the index.
  stub_ret(prog::kFindObject, 0x00010022u);
  handle(0x800B74B8u);
  EXPECT_EQ(pc(), kScript + 8);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_BOUND_INDEX)), 0x22);
  EXPECT_EQ(calls_of(prog::kFindObject)[1].a[0], 0x321u);
}

TEST_F(ContextsTest, RoutineCallsHoldUntilTheRoutineIsDone) {
  constexpr u32 kRoutine = 0x80780000u;
  struct c {
    u32 handler;
    u32 len;
    u32 holds;
    u32 result;
    bool moves;
    u32 pc_after;
    int calls;
  };
  // In the last row the routine moves the script itself: the advance works on the position as it
  // stands after the call, so 0x80790000 + 16 is expected, not kScript + 16. With a false
  // condition the routine is not called and the command is passed.
  for (const c& t : {c{0x800B7810u, 8, 1, 0, false, kScript, 1}, c{0x800B7810u, 8, 1, 1, false, kScript + 8, 1},
                     c{0x800B7884u, 16, 0, 1, false, kScript + 16, 0}, c{0x800B7900u, 16, 1, 2, false, kScript + 16, 1},
                     c{0x800B7884u, 16, 1, 1, true, 0x80790010u, 1}}) {
    SetUp();
    stub_ret(kCondition, t.holds);
    stub(kRoutine, [&t](u32) {
      EXPECT_EQ(g::r(g::A0), kBody);
      if (t.len == 16) {
        EXPECT_EQ(g::r(g::A1), 0xAAAA0001u);
        EXPECT_EQ(g::r(g::A2), 0xBBBB0002u);
      }
      if (t.moves) g::wr32(kBody + in_block(OBJ_SCRIPT_PC), 0x80790000u);
      g::r(g::V0, t.result);
    });
    command({0x00000540u, kRoutine, 0xAAAA0001u, 0xBBBB0002u});
    handle(t.handler);
    EXPECT_EQ(calls_of(kCondition)[0].a[0], 5u);
    EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), kScript + t.len);
    EXPECT_EQ(count(kRoutine), t.calls);
    EXPECT_EQ(pc(), t.pc_after) << std::hex << t.handler;
  }
}

}  // namespace
