// The player selector and the selected player's model: the selector values,
// the first call, the bookkeeping, and which cabinet draws.
#include "guest/player_record.h"
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"

using namespace swing_handlers;

namespace {

// Tests a routine that stores a selector byte and the object handler that reads it to decide
// whether this cabinet draws a model. The handler compares the selector with a flag word in each
// of the two player records and with the local player index. The fixture starts from a record past
// its first call, because a first call clears the selector and would hide the drawing rules.
constexpr u32 kSelect = 0x800D30D0u, kHandler = 0x800D3100u, kSelector = 0x802CECC8u;
const u32 kRec = object_pool::record(12);
const u32 kP0 = player_record::record(0), kP1 = player_record::record(1);

class SelectedPlayerModelTest : public GuestRoutineTest {
 protected:
  std::vector<u32> stack_words;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stack_words.clear();
    stub(prog::kObjectUpdate);
    // Arguments five to eight lie at sp + 16 to sp + 28 and are read during the call, while the
    // caller's frame is still in place.
    stub(prog::kModelDrawPrefixed, [this](u32) {
      for (u32 o = 16; o <= 28; o += 4) stack_words.push_back(g::rd32(g::r(g::SP) + o));
    });
    poke16(kRec + SWINGER_FIRST_RUN, 1);
    poke16(kRec + OBJ_MODEL, 0xFF85);
    // Nonzero, as the object update is skipped when this word is 0.
    poke32(kRec + REC_DESCRIPTOR, 1);
  }
  bool go() {
    g::r(g::A0, kRec);
    return run(kHandler);
  }
};

}  // namespace

TEST_F(SelectedPlayerModelTest, Selector) {
  // Only 1 and 2 are kept; the other values store 0. The 0x101 row shows that the whole word is
  // compared, since its low byte alone would pass as 1.
  const std::pair<u32, u8> cases[] = {{1, 1}, {2, 2}, {3, 0}, {0, 0}, {0xFFFFFFFFu, 0}, {0x101, 0}};
  for (auto [n, stored] : cases) {
    poke8(kSelector, 0x77);
    // The first two arguments hold valid selector values, so reading the wrong register would
    // store 1 or 2 where 0 is expected.
    g::r(g::A0, 1);
    g::r(g::A1, 2);
    g::r(g::A2, n);
    ASSERT_TRUE(run(kSelect));
    EXPECT_EQ(g::rd8(kSelector), stored) << n;
    EXPECT_EQ(g::r(g::V0), 1u);
  }
}

TEST_F(SelectedPlayerModelTest, WhichCabinetDraws) {
  // A record matches when its word has 0x8000 and the bit for the selector, 0x01000000 for 1 or
  // 0x02000000 for 2. The model is drawn when exactly one record matches and its index is the
  // local one. Selector 2 with the match in record 0 draws on cabinet 0, so the selector is not a
  // player index. Two matches draw on neither cabinet.
  struct Case {
    u8 selector;
    u32 word0, word1, local;
    bool draws;
  } cases[] = {
      {1, 0x01008000u, 0, 0, true},
      {1, 0x01008000u, 0, 1, false},
      {1, 0x01008000u, 0x01008000u, 0, false},
      {1, 0x01008000u, 0x01008000u, 1, false},
      {2, 0, 0x02008000u, 1, true},
      {2, 0, 0x02000000u, 1, false},
      {2, 0x02008000u, 0, 0, true},
      {2, 0x01008000u, 0, 0, false},
      {3, 0x03008000u, 0x03008000u, 0, false},
      {0, 0x03008000u, 0, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke8(kSelector, c.selector);
    poke32(kP0 + 880, c.word0);
    poke32(kP1 + 880, c.word1);
    poke32(player_record::kLocalIndex, c.local);
    ASSERT_TRUE(go());
    const auto d = calls_of(prog::kModelDrawPrefixed);
    ASSERT_EQ(d.size(), c.draws ? 1u : 0u) << int(c.selector) << " " << c.local;
    if (c.draws) {
      // The model halfword 0xFF85 arrives sign-extended.
      EXPECT_EQ(d[0].a[0], 0xFFFFFF85u);
      EXPECT_EQ(d[0].a[1], 0x110u);
      EXPECT_EQ(d[0].a[2], 0xE7u);
      EXPECT_EQ(d[0].a[3], 0xFFFFFC00u);
      EXPECT_EQ(stack_words, (std::vector<u32>{0, 0, 0, 0x400}));
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SelectedPlayerModelTest, FirstCallAndBookkeeping) {
  // First call: the mark, flag bits 1-2 and the selector cleared; nothing drawn.
  poke16(kRec + SWINGER_FIRST_RUN, 0);
  poke16(kRec + object_pool::REC_FLAGS, 0xFFFF);
  // With the local index 1 and this flag word, selector 2 would draw on a later call, so the empty
  // draw log below comes from the first call clearing it.
  poke8(kSelector, 2);
  poke32(kP1 + 880, 0x02008000u);
  poke32(player_record::kLocalIndex, 1);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(kRec + SWINGER_FIRST_RUN), 1u);
  EXPECT_EQ(peek16(kRec + object_pool::REC_FLAGS), 0xFFF9u);
  EXPECT_EQ(g::rd8(kSelector), 0u);
  EXPECT_TRUE(calls_of(prog::kModelDrawPrefixed).empty());

  // Unpaused, bit 0x00010000 of the state word is cleared, and bit 0x08000000 sets record flag
  // 0x8000 and stops the drawing. A pause holds all of this back: the last row keeps its word and
  // flags and still draws.
  struct Case {
    u16 pause, skip;
    u32 on, word;
    bool updated;
    u32 word_after;
    u16 flags_after;
    bool draws;
  } cases[] = {
      {0, 0, 1, 0x00010001u, true, 0x00000001u, 0, true},  {0, 3, 1, 0x00010001u, false, 0x00000001u, 0, true},
      {0, 0, 0, 0x00010001u, false, 0x00000001u, 0, true}, {0, 0, 1, 0x08010000u, true, 0x08000000u, 0x8000, false},
      {1, 3, 1, 0x08010000u, false, 0x08010000u, 0, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke8(kSelector, 1);
    poke32(kP0 + 880, 0x01008000u);
    poke16(prog::kPause, c.pause);
    poke16(kRec + OBJ_SKIP_UPDATE, c.skip);
    poke32(kRec + REC_DESCRIPTOR, c.on);
    poke32(kRec + OBJ_STATE_FLAGS, c.word);
    ASSERT_TRUE(go());
    EXPECT_EQ(calls_of(prog::kObjectUpdate).size(), c.updated ? 1u : 0u);
    if (c.updated) {
      EXPECT_EQ(calls_of(prog::kObjectUpdate)[0].a[0], kRec + 24);
    }
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.word_after);
    // A skip value is used up in one unpaused call, whatever its size: 3 goes straight to 0, not
    // to 2.
    EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), c.pause ? c.skip : 0u);
    EXPECT_EQ(peek16(kRec + object_pool::REC_FLAGS), c.flags_after);
    EXPECT_EQ(calls_of(prog::kModelDrawPrefixed).size(), c.draws ? 1u : 0u);
    TearDown();
  }
}
