// The one-word value commands: the value taken from the command word, the
// code chosen by the selected players' sides, the refused link message that
// keeps the command current, and the plain step.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200300u;

class ValueCommandsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(2);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
  }
  bool go(u32 routine, u32 w, u32 answer = 0) {
    stub_ret(kRunBothArg, answer);
    poke32(kCmd, w);
    g::r(g::A0, blk);
    return run(routine);
  }
};

TEST_F(ValueCommandsTest, SevenBitValueWithFlag) {
  struct c {
    u32 w, value;
  };
  // Only a high halfword of -1 reads as 0: 0xFFFE keeps its low seven bits
  // (0x7E), with bit 8 as 0x80 on top (0xFE).
  for (const c& k : {c{0xFFFF0123u, 0x80}, c{0xFFFF0023u, 0}, c{0x00850023u, 0x05}, c{0x12340123u, 0xB4},
                     c{0xFFFE0023u, 0x7E}, c{0xFFFE0123u, 0xFE}}) {
    SetUp();
    ASSERT_TRUE(go(0x800C7070u, k.w));
    ASSERT_EQ(count(kRunBothArg), 1);
    EXPECT_EQ(calls()[0].a[0], blk);
    EXPECT_EQ(calls()[0].a[1], 0x71u);
    EXPECT_EQ(calls()[0].a[2], k.value);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ValueCommandsTest, CodeBySideSet) {
  // The value is the signed high halfword as it stands: -1 stays -1 here.
  struct c {
    u32 w, f0, f1;
    int code;
    u32 value;
  };
  for (const c& k : {
           c{0xFFFE0017u, 0x01000000u, 0x02000002u, -1, 0},  // no selection bits
           c{0xFFFE0317u, 0x01000000u, 0x02000002u, 0x64, 0xFFFFFFFEu},
           c{0x00070317u, 0x01000002u, 0x02000002u, 0x63, 7},
           c{0x00070117u, 0x01000000u, 0x02000002u, 0x62, 7},
           c{0x00070217u, 0x01000000u, 0x00000002u, -1, 0},
           c{0xFFFF0117u, 0x01000000u, 0x02000002u, 0x62, 0xFFFFFFFFu},
       }) {
    SetUp();
    poke32(kFlags0, k.f0);
    poke32(kFlags1, k.f1);
    ASSERT_TRUE(go(0x800C7518u, k.w));
    if (k.code < 0) {
      EXPECT_EQ(count(kRunBothArg), 0);
    } else {
      ASSERT_EQ(count(kRunBothArg), 1);
      EXPECT_EQ(calls()[0].a[1], u32(k.code));
      EXPECT_EQ(calls()[0].a[2], k.value);
    }
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    TearDown();
  }
}

TEST_F(ValueCommandsTest, RefusedMessageKeepsTheCommand) {
  for (u32 routine : {0x800C7070u, 0x800C7518u}) {
    SetUp();
    poke32(kFlags0, 0x01000000u);
    ASSERT_TRUE(go(routine, 0x00010117u, 0xFFFFFFFFu));
    EXPECT_EQ(count(kRunBothArg), 1);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd);
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    TearDown();
  }
  SetUp();
  ASSERT_TRUE(go(0x800C7380u, 0));
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
  EXPECT_EQ(g::r(g::V0), kCmd + 4);
}

}  // namespace
