// The object action helper: repeat-count encoding, the four option bits, the
// held-out object whose code stays, and the note printed for a flag word
// without bit 6 with the text attribute put back.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

class ObjectActionTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(7);
  bool go(u32 code, u32 count, u32 opt) {
    g::r(g::A0, code);
    g::r(g::A1, count);
    g::r(g::A2, opt);
    g::r(g::A3, blk);
    return run(kActionHelper);
  }
};

TEST_F(ObjectActionTest, RepeatCountEncoding) {
  struct c {
    u32 a1;
    u16 want;
  };
  for (const c& k : {c{0, 0xFFFF}, c{1, 1}, c{0x7FFF, 0x7FFF}, c{0x8000, 1}, c{0xFFFF, 1}, c{0xFFFFFFFFu, 1},
                     c{0x12345, 0x2345}, c{0x18000, 1}}) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
    ASSERT_TRUE(go(5, k.a1, 0));
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_ACTION_REPEATS)), k.want) << std::hex << k.a1;
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ObjectActionTest, OptionsCodeAndRequest) {
  struct c {
    u32 flags, code, opt, want_flags;
    u16 want_action, want_options;
  };
  // Action word starts 0x3C55 (bits 10-13 set, code 0x055), options 0xFFFF.
  for (const c& k : {
           // a2 = 0 clears the four option bits; bits 7, 10, 11 always cleared.
           c{0x00000CC4u, 0x7FF, 0, 0x00000042u, 0x3FFF, 0xDFFF},
           // a2 = 0x1D00 sets all four; other bits of a2 change nothing.
           c{0x00000040u, 0x123, 0xFFFF00FFu | 0x1D00u, 0x00000046u, 0xFD23, 0xFFFF},
           // Held-out object: code and request bit stay.
           c{0x80000CC0u, 0x123, 0x1D00u, 0x80000044u, 0xFC55, 0xFFFF},
       }) {
    SetUp();
    poke32(blk + in_block(OBJ_STATE_FLAGS), k.flags);
    poke16(blk + in_block(OBJ_TRACK_SELECT), 0x3C55);
    poke16(blk + in_block(OBJ_DRAW_FLAGS), 0xFFFF);
    if (k.opt == 0) poke16(blk + in_block(OBJ_DRAW_FLAGS), 0xFFFF);
    ASSERT_TRUE(go(k.code, 3, k.opt));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), k.want_flags);
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_SELECT)), k.want_action);
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_DRAW_FLAGS)), k.want_options);
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_ACTION_REPEATS)), 3);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(ObjectActionTest, FlagWordWithoutBit6PrintsTheNoteAndCarriesOn) {
  stub_seq(kWindowAttr, {0x5000, 0xD000});
  stub(kWindowPrint);
  poke32(blk + in_block(OBJ_STATE_FLAGS), 0);
  ASSERT_TRUE(go(9, 2, 0x100));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kWindowAttr, kWindowPrint, kWindowAttr}));
  EXPECT_EQ(calls()[0].a[0], 0xD000u);
  EXPECT_EQ(calls()[1].a[0], kActionNote);
  EXPECT_EQ(calls()[2].a[0], 0x5000u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x6u);
  EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_SELECT)), 9);
  EXPECT_EQ(g::rd16(blk + in_block(OBJ_ACTION_REPEATS)), 2);
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace

// The code takes the low 10 bits of a0 and the word keeps its own top six:
// (0x3055 & 0xFC00) | (0x0DAB & 0x3FF) = 0x3000 | 0x1AB = 0x31AB, then
// a2 bit 0x800 sets bit 15: 0xB1AB (code bits 10 and 11 stay out).
TEST_F(ObjectActionTest, TheCodeTakesTenBits) {
  poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
  poke16(blk + in_block(OBJ_TRACK_SELECT), 0x3055);
  ASSERT_TRUE(go(0x0DAB, 3, 0x800));
  EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_SELECT)), 0xB1ABu);
}

// A script flag word of 0 (bit 31 clear, and bit 6 clear: the note is
// printed) still takes the code and the request bit: (0x3C55 & 0xFC00) |
// 0x155 = 0x3D55, bits 15 and 14 cleared by a2 = 0; flags 0 | 2.
TEST_F(ObjectActionTest, AZeroFlagWordTakesTheCode) {
  stub_seq(kWindowAttr, {0x5000, 0xD000});
  stub(kWindowPrint);
  poke32(blk + in_block(OBJ_STATE_FLAGS), 0);
  poke16(blk + in_block(OBJ_TRACK_SELECT), 0x3C55);
  ASSERT_TRUE(go(0x155, 4, 0));
  EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_SELECT)), 0x3D55u);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x2u);
}
