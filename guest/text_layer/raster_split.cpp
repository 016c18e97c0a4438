// The text layer's scroll at interrupt level: the game sets the scroll it
// wants in RAM words, the vertical blank loads them into K2R8, and while a
// raster line is set the raster and link interrupts switch the horizontal
// scroll at that line, splitting the screen into two bands.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

// The beam position, read twice in a row until both reads agree: the base's
// load, then passes of the two reads and their comparison (5 words).
u32 stable_beam() {
  g::charge(1);
  for (;;) {
    const u16 a = gx::io_rd16(kRasterPort);
    const u16 b = gx::io_rd16(kRasterPort);
    g::charge(5);
    if (a == b) return a;
    gx::loop_pass(0, 5);
  }
}

// The status's test (4 words), then the beam position (the loop's 6 and
// its move, 1) or -1 (2 words).
u32 beam_or_none(int move) {
  const u16 status = gx::io_rd16(kK2r8Status);
  g::charge(4);
  if (status == 0) {
    g::charge(2);
    gx::skips(6 + move);  // the beam position's reads
    return 0xFFFFFFFFu;
  }
  const u32 p = stable_beam();
  g::charge(move);
  gx::skips(2);  // -1
  return p;
}

}  // namespace

// Vertical scroll word := a0 (shown from the next vertical blank).
GUEST_ROUTINE(800026F4, 800026FC) {
  g::pc(0x800026F4u);
  g::wr32(kYScroll, g::r(g::A0));
  gx::exit_stretch(0x800026F4u, 0x800026FCu);  // the whole leaf
  g::ret();
}

// Horizontal scroll word := a0.
GUEST_ROUTINE(80002700, 80002708) {
  g::pc(0x80002700u);
  g::wr32(kClearStart, g::r(g::A0));
  gx::exit_stretch(0x80002700u, 0x80002708u);  // the whole leaf
  g::ret();
}

// Vertical-blank reload: the frame starts with the split scroll while a
// raster line is set.
GUEST_ROUTINE(80002A08, 80002A74) {
  // The split between the steps is an estimate: 7 words to the raster
  // line's test, 4 for the split X-scroll's load or 3 for the X-scroll's, 3
  // for the sum and its store, 4 for the second test, 2 for the value 1 or
  // 1 for 0, 2 for its store, 2 to return.
  g::pc(0x80002A08u);
  gx::io_wr16(kK2r8Y, g::rd32(kYScroll));
  const bool split = g::rd32(kRasterLine) != kNoSplit;
  g::charge(7);
  g::pc(0x80002A24u);
  gx::io_wr16(kPageEnd, g::rd32(split ? kSplitXScroll : kClearStart) + kXScrollBias);
  if (split) {
    g::charge(4 + 3 + 4 + 2);
    gx::skips(3 + 1);  // the X-scroll's load and the value 0
  } else {
    g::charge(3 + 3 + 4 + 1);
    gx::skips(4 + 2);  // the split X-scroll's load and the value 1
  }
  g::pc(0x80002A5Cu);
  gx::io_wr32(kK3p7Unclaimed, split ? 1 : 0);
  g::charge(2);
  g::ret();
}

// Raster switch: when the beam is within one line of the raster line, the
// main scroll takes over for the rest of the frame.
GUEST_ROUTINE(80002A78, 80002B24) {
  // The split between the steps is an estimate: 5 words for the first
  // store and the raster line's test, 2 for either second store; 13 for the
  // beam position; 7 for the line's test, 13 for the two scroll writes, 2
  // to return.
  g::pc(0x80002A78u);
  gx::io_wr32(kK3p7Unclaimed, 0);
  gx::io_wr32(kK3p7Unclaimed, g::rd32(kRasterLine) != kNoSplit ? 1 : 0);
  g::charge(5 + 2);
  gx::skips(2);  // the other second store
  g::pc(0x80002A9Cu);
  const u32 p = beam_or_none(1);
  g::pc(0x80002AD0u);
  const u32 line = g::rd32(kRasterLine);
  g::charge(7);
  if (p - 2 * line + 2 < 5) {
    gx::io_wr16(kK2r8Y, g::rd32(kYScroll));
    gx::io_wr16(kPageEnd, g::rd32(kClearStart) + kXScrollBias);
    g::charge(13);
  } else {
    gx::skips(13);  // the scroll writes
  }
  g::ret();
}

// Beam position: the line in bits 1-15, bit 0 in vertical blank; -1 when
// the chip reports neither vertical blank nor a raster interrupt.
GUEST_ROUTINE(800026B4, 800026F0) {
  // The split between the steps is an estimate: 4 for the status's test, 2
  // for -1, 6 for the reads, 2 for the value's move, 2 to return.
  g::pc(0x800026B4u);
  g::r(g::V0, beam_or_none(2));
  g::ret();
}
