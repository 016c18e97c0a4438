/*
 * Runs two guest routines that fire short orders, made of a code and a tag without aim data. kPick
 * chooses a player from the target bits and moves the script counter on by 4; kTag2F always uses
 * code 2 and has no player to choose. Both arm the receiver if the chain has one, queue a message,
 * and step the sequence byte after an order is sent.
 */
#include "guest/target_decisions/tests/decision_test.h"

namespace {

constexpr u32 kPick = 0x800C2A40u, kTag2F = 0x800C565Cu;

class ShortAimOrdersTest : public DecisionTest {
 protected:
  void SetUp() override {
    DecisionTest::SetUp();
    // No test here writes a command at this address; they just compare how far the counter moves.
    poke32(obj + td::in_block(td::OBJ_SCRIPT_PC), 0x80210000u);
  }
  void call(u32 routine) {
    g::r(g::A0, obj);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(ShortAimOrdersTest, PickArmsTheChosenPlayersCodeAndSendsTheOther) {
  struct row {
    u32 local;
    u32 state0, state1;
    u16 bits;
    u32 coin;
    bool aims;
    u32 keep;
    int draws;
  };
  const u32 A = state_of(0), B = state_of(1);
  // Target bit 0x4 stands for player 0 and 0x8 for player 1. The coin is drawn when both qualify:
  // odd 1 keeps code 3, even 2 or 4 keeps code 4.
  const row rows[] = {
      {0, A, B, 0xC, 1, true, 3, 1},  {0, A, B, 0xC, 2, true, 4, 1},
      {1, A, B, 0xC, 4, true, 4, 1},  {1, A, B, 0x8, 0, true, 4, 0},
      {0, A, B, 0x4, 0, true, 3, 0},  {0, A & ~td::kPlayerBit, B, 0x4, 0, false, 0, 0},  // selection bit without bit 15
      {0, A, B, 0x3, 0, false, 0, 0},                                                    // no target-player bits
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    poke32(player(0) + td::PR_FLAGS, r.state0);
    poke32(player(1) + td::PR_FLAGS, r.state1);
    poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), r.bits);
    poke16(obj + td::in_block(td::OBJ_BOUND_INDEX), 99);  // the key plays no part here
    poke16(obj + td::in_block(td::REC_ID), 0x8001);
    poke8(obj + td::in_block(td::OBJ_AIM_SEQUENCE), 0x22);
    seeded = {r.coin};
    call(kPick);
    // Checked before the split on `aims`, because the counter moves on even if no player
    // qualifies.
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), 0x80210004u);
    EXPECT_EQ(count(td::kRandomByte), r.draws);
    if (r.aims) {
      EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 1u);
      EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), r.keep);
      // Id 0x8001 is sign-extended and shifted left by 8, then joined with sequence 0x22.
      EXPECT_EQ(peek32(rcv + td::PART_ORDER_TAG), 0xFF800122u);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].encoder, td::kEncodeShortB);
      EXPECT_EQ(sent[0].flags, td::kOrderFlags);
      // Codes 3 and 4 add up to 7, so the message names the counterpart of the code kept in the
      // receiver.
      EXPECT_EQ(sent[0].word(0), 7 - r.keep);
      EXPECT_EQ(sent[0].half(4), 0x8001u);
      EXPECT_EQ(sent[0].block[6], 0x22u);
      EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0x23u);
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0x22u);
    }
    TearDown();
  }
}

TEST_F(ShortAimOrdersTest, DisabledObjectOnlyMovesOn) {
  for (u32 routine : {kPick, kTag2F}) {
    SetUp();
    poke32(obj, 0x80000000u);
    call(routine);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0x40u);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), routine == kPick ? 0x80210004u : 0x80210000u);
    TearDown();
  }
}

TEST_F(ShortAimOrdersTest, Message2FArmsCodeTwoAndTheTag) {
  struct row {
    bool chain;
    u8 seq;
  };
  for (const row r : {row{true, 0x40}, row{false, 0xFF}}) {
    SetUp();
    // Clearing this halfword leaves the current record without a chain; the order fields stay 0,
    // yet the message is still queued.
    if (!r.chain) poke16(cur + 8, 0);
    fill(rcv + td::PART_ORDER_POINT, 24, 0x5A);
    poke8(obj + td::in_block(td::OBJ_AIM_SEQUENCE), r.seq);
    call(kTag2F);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), r.chain ? 1u : 0u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), r.chain ? 2u : 0u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_TAG), r.chain ? 0x00123400u | r.seq : 0u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_POINT), 0x5A5A5A5Au);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encoder, td::kEncode2F);
    EXPECT_EQ(sent[0].flags, td::kOrderFlags);
    EXPECT_EQ(sent[0].half(4), 0x1234u);
    EXPECT_EQ(sent[0].block[6], r.seq);
    // The cast matters for 0xFF: the sum is the int 256, while the stored byte wraps to 0.
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), u8(r.seq + 1));
    TearDown();
  }
}

}  // namespace
