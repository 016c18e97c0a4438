// The channel-word and action-field commands: the channel word copied whole,
// channels stepped by signed 16-bit steps within 0-255 (top byte cleared),
// and the action word and frame set or added to without bounds.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

// Each test writes a two-word command at kCmd, runs one routine on an object block whose script
// position points there, and compares the fields it wrote. TearDown holds the checks common to all
// the commands, so the table tests call SetUp and TearDown by hand for each row, besides the
// framework's own calls.
constexpr u32 kCmd = 0x80200700u;

class ChannelCommandsTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(8);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(blk + in_block(OBJ_STATE_FLAGS), 0x40);
  }
  bool go(u32 routine, u32 w0, u32 w1) {
    poke32(kCmd, w0);
    poke32(kCmd + 4, w1);
    g::r(g::A0, blk);
    return run(routine);
  }
  void TearDown() override {
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    EXPECT_EQ(g::r(g::V0), kCmd + 8);
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_STATE_FLAGS)), 0x40u);
    GuestRoutineTest::TearDown();
  }
};

TEST_F(ChannelCommandsTest, ChannelWord) {
  poke32(blk + in_block(OBJ_CHANNELS), 0);
  ASSERT_TRUE(go(0x800C81CCu, 0, 0xFE123456u));
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_CHANNELS)), 0xFE123456u);
}

TEST_F(ChannelCommandsTest, ChannelSteps) {
  struct c {
    u32 before, w0, w1, after;
  };
  // The upper half of w0 steps bits 16-23; the upper and lower halves of w1 step bits 8-15 and
  // 0-7. In the first row 200 + 100 gives 255 and 10 - 20 gives 0. In the second, 255 + 32767 =
  // 33022 is negative as a signed 16-bit number, so the result is 0, not 255.
  for (const c& k :
       {c{0x77C80A05u, 0x00640017u, 0xFFEC0000u, 0x00FF0005u}, c{0x000000FFu, 0x00000017u, 0x00007FFFu, 0x00000000u},
        c{0x00808080u, 0xFF800017u, 0x007F0001u, 0x0000FF81u},
        // One past each bound: 0xFF + 1 = 256 -> 255, 0 + 0xFFFF (-1) -> 0,
        // 0x80 + 0x80 = 256 -> 255.
        c{0x11FF0080u, 0x00010017u, 0xFFFF0080u, 0x00FF00FFu},
        // On each bound: 0xFE + 1 = 255 stays, 1 + 0xFFFF = 0 stays, 0 - 1 -> 0.
        c{0x22FE0100u, 0x00010017u, 0xFFFFFFFFu, 0x00FF0000u}}) {
    SetUp();
    poke32(blk + in_block(OBJ_CHANNELS), k.before);
    ASSERT_TRUE(go(0x800C81E8u, k.w0, k.w1));
    EXPECT_EQ(g::rd32(blk + in_block(OBJ_CHANNELS)), k.after) << std::hex << k.before;
    TearDown();
  }
}

TEST_F(ChannelCommandsTest, ActionFields) {
  struct c {
    u32 routine;
    u16 word, frame;
    u32 w1;
    u16 want_word, want_frame;
  };
  // The second routine adds each half by itself: 0x0010 + 0xFFFF wraps to 0x000F, and its carry
  // must not reach the word, which would then end as 1 instead of 0.
  for (const c& k : {c{0x800C82C0u, 0xAAAA, 0xBBBB, 0x12345678u, 0x1234, 0x5678},
                     c{0x800C82E4u, 0xFFFF, 0x0010, 0x0001FFFFu, 0x0000, 0x000F}}) {
    SetUp();
    poke16(blk + in_block(OBJ_TRACK_SELECT), k.word);
    poke16(blk + in_block(OBJ_TRACK_FRAME), k.frame);
    ASSERT_TRUE(go(k.routine, 0, k.w1));
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_SELECT)), k.want_word);
    EXPECT_EQ(g::rd16(blk + in_block(OBJ_TRACK_FRAME)), k.want_frame);
    TearDown();
  }
}

}  // namespace
