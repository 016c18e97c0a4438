// The text layer's scroll at interrupt level: the game sets the scroll it
// wants in RAM words, the vertical blank loads them into K2R8, and while a
// raster line is set the raster and link interrupts switch the horizontal
// scroll at that line, splitting the screen into two bands.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

// The beam position, read twice in a row until both reads agree.
u32 stable_beam() {
  for (;;) {
    const u16 a = gx::io_rd16(kRasterPort);
    const u16 b = gx::io_rd16(kRasterPort);
    g::charge(4);
    if (a == b) return a;
    g::loop(2);
  }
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
  g::pc(0x80002A08u);
  gx::io_wr16(kK2r8Y, g::rd32(kYScroll));
  const bool split = g::rd32(kRasterLine) != kNoSplit;
  g::pc(0x80002A24u);
  gx::io_wr16(kPageEnd, g::rd32(split ? kSplitXScroll : kClearStart) + kXScrollBias);
  g::pc(0x80002A5Cu);
  gx::io_wr32(kK3p7Unclaimed, split ? 1 : 0);
  g::charge(16);
  g::ret();
}

// Raster switch: when the beam is within one line of the raster line, the
// main scroll takes over for the rest of the frame.
GUEST_ROUTINE(80002A78, 80002B24) {
  g::pc(0x80002A78u);
  gx::io_wr32(kK3p7Unclaimed, 0);
  gx::io_wr32(kK3p7Unclaimed, g::rd32(kRasterLine) != kNoSplit ? 1 : 0);
  g::charge(8);
  g::pc(0x80002A9Cu);
  const u16 status = gx::io_rd16(kK2r8Status);
  g::charge(3);
  const u32 p = status ? stable_beam() : 0xFFFFFFFFu;
  g::pc(0x80002AD0u);
  const u32 line = g::rd32(kRasterLine);
  g::charge(5);
  if (p - 2 * line + 2 < 5) {
    gx::io_wr16(kK2r8Y, g::rd32(kYScroll));
    gx::io_wr16(kPageEnd, g::rd32(kClearStart) + kXScrollBias);
    g::charge(6);
  }
  g::ret();
}

// Beam position: the line in bits 1-15, bit 0 in vertical blank; -1 when
// the chip reports neither vertical blank nor a raster interrupt.
GUEST_ROUTINE(800026B4, 800026F0) {
  g::pc(0x800026B4u);
  const u16 status = gx::io_rd16(kK2r8Status);
  g::charge(3);
  g::r(g::V0, status ? stable_beam() : 0xFFFFFFFFu);
  g::charge(2);
  g::ret();
}
