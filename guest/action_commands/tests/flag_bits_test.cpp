// The flag-bit commands: the selection bits copied into bits 2-3 of the
// option halfword, and bit 11 set or cleared after the three words are
// cleared (left alone for a held-out object).
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200A00u;

class FlagBitsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(12);
  bool go(u32 routine, u32 w, u32 flags, u16 options) {
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kCmd, w);
    poke32(blk + in_block(OBJ_STATE_FLAGS), flags);
    poke16(blk + in_block(OBJ_DRAW_FLAGS), options);
    for (u32 o : {0xC8u, 0xCCu, 0xD0u, 0xD4u, 0xD8u}) poke32(blk + o, 0x5A5A5A5Au);
    g::r(g::A0, blk);
    return run(routine);
  }
};

TEST_F(FlagBitsTest, SelectionBits) {
  struct c {
    u32 w;
    u16 before, after;
  };
  for (const c& k : {c{0x00000217u, 0xFFFF, 0xFFFB}, c{0xFFFFFC17u, 0x0000, 0x0000}, c{0x00000317u, 0x1230, 0x123C}}) {
    SetUp();
    ASSERT_TRUE(go(0x800C8594u, k.w, 0x80000000u, k.before));
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_DRAW_FLAGS)), k.after);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    TearDown();
  }
}

TEST_F(FlagBitsTest, Bit11AndClearedWords) {
  struct c {
    u32 w, flags;
    u16 before, after;
  };
  for (const c& k : {c{0x00000117u, 0, 0x0000, 0x0800}, c{0xFFFFFE17u, 0, 0xFFFF, 0xF7FF},
                     c{0x00000117u, 0x80000000u, 0x1234, 0x1234},
                     // Only bit 31 holds the object out: every other flag bit set still writes.
                     c{0x00000117u, 0x7FFFFFFFu, 0x1234, 0x1A34}, c{0xFFFFFE17u, 0x7FFFFFFFu, 0x1A34, 0x1234}}) {
    SetUp();
    ASSERT_TRUE(go(0x800C8AB0u, k.w, k.flags, k.before));
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_DRAW_FLAGS)), k.after);
    for (u32 o : {0xCCu, 0xD0u, 0xD4u}) EXPECT_EQ(g::rd32(blk + o), 0u);
    EXPECT_EQ(g::rd32(blk + 0xC8), 0x5A5A5A5Au);
    EXPECT_EQ(g::rd32(blk + 0xD8), 0x5A5A5A5Au);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    EXPECT_EQ(g::r(g::V0), kCmd + 4);
    TearDown();
  }
}

}  // namespace
