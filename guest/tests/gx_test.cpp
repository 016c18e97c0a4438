// The vocabulary of guest/gx.h that several topics share: the MTLO-MADD pair
// (the first product into LO, HI kept; the signed 64-bit product added,
// carrying into HI or borrowing from it; the second MADD on what the first
// left), the products and quotients formed on the host told to their own
// counts, and the callee-saved registers kept from a table (general and FP
// registers at their slots, only the first n, and loaded back), and a
// routine laid out by its steps' estimates (gx::lay_out).
#include <gtest/gtest.h>

#include "guest/gx.h"
#include "guest/testing/routine_test.h"

namespace {

class GxTest : public GuestRoutineTest {};

TEST_F(GxTest, MadLoAddsTheSignedProductToHiLo) {
  struct row {
    u32 hi, first;
    s32 a, b;
    u32 want_hi, want_lo;
  } rows[] = {
      {0x12345678u, 100, 7, -3, 0x12345678u, 79},                          // no carry: HI kept
      {0x12345678u, 5, -2, 3, 0x12345677u, 0xFFFFFFFFu},                   // a borrow from HI
      {0x12345678u, 0xFFFFFFFFu, 1, 1, 0x12345679u, 0},                    // a carry into HI
      {0, 0x80000000u, 0x7FFFFFFF, 0x7FFFFFFF, 0x3FFFFFFFu, 0x80000001u},  // a product above 32 bits
      {7, 0, -0x7FFFFFFF - 1, 2, 6, 0},                                    // -2^32: HI falls by 1
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.first << " " << r.a << " " << r.b);
    gx::mthi(r.hi);
    gx::mtlo(0x0BADF00Du);  // LO is replaced by `first`
    EXPECT_EQ(gx::mad_lo(r.first, r.a, r.b), r.want_lo);
    EXPECT_EQ(g::hi(), r.want_hi);
    EXPECT_EQ(g::lo(), r.want_lo);
  }
  // The second MADD adds to what the first left, HI included.
  gx::mthi(0x10);
  EXPECT_EQ(gx::mad_lo(5, -2, 3, 4, 1), 3u);  // 5 - 6 borrows, + 4 carries back
  EXPECT_EQ(g::hi(), 0x10u);
  EXPECT_EQ(gx::mad_lo(5, -2, 3, -1, 1), 0xFFFFFFFEu);
  EXPECT_EQ(g::hi(), 0x0Fu);
}

// Each MADD is one multiply of the program's, counted by mad_lo itself (its
// cycles are the caller's to charge): one for the single form, two for the
// pair, and nothing charged.
TEST_F(GxTest, MadLoCountsEachMaddAndChargesNothing) {
  const u32 mults = kq_n_mults;
  const s32 budget = kq_budget;
  (void)gx::mad_lo(5, -2, 3);
  EXPECT_EQ(kq_n_mults - mults, 1u);
  (void)gx::mad_lo(5, -2, 3, 4, 1);
  EXPECT_EQ(kq_n_mults - mults, 3u);
  EXPECT_EQ(kq_budget, budget);
}

// The charge check reads the counts: a product told as a quotient, or the
// other way, would misjudge every routine that forms them on the host.
TEST_F(GxTest, HostProductsAndQuotientsAddToTheirOwnCounts) {
  u32 mults = kq_n_mults, divides = kq_n_divides;
  gx::host_multiplies(3);
  EXPECT_EQ(kq_n_mults - mults, 3u);
  EXPECT_EQ(kq_n_divides - divides, 0u);
  mults = kq_n_mults, divides = kq_n_divides;
  gx::host_divides(2);
  EXPECT_EQ(kq_n_mults - mults, 0u);
  EXPECT_EQ(kq_n_divides - divides, 2u);
}

TEST_F(GxTest, KeepAndRestoreRegsFromATable) {
  constexpr u32 kSp = 0x80300000u;
  const gx::saved_reg saves[] = {{g::S2, 8, false}, {22, 20, true}, {g::S0, 12, false}, {g::S7, 4, false}};
  fill(kSp, 32, 0xCC);
  g::r(g::S0, 0x1000u);
  g::r(g::S2, 0x2000u);
  g::r(g::S7, 0x7000u);
  g::f(22, g::fs::of_bits(0x3F800001u));
  gx::keep_regs(kSp, saves, 3);  // S7 is past n
  EXPECT_EQ(peek32(kSp + 8), 0x2000u);
  EXPECT_EQ(peek32(kSp + 20), 0x3F800001u);
  EXPECT_EQ(peek32(kSp + 12), 0x1000u);
  EXPECT_EQ(peek32(kSp + 4), 0xCCCCCCCCu);
  EXPECT_EQ(peek32(kSp + 0), 0xCCCCCCCCu);
  EXPECT_EQ(peek32(kSp + 16), 0xCCCCCCCCu);
  g::r(g::S0, 1);
  g::r(g::S2, 2);
  g::r(g::S7, 3);
  g::f(22, g::fs::of_bits(4));
  poke32(kSp + 4, 0x7777u);
  gx::restore_regs(kSp, saves, 3);
  EXPECT_EQ(g::r(g::S0), 0x1000u);
  EXPECT_EQ(g::r(g::S2), 0x2000u);
  EXPECT_EQ(g::f(22).bits, 0x3F800001u);
  EXPECT_EQ(g::r(g::S7), 3u);
}

}  // namespace

// A routine laid out by estimates: 30 words from 0x1000, 25 of them named
// (the frame's 3 and the return pair's 2 fixed, 20 that take shares, two of
// them a part laid in), so 5 are shared out over a, b, c, d and e (4, 6, 2,
// 3, 5 words) in proportion: 1, 1.5, 0.5, 0.75, 1.25; the floors give 3,
// the two odd words go to d (0.75) and, of the ties at 0.5, to b, the
// earlier. Fixed steps take none.
constexpr gx::step kLaidPart[] = {{.name = "c", .words = 2}, {.name = "d", .words = 3}};
constexpr gx::step kLaidSteps[] = {
    {.name = "frame", .fixed = 3},     {.name = "a", .words = 4}, {.name = "b", .words = 6},
    {.name = "cd", .part = kLaidPart}, {.name = "e", .words = 5}, {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kLaid = gx::lay_out({.first = 0x1000u, .last = 0x1074u}, kLaidSteps);
constexpr gx::laid<kLaid> laid_steps;
static_assert(laid_steps.share("frame") == 0 && laid_steps.share("a") == 1 && laid_steps.share("b") == 2 &&
              laid_steps.share("c") == 0 && laid_steps.share("d") == 1 && laid_steps.share("e") == 1 &&
              laid_steps.share("return_pair") == 0);

TEST_F(GxTest, LaidStepsTakeTheirSharesAndStandWhereTheWordsBeforeThemPutThem) {
  EXPECT_EQ(laid_steps.at("frame"), 0x1000u);
  EXPECT_EQ(laid_steps.at("a"), 0x100Cu);            // after the frame's 3
  EXPECT_EQ(laid_steps.at("b"), 0x1020u);            // a's 4 and its 1
  EXPECT_EQ(laid_steps.at("c"), 0x1040u);            // b's 6 and its 2
  EXPECT_EQ(laid_steps.at("e"), 0x1058u);            // c's 2, d's 3 and its 1
  EXPECT_EQ(laid_steps.at("return_pair"), 0x1070u);  // e's 5 and its 1: the range's last two words
  EXPECT_EQ(laid_steps.site("b"), 0x1028u);          // a call at the step's start stands after its share
  EXPECT_EQ(laid_steps.site("b", 3), 0x1034u);
  EXPECT_EQ(laid_steps.with("b"), 8);
  EXPECT_EQ(laid_steps.steps("c", "e"), 12);

  // A step run charges its words with its share; its lead only the share
  // and the words named with it; a skip charges nothing and declares the
  // words left out.
  const s32 before = kq_budget;
  laid_steps.run("b");
  EXPECT_EQ(before - kq_budget, 8);
  laid_steps.lead("e", 2);
  EXPECT_EQ(before - kq_budget, 8 + 1 + 2);
  laid_steps.run("frame");
  EXPECT_EQ(before - kq_budget, 8 + 3 + 3);
  static int left = 0;
  left = 0;
  auto* const seen = gx::left_out_seen;
  gx::left_out_seen = [](int words, u32, u32) { left += words; };
  laid_steps.skip("c", "e");
  laid_steps.skip("a");
  laid_steps.skip_all({"a", "d"});
  laid_steps.run_if(false, "b");
  gx::left_out_seen = seen;
  EXPECT_EQ(left, 12 + 5 + 5 + 4 + 8);
  EXPECT_EQ(before - kq_budget, 8 + 3 + 3);
}

// The rounded split: 13 words from 0x2000, a, b and c of 3 words each (9
// own words) and a fixed step of 2 between b and c, so 2 are left. The own
// words counted in order, the first n end at n x 11 / 9 rounded: 3 at 4,
// 6 at 7, 9 at 11; a takes 1, b none and c 1 (in proportion with the
// largest remainders a and b would take them, the earlier on the tie). A
// piece of a step holds the same count: a's first, second and third words
// end at 1, 2 and 4.
constexpr gx::step kRoundedSteps[] = {
    {.name = "a", .words = 3}, {.name = "b", .words = 3}, {.name = "fixed", .fixed = 2}, {.name = "c", .words = 3}};
constexpr gx::layout kRounded =
    gx::lay_out({.first = 0x2000u, .last = 0x2030u, .by = gx::split::rounded}, kRoundedSteps);
constexpr gx::laid<kRounded> rounded_steps;
static_assert(rounded_steps.share("a") == 1 && rounded_steps.share("b") == 0 && rounded_steps.share("fixed") == 0 &&
              rounded_steps.share("c") == 1);

TEST_F(GxTest, ARoundedSplitEndsEachStepAndPieceAtItsOwnWordsRoundedShare) {
  EXPECT_EQ(rounded_steps.at("b"), 0x2010u);      // a's 3 and its 1
  EXPECT_EQ(rounded_steps.at("fixed"), 0x201Cu);  // b's 3
  EXPECT_EQ(rounded_steps.at("c"), 0x2024u);      // the fixed 2
  EXPECT_EQ(rounded_steps.end("c"), 0x2034u);     // the range's last word and on
  EXPECT_EQ(rounded_steps.piece("a", 0, 1), 1);
  EXPECT_EQ(rounded_steps.piece("a", 1, 1), 1);
  EXPECT_EQ(rounded_steps.piece("a", 2, 1), 2);
  EXPECT_EQ(rounded_steps.piece("c", 0, 1), 2);  // 7 ends at 9
  EXPECT_EQ(rounded_steps.piece("c", 1, 2), 2);

  // A piece run charges its words; one left out charges nothing and
  // declares them.
  const s32 before = kq_budget;
  rounded_steps.run_piece("a", 2, 1);
  rounded_steps.run_piece("c", 0, 1);
  EXPECT_EQ(before - kq_budget, 2 + 2);
  static int left = 0;
  left = 0;
  auto* const seen = gx::left_out_seen;
  gx::left_out_seen = [](int words, u32, u32) { left += words; };
  rounded_steps.skip_piece("a", 0, 2);
  gx::left_out_seen = seen;
  EXPECT_EQ(left, 2);
  EXPECT_EQ(before - kq_budget, 2 + 2);
}
