// The object setting commands: operand copies, the mode bits with word +220,
// the two flag bits with the shared halfword, and the turn value, each with
// its message and its wait on a refused message.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

constexpr u32 kCopy270 = 0x800BD578u;
constexpr u32 kCopy342 = 0x800BD594u;
constexpr u32 kModeBits = 0x800BD2FCu;
constexpr u32 kFlagBits = 0x800BD438u;
constexpr u32 kTurn = 0x800BD5B0u;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;
constexpr u32 kHWord = 0x80120200u;

class ObjectSettingsTest : public GuestRoutineTest {
 protected:
  s32 queue_answer = 0;
  std::vector<std::array<u32, 3>> messages;  // encoder, argument, first argument halfword pair
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The case loops call SetUp again on the same fixture object, so messages and the answer of
    // the last case must be dropped here. A case therefore sets queue_answer after SetUp, not
    // before.
    messages.clear();
    queue_answer = 0;
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    poke16(kBlock + in_block(REC_ID), 0x0777);
    poke16(kBlock + in_block(OBJ_DRAW_FLAGS), 0x0F00);
    poke32(kBlock + (in_block(OBJ_LOCAL_POS) + 4), 0x01020304u);
    poke32(kBlock + in_block(OBJ_ALT_HEIGHT), 0xEEEEEEEEu);
    poke16(kBlock + in_block(OBJ_TARGET_ID), 0x0050);
    stub(kLinkQueue, [this](u32) {
      EXPECT_EQ(g::r(g::A3), kAcked);
      EXPECT_EQ(g::r(g::A2), 0u);
      // The word behind the argument is read during the call, so the checks see what was handed
      // over even if the routine reuses that memory later.
      messages.push_back({g::r(g::A0), g::r(g::A1), g::rd32(g::r(g::A1))});
      g::r(g::V0, u32(queue_answer));
    });
  }
  // w1 defaults to a junk word for the commands that are one word long. The script pointer is not
  // checked here, because a refused message leaves it in place; each test compares it with its own
  // expected value.
  bool go(u32 routine, u32 w0, u32 w1 = 0xDDDDDDDDu) {
    poke32(kCmd, w0);
    poke32(kCmd + 4, w1);
    g::r(g::A0, kBlock);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(ObjectSettingsTest, OperandCopies) {
  ASSERT_TRUE(go(kCopy270, 0xBEEF0011u));
  EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_REMOVAL)), 0xBEEF);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
  // The neighbouring byte is marked to show that the second copy stores one byte: of the operand
  // 0xBEEF only 0xEF is kept, and 0x99 survives.
  poke8(kBlock + in_block(OBJ_COUNTDOWN) + 1, 0x99);
  poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kCopy342, 0xBEEF0011u));
  EXPECT_EQ(g::rd8(kBlock + in_block(OBJ_COUNTDOWN)), 0xEF);
  EXPECT_EQ(g::rd8(kBlock + in_block(OBJ_COUNTDOWN) + 1), 0x99);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ObjectSettingsTest, ModeBitsAndHeight) {
  struct tcase {
    s16 mode;
    u16 before;
    u32 w;
    u32 flags;
    s32 queue;
    u16 after;
    u32 height;
    bool message;
    u32 next;
  };
  // Modes 0 to 3 turn the bits 0x30 into 0x10, 0, 0x20 and 0x30. A height word of -1 takes the
  // object's own second coordinate, 0x01020304, instead. The message depends on bit 0x20 as it
  // stands afterwards and not on the mode, so mode 7 sends from 0x0F20 but not from 0x0F10. Flag
  // 0x10 in place of 0x20 sends nothing, so the queue's -1 does not matter there. On a refusal the
  // bits and the height are already written, and the command runs again.
  const tcase cases[] = {
      {0, 0x0F20, 5, 0x20, 0, 0x0F10, 5, false, kCmd + 8},
      {1, 0x0F30, 5, 0x20, 0, 0x0F00, 5, false, kCmd + 8},
      {2, 0x0F10, 0xFFFFFFFFu, 0x20, 0, 0x0F20, 0x01020304u, true, kCmd + 8},
      {3, 0x0F00, 5, 0x20, 0, 0x0F30, 5, true, kCmd + 8},
      {7, 0x0F20, 5, 0x20, 0, 0x0F20, 5, true, kCmd + 8},
      {7, 0x0F10, 5, 0x20, 0, 0x0F10, 5, false, kCmd + 8},
      // Just past the table's modes 0-3 on either side: the bits stay.
      {4, 0x0F20, 5, 0x20, 0, 0x0F20, 5, true, kCmd + 8},
      {-1, 0x0F10, 5, 0x20, 0, 0x0F10, 5, false, kCmd + 8},
      {3, 0x0F00, 5, 0x10, -1, 0x0F30, 5, false, kCmd + 8},
      {2, 0x0F00, 5, 0x20, -1, 0x0F20, 5, true, kCmd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetUp();
    poke16(kBlock + in_block(OBJ_DRAW_FLAGS), c.before);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    queue_answer = c.queue;
    ASSERT_TRUE(go(kModeBits, u32(u16(c.mode)) << 16 | 0x44u, c.w));
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_DRAW_FLAGS)), c.after);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_ALT_HEIGHT)), c.height);
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0][0], kEncodeHeight);
      EXPECT_EQ(messages[0][1], kBlock);
    }
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
    TearDown();
  }
}

TEST_F(ObjectSettingsTest, FlagBitsAndSharedHalfword) {
  struct tcase {
    const char* what;
    u8 sw7, sw6;
    u32 p;
    u16 h;
    u32 flags;
    s32 queue;
    u16 after;
    u16 stored;
    bool message;
    u32 next, cont;
  };
  // A switch of 1 sets its bit, 0x80 for sw7 and 0x40 for sw6, so both take 0x0F00 to 0x0FC0; 2
  // and 9 change nothing. A pointer of -1 stands for the value 0xFFFF. A message goes out only if
  // the value differs from the stored 0x0050. After a refusal the old value must remain: with
  // 0x0060 already stored, the repeated command would find no difference and never send it. A
  // skipped object gets no change but the step to the next command, and even its continue pointer
  // stays.
  const tcase cases[] = {
      {"set both, new value", 1, 1, kHWord, 0x0060, 0x20, 0, 0x0FC0, 0x0060, true, kCmd + 8, kCmd},
      {"clear both, same value", 0, 0, kHWord, 0x0050, 0x20, 0, 0x0F00, 0x0050, false, kCmd + 8, kCmd},
      {"other switches leave", 2, 9, 0xFFFFFFFFu, 0, 0x20, 0, 0x0F00, 0xFFFF, true, kCmd + 8, kCmd},
      {"refused keeps old value", 1, 0, kHWord, 0x0060, 0x20, -1, 0x0F80, 0x0050, true, kCmd, kCmd},
      {"no sending", 0, 1, kHWord, 0x0060, 0x10, -1, 0x0F40, 0x0060, false, kCmd + 8, kCmd},
      {"skipped object", 1, 1, kHWord, 0x0060, 0x80000020u, 0, 0x0F00, 0x0050, false, kCmd + 8, 0xCCCCCCCCu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_CONT), 0xCCCCCCCCu);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke16(kHWord, c.h);
    queue_answer = c.queue;
    ASSERT_TRUE(go(kFlagBits, u32(c.sw7) << 24 | u32(c.sw6) << 16 | 0x45u, c.p));
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_DRAW_FLAGS)), c.after);
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_TARGET_ID)), c.stored);
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0][0], kEncodeShared);
      // The message carries the object's id, 0x0777, in the upper half and the new value in the
      // lower, so 0x0060 travels as 0x07770060.
      EXPECT_EQ(messages[0][2], 0x07770000u | (c.p == kHWord ? c.h : 0xFFFFu));
    }
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), c.cont);
    TearDown();
  }
}

TEST_F(ObjectSettingsTest, TurnValue) {
  struct tcase {
    s16 s;
    u32 flags;
    s32 queue;
    u16 stored;
    bool message;
    u32 next;
  };
  // The operand is doubled, 5 to 10, except that -1 stands for 0x4000, the same result as 0x2000.
  // There is no clamp at -0x4000: -0x2001 gives -0x4002, stored as 0xBFFE. The value is stored
  // even when the message is refused, which does no harm to the repeat, since it is worked out
  // from the operand again.
  const tcase cases[] = {
      {-1, 0x20, 0, 0x4000, true, kCmd + 4},      {0x2000, 0x20, 0, 0x4000, true, kCmd + 4},
      {-0x2001, 0x20, 0, 0xBFFE, true, kCmd + 4}, {5, 0x20, -1, 10, true, kCmd},
      {5, 0x10, -1, 10, false, kCmd + 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    queue_answer = c.queue;
    ASSERT_TRUE(go(kTurn, u32(u16(c.s)) << 16 | 0x46u));
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_TURN)), c.stored);
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0][0], kEncodeTurn);
      EXPECT_EQ(messages[0][1], kBlock);
    }
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
    TearDown();
  }
}

}  // namespace
