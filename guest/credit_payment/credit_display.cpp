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
// The split between the steps is an estimate, the larger steps' estimates
// holding their share of the range's words that no step names: the frame,
// its keeps and the blanking's bounds 10, the two loads 7; each limit is a
// test of two words and a move of one, the limits' end 4; the two ends
// below.
GUEST_ROUTINE(8001D958, 8001DB04) {
  gx::frame fr(40, 32, gx::charged);
  g::charge(10);
  if (!blank_run(9, 30, s32(kLineRow), 0x8001D998u)) return;
  s32 c = g::rds32(kCredits);
  s32 p = g::rds32(kContinuePrice);
  g::charge(7);
  const auto limit = [](s32& v, bool over, s32 to) {
    g::charge(2);
    if (over) {
      v = to;
      g::charge(1);
    } else {
      gx::skips(1);  // the move to the limit
    }
  };
  limit(p, p >= 10, 9);
  limit(c, c >= 10, 9);
  limit(c, c < 0, 0);
  g::charge(4);
  // The words of the two ends: free play's label (11 + 6 + 2 and its
  // return), the credit line (18 + 4 x 6 + 2 and its return).
  constexpr int kFreeEnd = 11 + 6 + 2 + 2, kLineEnd = 18 + 4 * 6 + 2 + 2;
  if (p <= 0) {
    gx::skips(kLineEnd);  // the credit line
    const s32 len = g::rds16(kMessageTable);
    const u32 text = g::rd32(kMessageTable + 4);
    g::charge(11);
    if (!gx::call4(kPrint, 0x8001DA44u, u32(20 - len / 2), kLineRow, text, kLineAttr)) return;
    g::charge(1);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kFreeEnd);  // free play's label
  const u32 entry = kMessageTable + 8u * (p < c ? 2u : 1u);
  const s32 len = g::rds16(entry);
  const u32 text = g::rd32(entry + 4);
  const s32 x = 20 - (len + 3) / 2;
  g::charge(18);
  if (!gx::call4(kPrint, 0x8001DA5Cu, u32(x), kLineRow, text, kLineAttr)) return;
  if (!gx::call4(kPutTile, 0x8001DA74u, u32(x + len), kLineRow, u32('0' + c), kLineAttr)) return;
  if (!gx::call4(kPutTile, 0x8001DA8Cu, u32(x + len + 1), kLineRow, u32('/'), kLineAttr)) return;
  if (!gx::call4(kPutTile, 0x8001DAA4u, u32(x + len + 2), kLineRow, u32('0' + p), kLineAttr)) return;
  g::charge(1);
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
