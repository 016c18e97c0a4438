// The text layer's scroll and raster-line setters and its start-up: scroll
// origin, raster split off, screen modes 1 and 8, and the whole tilemap page
// blanked before the first frame.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

// Vertical scroll at once; no caller in the program's code.
GUEST_ROUTINE(80000890, 800008A0) {
  g::pc(0x80000890u);
  gx::io_wr16(kK2r8Y, g::r(g::A0));
  gx::exit_stretch(0x80000890u, 0x800008A0u);  // the whole leaf
  g::ret();
}

// Horizontal scroll at once; no caller in the program's code.
GUEST_ROUTINE(800008A4, 800008B4) {
  g::pc(0x800008A4u);
  gx::io_wr16(kPageEnd, g::r(g::A0) + kXScrollBias);
  gx::exit_stretch(0x800008A4u, 0x800008B4u);  // the whole leaf
  g::ret();
}

// Raster line from the split position a0 (line a0 / 2 + 20; negative or past
// line 511: no split), a1 the horizontal scroll of the band above it.
GUEST_ROUTINE(80001584, 800015BC) {
  g::pc(0x80001584u);
  // The split between the steps is an estimate: 2 for the sign's test, 2
  // for the halving and the offset, 1 for the negative line, 3 for the
  // bound's test, 1 for 511, 4 for the stores, 2 to return.
  const s32 a0 = g::rs(g::A0);
  g::charge(2);
  u32 line;
  if (a0 >= 0) {
    line = u32((a0 >> 1) + 20);
    g::charge(2);
    gx::skips(1);  // the negative line
  } else {
    line = u32(a0);
    g::charge(1);
    gx::skips(2);  // the halving and the offset
  }
  g::charge(3);
  if (line >= 512) {
    line = kNoSplit;
    g::charge(1);
  } else {
    gx::skips(1);  // 511
  }
  g::wr32(kRasterLine, line);
  gx::io_wr16(kK2r8Raster, line);
  g::wr32(kSplitXScroll, g::r(g::A1));
  g::charge(4);
  g::ret();
}

// Start-up of the text layer. The split of the 53 words is an estimate, in
// the order they lie: the frame 2, the chip's and the raster word's stores
// 12, the repeated write's set-up 2 and pass 3, the two calls (their
// arguments in the delay slots), the page's set-up 3, a row's pass 9 (the
// column's start 1, a column's pass 5: the tile's store 3, the step and the
// branch back 2; the row's step and branch back 3), the reload 1 and the
// return 2. These leave 15 of the words over; the steps that run once hold
// them in proportion to their words (the passes keep their own): the frame
// 2, the stores 9, the write's set-up 1, the page's set-up 2 and the reload
// 1. The calls stand where those words put them.
GUEST_ROUTINE(800015C0, 80001690) {
  constexpr int kFrame = 2 + 2, kStores = 12 + 9, kWriteSetUp = 2 + 1, kWritePass = 3, kPageSetUp = 3 + 2,
                kColumnPass = 5, kRowPass = 1 + kColumnPass + 3, kReload = 1 + 1;
  constexpr u32 kModeOne = 0x800015C0u + 4u * u32(kFrame + kStores + kWriteSetUp + kWritePass);
  constexpr u32 kModeEight = kModeOne + 8u;
  static_assert(kFrame + kStores + kWriteSetUp + kWritePass + 2 + 2 + kPageSetUp + kRowPass + kReload + 2 ==
                gx::words(0x800015C0u, 0x80001690u));
  gx::frame fr(24, 16);
  gx::io_wr16(kPageEnd, kXScrollBias);
  gx::io_wr16(kK2r8Y, 0);
  gx::io_wr16(kK2r8Reg4, 0x87);
  gx::io_wr16(kK2r8Reg6, 0);
  g::wr32(kRasterLine, kNoSplit);
  gx::io_wr16(kK2r8Raster, kNoSplit);
  g::charge(kFrame + kStores);
  g::charge(kWriteSetUp);
  for (u32 i = 0; i < 4096; ++i) {
    gx::io_wr16(kK2r8Reg4, 0x87);
    gx::counted_pass(i, 4096, kWritePass);
  }
  g::r(g::A0, 1);
  if (!g::call(0x80000A38u, kModeOne)) return;  // screen mode 1
  g::r(g::A0, 8);
  if (!g::call(0x80000A38u, kModeEight)) return;  // screen mode 8
  g::charge(kPageSetUp);
  for (s32 r = 0; r < 64; ++r) {
    g::charge(1);
    for (s32 c = 0; c < 64; ++c) {
      put(c, r, kBlank);
      gx::pass_end(c + 1 < 64, 2, kColumnPass);
    }
    gx::pass_end(r + 1 < 64, 3, kRowPass);
  }
  g::charge(kReload);
  fr.pop();
  g::ret();
}
