// The statistics screen's heading (the screen's number in large digits
// between two end pieces, or the final heading), its one or two labels,
// and the backdrop of 25 models or the single final-phase model.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

// One model through the parameter draw: angles 0, the parameter at sp + 28.
static bool draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 param) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16u, 0);
  g::wr32(sp + 20u, 0);
  g::wr32(sp + 24u, 0);
  g::wr32(sp + 28u, param);
  g::charge(4);
  return gx::call4(kModelDrawPrefixed, site, model, x, y, z);
}

// Backdrop: in phase 2 model 0xD96 alone, otherwise a 5 x 5 chequer of the
// two backdrop models. The split between the steps is an estimate: twelve
// words of the frame and the phase's test; the single model's draw and four
// more (its position word and the jump past the chequer); one before the
// chequer, three at a row's start and six at its end, four of a model's
// choice and five of a column's end around its draw; nine after it. The
// call sites are plausible ones, laid out by that split (the chequer first).
GUEST_ROUTINE(8009A4FC, 8009A5F8) {
  constexpr int kDraw = 10, kSingle = kDraw + 4, kColumn = 4 + kDraw + 5, kRow = 3 + kColumn + 6;
  gx::frame fr(56, 52);
  const int kept[] = {g::S4, g::S3, g::S2, g::S1, g::S0};
  for (int i = 0; i < 5; ++i) fr.keep(kept[i], 48u - 4u * u32(i));
  g::charge(7);  // the frame
  g::pc(0x8009A518u);
  g::charge(5);
  if (g::rds16(kPhase) == 2) {
    gx::skips(1 + kRow);  // the chequer
    g::charge(4);
    if (!draw(0x8009A5D0u, 0xD96u, 0, 0, 0x00FFC000u, 0x4000u)) return;
  } else {
    gx::skips(kSingle);  // the single model
    g::charge(1);
    for (u32 j = 0; j < 5; ++j) {
      g::charge(3);
      for (u32 i = 0; i < 5; ++i) {
        g::pc(0x8009A53Cu);
        g::charge(4);
        if (!draw(0x8009A56Cu, (i + j) % 2 == 0 ? 0xC93u : 0xC91u, u32(-0x5600 + 0x2B00 * s32(j)),
                  u32(-0x4000 + 0x2000 * s32(i)), 0x00FF0E00u, 0x2500u))
          return;
        gx::pass_end(i + 1 < 5, 5, kColumn);
      }
      gx::pass_end(j + 1 < 5, 6, kRow);
    }
  }
  g::pc(0x8009A5D8u);
  for (int i = 0; i < 5; ++i) fr.restore(kept[i], 48u - 4u * u32(i));
  g::charge(7);
  fr.pop();
  g::ret();
}

// Heading: the final heading for index 9, otherwise the group block, the
// number (index / 3 + 1 on the last of a group, index mod 3 + 1 otherwise)
// and the right block, between a plain and a mirrored end piece. The split
// between the steps is an estimate: nine words of the frame and the mode's
// test, seven of the index's load and test; a block eight (its moves, the
// height's and the pair), the final heading's row six and its jump to the
// end two; the division by 3 with its checks 24, the last of a group's
// blocks and their jump past the others 18; seven after the blocks. The
// call sites are plausible ones, laid out by that split.
GUEST_ROUTINE(8009A724, 8009A964) {
  constexpr int kBlock = 8, kFinal = 6 + 2 * kBlock + 2, kDivide = 24, kLast = 2 * kBlock + 2, kOther = 2 * kBlock,
                kNumber = kDivide + kLast + kOther + 5 * kBlock;
  const auto block8 = [](u32 routine, u32 site, u32 col, u32 row, u32 entry, u32 w, u32 h) {
    g::charge(1);  // the height's load
    return block(routine, site, col, row, entry, w, h);
  };
  gx::frame fr(40, 32);
  fr.keep(g::S1, 28);
  fr.keep(g::S0, 24);
  g::charge(4);  // the frame
  g::pc(0x8009A734u);
  g::charge(5);
  if (g::rd32(kScreenMode) == 3u) {
    const s32 index = g::rds16(kIndex);
    g::charge(7);
    if (index == 9) {
      gx::skips(kNumber);  // the numbered heading
      const u32 row = g::rds16(kSelector) < 2 ? 3u : 2u;
      g::charge(6);
      if (!block8(kTileBlock, 0x8009A794u, 5, row, 675, 16, 4)) return;
      if (!block8(kTileBlock, 0x8009A7B4u, 21, row, 739, 14, 4)) return;
      g::charge(2);
    } else {
      gx::skips(kFinal);  // the final heading
      const s16 q = s16(index / 3), r = s16(index - 3 * q);
      gx::host_divides(1);  // the truncating division by 3
      g::charge(kDivide + 35);
      s32 n;
      if (r == 2) {
        gx::skips(kOther);  // the other indexes' blocks
        if (!block8(kTileBlock, 0x8009A83Cu, 7, 4, 196, 1, 3)) return;
        if (!block8(kTileBlock, 0x8009A85Cu, 8, 4, 115, 9, 3)) return;
        g::charge(2);
        n = q;
      } else {
        gx::skips(kLast);  // the last of a group's blocks
        if (!block8(kTileBlock, 0x8009A884u, 8, 4, 196, 1, 3)) return;
        if (!block8(kTileBlock, 0x8009A8A4u, 9, 4, 142, 8, 3)) return;
        n = r;
      }
      if (!block8(kTileBlock, 0x8009A8C4u, 18, 4, u32(17 + 6 * n), 2, 3)) return;
      if (!block8(kTileBlock, 0x8009A8E4u, 21, 4, 166, 10, 3)) return;
      if (!block8(kTileBlockMirrored, 0x8009A904u, 31, 4, 196, 1, 3)) return;
      if (!block8(kFillEntry, 0x8009A924u, 17, 4, kBlankEntry, 1, 3)) return;
      if (!block8(kFillEntry, 0x8009A944u, 20, 4, kBlankEntry, 1, 3)) return;
    }
  } else {
    gx::skips(7 + kFinal + kNumber);  // the heading
  }
  g::pc(0x8009A94Cu);
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Labels: one for side 0 or side 1, or both side by side (a row higher on
// the final index). The split between the steps is an estimate: thirteen
// words of the frame and the mode's test, four of the selector's load and
// first test; a label eight (its moves, the height's and the pair), the
// jump past the others two; three of the second test, seven of the row. The
// call sites are plausible ones, laid out by that split.
GUEST_ROUTINE(8009A968, 8009AA78) {
  constexpr int kBlock = 8, kOne = kBlock + 2, kBoth = 7 + 2 * kBlock, kLabels = 4 + kOne + 3 + kOne + kBoth;
  const auto label = [](u32 site, u32 col, u32 row, u32 entry) {
    g::charge(1);  // the height's load
    return block(kTileBlock, site, col, row, entry, 14, 4);
  };
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::charge(3);  // the frame
  g::pc(0x8009A974u);
  g::charge(10);
  if (g::rd32(kScreenMode) == 3u) {
    const s16 k = g::rds16(kSelector);
    g::charge(4);
    if (k == 0) {
      gx::skips(3 + kOne + kBoth);  // the other layouts
      if (!label(0x8009A9C4u, 17, 9, 199)) return;
      g::charge(2);
    } else {
      gx::skips(kOne);  // side 0's label
      g::charge(3);
      if (k == 1) {
        gx::skips(kBoth);  // the two labels
        if (!label(0x8009A9F8u, 17, 9, 311)) return;
        g::charge(2);
      } else {
        gx::skips(kOne);  // side 1's label
        const u32 row = g::rds16(kIndex) == 9 ? 8u : 9u;
        g::charge(7);
        if (!label(0x8009AA3Cu, 2, row, 255)) return;
        if (!label(0x8009AA5Cu, 24, row, 311)) return;
      }
    }
  } else {
    gx::skips(kLabels);  // the labels
  }
  g::pc(0x8009AA64u);
  fr.restore(g::S0, 24);
  g::charge(4);
  fr.pop();
  g::ret();
}
