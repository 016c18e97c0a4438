// The panel strip: a band of text-layer panels and gaps on rows 2-4 that
// repeats with the period of its total width and scrolls sideways without
// end, the band split off by a raster line and redrawn one column a frame.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

constexpr s32 kBandRow = 2;

u32 entry(u32 i) { return g::rd32(kStripList) + STRIP_SIZE * i; }
u32 blank_tile() { return 0x20u + g::rd32(kTextAttr); }

// The blank tile on rows 2, 3 and 4 of one column: four words a row (the
// attribute's load and the row's move, the call's pair), the column and the
// tile kept in registers across the three calls.
constexpr int kBlankColumnWords = 3 * 4;
[[nodiscard]] bool blank_column(u32 site, s32 col) {
  for (s32 row = kBandRow; row < kBandRow + 3; ++row) {
    g::pc(site);
    const u32 attr = g::rd32(kTextAttr);
    if (!gx::call_args(kPutTile, site + 8, 2, u32(col), u32(row), 0x20, attr)) return false;
    site += 16;
  }
  return true;
}

}  // namespace

// Start of a strip: a0 = strip list, a1 = position, a2 = clear all 64
// columns of rows 0-5 (else only columns 40-63).
GUEST_ROUTINE(80019AB0, 80019C74) {
  gx::frame fr(40, 36);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  fr.keep(g::S2, 32);
  g::r(g::S2, g::r(g::A2));
  g::wr32(kStripPos, g::r(g::A1));
  g::wr32(kStripList, g::r(g::A0));
  g::wr32(kStripCount, 0);
  g::wr32(kStripTotal, 0);
  // The split between the steps is an estimate: the frame and its keeps take
  // the words the range holds beyond the others. An entry's pass: its test
  // (5), a panel's width (3 + 4), the sums (12); a column's pass: its
  // entry (8), the panel whole (5, the jump 2) or cut (7), the step (8).
  constexpr int kCountPass = 5 + 3 + 4 + 12, kDrawPass = 8 + 5 + 2 + 7 + 8;
  g::charge(10 + 8);

  // Count the entries up to the end marker; panels take their own width.
  u32 i = 0;
  for (; i < kStripEntries; ++i) {
    g::r(g::S0, i);
    const s16 code = g::rds16(entry(i) + STRIP_CODE);
    g::charge(5);
    if (code < -7) {
      gx::skips(3 + 4 + 12);  // the rest of the pass
      gx::pass_end(false, 0, kCountPass);
      break;
    }
    if (code >= 0) {
      if (!gx::call1(kPanelWidth, 0x80019B10u, u32(s32(code)))) return;
      g::wr16(entry(g::r(g::S0)) + STRIP_WIDTH, u16(g::r(g::V0)));
      g::charge(4);
    } else {
      gx::skips(3 + 4);  // the panel's width
    }
    i = g::r(g::S0);
    g::wr32(kStripTotal, g::rd32(kStripTotal) + u32(s32(g::rds16(entry(i) + STRIP_WIDTH))));
    g::wr32(kStripCount, g::rd32(kStripCount) + 1);
    gx::pass_end(i + 1 < kStripEntries, 12, kCountPass);
  }
  g::charge(2);
  if (i == kStripEntries) {
    g::wr32(kStripCount, 0);
    g::wr32(kStripTotal, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the count's clear
  }

  // Clear the top of the tilemap.
  g::charge(4);
  if (g::r(g::S2) != 0) {
    if (!gx::call5(kFillTile, 0x80019B38u, 0, 0, blank_tile(), 64, 6)) return;
    g::charge(2);  // the jump over the other fill
    gx::skips(7);  // the other fill
  } else {
    gx::skips(7 + 2);  // the whole fill and the jump after it
    if (!gx::call5(kFillTile, 0x80019B38u, 40, 0, blank_tile(), 24, 6)) return;
  }

  // Draw the columns that the position shows at once.
  const s32 pos = g::rds32(kStripPos);
  s32 limit = 64;
  g::charge(5);
  if (pos < 0) {
    limit = s32((u32(pos) & 0x3FFu) >> 4);
    if (limit > 64) limit = 64;
    g::charge(5);
  } else {
    gx::skips(5);  // the position's limit
  }
  g::r(g::S2, u32(limit));
  s32 col = 0;
  if (!(0 < g::rds32(kStripCount) && 0 < limit)) gx::skips(kDrawPass);  // no column
  for (u32 k = 0; s32(k) < g::rds32(kStripCount) && col < limit; ++k) {
    g::r(g::S0, k);
    g::r(g::S1, u32(col));
    const s16 code = g::rds16(entry(k) + STRIP_CODE);
    const s16 width = g::rds16(entry(k) + STRIP_WIDTH);
    g::charge(8);
    if (code >= 0) {
      if (col + width < limit) {
        if (!gx::call3(kPanelDraw, 0x80019B9Cu, u32(col), kBandRow, u32(s32(code)))) return;
        g::charge(2);  // the jump over the cut panel
        gx::skips(7);  // the cut panel
      } else {
        gx::skips(5 + 2);  // the whole panel and its jump
        if (!gx::call5(kPanelColumns, 0x80019BA4u, u32(col), kBandRow, u32(s32(code)), 0, u32(limit - col))) return;
      }
    } else {
      gx::skips(5 + 2 + 7);  // the panel
    }
    k = g::r(g::S0);
    col = g::rs(g::S1) + g::rds16(entry(k) + STRIP_WIDTH);
    gx::pass_end(s32(k + 1) < g::rds32(kStripCount) && col < limit, 8, kDrawPass);
  }
  fr.restore(g::S2, 32);
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  g::charge(6);
  fr.pop();
  g::ret();
}

// One frame of the strip: a0 = position step.
GUEST_ROUTINE(80019C78, 80019E30) {
  gx::frame fr(40, 36);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  fr.keep(g::S2, 32);
  g::r(g::S2, g::r(g::A0));
  // The split between the steps is an estimate: the frame and its keeps take
  // the words the range holds beyond the others.
  g::charge(3 + 23);
  if (!gx::call2(kRasterSplit, 0x80019CE8u, 93, g::rd32(kStripPos))) return;

  // The column that left the screen on the left.
  const s32 leaving = s32(((g::rd32(kStripPos) - 64u) & 0x3FFu) >> 4);
  g::charge(5);
  if (!blank_column(0x80019CB4u, leaving)) return;

  // The strip offset of the column about to enter on the right.
  const s32 p = g::rds32(kStripPos) + 672;
  s32 code = -1, offset = 0;
  g::charge(5);
  // The search: the remainder (5 words, the divide's cycles apart), an
  // entry's pass (its test 6, the step 5), the find (4).
  constexpr int kSearchPass = 6 + 5, kFound = 4;
  const s32 total = g::rds32(kStripTotal);
  if (total > 0) {
    g::div(u32(s32((u32(p) & 0xFFFFu) >> 4)), u32(total));
    s32 k = s32(g::hi());
    g::charge(40);
    bool found = false;
    if (g::rds32(kStripCount) <= 0) gx::skips(kSearchPass);  // no entry
    for (u32 i = 0; s32(i) < g::rds32(kStripCount); ++i) {
      const s16 width = g::rds16(entry(i) + STRIP_WIDTH);
      g::charge(6);
      if (k < width) {
        code = g::rds16(entry(i) + STRIP_CODE);
        offset = k;
        gx::skips(5);  // the pass's step
        gx::pass_end(false, 0, kSearchPass);
        g::charge(kFound);
        found = true;
        break;
      }
      k -= width;
      gx::pass_end(s32(i + 1) < g::rds32(kStripCount), 5, kSearchPass);
    }
    if (!found) gx::skips(kFound);  // the find
  } else {
    gx::skips(5 + kSearchPass + kFound);  // the search
  }
  const s32 entering = s32((u32(p) & 0x3FFu) >> 4);
  g::charge(4);
  if (p < 0) code = -1;
  g::r(g::S0, u32(entering));
  g::r(g::S1, u32(code));
  if (code >= 0) {
    if (!gx::call5(kPanelColumns, 0x80019DA8u, u32(entering), kBandRow, u32(code), u32(offset), 1)) return;
    g::charge(2);                  // the jump over the blanking
    gx::skips(kBlankColumnWords);  // the blanking
  } else {
    gx::skips(7 + 2);  // the panel's columns and the jump after them
    if (!blank_column(0x80019DACu, entering)) return;
  }

  g::charge(3);
  if (!paused()) {
    g::wr32(kStripPos, g::rd32(kStripPos) + g::r(g::S2));
    g::charge(3);
  } else {
    gx::skips(3);  // the position's step
  }
  fr.restore(g::S2, 32);
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  g::charge(6);
  fr.pop();
  g::ret();
}
