/*
 * Runs two script command handlers, a long form with 24-byte commands and a short form with 8-byte
 * ones, and checks the orders they fire. The script counter selects the command; a wait that has
 * run out moves the counter on and fires, while an action command fires its own data in place.
 * Each order is armed in the receiver `rcv` and queued as a message with the mirrored code, both
 * stamped with the object's id and a sequence byte that then steps by one.
 */
#include "guest/target_decisions/tests/decision_test.h"

namespace {

constexpr u32 kScript = 0x80210000u;
constexpr u32 kLongForm = 0x800C1290u, kShortForm = 0x800C25B8u;

class ScriptedAimOrdersTest : public DecisionTest {
 protected:
  void SetUp() override {
    DecisionTest::SetUp();
    poke32(obj + td::in_block(td::OBJ_SCRIPT_PC), kScript);
  }
  // A 24-byte command: a wait of `count` frames when `wait`, else an action
  // command firing at step `count`; its aim data tells it apart by `tag`.
  void long_command(u32 at, bool wait, s16 count, u32 tag) {
    poke32(at, u32(u16(count)) << 16 | 0x0013);
    poke32(at + 4, wait ? 0xFFFFFFFFu : 0xC1D20077u + tag * 0x01010000u);
    for (u32 j = 0; j < 4; ++j) poke32(at + 8 + 4 * j, 0x00ABCD00u + tag * 0x10 + j);
  }
  void fire(u32 handler) {
    g::r(g::A0, obj);
    ASSERT_TRUE(run(handler));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(ScriptedAimOrdersTest, LongFormSendsTheMirroredOrderOfTheNextCommandAfterAWait) {
  struct row {
    u32 local;
    bool p0, p1;
    u32 keep, send;
  };
  // The local index changes nothing here. One admitted player gives code 3 or 4 with the opposite
  // one sent; two give code 2 on both sides, without a coin toss.
  const row rows[] = {
      {0, true, false, 3, 4}, {1, true, false, 3, 4}, {0, false, true, 4, 3},
      {1, false, true, 4, 3}, {0, true, true, 2, 2},  {1, true, true, 2, 2},
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    // This replaces the whole flag word, so the player loses the bits that admit it as a target.
    if (!r.p0) poke32(player(0) + td::PR_FLAGS, td::kPlayer1Bit);
    if (!r.p1) poke32(player(1) + td::PR_FLAGS, td::kPlayer2Bit);
    // A count of 0 runs out on the first call, so the order must carry the data of the command 24
    // bytes further on.
    long_command(kScript, true, 0, 0);
    long_command(kScript + 24, false, 1, 1);
    fire(kLongForm);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript + 24);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_CONT)), kScript + 24);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 1u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), r.keep);
    // The tag is the id 0x1234 shifted left by 8 with the sequence byte 0x40 below it.
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_TAG), 0x00123440u);
    EXPECT_EQ(rcv_point(), (std::array<u32, 3>{0x00ABCD10u, 0x00ABCD11u, 0x00ABCD12u}));
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_PARAM), 0x00ABCD13u);
    EXPECT_EQ(peek16(rcv + td::PART_ORDER_CODE_A), 0xC2u);
    EXPECT_EQ(peek16(rcv + td::PART_ORDER_CODE_B), 0xD3u);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encoder, td::kEncodeOrder);
    EXPECT_EQ(sent[0].flags, td::kOrderFlags);
    EXPECT_EQ(sent[0].word(0), r.send);
    EXPECT_EQ(block_point(sent[0]), rcv_point());
    EXPECT_EQ(sent[0].word(16), 0x00ABCD13u);
    EXPECT_EQ(sent[0].half(20), 0xC2u);
    EXPECT_EQ(sent[0].half(22), 0xD3u);
    EXPECT_EQ(sent[0].half(24), 0x1234u);
    EXPECT_EQ(sent[0].block[26], 0x40u);
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0x41u);
    EXPECT_EQ(count(td::kRandomByte), 0);
    TearDown();
  }
}

TEST_F(ScriptedAimOrdersTest, NothingFiredWithoutAPlayerOrWithTheObjectDisabled) {
  for (int c = 0; c < 3; ++c) {
    SetUp();
    if (c == 0) poke32(obj, 0x80000000u);
    if (c == 1) poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), 0);
    if (c == 2) poke16(obj + td::in_block(td::OBJ_BOUND_INDEX), 5);  // key 5: no focus matches
    for (u32 handler : {kLongForm, kShortForm}) {
      // The handler moves the counter on even when nothing is fired, so it must be put back before
      // the second handler runs.
      poke32(obj + td::in_block(td::OBJ_SCRIPT_PC), kScript);
      long_command(kScript, true, 0, 0);
      fire(handler);
      EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript + (handler == kLongForm ? 24u : 8u));
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0x40u);
    EXPECT_EQ(count(td::kRandomByte), 0);
    TearDown();
  }
}

TEST_F(ScriptedAimOrdersTest, ActionCommandFiresItsOwnDataWithoutMovingOn) {
  long_command(kScript, false, 1, 2);
  poke16(obj + td::in_block(td::REC_ID), 0x8001);
  // The message carries the old value 0xFF, and the byte then wraps to 0.
  poke8(obj + td::in_block(td::OBJ_AIM_SEQUENCE), 0xFF);
  poke16(cur + 8, 0);  // no chain: the order is still sent
  fire(kLongForm);
  EXPECT_EQ(count(td::kActionHelper), 1);
  EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript);
  EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].word(4), 0x00ABCD20u);
  EXPECT_EQ(sent[0].half(20), 0xC3u);
  EXPECT_EQ(sent[0].half(24), 0x8001u);
  EXPECT_EQ(sent[0].block[26], 0xFFu);
  EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0u);

  TearDown();
  SetUp();
  long_command(kScript, false, 1, 2);
  poke16(obj + td::in_block(td::REC_ID), 0x8001);
  poke8(obj + td::in_block(td::OBJ_AIM_SEQUENCE), 0x22);
  fire(kLongForm);
  // The id is sign-extended before the shift: 0x8001 becomes 0xFFFF8001, then 0xFF800100, and 0x22
  // fills the low byte. The message holds the plain halfword 0x8001.
  EXPECT_EQ(peek32(rcv + td::PART_ORDER_TAG), 0xFF800122u);
}

TEST_F(ScriptedAimOrdersTest, ShortFormSendsTheCodeAndTagAlone) {
  struct row {
    u32 local;
    bool p0, p1;
    u32 coin;
    u32 keep, send;
    int draws;
  };
  // With both players admitted an odd coin picks player 0 and an even one player 1. In the last
  // two rows the coin would pick the absent player, which shows that it is not consulted.
  const row rows[] = {
      {0, true, true, 1, 3, 4, 1}, {1, true, true, 1, 3, 4, 1},  {0, true, true, 2, 4, 3, 1},
      {1, true, true, 0, 4, 3, 1}, {1, true, false, 0, 3, 4, 0}, {0, false, true, 1, 4, 3, 0},
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    if (!r.p0) poke32(player(0) + td::PR_FLAGS, td::kPlayer1Bit);
    if (!r.p1) poke32(player(1) + td::PR_FLAGS, td::kPlayer2Bit);
    seeded = {r.coin};
    // The short form writes code and tag but neither parameter nor code B, so the 0x5A pattern
    // must survive in those fields.
    fill(rcv + td::PART_ORDER_POINT, 24, 0x5A);  // an earlier order's fields stay
    poke32(kScript, 0x00000013u);
    poke32(kScript + 4, 0xFFFFFFFFu);
    fire(kShortForm);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript + 8);
    EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_CONT)), kScript + 8);
    EXPECT_EQ(count(td::kRandomByte), r.draws);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 1u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), r.keep);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_TAG), 0x00123440u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_PARAM), 0x5A5A5A5Au);
    EXPECT_EQ(peek16(rcv + td::PART_ORDER_CODE_B), 0x5A5Au);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encoder, td::kEncodeShort);
    EXPECT_EQ(sent[0].flags, td::kOrderFlags);
    EXPECT_EQ(sent[0].word(0), r.send);
    EXPECT_EQ(sent[0].half(4), 0x1234u);
    EXPECT_EQ(sent[0].block[6], 0x40u);
    EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0x41u);
    TearDown();
  }
}

}  // namespace
