/*
 * Runs the guest routine at 0x800C3F68, which takes the object in A0 and a selection mask in A1,
 * and checks whom it aims at. An aim has two halves that must agree: an order written into the
 * receiver record `rcv`, and a queued message captured in `sent` with the mirrored code. The
 * message does not depend on a receiver being found.
 */
#include "guest/target_decisions/tests/decision_test.h"

namespace {

constexpr u32 kFocusAim = 0x800C3F68u;

class PlayerFocusAimTest : public DecisionTest {
 protected:
  void call(u32 mode) {
    g::r(g::A0, obj);
    g::r(g::A1, mode);
    ASSERT_TRUE(run(kFocusAim));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(PlayerFocusAimTest, OnlyASinglePlayerMatchIsAimedAt) {
  // Both values mean no aim: NONE expects no kEmptyDecision call, QUIET expects exactly one. They
  // are negative so that `target >= 0` can separate them from player numbers.
  enum { NONE = -1, QUIET = -2 };
  struct row {
    u32 mode;
    u16 bits, key;
    u32 state0, state1;
    int target;
  };
  const u32 A = state_of(0), B = state_of(1);
  // Modes 1 to 3 match with the draw bits at 0, so those bits matter just for higher modes: mode 4
  // with bits 0x8 reaches player 1. A key other than 0xFFFF must equal a player's focus, which is
  // how key 20 narrows mode 3 to player 0.
  const row rows[] = {
      {1, 0, 0xFFFF, A, B, 0},       {2, 0, 0xFFFF, A, B, 1},
      {3, 0, 0xFFFF, A, B, NONE},  // both match: nothing at all
      {4, 0x8, 0xFFFF, A, B, 1},   // a higher bit: the target-player bits
      {8, 0x3, 0xFFFF, A, B, QUIET}, {0, 0xC, 0xFFFF, A, B, QUIET},
      {1, 0, 0xFFFF, B, A, 1},  // M tested against each player's word
      {1, 0, 0xFFFF, A, A, NONE},    {1, 0, 0xFFFF, A & ~td::kPlayerBit, A, 1},
      {3, 0, 20, A, B, 0},  // key 20 equals player 0's focus
      {3, 0, 5, A, B, QUIET},
  };
  for (const auto& r : rows) {
    SetUp();
    poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), r.bits);
    poke16(obj + td::in_block(td::OBJ_BOUND_INDEX), r.key);
    poke32(player(0) + td::PR_FLAGS, r.state0);
    poke32(player(1) + td::PR_FLAGS, r.state1);
    call(r.mode);
    if (r.target >= 0) {
      ASSERT_EQ(sent.size(), 1u) << r.mode;
      EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), 3u + u32(r.target));
      EXPECT_EQ(block_point(sent[0]), position_of(u32(r.target)));
    } else {
      EXPECT_TRUE(sent.empty()) << r.mode;
    }
    EXPECT_EQ(count(td::kEmptyDecision), r.target == QUIET ? 1 : 0) << r.mode;
    TearDown();
  }
}

TEST_F(PlayerFocusAimTest, PlayerAimMirrorsCodesAndIndexes) {
  struct row {
    u32 local, target;
    bool other_bit;
    u32 keep_code, keep_word, send_code, send_index;
  };
  // The kept code is 3 + target and the sent code 7 minus that. When the target is the local
  // player the indexes are 2 kept and 4 sent. For the other player they are 3 and 4, or 4 and 2
  // once kLinkDrivenBit is set.
  const row rows[] = {
      {0, 0, false, 3, 2, 4, 4}, {1, 1, true, 4, 2, 3, 4}, {0, 1, true, 4, 4, 3, 2},
      {0, 1, false, 4, 3, 3, 4}, {1, 0, true, 3, 4, 4, 2},
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    if (r.other_bit) poke32(player(r.target) + td::PR_FLAGS, state_of(r.target) | td::kLinkDrivenBit);
    call(r.target + 1);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 1u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), r.keep_code);
    EXPECT_EQ(rcv_point(), position_of(r.target));
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_WORD), aim_word_value(r.keep_word));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encoder, td::kEncodeAction);
    EXPECT_EQ(sent[0].flags, td::kAimFlags);
    EXPECT_EQ(sent[0].word(0), r.send_code);
    EXPECT_EQ(block_point(sent[0]), position_of(r.target));
    EXPECT_EQ(sent[0].half(16), r.send_index);
    EXPECT_EQ(sent[0].half(18), 0x1234u);
    TearDown();
  }
}

TEST_F(PlayerFocusAimTest, DisabledObjectOrNoReceiver) {
  poke32(obj, 0x80000000u);
  call(1);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);

  TearDown();
  SetUp();
  // With no record after the current one the chain search finds no receiver, so the message goes
  // out but no order is armed.
  link(kCur, -1, 1, 1);  // the last record of the list
  call(2);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
}

}  // namespace
