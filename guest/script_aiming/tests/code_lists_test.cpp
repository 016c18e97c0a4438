// The code list, state slot and action point commands.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;

// Each command runs on the block at kBlock, whose script pointer names the words at kCmd. The
// fields start with recognisable values, so a command that touches a field it must leave alone
// shows up in the checks.
class CodeListsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_SCRIPT_CONT), 0xCCCCCCCCu);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_A), 0xAAAAAAAAu);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_B), 0xBBBBBBBBu);
    poke32(kBlock + 252, 0x11223344u);
    poke16(kBlock + in_block(OBJ_STATE_REPEATS), 7);
    poke16(kBlock + in_block(OBJ_ACTION_CODE), 0x0777);
    poke8(kBlock + in_block(OBJ_CODE_POS), 2);
  }
  // len is the number of bytes the command must move the script pointer. The pointer has to stand
  // at kCmd on entry, so a second go in the same test needs it put back first.
  void go(u32 routine, std::vector<u32> words, u32 len) {
    for (size_t i = 0; i < words.size(); ++i) poke32(kCmd + 4 * u32(i), words[i]);
    g::r(g::A0, kBlock);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + len);
  }
};

TEST_F(CodeListsTest, CodeList) {
  // The halfwords at bytes 0, 4 and 6 are copied and the one at byte 2, 0x5678, is passed over.
  // The position goes from the seeded 2 back to 0.
  go(0x800BE680u, {0x12345678u, 0x9ABCDEF0u}, 8);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_CODES)), 0x1234);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_CODES) + 2), 0x9ABC);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_CODES) + 4), 0xDEF0);
  EXPECT_EQ(g::rd8(kBlock + in_block(OBJ_CODE_POS)), 0);
}

TEST_F(CodeListsTest, StateSlots) {
  struct tcase {
    u32 word, flags;
    u32 a, b, bytes;
    u16 count;
  };
  // Byte 2 of the word picks the slot: 1 is A, 2 is B, 0xFF both, 0 neither. Byte 1 goes to +252
  // for A or +253 for B, byte 0 to +254 or +255, with 0xFF stored as 0 from byte 0 only:
  // 0xFFFE0175 turns 0x11223344 into 0xFE220044. The count becomes 32 even when no slot is picked,
  // but stays 7 under flag 0x10.
  const tcase cases[] = {
      {0x05060075u, 0x00, 0xAAAAAAAAu, 0xBBBBBBBBu, 0x11223344u, 32},
      {0xFFFE0175u, 0x00, 0x55667788u, 0xBBBBBBBBu, 0xFE220044u, 32},
      {0xFEFF0275u, 0x10, 0xAAAAAAAAu, 0x55667788u, 0x11FF33FEu, 7},
      {0x0102FF75u, 0x00, 0x55667788u, 0x55667788u, 0x02020101u, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    go(0x800BE6B4u, {c.word, 0x55667788u}, 8);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_STATE_SLOT_A)), c.a);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_STATE_SLOT_B)), c.b);
    EXPECT_EQ(g::rd32(kBlock + 252), c.bytes);
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_STATE_REPEATS)), c.count);
    TearDown();
  }
}

TEST_F(CodeListsTest, ActionPointAndCode) {
  go(0x800BE738u, {0x73u, 1, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x0001FFFFu}, 20);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_ACTION_POINT)), 1u);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_ACTION_CODE)), 0xFFFF);
  poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  // This command adds to the point left by the one before, so the order of the calls matters: 1 +
  // 5 = 6, -2 + 2 = 0, and 0x7FFFFFFF + 1 wraps to 0x80000000.
  go(0x800BE780u, {0x74u, 5, 2, 1}, 16);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_ACTION_POINT)), 6u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_ACTION_POINT) + 4), 0u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_ACTION_POINT) + 8), 0x80000000u);
  poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  go(0x800BE738u, {0x73u, 9, 9, 9, 0xFFFFFFFFu}, 20);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_ACTION_CODE)), 0xFFFF);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_ACTION_POINT) + 8), 9u);
  poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  go(0x800BE7CCu, {0x75u, 0x00120034u}, 8);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_ACTION_CODE)), 0x0034);
  poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  // A whole word of -1 means no new code, so the 0x0034 taken from the low half of 0x00120034
  // stays.
  go(0x800BE7CCu, {0x75u, 0xFFFFFFFFu}, 8);
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_ACTION_CODE)), 0x0034);
}

}  // namespace
