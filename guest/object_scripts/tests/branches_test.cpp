// Branches, the register switch, calls and returns of the object script.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

// Checks how single script commands move the script's position. A test lays a command at kScript,
// presets the body's flags, registers, loop counter or return stack, runs one handler by its guest
// address and compares the resulting position. The condition evaluator is stubbed, so a test
// decides whether a condition holds and can count how often it was asked.
class BranchesTest : public ScriptTest {};

// Displacement in the top half, condition from bit 8, code in the low byte: w0(0x21, 0xB, -1) is
// 0xFFFF0B21.
u32 w0(u32 code, u32 cond, s32 disp) { return (u32(u16(s16(disp))) << 16) | (cond << 8) | code; }

TEST_F(BranchesTest, ConditionalBranchAndNoOp) {
  struct c {
    s32 disp;
    u32 holds;
    u32 target;
  };
  // Displacements count words from the end of the command: 5 gives 4 + 20, -1 lands on the command
  // itself and -3 gives 4 - 12 = -8.
  for (const c& t : {c{5, 1, kScript + 4 + 20}, c{5, 0, kScript + 4}, c{-1, 1, kScript}, c{0, 1, kScript + 4},
                     c{-3, 1, kScript - 8}}) {
    SetUp();
    stub_ret(kCondition, t.holds);
    command({w0(0x21, 0xB, t.disp)});
    handle(0x800B79E4u);
    EXPECT_EQ(pc(), t.target);
    ASSERT_EQ(count(kCondition), 1);
    EXPECT_EQ(calls_of(kCondition)[0].a[0], 0xBu);
    EXPECT_EQ(calls_of(kCondition)[0].a[1], kBody);
  }
  command({0xFFFFFF00u});
  handle(0x800B751Cu);
  EXPECT_EQ(pc(), kScript + 4);
}

TEST_F(BranchesTest, DelayedBranchFallsThroughOrWaitsAFrame) {
  stub_ret(kCondition, 1);
  command({w0(0x22, 3, 6)});
  handle(0x800B7A48u);
  EXPECT_EQ(pc(), kScript + 4);
  SetUp();
  stub_ret(kCondition, 0);
  command({w0(0x22, 3, 6)});
  // An unrelated bit is set beforehand to show that the wait mark 0x100 comes and goes without
  // touching it.
  poke32(kBody, 0x10);
  handle(0x800B7A48u);
  EXPECT_EQ(pc(), kScript);
  EXPECT_EQ(peek32(kBody), 0x110u);
  // The target is parked as 4 + 4 * 6 = 28 while the position stays on the command, so the second
  // run can take it.
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), kScript + 28);
  handle(0x800B7A48u);  // next frame: branches without testing
  EXPECT_EQ(pc(), kScript + 28);
  EXPECT_EQ(peek32(kBody), 0x10u);
  EXPECT_EQ(count(kCondition), 1);
}

TEST_F(BranchesTest, CountedBranch) {
  struct c {
    u16 counter;
    s32 disp;
    u16 after;
    u32 target;
  };
  // The counter drops first, and the branch is taken while the result is above zero as a signed
  // halfword: 0 becomes 0xFFFF, which is -1, and falls through, while 0x8000 becomes 0x7FFF and
  // branches.
  for (const c& t : {c{3, -2, 2, kScript - 4}, c{1, -2, 0, kScript + 4}, c{0, 4, 0xFFFF, kScript + 4},
                     c{0x8000, 2, 0x7FFF, kScript + 12}, c{2, 0, 1, kScript + 4}}) {
    SetUp();
    poke16(kBody + in_block(OBJ_SCRIPT_LOOP), t.counter);
    command({w0(0x23, 0, t.disp)});
    handle(0x800B7BA0u);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_SCRIPT_LOOP)), t.after);
    EXPECT_EQ(pc(), t.target);
  }
}

TEST_F(BranchesTest, RegisterSwitch) {
  struct c {
    u32 sel;
    u32 value;
    s32 expect_entry;
  };
  // Sixteen halfword entries follow the command word, so offsets count words from kScript + 36:
  // value 15 with entry -7 lands on kScript + 8. The values past 15 and the entry 0xFFFF go to
  // kScript + 36 itself. Selector 0xA reads the linked object's register 2.
  for (const c& t : {c{2, 0, 3}, c{2, 15, -7}, c{2, 16, 0}, c{2, 0xFFFFFFFFu, 0}, c{2, 4, 0}, c{0xA, 1, 5}}) {
    SetUp();
    std::vector<u32> words(9, 0);
    words[0] = (t.sel << 16) | 0x24;
    command(words);
    for (u32 n = 0; n < 16; ++n) poke16(kScript + 4 + 2 * n, u16(n * 2 + 3));
    poke16(kScript + 4 + 2 * 15, u16(s16(-7)));
    poke16(kScript + 4 + 2 * 4, 0xFFFF);
    poke32((t.sel & 8 ? kLinked : kBody) + in_block(OBJ_SCRIPT_REGS) + 4 * (t.sel & 7), t.value);
    handle(0x800B7C84u);
    EXPECT_EQ(pc(), kScript + 36 + 4 * u32(t.expect_entry)) << t.value;
  }
}

TEST_F(BranchesTest, LoadScriptAddressIntoOwnOrLinkedRegister) {
  command({w0(0x25, 0, -4) | (0x5u << 12)});
  handle(0x800B7D50u);
  EXPECT_EQ(reg(5), kScript - 12);
  EXPECT_EQ(pc(), kScript + 4);
  command({w0(0x25, 0, 2) | (0xDu << 12)});
  handle(0x800B7D50u);
  EXPECT_EQ(linked_reg(5), kScript + 12);
  EXPECT_EQ(reg(5), kScript - 12);
}

TEST_F(BranchesTest, CallsPushTheNextCommandAndReturnsPopIt) {
  stub_ret(kCondition, 1);
  command({w0(0x26, 7, 0), 0x80700000u});
  handle(0x800B797Cu);
  EXPECT_EQ(pc(), 0x80700000u);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 1);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_STACK)), kScript + 8);
  stub_ret(kCondition, 0);
  command({w0(0x26, 7, 0), 0x80700000u});
  handle(0x800B797Cu);
  EXPECT_EQ(pc(), kScript + 8);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 1);

  // Return pops; return-and-jump takes a register and still pops.
  poke32(kBody + in_block(OBJ_SCRIPT_STACK) + 4, 0x80710000u);
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 2);
  command({0xFFFFF027u});
  handle(0x800B7AF8u);
  EXPECT_EQ(pc(), 0x80710000u);
  // Selector 0xB names the linked object's register 3, which holds 0x2003; the jump goes there,
  // yet the stack entry is still dropped.
  command({0x0000B027u});
  handle(0x800B7AF8u);
  EXPECT_EQ(pc(), 0x2003u);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 0);
  command({0xFFFFF027u});
  handle(0x800B7AF8u);  // empty stack
  EXPECT_EQ(pc(), 0u);
}

TEST_F(BranchesTest, FullStackCallStillJumps) {
  stub_ret(kCondition, 1);
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 4);
  poke32(kBody + 56, 0x80720000u);
  for (u32 r : {0x800B797Cu, 0x800B75CCu}) {
    command({w0(0x26, 0, 0), 0x80700000u});
    handle(r);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 4);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_CC)), 0);
  }
  EXPECT_EQ(pc(), 0x80720000u);
  EXPECT_TRUE(canaries());
}

TEST_F(BranchesTest, ReactionAndSubScriptCalls) {
  struct c {
    u32 w;
    u32 reaction;
    u8 fc;
    u8 fd;
    bool calls;
  };
  // With 0x400000 set, the one row that calls also has 0x20000 and bit 0x08 of the first game flag
  // byte; the same bit in the second byte does not help.
  for (const c& t : {c{0x10000, 0x80730000u, 0, 0, true}, c{0, 0x80730000u, 0, 0, false},
                     c{0x10000, 0xFFFFFFFFu, 0, 0, false}, c{0x410000, 0x80730000u, 0x08, 0, false},
                     c{0x430000, 0x80730000u, 0x08, 0, true}, c{0x430000, 0x80730000u, 0, 0xF7 | 8, false}}) {
    SetUp();
    poke32(kBody, t.w);
    poke32(kBody + 272, t.reaction);
    poke8(prog::kGameFlags, t.fc);
    poke8(prog::kGameFlags + 1, t.fd);
    command({0x28});
    handle(0x800B752Cu);
    EXPECT_EQ(pc(), t.calls ? t.reaction : kScript + 4) << std::hex << t.w;
    EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), t.calls ? 1 : 0);
    if (t.calls) {
      EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_STACK)), kScript + 4);
    }
  }
  for (u32 sub : {0xFFFFFFFFu, 0x80740000u}) {
    SetUp();
    poke32(kBody + 56, sub);
    command({0x29});
    handle(0x800B75CCu);
    EXPECT_EQ(pc(), sub == 0xFFFFFFFFu ? kScript + 4 : sub);
  }
}

}  // namespace
