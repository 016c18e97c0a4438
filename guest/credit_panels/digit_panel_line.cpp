// The digit panel line: up to four text-layer panels with a big digit after
// the first one, telling how many coins are still wanted for a credit; drawn
// by the credit screens and measured by the credit box for its frame.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

namespace {

// The line for a low and a high value: its entries (absent ones kNoEntry)
// and the digit (0: no digit, entry 0's panel alone).
struct line {
  s32 e[4];
  s32 n;
};

// The alignment pair, 9 words: the test of code 1 2, its pair and the jump
// past the rest 4, the test of code 2 with its pair in the delay slot 2, the
// other pair 1.
align alignment(cursor& c, s32 code) {
  c.run(2);
  if (code == 1) {
    c.run(4);
    c.left_out(2 + 1);  // the other codes
    return kCentred;
  }
  c.left_out(4);  // code 1's pair and jump
  c.run(2);
  run_if(c, code != 2, 1);  // the other pair
  return code == 2 ? kEndBefore : kStartAt;
}

// The layout, 36 words: the three limits' tests 2 each and their stores 1
// each, the digit's test 2, the difference 1, the choice 24 (the low value's
// test 2; the difference's test 2, the four entries 4 and the jump 2, the
// three entries 3 and the jump 2; the high value's test 2, the three entries
// 3 and the jump 2, the two entries 2). A routine's share of its range's
// words left over goes with the first limit's test.
constexpr int kChoiceWords = 24;
line layout(cursor& c, s32 low, s32 high, int share) {
  line l{{kNoEntry, kNoEntry, kNoEntry, kNoEntry}, 0};
  c.run(2 + share);
  run_if(c, high >= 10, 1);  // the limit's store
  if (high >= 10) high = 9;
  c.run(2);
  run_if(c, low >= 10, 1);  // the limit's store
  if (low >= 10) low = 9;
  c.run(2);
  run_if(c, low < 0, 1);  // the limit's store
  if (low < 0) low = 0;
  c.run(2);
  if (low >= high) {
    c.left_out(1 + kChoiceWords);  // the difference and the choice
    return l;
  }
  l.n = high - low;
  c.run(1 + 2);
  if (low != 0) {
    c.run(2);
    if (l.n != 1) {
      l = {{5, 2, 3, 4}, l.n};
      c.run(4 + 2);
      c.left_out(3 + 2);  // the three entries and their jump
    } else {
      l = {{1, 2, 3, kNoEntry}, l.n};
      c.left_out(4 + 2);  // the four entries and their jump
      c.run(3 + 2);
    }
    c.left_out(2 + 3 + 2 + 2);  // the side of low 0
  } else {
    c.left_out(2 + 4 + 2 + 3 + 2);  // the other side
    c.run(2);
    if (high != 1) {
      l = {{1, 3, 4, kNoEntry}, l.n};
      c.run(3 + 2);
      c.left_out(2);  // the two entries
    } else {
      l = {{1, 6, kNoEntry, kNoEntry}, l.n};
      c.left_out(3 + 2);  // the three entries and their jump
      c.run(2);
    }
  }
  return l;
}

u32 entry(s32 e) { return kLineEntries + kLineEntrySize * u32(e); }
s32 lead(s32 e) { return g::rds16(entry(e) + LINE_LEAD); }
s32 kind(s32 e) { return g::rds16(entry(e) + LINE_KIND); }
s32 trail(s32 e) { return g::rds16(entry(e) + LINE_TRAIL); }

// The width of panel `k` from the panel table, its one argument move before
// the call's site; false while an unwind passes.
bool panel_width(cursor& c, s32 k, s32& w) {
  if (!gx::call_args(kPanelWidth, c.site(1), 1, u32(k))) return false;
  w = g::rs(g::V0);
  return true;
}
// A panel drawn through the panel table, its three argument moves before
// the call's site.
bool panel_draw(cursor& c, s32 x, s32 row, s32 k) { return call3(kPanelDraw, c.site(3), u32(x), u32(row), u32(k)); }

// The line's width: each entry's gaps and panel, and the digit block after
// the first entry. Each entry's block is 14 words (its test 3, the call 3,
// the sums 8), and the first absent entry leaves out the rest of the blocks;
// a routine's share of its range's words left over goes with the first
// block's test.
constexpr int kWidthBlock = 14, kWidthWords = 4 * kWidthBlock;
bool line_width(cursor& c, const line& l, s32& width, int share) {
  s32 w = 0;
  for (int i = 0; i < 4; ++i) {
    c.run(3 + (i == 0 ? share : 0));
    if (l.e[i] < 0) {
      c.left_out(kWidthBlock - 3 + kWidthBlock * (3 - i));  // the rest of the blocks
      break;
    }
    s32 pw = 0;
    if (!panel_width(c, kind(l.e[i]), pw)) return false;
    w += lead(l.e[i]) + pw + trail(l.e[i]);
    if (i == 0) w += kDigitWidth;
    c.run(8);
  }
  width = w;
  return true;
}

}  // namespace

// Draws the line at anchor a0 on row a1 for low a2 and high a3, aligned by
// the fifth argument; v0 = the digit's column, or -1 with entry 0 alone. The
// split of the 246 words is an estimate: the fifth argument, the frame and
// the moves 10, the alignment, the layout, the line without a digit 30
// (entry 0's kind 3, the width's call 3, the placement, the column 2, the
// draw's call 5, v0 2, the jump to the exit 2), the width, the placement,
// the first panel and the digit 24 (the column and the kind 6, the draw's
// call 5, the width's call 3, the digit's column 5, the digit's call 5), the
// second and third panels 22 each (the test 3, the column and the kind 6,
// the draw's call 5, the width's call 3, the step 5), the fourth's test 2
// and its draw 12, the result and the reloads 8 and the return 2.
GUEST_ROUTINE(8001AE20, 8001B1F4) {
  constexpr int kAlone = 3 + 3 + kPlaceWords + 2 + 5 + 2 + 2, kFirst = 24, kPanel = 22, kFourth = 12;
  constexpr int kLineWithDigit = kWidthWords + kPlaceWords + kFirst + 2 * kPanel + 2 + kFourth;
  const s32 code = s32(gx::arg(4));
  gx::frame fr(56, 48);
  cursor c{0x8001AE20u};
  const s32 anchor = g::rs(g::A0), row = g::rs(g::A1);
  const s32 low = g::rs(g::A2), high = g::rs(g::A3);
  c.run(10);
  const align a = alignment(c, code);
  const line l = layout(c, low, high, 0);
  if (l.n == 0) {
    const s32 k0 = g::rds16(kLineEntry0Kind);
    c.run(3);
    s32 w0 = 0;
    if (!panel_width(c, k0, w0)) return;
    const s32 x = place(c, anchor, w0, a);
    c.run(2);  // the column
    if (!panel_draw(c, x, row, k0)) return;
    g::r(g::V0, 0xFFFFFFFFu);
    c.run(2 + 2);                // v0 and the jump to the exit
    c.left_out(kLineWithDigit);  // the line with its digit
    c.run(8);
    fr.pop();
    g::ret();
    return;
  }
  c.left_out(kAlone);  // the line without a digit
  s32 width = 0;
  if (!line_width(c, l, width, 0)) return;
  s32 x = place(c, anchor, width, a);

  // The first panel, then the digit block one row up.
  x += lead(l.e[0]);
  const s32 k1 = kind(l.e[0]);
  c.run(6);
  if (!panel_draw(c, x, row, k1)) return;
  s32 pw = 0;
  if (!panel_width(c, k1, pw)) return;
  const s32 digit_col = x + pw + trail(l.e[0]);
  c.run(5);
  if (!call3(kDigitBlock, c.site(3), u32(digit_col), u32(row - 1), u32(l.n))) return;

  // The second and third panels after the digit, the fourth without
  // advancing further.
  x = digit_col + kDigitWidth;
  for (int i = 1; i < 3; ++i) {
    c.run(3);
    if (l.e[i] < 0) {
      c.left_out(kPanel - 3 + kPanel * (2 - i));  // the rest of the panels
      break;
    }
    x += lead(l.e[i]);
    const s32 k = kind(l.e[i]);
    c.run(6);
    if (!panel_draw(c, x, row, k)) return;
    if (!panel_width(c, k, pw)) return;
    x += pw + trail(l.e[i]);
    c.run(5);
  }
  c.run(2);
  if (l.e[3] >= 0) {
    c.run(7);
    if (!panel_draw(c, x + lead(l.e[3]), row, kind(l.e[3]))) return;
  } else {
    c.left_out(kFourth);  // the fourth panel
  }
  g::r(g::V0, u32(digit_col));
  c.run(8);
  fr.pop();
  g::ret();
}

// Measures the line at anchor a0 for low a1 and high a2 with alignment code
// a3: its box column into the word at the fifth argument's address and its
// width into the word at the sixth's. The box ends where the last panel
// ends and starts at the smaller of the first lead gap and the last trail
// gap. The split of the 174 words is an estimate: the two stack arguments,
// the frame and the moves 12, the alignment, the layout, the line without a
// digit 21 (entry 0's kind 3, the width's call 3, the placement, the jump
// past the other side 2), the width, the placement, the box 16 (the last
// entry's tests 2 each, the second left out when the fourth entry stands,
// and the choice's words in their delay slots 2, the gaps' loads 4, the
// gap's test with the lead in its delay slot 2, the trail 1, the column and
// the width 3), the stores 4 and the return 2. These estimates leave 5 of
// the range's words over, shared out in proportion: 1 with the layout, 1
// with the line without a digit (its kind's load), 2 with the width and 1
// with the box.
GUEST_ROUTINE(8001B1F8, 8001B4AC) {
  constexpr int kAlone = 3 + 3 + kPlaceWords + 2, kBox = 16, kWithDigit = kWidthWords + kPlaceWords + kBox;
  constexpr int kLayoutShare = 1, kAloneShare = 1, kWidthShare = 2, kBoxShare = 1;
  const u32 col_out = gx::arg(4), width_out = gx::arg(5);
  gx::frame fr(56, 48);
  cursor c{0x8001B1F8u};
  const s32 anchor = g::rs(g::A0);
  const s32 low = g::rs(g::A1), high = g::rs(g::A2);
  const s32 code = g::rs(g::A3);
  c.run(12);
  const align a = alignment(c, code);
  const line l = layout(c, low, high, kLayoutShare);
  s32 col = 0, width = 0;
  if (l.n == 0) {
    c.run(3 + kAloneShare);  // entry 0's kind
    s32 w0 = 0;
    if (!panel_width(c, g::rds16(kLineEntry0Kind), w0)) return;
    col = place(c, anchor, w0, a);
    width = w0;
    c.run(2);                                          // the jump past the other side
    c.left_out(kWithDigit + kWidthShare + kBoxShare);  // the line with its digit
  } else {
    c.left_out(kAlone + kAloneShare);  // the line without a digit
    if (!line_width(c, l, width, kWidthShare)) return;
    const s32 x0 = place(c, anchor, width, a);
    c.run(2 + 2 + kBoxShare);  // the fourth entry's test and the choice's words
    run_if(c, l.e[3] < 0, 2);  // the third entry's test
    const s32 last = l.e[3] >= 0 ? l.e[3] : l.e[2] >= 0 ? l.e[2] : l.e[1];
    const s32 t = trail(last);
    const s32 first_lead = lead(l.e[0]);
    c.run(4 + 2);
    const s32 gap = first_lead < t ? first_lead : t;
    run_if(c, first_lead >= t, 1);  // the trail
    col = x0 + gap;
    width = width - gap - t;
    c.run(3);
  }
  g::wr32(col_out, u32(col));
  g::wr32(width_out, u32(width));
  c.run(4);
  fr.pop();
  g::ret();
}
