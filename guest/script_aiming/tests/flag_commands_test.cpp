// The flag commands: the action-field bit with its condition, the object flag
// bits, and the bit of both player records.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;

class FlagCommandsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  }
  // The pointer must move by one word in every case, including those where the command's condition
  // fails and no bit changes.
  void go(u32 routine, u32 word) {
    poke32(kCmd, word);
    g::r(g::A0, kBlock);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
  }
};

TEST_F(FlagCommandsTest, ActionFieldBit) {
  struct tcase {
    u32 flags;
    s16 v;
    u16 before, after;
  };
  // The bit is 0x2000, and it changes only with flag 0x800000 set and 0x200000 clear; 0xA00000 has
  // both, so 0x1234 stays. An operand of -1 flips the bit (0x1234 to 0x3234 and back), one above 0
  // sets it, and 0 or -2 clears it.
  const tcase cases[] = {
      {0x800000u, -1, 0x1234, 0x3234}, {0x800000u, -1, 0x3234, 0x1234}, {0x800000u, 5, 0x1234, 0x3234},
      {0x800000u, 0, 0xFFFF, 0xDFFF},  {0x800000u, -2, 0xFFFF, 0xDFFF}, {0xA00000u, 5, 0x1234, 0x1234},
      {0x000000u, 5, 0x1234, 0x1234},  {0x800000u, 1, 0x1234, 0x3234},  // v = 1, the least that sets it

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke16(kBlock + in_block(OBJ_TRACK_SELECT), c.before);
    go(0x800BD9F4u, u32(u16(c.v)) << 16 | 0x70u);
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_TRACK_SELECT)), c.after);
    TearDown();
  }
}

// The local index is 1, yet both records must change. The operand is a switch and not a mask: 3
// sets just bit 0x4 (0x0B to 0x0F), and 0 clears it again, leaving the other bits as they were.
TEST_F(FlagCommandsTest, PlayerRecordBitOnBoth) {
  const u32 p0 = 0x802F43D0u, p1 = 0x802F4844u;
  poke32(player_record::kLocalIndex, 1);
  poke32(p0, 0xF0F0F0F0u);
  poke32(p1, 0x0000000Bu);
  go(0x800BE200u, 0x00030071u);
  EXPECT_EQ(g::rd32(p0), 0xF0F0F0F4u);
  EXPECT_EQ(g::rd32(p1), 0x0000000Fu);
  poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  go(0x800BE200u, 0x00000071u);
  EXPECT_EQ(g::rd32(p0), 0xF0F0F0F0u);
  EXPECT_EQ(g::rd32(p1), 0x0000000Bu);
}

TEST_F(FlagCommandsTest, ObjectFlagBits) {
  struct tcase {
    u32 word;
    u16 before, after;
  };
  // The switches work in reverse: 0 sets a bit and 1 clears it. The top byte rules 0x1000 and the
  // next one 0x8000, so 0x0100 in the upper half takes 0x1234 to 0x8234. A top byte of 0xFE does
  // not clear 0x1000.
  const tcase cases[] = {
      {0x01010072u, 0xFFFF, 0x6FFF},
      {0x00000072u, 0x0000, 0x9000},
      {0x01000072u, 0x1234, 0x8234},
      {0xFE010072u, 0x9234, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    SetUp();
    poke16(kBlock + in_block(OBJ_DRAW_FLAGS), c.before);
    go(0x800BE268u, c.word);
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_DRAW_FLAGS)), c.after);
    TearDown();
  }
}

}  // namespace
