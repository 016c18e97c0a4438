// The players an object's draw flags select: the draw-flag bits to player
// bits, the records that answer (kPlayerBit needed, the bound object's index
// compared unless it is -1), and the one answering record.
#include <gtest/gtest.h>

#include "guest/object_pool/player_selection.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace object_pool;
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;
using player_record::kPlayerBit;
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

class PlayerSelectionTest : public GuestRoutineTest {};

// selection_mask is checked from its argument alone, with no record laid in memory. Bit 2 of the
// draw word gives kPlayer1Bit and bit 3 gives kPlayer2Bit, independently: 0xFFFB lacks bit 2 but
// has bit 3, so it gives kPlayer2Bit.
TEST_F(PlayerSelectionTest, DrawFlagBitsSelectPlayerBits) {
  struct row {
    u32 draw, mask;
  };
  const row rows[] = {
      {0x0000, 0},
      {0x0004, kPlayer1Bit},
      {0x0008, kPlayer2Bit},
      {0x000C, kPlayer1Bit | kPlayer2Bit},
      {0xFFF3, 0},  // every other bit selects nothing
      {0xFFF7, kPlayer1Bit},
      {0xFFFB, kPlayer2Bit},
      {0x0084, kPlayer1Bit},      // the aiming bit beside it changes nothing
      {0x00030004, kPlayer1Bit},  // bits above the halfword neither
  };
  for (const row& r : rows) EXPECT_EQ(selection_mask(r.draw), r.mask) << std::hex << r.draw;
}

TEST_F(PlayerSelectionTest, RecordsAnswerTheirSelectedBitInPlayAndTheBoundObject) {
  // The three tested bits are masked out, so a row can add kOther without changing which record
  // should answer.
  constexpr u32 kOther = 0x7E00FF3Fu & ~(kPlayer1Bit | kPlayer2Bit | kPlayerBit);  // unrelated bits set around them
  constexpr u32 P1 = kPlayer1Bit | kPlayerBit, P2 = kPlayer2Bit | kPlayerBit;
  struct row {
    const char* what;
    u32 draw, f0, f1;
    s16 i0, i1, bound;
    // Bit 0 stands for record 0 and bit 1 for record 1, so 3 means both answer.
    u32 selected;
    // Index of the one answering record, or -1 when none or both answer.
    s32 sole;
  };
  // In "bound to the second's object", draw 0x4 gives kPlayer1Bit, which both records carry along
  // with kPlayerBit. Bound 8 then differs from index 7 and equals index 8, so selected is 2 and
  // sole is 1.
  const row rows[] = {
      {"player 1 selected", 0x4, P1, P2, 3, 5, -1, 1, 0},
      {"player 2 selected", 0x8, P1, P2, 3, 5, -1, 2, 1},
      {"both selected", 0xC, P1, P2, 3, 5, -1, 3, -1},
      {"neither selected", 0x0, P1 | kPlayer2Bit, P2 | kPlayer1Bit, 3, 5, -1, 0, -1},
      {"bit 1 of both records", 0x4, P1, P1, 3, 5, -1, 3, -1},
      {"bit 2 of both records, others' bits beside", 0x8, P2 | kOther, P2 | kOther, 3, 5, -1, 3, -1},
      {"first without kPlayerBit", 0x4, kPlayer1Bit | kOther, P2, 3, 5, -1, 0, -1},
      {"second without kPlayerBit", 0xC, kPlayer1Bit, kPlayer2Bit | kOther, 3, 5, -1, 0, -1},
      {"second in play, first not", 0xC, kPlayer1Bit, P2, 3, 5, -1, 2, 1},
      {"kPlayerBit alone answers nothing", 0xC, kPlayerBit | kOther, kPlayerBit, 3, 5, -1, 0, -1},
      {"bound to the first's object", 0x4, P1, P1, 7, 8, 7, 1, 0},
      {"bound to the second's object", 0x4, P1, P1, 7, 8, 8, 2, 1},
      {"bound one below and one above", 0x4, P1, P1, 6, 8, 7, 0, -1},
      {"bound to both records' object", 0xC, P1, P2, 9, 9, 9, 3, -1},
      {"the bound one unselected, the selected one not bound", 0x8, P1, P2, 9, 4, 9, 0, -1},
      {"only -1 binds to none", 0x4, P1, P1, 6, -2, -2, 2, 1},
      {"a negative pool index compared signed", 0x4, P1, P1, -7, 7, -7, 1, 0},
      {"-1 ignores the pool indices", 0x4, P1, P1, 6, 8, -1, 3, -1},
  };
  for (const row& r : rows) {
    SetUp();
    const u32 r0 = player_record::record(0), r1 = player_record::record(1);
    poke32(r0 + PR_FLAGS, r.f0);
    poke32(r1 + PR_FLAGS, r.f1);
    // The index is stored as a halfword: -7 becomes 0xFFF9, which matches a bound of -7 only if it
    // is read back sign-extended.
    poke16(r0 + PR_POOL_INDEX, u16(r.i0));
    poke16(r1 + PR_POOL_INDEX, u16(r.i1));
    const u32 mask = selection_mask(r.draw);
    // Each record is tested alone before the combined set, so a failure shows whether the record
    // test or the combining went wrong.
    EXPECT_EQ(player_answers(r0, mask, r.bound), (r.selected & 1) != 0) << r.what;
    EXPECT_EQ(player_answers(r1, mask, r.bound), (r.selected & 2) != 0) << r.what;
    const u32 s = selected_players(mask, r.bound);
    EXPECT_EQ(s, r.selected) << r.what;
    EXPECT_EQ(sole_player(s), r.sole) << r.what;
    // Leaving out the bound must act like kAnyBound; rows with a specific bound may differ, so
    // they skip this.
    if (r.bound == kAnyBound) {
      EXPECT_EQ(selected_players(mask), r.selected) << r.what;
    }
    TearDown();
  }
}

// These are the four possible sets of two records. Since 0 and 3 both give -1, that result alone
// does not tell an empty selection from a double one.
TEST_F(PlayerSelectionTest, SoleRecordOfEachSelection) {
  EXPECT_EQ(sole_player(0), -1);
  EXPECT_EQ(sole_player(1), 0);
  EXPECT_EQ(sole_player(2), 1);
  EXPECT_EQ(sole_player(3), -1);
}

}  // namespace
