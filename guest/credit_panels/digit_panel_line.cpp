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

// The alignment pair, the step "alignment" (9 words): the test of code 1
// 2, its pair and the jump past the rest 4, the test of code 2 with its
// pair in the delay slot 2, the other pair 1.
template <class Lay>
align alignment(Lay lay, s32 code) {
  lay.lead("alignment", 2);
  if (code == 1) {
    g::charge(4);
    gx::skips(2 + 1);  // the other codes
    return kCentred;
  }
  gx::skips(4);  // code 1's pair and jump
  g::charge(2);
  gx::step_if(code != 2, 1);  // the other pair
  return code == 2 ? kEndBefore : kStartAt;
}

// The layout, the step "layout" (36 words): the three limits' tests 2 each
// and their stores 1 each, the digit's test 2, the difference 1, the choice
// 24 (the low value's test 2; the difference's test 2, the four entries 4
// and the jump 2, the three entries 3 and the jump 2; the high value's test
// 2, the three entries 3 and the jump 2, the two entries 2).
template <class Lay>
line layout(Lay lay, s32 low, s32 high) {
  line l{{kNoEntry, kNoEntry, kNoEntry, kNoEntry}, 0};
  lay.lead("layout", 2);
  gx::step_if(high >= 10, 1);  // the limit's store
  if (high >= 10) high = 9;
  g::charge(2);
  gx::step_if(low >= 10, 1);  // the limit's store
  if (low >= 10) low = 9;
  g::charge(2);
  gx::step_if(low < 0, 1);  // the limit's store
  if (low < 0) low = 0;
  g::charge(2);
  if (low >= high) {
    gx::skips(1 + 24);  // the difference and the choice
    return l;
  }
  l.n = high - low;
  g::charge(1 + 2);
  if (low != 0) {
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
    gx::skips(2 + 3 + 2 + 2);  // the side of low 0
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

// The width of panel `k` from the panel table, the jal at `site` after its
// one argument move; false while an unwind passes.
bool panel_width(u32 site, s32 k, s32& w) {
  if (!gx::call_args(kPanelWidth, site, 1, u32(k))) return false;
  w = g::rs(g::V0);
  return true;
}
// A panel drawn through the panel table, the jal at `site` after its three
// argument moves.
bool panel_draw(u32 site, s32 x, s32 row, s32 k) { return call3(kPanelDraw, site, u32(x), u32(row), u32(k)); }

// The line's width, the step "width" (56 words): each entry's gaps and
// panel, and the digit block after the first entry. Each entry's block is
// 14 words (its test 3, the call 3, the sums 8), and the first absent entry
// leaves out the rest of the blocks.
constexpr int kWidthBlock = 14;
template <class Lay>
bool line_width(Lay lay, const line& l, s32& width) {
  s32 w = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == 0)
      lay.lead("width", 3);
    else
      g::charge(3);
    if (l.e[i] < 0) {
      gx::skips(kWidthBlock - 3 + kWidthBlock * (3 - i));  // the rest of the blocks
      break;
    }
    s32 pw = 0;
    if (!panel_width(lay.site("width", kWidthBlock * i + 3 + 1), kind(l.e[i]), pw)) return false;
    w += lead(l.e[i]) + pw + trail(l.e[i]);
    if (i == 0) w += kDigitWidth;
    g::charge(8);
  }
  width = w;
  return true;
}

// The steps both routines lay out: the alignment, the layout and the width
// above, in their words.
constexpr gx::step kAlignment{.name = "alignment", .words = 9}, kLayout{.name = "layout", .words = 36},
    kWidth{.name = "width", .words = 4 * kWidthBlock};

// Draws the line at anchor a0 on row a1 for low a2 and high a3, aligned by
// the fifth argument; v0 = the digit's column, or -1 with entry 0 alone. The
// split of the 246 words is an estimate: the fifth argument, the frame and
// the moves 10, the alignment, the layout, the line without a digit 30
// (entry 0's kind 3, the width's call 3, the placement, the column 2, the
// draw's call 5, v0 and the jump to the exit 4), the width, the placement,
// the first panel and the digit 24 (the column and the kind 6, the draw's
// call 5, the width's call 3, the digit's column 5, the digit's call 5), the
// second and third panels 22 each (the test 3, the column and the kind 6,
// the draw's call 5, the width's call 3, the step 5), the fourth's test 2
// and its draw 12 (its column and kind 7, the call 5), the result and the
// reloads 8 and the return 2.
constexpr gx::step kDrawSteps[] = {{.name = "entry", .words = 10},
                                   kAlignment,
                                   kLayout,
                                   {.name = "alone kind", .words = 3},
                                   {.name = "alone width", .words = 3},
                                   {.name = "alone placement", .words = kPlaceWords},
                                   {.name = "alone column", .words = 2},
                                   {.name = "alone draw", .words = 5},
                                   {.name = "alone result", .words = 4},
                                   kWidth,
                                   {.name = "placement", .words = kPlaceWords},
                                   {.name = "first column", .words = 6},
                                   {.name = "first draw", .words = 5},
                                   {.name = "first width", .words = 3},
                                   {.name = "digit column", .words = 5},
                                   {.name = "digit call", .words = 5},
                                   {.name = "second test", .words = 3},
                                   {.name = "second column", .words = 6},
                                   {.name = "second draw", .words = 5},
                                   {.name = "second width", .words = 3},
                                   {.name = "second step", .words = 5},
                                   {.name = "third test", .words = 3},
                                   {.name = "third column", .words = 6},
                                   {.name = "third draw", .words = 5},
                                   {.name = "third width", .words = 3},
                                   {.name = "third step", .words = 5},
                                   {.name = "fourth test", .words = 2},
                                   {.name = "fourth column", .words = 7},
                                   {.name = "fourth draw", .words = 5},
                                   {.name = "reloads", .words = 8},
                                   {.name = "return pair", .fixed = 2}};
constexpr gx::layout kDraw = gx::lay_out({.first = 0x8001AE20u, .last = 0x8001B1F4u}, kDrawSteps);
constexpr gx::laid<kDraw> draw;
using draw_step = gx::laid<kDraw>::id;
// The second and third panels' steps.
struct panel_steps {
  draw_step test, column, draw, width, step, last;
};
constexpr panel_steps kPanels[2] = {
    {"second test", "second column", "second draw", "second width", "second step", "third step"},
    {"third test", "third column", "third draw", "third width", "third step", "third step"}};

}  // namespace

GUEST_ROUTINE(8001AE20, 8001B1F4) {
  const s32 code = s32(gx::arg(4));
  gx::frame fr(56, 48);
  const s32 anchor = g::rs(g::A0), row = g::rs(g::A1);
  const s32 low = g::rs(g::A2), high = g::rs(g::A3);
  draw.run("entry");
  const align a = alignment(draw, code);
  const line l = layout(draw, low, high);
  if (l.n == 0) {
    const s32 k0 = g::rds16(kLineEntry0Kind);
    draw.run("alone kind");
    s32 w0 = 0;
    if (!panel_width(draw.site("alone width", 1), k0, w0)) return;
    const s32 x = place(draw.at("alone placement"), anchor, w0, a);
    draw.run("alone column");
    if (!panel_draw(draw.site("alone draw", 3), x, row, k0)) return;
    g::r(g::V0, 0xFFFFFFFFu);
    draw.run("alone result");           // v0 and the jump to the exit
    draw.skip("width", "fourth draw");  // the line with its digit
    draw.run("reloads");
    fr.pop();
    g::ret();
    return;
  }
  draw.skip("alone kind", "alone result");  // the line without a digit
  s32 width = 0;
  if (!line_width(draw, l, width)) return;
  s32 x = place(draw.at("placement"), anchor, width, a);

  // The first panel, then the digit block one row up.
  x += lead(l.e[0]);
  const s32 k1 = kind(l.e[0]);
  draw.run("first column");
  if (!panel_draw(draw.site("first draw", 3), x, row, k1)) return;
  s32 pw = 0;
  if (!panel_width(draw.site("first width", 1), k1, pw)) return;
  const s32 digit_col = x + pw + trail(l.e[0]);
  draw.run("digit column");
  if (!call3(kDigitBlock, draw.site("digit call", 3), u32(digit_col), u32(row - 1), u32(l.n))) return;

  // The second and third panels after the digit, the fourth without
  // advancing further.
  x = digit_col + kDigitWidth;
  for (int i = 1; i < 3; ++i) {
    const panel_steps& p = kPanels[i - 1];
    draw.run(p.test);
    if (l.e[i] < 0) {
      draw.skip(p.column, p.last);  // the rest of the panels
      break;
    }
    x += lead(l.e[i]);
    const s32 k = kind(l.e[i]);
    draw.run(p.column);
    if (!panel_draw(draw.site(p.draw, 3), x, row, k)) return;
    if (!panel_width(draw.site(p.width, 1), k, pw)) return;
    x += pw + trail(l.e[i]);
    draw.run(p.step);
  }
  draw.run("fourth test");
  if (l.e[3] >= 0) {
    draw.run("fourth column");
    if (!panel_draw(draw.site("fourth draw", 3), x + lead(l.e[3]), row, kind(l.e[3]))) return;
  } else {
    draw.skip("fourth column", "fourth draw");  // the fourth panel
  }
  g::r(g::V0, u32(digit_col));
  draw.run("reloads");
  fr.pop();
  g::ret();
}

namespace {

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
// the width 3), the stores 4 and the return 2. The 5 words these leave over
// are shared out in proportion among the layout, the line without a digit,
// the width and the box; the other steps take none.
constexpr gx::step kMeasureSteps[] = {{.name = "entry", .fixed = 12},
                                      {.name = "alignment", .fixed = kAlignment.words},
                                      kLayout,
                                      {.name = "alone", .words = 3 + 3 + kPlaceWords + 2},
                                      kWidth,
                                      {.name = "placement", .fixed = kPlaceWords},
                                      {.name = "box", .words = 16},
                                      {.name = "stores", .fixed = 4},
                                      {.name = "return pair", .fixed = 2}};
constexpr gx::layout kMeasure = gx::lay_out({.first = 0x8001B1F8u, .last = 0x8001B4ACu}, kMeasureSteps);
constexpr gx::laid<kMeasure> measure;

}  // namespace

GUEST_ROUTINE(8001B1F8, 8001B4AC) {
  const u32 col_out = gx::arg(4), width_out = gx::arg(5);
  gx::frame fr(56, 48);
  const s32 anchor = g::rs(g::A0);
  const s32 low = g::rs(g::A1), high = g::rs(g::A2);
  const s32 code = g::rs(g::A3);
  measure.run("entry");
  const align a = alignment(measure, code);
  const line l = layout(measure, low, high);
  s32 col = 0, width = 0;
  if (l.n == 0) {
    measure.lead("alone", 3);  // entry 0's kind
    s32 w0 = 0;
    if (!panel_width(measure.site("alone", 3 + 1), g::rds16(kLineEntry0Kind), w0)) return;
    col = place(measure.site("alone", 3 + 3), anchor, w0, a);
    width = w0;
    g::charge(2);                  // the jump past the other side
    measure.skip("width", "box");  // the line with its digit
  } else {
    measure.skip("alone");  // the line without a digit
    if (!line_width(measure, l, width)) return;
    const s32 x0 = place(measure.at("placement"), anchor, width, a);
    measure.lead("box", 2 + 2);  // the fourth entry's test and the choice's words
    gx::step_if(l.e[3] < 0, 2);  // the third entry's test
    const s32 last = l.e[3] >= 0 ? l.e[3] : l.e[2] >= 0 ? l.e[2] : l.e[1];
    const s32 t = trail(last);
    const s32 first_lead = lead(l.e[0]);
    g::charge(4 + 2);
    const s32 gap = first_lead < t ? first_lead : t;
    gx::step_if(first_lead >= t, 1);  // the trail
    col = x0 + gap;
    width = width - gap - t;
    g::charge(3);
  }
  g::wr32(col_out, u32(col));
  g::wr32(width_out, u32(width));
  measure.run("stores");
  fr.pop();
  g::ret();
}
