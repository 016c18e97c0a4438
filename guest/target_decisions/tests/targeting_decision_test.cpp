#include <cmath>
#include <limits>

#include "guest/target_decisions/tests/decision_test.h"
#include "guest/testing/pool_bounds.h"

namespace {

class TargetingDecisionTest : public DecisionTest {
 protected:
  u32 decide(u32 selector, u32 chance) {
    g::r(g::A0, selector);
    g::r(g::A1, obj);
    g::r(g::A2, chance);
    EXPECT_TRUE(run(td::kTargetDecision));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

TEST_F(TargetingDecisionTest, ChainSearchFindsTheFirstUsableReceiverOfTheChain) {
  struct layout {
    const char* name;
    void (*edit)();
    s32 expected;
  };
  const layout cases[] = {
      {"kind 1 and an unusable kind 2 are passed over", [] {}, 13},
      {"current record opens no chain", [] { g::wr16(object_pool::record(10) + 8, 0); }, -1},
      {"current record is the last", [] { g::wr16(object_pool::record(10) + 6, 0xFFFF); }, -2},
      {"another kind first", [] { g::wr16(object_pool::record(11) + 10, 3); }, -3},
      {"kind 0 first", [] { g::wr16(object_pool::record(11) + 10, 0); }, -3},
      {"next chain start first", [] { g::wr32(object_pool::record(13) + 88, 0); }, -2},
      {"end of the list first", [] { g::wr16(object_pool::record(12) + 6, 0x8000); }, -2},
      // An index past the pool ends the walk like the list's end; the
      // pool's last record is walked like any other.
      {"index 400 first, a receiver's copy there",
       [] {
         pool_bounds::copy_record(13, 400);
         g::wr16(object_pool::record(12) + 6, 400);
       },
       -2},
      {"index 0x7FFF first", [] { g::wr16(object_pool::record(12) + 6, 0x7FFF); }, -2},
      {"the receiver at 399",
       [] {
         pool_bounds::copy_record(13, 399);
         g::wr16(object_pool::record(12) + 6, 399);
       },
       399},
  };
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::fill_past_pool();
    c.edit();
    EXPECT_EQ(td::chain_search(), c.expected) << c.name;
    TearDown();
  }
}

TEST_F(TargetingDecisionTest, NoDecisionWithoutAnAdmittedPlayer) {
  struct row {
    u32 flags, selector;
    u16 target_bits, key;
    bool quiet;
  };
  const row rows[] = {
      {0x80000000u, 0xFFFFFFFFu, 0xC, 0xFFFF, false},  // disabled: nothing at all
      {0, 0, 0xC, 0xFFFF, true},                       // selector 0 selects nobody
      {0, 0xFFFFFFFFu, 0x3, 0xFFFF, true},             // target-player bits clear
      {0, 0xFFFFFFFFu, 0xC, 5, true},                  // key 5 matches no focus index
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(obj, r.flags);
    poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), r.target_bits);
    poke16(obj + td::in_block(td::OBJ_BOUND_INDEX), r.key);
    EXPECT_EQ(decide(r.selector, 0x7F00), 0u);
    if (r.quiet) {
      ASSERT_EQ(called_addrs(), (std::vector<u32>{td::kEmptyDecision}));
      EXPECT_EQ(calls()[0].a[0], td::kNoTargetText);
    } else {
      EXPECT_TRUE(calls().empty());
    }
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
    TearDown();
  }
}

TEST_F(TargetingDecisionTest, TargetFromSelectionKeyPreferenceAndCoin) {
  struct row {
    u32 selector;
    u16 key;
    u32 state0, state1;
    u32 coin;
    u32 result;
    int coin_draws;
  };
  const u32 A = state_of(0), B = state_of(1);
  const row rows[] = {
      {1, 0xFFFF, A, B, 0, 1, 0},                        // selector bit 0: player 0
      {2, 0xFFFF, A, B, 0, 2, 0},                        // selector bit 1: player 1
      {1, 0xFFFF, B, A, 0, 2, 0},                        // the bit is tested on each player's word
      {0xFFFFFFFFu, 21, A, B, 0, 2, 0},                  // key 21 equals player 1's focus
      {3, 0xFFFF, A & ~td::kPlayerBit, B, 0, 2, 0},      // player 0 may not be aimed at
      {3, 0xFFFF, A, B | td::kOpenToShotsBit, 1, 2, 0},  // the preferred one, no toss
      {3, 0xFFFF, A | td::kOpenToShotsBit, B, 0, 1, 0},
      {3, 0xFFFF, A, B, 1, 1, 1},                // neither preferred: odd byte player 0
      {3, 0xFFFF, A, B, 2, 2, 1},                // even byte player 1
      {3, 0xFFFF, A | 0x40, B | 0x40, 3, 1, 1},  // both preferred: the toss
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player(0) + td::PR_FLAGS, r.state0);
    poke32(player(1) + td::PR_FLAGS, r.state1);
    poke16(obj + td::in_block(td::OBJ_BOUND_INDEX), r.key);
    seeded = {r.coin};
    EXPECT_EQ(decide(r.selector, 0), r.result) << r.selector << " " << r.state0 << " " << r.state1;
    EXPECT_EQ(count(td::kRandomByte), r.coin_draws);
    EXPECT_EQ(count(td::kRandomByteB), 1);
    TearDown();
  }
}

TEST_F(TargetingDecisionTest, VariantDrawnFromTheChanceWord) {
  struct row {
    u32 chance, byte;
    float scale;
    u8 setting;
    int variant;
    u32 fpe = 0;  // the conversion's report of a NaN
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const row rows[] = {
      {0x7F00, 0x00, 0.0f, 0, 2},     // high chance 127 is never scaled
      {0x007F, 0x00, 1.0f, 0, 1},     // low chance 127 beats every threshold
      {0x0000, 0x7F, 1.0f, 0, 0},     // chance word 0: variant 0 even at threshold 0
      {0x4000, 0x5F, 0.5f, 0, 2},     // 64 x 0.5 = 32 >= 32
      {0x4000, 0x5E, 0.5f, 0, 0},     // 32 < 33
      {0x8040, 0x3F, 1.0f, 0, 1},     // bit 15 takes no part: low 64 >= 64
      {0x407F, 0x40, -1.0f, 0, 1},    // scaled high chance -64: sum 63 >= 63
      {0x407F, 0x3F, -1.0f, 0, 0},    // 63 < 64
      {0x3000, 0x9F, 2.0f, 0x0D, 2},  // setting byte 13 picks scale 5; byte bit 7 ignored
      {0x107F, 0x7F, nan, 0, 0, 1},   // NaN: -2^31 plus 127 stays negative
      {0x7E00, 0x3F, 0.5f, 0, 0},     // high chance 126 is scaled: 63 < 64
      {0x4000, 0xDE, 0.5f, 0, 0},     // bit 7 ignored: 32 < 33 still
      {0x4000, 0x15E, 0.5f, 0, 0},    // bit 8 ignored as well
  };
  for (const auto& r : rows) {
    SetUp();
    expect_reports(0, 0, r.fpe);
    poke8(td::kLinkSetting, r.setting);
    pokef(td::kChanceScales + 4 * (r.setting & 7u), r.scale);
    poke32(player(0) + td::PR_STATE, 1);
    counter = {r.byte};
    EXPECT_EQ(decide(1, r.chance), 1u);
    const u32 codes[3] = {5, 7, 3};
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), codes[r.variant]) << std::hex << r.chance << " " << r.byte;
    TearDown();
  }
}

TEST_F(TargetingDecisionTest, AimAndMessageMirrorEachOther) {
  struct row {
    u32 local, target, chance, block_sel, other_bit;
    u32 keep_code, keep_index, send_code, send_index;
    u32 point_routine;  // 0: the target's position block
  };
  const row rows[] = {
      {0, 0, 0x0000, 0, 0, 5, 0, 6, 6, td::kAimNear},
      {1, 1, 0x0000, 0, 0, 6, 0, 5, 6, td::kAimNear},
      {0, 1, 0x0000, 0, 0, 6, 6, 5, 0, td::kAimNear},
      {1, 0, 0x007F, 0, 0, 7, 6, 8, 0, td::kAimClose},
      {0, 1, 0x007F, 0, 0, 8, 6, 7, 0, td::kAimClose},
      {0, 0, 0x7F00, 1, 0, 3, 2, 4, 4, 0},
      {0, 1, 0x7F00, 1, 1, 4, 4, 3, 2, 0},
      {0, 1, 0x7F00, 1, 0, 4, 3, 3, 4, 0},
      {1, 0, 0x7F00, 1, 1, 3, 4, 4, 2, 0},
      {0, 0, 0x7F00, 0, 0, 7, 0, 8, 6, td::kAimClose},
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    poke32(player(r.target) + td::PR_STATE, r.block_sel);
    poke32(player(r.target) + td::PR_FLAGS, state_of(r.target) | (r.other_bit ? u32(td::kLinkDrivenBit) : 0u));
    counter = {0x00};
    EXPECT_EQ(decide(r.target + 1, r.chance), r.target + 1);
    const auto pt = r.point_routine ? point_of(r.point_routine, r.target) : position_of(r.target);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 1u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), r.keep_code);
    EXPECT_EQ(rcv_point(), pt);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_WORD), aim_word_value(r.keep_index));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encoder, td::kEncodeAction);
    EXPECT_EQ(sent[0].flags, td::kAimFlags);
    EXPECT_EQ(sent[0].word(0), r.send_code);
    EXPECT_EQ(block_point(sent[0]), pt);
    EXPECT_EQ(sent[0].half(16), r.send_index);
    EXPECT_EQ(sent[0].half(18), 0x1234u);
    EXPECT_EQ(count(td::kAimNear) + count(td::kAimClose), r.point_routine ? 1 : 0);
    if (r.point_routine) {
      EXPECT_EQ(calls_of(r.point_routine)[0].a[0], player(r.target));
    }
    TearDown();
  }
}

TEST_F(TargetingDecisionTest, MessageQueuedWithoutReceiverAndNothingAfterTheRecheck) {
  fill(rcv + 100, 440, 0xEE);
  poke16(cur + 8, 0);  // no chain
  EXPECT_EQ(decide(2, 0), 2u);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), 0xEEEEEEEEu);
  EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0xEEEEu);

  TearDown();
  SetUp();
  // Bit 31 found set once the variant is drawn: target number, no aim.
  stub(td::kRandomByteB, [this](u32) {
    poke32(obj, 0x80000000u);
    g::r(g::V0, 0);
  });
  EXPECT_EQ(decide(1, 0), 1u);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(count(td::kAimNear), 0);
  EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
}

// What the chain search charges, from its steps: 4 after the current
// record's flags, 1 after its next index; on each pass 2 at its head, 4 once
// the index is in the pool, 3 after the kind is read, 2 more before a part's
// routine word is tested, and 2 when the pass goes on to the next index. The
// chain of the fixture: 11 (kind 1), 12 (a part, routine 0), 13 (a part,
// routine 5), 14 (the next chain's start).
TEST_F(TargetingDecisionTest, ChainSearchChargesEachStep) {
  struct tcase {
    const char* what;
    void (*edit)();
    s32 want, charged;
  };
  const tcase cases[] = {
      {"current record opens no chain", [] { g::wr16(object_pool::record(10) + object_pool::REC_FLAGS, 0); }, -1, 4},
      {"the receiver 13 on the third pass", [] {}, 13, 4 + 1 + (2 + 4 + 3 + 2) + (2 + 4 + 3 + 2 + 2) + (2 + 4 + 3 + 2)},
      {"part 12 with a routine on the second pass",
       [] { g::wr32(object_pool::record(12) + td::PART_ROUTINE, 0x10000u); }, 12,
       4 + 1 + (2 + 4 + 3 + 2) + (2 + 4 + 3 + 2)},
      {"no routine: the next chain's start", [] { g::wr32(object_pool::record(13) + td::PART_ROUTINE, 0); }, -2,
       4 + 1 + (2 + 4 + 3 + 2) + (2 + 4 + 3 + 2 + 2) * 2 + (2 + 4)},
      {"no routine: the end marker",
       [] {
         g::wr32(object_pool::record(13) + td::PART_ROUTINE, 0);
         g::wr16(object_pool::record(13) + object_pool::REC_NEXT, 0xFFFF);
       },
       -2, 4 + 1 + (2 + 4 + 3 + 2) + (2 + 4 + 3 + 2 + 2) * 2 + 2},
      {"another kind at 12", [] { g::wr16(object_pool::record(12) + object_pool::REC_KIND, 3); }, -3,
       4 + 1 + (2 + 4 + 3 + 2) + (2 + 4 + 3)},
      {"the current record's next index 400", [] { g::wr16(object_pool::record(10) + object_pool::REC_NEXT, 400); }, -2,
       4 + 1 + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.edit();
    kq_budget = 1 << 20;
    EXPECT_EQ(td::chain_search(), c.want);
    EXPECT_EQ((1 << 20) - kq_budget, c.charged);
    TearDown();
  }
}

}  // namespace
