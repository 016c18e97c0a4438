// The activation test over flags and keys, and the two activation commands
// that hold the script until the object is taken up.
#include "guest/script_commands/tests/script_test.h"

using namespace script_commands;

namespace {

constexpr u32 kTest = 0x800BA278u, kActivateNow = 0x800BA330u, kActivateOnKey = 0x800BA3C8u;
constexpr u32 kParams = 0x80210000u;

// Here the action helper's stub has no effect, so a change to the repeat count comes from the
// command itself.
class ActivationTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    stub(kEmptyMessage);
    stub(kActionHelper);
    // This cabinet is player 1; player 0's key differs to catch the wrong record.
    g::wr32(player_record::kLocalIndex, 1);
    g::wr32(player_record::record(0) + PR_NODE, kParams + 0x100);
    g::wr32(player_record::record(1) + PR_NODE, kParams);
    g::wr16(kParams + 0x10A, 0x0042);
  }
  // Sets the halfword that the shared player_key() reads through record 1; inside the fixture this
  // setter hides that function.
  void player_key(u16 k) { g::wr16(kParams + 10, k); }
};

TEST_F(ActivationTest, TestActivatesOnlyRemoteObjectsByKeyOrForce) {
  struct c_t {
    u32 flags;
    s16 key;
    u16 player;
    u32 v0;
    u32 after;
    bool notice;
  };
  // Activation sets bit 0 and needs the remote bit: 0x10000000 alone does nothing, while
  // 0x90000000 activates even with key -1. The object's key is signed and the player's unsigned,
  // so 0x8000 on both sides is -32768 against 32768 and does not match. An object already active
  // returns 1, or returns 0 and sends the notice when 0x1000000 is set.
  const c_t cases[] = {
      {0x1, 0x42, 0x42, 1, 0x1, false},
      {0x1000001, 0x42, 0x42, 0, 0x1000001, true},
      {0x10000000, 0x42, 0x42, 0, 0x10000000, false},  // not remote
      {0x90000000u, -1, 0x42, 0, 0x90000001u, false},  // forced
      {0x80000000u, 0x42, 0x42, 0, 0x80000001u, false},
      {0x80000000u, 0x43, 0x42, 0, 0x80000000u, false},
      {0x80000000u, -1, 0xFFFF, 0, 0x80000000u, false},           // -1 never matches
      {0x80000000u, s16(0x8000), 0x8000, 0, 0x80000000u, false},  // nor a negative key
  };
  for (const auto& c : cases) {
    SetUp();
    set_flags(self, c.flags);
    g::wr16(self + in_block(OBJ_EXTRA_ANNOUNCE), u16(c.key));
    player_key(c.player);
    // A junk value in V0 shows that the routine writes its result on every path, zero included.
    g::r(g::V0, 0x77);
    ASSERT_TRUE(go(kTest));
    EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << c.flags << " " << c.key;
    EXPECT_EQ(flags(self), c.after) << std::hex << c.flags << " " << c.key;
    EXPECT_EQ(calls_of(kEmptyMessage).size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(calls_of(kEmptyMessage)[0].a[0], kNoticeText);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The high half of the first word is the signed announce value (0xFFF1 = -15), and the low half of
// the second is the action number, so 0xABCD0123 starts 0x0123.
TEST_F(ActivationTest, ActivateNowHoldsUntilTakenUpThenStartsTheAction) {
  cmd_words({0xFFF10007u, 0xABCD0123u});
  g::wr8(self + in_block(OBJ_COUNTDOWNS), 0xFF);
  g::wr16(self + in_block(OBJ_ACTION_REPEATS), 9);
  g::r(g::S0, 0x5150);
  ASSERT_TRUE(go(kActivateNow));
  EXPECT_EQ(cmd_ptr(), kCmd);
  EXPECT_EQ(flags(self), 1u);
  // 0xFF becomes 0x5F: bits 7 and 5 are cleared and the others kept.
  EXPECT_EQ(g::rd8(self + in_block(OBJ_COUNTDOWNS)), 0x5F);
  EXPECT_EQ(g::rds16(self + in_block(OBJ_ANNOUNCE)), -15);
  // The continuation is the command itself, so a held script comes back to this same command.
  EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd);
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(g::rd16(self + in_block(OBJ_ACTION_REPEATS)), 9);

  // No new set-up here: the second run continues from the held state, with only the flags
  // replaced.
  set_flags(self, SF_ACTIVATED);
  ASSERT_TRUE(go(kActivateNow));
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
  ASSERT_EQ(calls_of(kActionHelper).size(), 1u);
  const auto a = calls_of(kActionHelper)[0];
  EXPECT_EQ((std::vector<u32>{a.a[0], a.a[1], a.a[2], a.a[3]}), (std::vector<u32>{0x0123, 1, 0, self}));
  EXPECT_EQ(g::rd16(self + in_block(OBJ_ACTION_REPEATS)), 0);
  EXPECT_EQ(g::r(g::S0), 0x5150u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  // An action half of 0xFFFF means no action: the helper is not called, yet the repeat count is
  // cleared and the script moves on.
  cmd_words({0x00010007u, 0xFFFFFFFFu});
  set_flags(self, SF_ACTIVATED);
  g::wr16(self + in_block(OBJ_ACTION_REPEATS), 9);
  ASSERT_TRUE(go(kActivateNow));
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(g::rd16(self + in_block(OBJ_ACTION_REPEATS)), 0);
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
}

TEST_F(ActivationTest, ActivateOnKeyMatch) {
  struct c_t {
    u32 key_word;
    u16 player;
    u32 flags;
    u32 after;
    u8 countdown;
    u32 advance;
  };
  // Only the low half of the key word counts, so 0xFFFF0042 matches 0x42. A match sets bit 0 and
  // clears the countdown bits; a mismatch touches neither, even on an active object. The pointer
  // moves by 8 only once SF_ACTIVATED is set.
  const c_t cases[] = {
      {0xFFFF0042u, 0x42, 0, 1, 0x5F, 0},
      {0x00000043u, 0x42, 0, 0, 0xFF, 0},
      {0x00000043u, 0x42, 1, 1, 0xFF, 0},    // stays active
      {0x00008000u, 0x8000, 0, 0, 0xFF, 0},  // a negative key never matches
      {0x00000042u, 0x42, SF_ACTIVATED, SF_ACTIVATED | 1, 0x5F, 8},
  };
  for (const auto& c : cases) {
    SetUp();
    cmd_words({0x00050009u, c.key_word});
    player_key(c.player);
    set_flags(self, c.flags);
    g::wr8(self + in_block(OBJ_COUNTDOWNS), 0xFF);
    ASSERT_TRUE(go(kActivateOnKey));
    EXPECT_EQ(flags(self), c.after) << std::hex << c.key_word;
    EXPECT_EQ(g::rd8(self + in_block(OBJ_COUNTDOWNS)), c.countdown) << std::hex << c.key_word;
    EXPECT_EQ(cmd_ptr(), kCmd + c.advance);
    // The key, the announce value and the continuation are stored whether or not the key matches.
    EXPECT_EQ(g::rd16(self + in_block(OBJ_EXTRA_ANNOUNCE)), u16(c.key_word));
    EXPECT_EQ(g::rd16(self + in_block(OBJ_ANNOUNCE)), 5);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd);
  }
}

}  // namespace
