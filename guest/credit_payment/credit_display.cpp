// The credit displays of the game flow on the text layer: the credit box
// (a background block with the credit panel in its middle row), the credit
// line on row 26 (label, credit digit, slash, price digit, centred on
// column 20), and the blanking of the rows that the prompts use.
#include "guest/credit_payment/credit_payment.h"

using namespace credit_payment;

namespace {

// Blanks columns [first, last] of a row, one tile at a time.
bool blank_run(s32 first, s32 last, s32 row, u32 site) {
  for (s32 c = first; c <= last; ++c) {
    if (!gx::call4(kPutTile, site, u32(c), u32(row), kBlankChar, 0)) return false;
    // The column's step, the test and the branch back close every pass.
    gx::pass_end(c < last, 3, 9);
  }
  return true;
}

}  // namespace

// Credit box on rows a0-2 to a0: its column and width from the panel
// layout, the background three rows high, the credit panel on row a0-1.
GUEST_ROUTINE(8001D8D8, 8001D954) {
  gx::frame fr(40, 32);
  const s32 row = g::rs(g::A0);
  const u32 sp = fr.sp();
  g::wr32(sp + 16, sp + 24);
  g::wr32(sp + 20, sp + 28);
  g::charge(6);
  if (!gx::call4(kMeasureLine, 0x8001D900u, 20, g::rd32(kCredits), g::rd32(kContinuePrice), 1)) return;
  const u32 col = g::rd32(sp + 24);
  const u32 width = g::rd32(sp + 28);
  // The two loads, then the other arguments at 0x8001D910-0x8001D918 and in
  // the jal's delay slot.
  g::charge(2);
  g::wr32(sp + 16, 3);
  if (!gx::call_args(kFillEntry, 0x8001D91Cu, 3, col, u32(row - 2), kBoxTile, width)) return;
  g::charge(2);
  if (!gx::call5(kDigitLine, 0x8001D940u, 20, u32(row - 1), g::rd32(kCredits), g::rd32(kContinuePrice), 1)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Credit line on row 26: free play shows label 0 alone; otherwise label 1,
// or label 2 when the credits exceed the price, then "c/p" with both
// figures limited to 9.
// The split of the 108 words is an estimate (only the range is given): the
// frame 4, the blanking's bounds 2 and its pass 9, the two loads 4; each
// limit a test of two words and a move of one; the free-play test 2. Free
// play's end: the label's length and text and its column 5, the print's
// moves and pair 6, the reloads 4 and its return. The credit line's end:
// the entry's choice, its length and text and the column 10, the print and
// the three tiles 6 each (their moves and pair), the reloads 4 and its
// return. The 21 words the steps leave of the range are shared out over
// them by their words, so that free play charges only the shares of the
// steps it runs.
constexpr gx::step kLineSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0 (the column), s1 (the last column)
    {.name = "blank_bounds", .words = 2}, {.name = "blank", .fixed = 9},  // a pass of the blanking
    {.name = "loads", .words = 4},        {.name = "price_test", .words = 2},   {.name = "price_limit", .words = 1},
    {.name = "credit_test", .words = 2},  {.name = "credit_limit", .words = 1}, {.name = "floor_test", .words = 2},
    {.name = "floor_limit", .words = 1},  {.name = "free_test", .words = 2},    {.name = "free_label", .words = 5},
    {.name = "free_print", .words = 6},   {.name = "free_end", .words = 4},     {.name = "free_return", .fixed = 2},
    {.name = "line_label", .words = 10},  {.name = "line_print", .words = 6},   {.name = "credit_digit", .words = 6},
    {.name = "slash", .words = 6},        {.name = "price_digit", .words = 6},  {.name = "line_end", .words = 4},
    {.name = "line_return", .fixed = 2},
};
constexpr gx::layout kLine = gx::lay_out({.first = 0x8001D958u, .last = 0x8001DB04u}, kLineSteps);

GUEST_ROUTINE(8001D958, 8001DB04) {
  constexpr gx::laid<kLine> lay;
  gx::frame fr(40, 32);
  lay.run("frame");
  lay.run("blank_bounds");
  if (!blank_run(9, 30, s32(kLineRow), lay.site("blank", 4))) return;
  s32 c = g::rds32(kCredits);
  s32 p = g::rds32(kContinuePrice);
  lay.run("loads");
  lay.run("price_test");
  const bool price_over = p >= 10;
  if (price_over) p = 9;
  lay.run_if(price_over, "price_limit");
  lay.run("credit_test");
  const bool credit_over = c >= 10;
  if (credit_over) c = 9;
  lay.run_if(credit_over, "credit_limit");
  lay.run("floor_test");
  const bool credit_under = c < 0;
  if (credit_under) c = 0;
  lay.run_if(credit_under, "floor_limit");
  lay.run("free_test");
  if (p <= 0) {
    lay.skip("line_label", "line_return");  // the credit line
    const s32 len = g::rds16(kMessageTable);
    const u32 text = g::rd32(kMessageTable + 4);
    lay.run("free_label");
    lay.lead("free_print");
    if (!gx::call4(kPrint, lay.site("free_print", 4), u32(20 - len / 2), kLineRow, text, kLineAttr)) return;
    lay.run("free_end");
    fr.pop();
    g::ret();
    return;
  }
  lay.skip("free_label", "free_return");  // free play's label
  const u32 entry = kMessageTable + 8u * (p < c ? 2u : 1u);
  const s32 len = g::rds16(entry);
  const u32 text = g::rd32(entry + 4);
  const s32 x = 20 - (len + 3) / 2;
  lay.run("line_label");
  lay.lead("line_print");
  if (!gx::call4(kPrint, lay.site("line_print", 4), u32(x), kLineRow, text, kLineAttr)) return;
  lay.lead("credit_digit");
  if (!gx::call4(kPutTile, lay.site("credit_digit", 4), u32(x + len), kLineRow, u32('0' + c), kLineAttr)) return;
  lay.lead("slash");
  if (!gx::call4(kPutTile, lay.site("slash", 4), u32(x + len + 1), kLineRow, u32('/'), kLineAttr)) return;
  lay.lead("price_digit");
  if (!gx::call4(kPutTile, lay.site("price_digit", 4), u32(x + len + 2), kLineRow, u32('0' + p), kLineAttr)) return;
  lay.run("line_end");
  fr.pop();
  g::ret();
}

// Blanks columns 9-30 of row 26.
GUEST_ROUTINE(8001DB68, 8001DBB8) {
  gx::frame fr(24, 20);
  g::charge(8);  // the frame, its keeps and the run's bounds (the split is an estimate)
  if (!blank_run(9, 30, 26, 0x8001DB98u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Blanks row 18 columns 15-24, then rows 19 and 20 columns 3-36.
GUEST_ROUTINE(8001DBBC, 8001DC64) {
  gx::frame fr(32, 24);
  g::charge(3 + 14);  // the frame, its keeps and the runs' bounds (the split is an estimate)
  if (!blank_run(15, 24, 18, 0x8001DC10u)) return;
  for (s32 row = 19; row <= 20; ++row) {
    g::charge(2);
    if (!blank_run(3, 36, row, 0x8001DC3Cu)) return;
    gx::pass_end(row < 20, 2, 2 + 9 + 2);
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
