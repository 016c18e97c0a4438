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
constexpr int kAlignWords = 9;
align alignment(s32 code) {
  g::charge(2);
  if (code == 1) {
    g::charge(4);
    gx::skips(2 + 1);  // the other codes
    return kCentred;
  }
  gx::skips(4);  // code 1's pair and jump
  g::charge(2);
  if (code == 2) {
    gx::skips(1);  // the other pair
    return kEndBefore;
  }
  g::charge(1);
  return kStartAt;
}

// The limits' store: 1 word, left out where the value stands.
void limit_word(bool applies) {
  if (applies)
    g::charge(1);
  else
    gx::skips(1);  // the limit's store
}

// The layout, 36 words: the three limits' tests 2 each and their stores 1
// each, the digit's test 2, the difference 1, the choice 24 (the low value's
// test 2; the difference's test 2, the four entries 4 and the jump 2, the
// three entries 3 and the jump 2; the high value's test 2, the three entries
// 3 and the jump 2, the two entries 2). `no_digit` is the words the caller
// leaves out after a line without a digit.
constexpr int kChoiceWords = 24, kLayoutWords = 9 + 2 + 1 + kChoiceWords;
line layout(s32 low, s32 high) {
  line l{{kNoEntry, kNoEntry, kNoEntry, kNoEntry}, 0};
  g::charge(2);
  limit_word(high >= 10);
  if (high >= 10) high = 9;
  g::charge(2);
  limit_word(low >= 10);
  if (low >= 10) low = 9;
  g::charge(2);
  limit_word(low < 0);
  if (low < 0) low = 0;
  g::charge(2);
  if (low >= high) {
    gx::skips(1 + kChoiceWords);  // the difference and the choice
    return l;
  }
  l.n = high - low;
  g::charge(1 + 2);
  if (low != 0) {
    gx::skips(2 + 3 + 2 + 2);  // the other side
    g::charge(2);
    if (l.n != 1) {
      l = {{5, 2, 3, 4}, l.n};
      g::charge(4 + 2);
      gx::skips(3 + 2);  // the three entries and their jump
    } else {
      l = {{1, 2, 3, kNoEntry}, l.n};
      gx::skips(4 + 2);  // the four entries and their jump
      g::charge(3 + 2);
    }
  } else {
    gx::skips(2 + 4 + 2 + 3 + 2);  // the other side
    g::charge(2);
    if (high != 1) {
      l = {{1, 3, 4, kNoEntry}, l.n};
      g::charge(3 + 2);
      gx::skips(2);  // the two entries
    } else {
      l = {{1, 6, kNoEntry, kNoEntry}, l.n};
      gx::skips(3 + 2);  // the three entries and their jump
      g::charge(2);
    }
  }
  return l;
}

u32 entry(s32 e) { return kLineEntries + kLineEntrySize * u32(e); }
s32 lead(s32 e) { return g::rds16(entry(e) + LINE_LEAD); }
s32 kind(s32 e) { return g::rds16(entry(e) + LINE_KIND); }
s32 trail(s32 e) { return g::rds16(entry(e) + LINE_TRAIL); }

// The width of panel `k` from the panel table; false while an unwind passes.
bool panel_width(u32 site, s32 k, s32& w) {
  if (!gx::call_args(kPanelWidth, site, 1, u32(k))) return false;
  w = g::rs(g::V0);
  return true;
}

// The line's width: each entry's gaps and panel, and the digit block after
// the first entry. The width calls lie from `at` on, 0x20 bytes apart; each
// entry's block is 14 words (its test 3, the call 3, the sums 8), and the
// first absent entry leaves out the rest of the blocks.
constexpr int kWidthBlock = 14, kWidthWords = 4 * kWidthBlock;
bool line_width(const line& l, u32 at, s32& width) {
  s32 w = 0;
  for (int i = 0; i < 4; ++i) {
    g::pc(at + 0x20u * u32(i));
    g::charge(3);
    if (l.e[i] < 0) {
      gx::skips(kWidthBlock - 3 + kWidthBlock * (3 - i));  // the rest of the blocks
      break;
    }
    s32 pw = 0;
    if (!panel_width(at + 0x20u * u32(i) + 8, kind(l.e[i]), pw)) return false;
    g::pc(at + 0x20u * u32(i) + 0x10);
    w += lead(l.e[i]) + pw + trail(l.e[i]);
    if (i == 0) w += kDigitWidth;
    g::charge(8);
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
  g::pc(0x8001AE24u);
  const s32 anchor = g::rs(g::A0), row = g::rs(g::A1);
  const s32 low = g::rs(g::A2), high = g::rs(g::A3);
  g::charge(10);
  const align a = alignment(code);
  const line l = layout(low, high);
  if (l.n == 0) {
    gx::skips(kLineWithDigit);  // the line with its digit
    g::pc(0x8001AEB0u);
    const s32 k0 = g::rds16(kLineEntry0Kind);
    g::charge(3);
    s32 w0 = 0;
    if (!panel_width(0x8001AEBCu, k0, w0)) return;
    const s32 x = place(anchor, w0, a, 0x8001AEC4u);
    g::pc(0x8001AEF0u);
    g::charge(2);
    if (!call3(kPanelDraw, 0x8001AEFCu, u32(x), u32(row), u32(k0))) return;
    g::pc(0x8001AF04u);
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(2 + 2);
    g::charge(8);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kAlone);  // the line without a digit
  s32 width = 0;
  if (!line_width(l, 0x8001AF40u, width)) return;
  s32 x = place(anchor, width, a, 0x8001AFC8u);

  // The first panel, then the digit block one row up.
  g::pc(0x8001AFF0u);
  x += lead(l.e[0]);
  const s32 k1 = kind(l.e[0]);
  g::charge(6);
  if (!call3(kPanelDraw, 0x8001B004u, u32(x), u32(row), u32(k1))) return;
  s32 pw = 0;
  if (!panel_width(0x8001B010u, k1, pw)) return;
  g::pc(0x8001B018u);
  const s32 digit_col = x + pw + trail(l.e[0]);
  g::charge(5);
  if (!call3(kDigitBlock, 0x8001B038u, u32(digit_col), u32(row - 1), u32(l.n))) return;

  // The second and third panels after the digit, the fourth without
  // advancing further.
  x = digit_col + kDigitWidth;
  for (int i = 1; i < 3; ++i) {
    const u32 at = 0x8001B040u + 0x40u * u32(i - 1);
    g::pc(at);
    g::charge(3);
    if (l.e[i] < 0) {
      gx::skips(kPanel - 3 + kPanel * (2 - i));  // the rest of the panels
      break;
    }
    x += lead(l.e[i]);
    const s32 k = kind(l.e[i]);
    g::charge(6);
    if (!call3(kPanelDraw, at + 0x18, u32(x), u32(row), u32(k))) return;
    if (!panel_width(at + 0x24, k, pw)) return;
    g::pc(at + 0x2C);
    x += pw + trail(l.e[i]);
    g::charge(5);
  }
  g::pc(0x8001B180u);
  g::charge(2);
  if (l.e[3] >= 0) {
    g::charge(7);
    if (!call3(kPanelDraw, 0x8001B1A4u, u32(x + lead(l.e[3])), u32(row), u32(kind(l.e[3])))) return;
  } else {
    gx::skips(kFourth);  // the fourth panel
  }
  g::pc(0x8001B1ACu);
  g::r(g::V0, u32(digit_col));
  g::charge(8);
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
// the width 3), the stores 4 and the return 2; the 5 words the steps so
// split leave over are charged with the frame.
GUEST_ROUTINE(8001B1F8, 8001B4AC) {
  constexpr int kAlone = 3 + 3 + kPlaceWords + 2, kBox = 16, kWithDigit = kWidthWords + kPlaceWords + kBox;
  const u32 col_out = gx::arg(4), width_out = gx::arg(5);
  gx::frame fr(56, 48);
  g::pc(0x8001B1FCu);
  const s32 anchor = g::rs(g::A0);
  const s32 low = g::rs(g::A1), high = g::rs(g::A2);
  const s32 code = g::rs(g::A3);
  g::charge(12 + 5);
  const align a = alignment(code);
  const line l = layout(low, high);
  s32 col = 0, width = 0;
  if (l.n == 0) {
    gx::skips(kWithDigit);  // the line with its digit
    g::pc(0x8001B290u);
    g::charge(3);
    s32 w0 = 0;
    if (!panel_width(0x8001B29Cu, g::rds16(kLineEntry0Kind), w0)) return;
    col = place(anchor, w0, a, 0x8001B2A4u);
    width = w0;
    g::charge(2);  // the jump past the other side
  } else {
    gx::skips(kAlone);  // the line without a digit
    if (!line_width(l, 0x8001B300u, width)) return;
    const s32 x0 = place(anchor, width, a, 0x8001B3A0u);
    g::pc(0x8001B3D0u);
    g::charge(2 + 2);
    if (l.e[3] >= 0)
      gx::skips(2);  // the third entry's test
    else
      g::charge(2);
    const s32 last = l.e[3] >= 0 ? l.e[3] : l.e[2] >= 0 ? l.e[2] : l.e[1];
    const s32 t = trail(last);
    const s32 first_lead = lead(l.e[0]);
    g::charge(4 + 2);
    const s32 gap = first_lead < t ? first_lead : t;
    if (first_lead < t)
      gx::skips(1);  // the trail
    else
      g::charge(1);
    col = x0 + gap;
    width = width - gap - t;
    g::charge(3);
  }
  g::pc(0x8001B440u);
  g::wr32(col_out, u32(col));
  g::wr32(width_out, u32(width));
  g::charge(4);
  fr.pop();
  g::ret();
}
