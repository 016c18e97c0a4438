// The fixed view of the test pages: a view record of constants becomes a
// block of K3P7 parameter words on the stack, which is written back from the
// data cache and sent to the chip by one DMA transfer before the frame ends.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

GUEST_ROUTINE(80114608, 801146C4) {
  gx::frame fr(kViewFrame, 256);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 248);
  fr.keep(g::S1, 252);
  // The block lies 16-byte aligned above the view record.
  const u32 b = ((sp + 40) & 0xFFFFFFF0u) + 16;
  g::r(g::S0, b);
  const u32 rec = sp + 16;
  g::wr32(rec + 0, kViewAngleBits);
  g::wr16(rec + 4, 320);
  g::wr16(rec + 6, 240);
  g::wr16(rec + 8, 1);
  g::wr16(rec + 10, 0);
  g::wr16(rec + 12, 0);
  g::wr16(rec + 14, 7);
  g::wr16(rec + 16, 0);
  g::wr16(rec + 18, 0);
  gx::stretch(0x80114608u, 0x80114664u);                 // the frame, the view record, a0 and a1
  if (!call(kViewWords, 0x80114668u, {rec, b})) return;  // the view's parameter words
  g::pc(0x80114670u);
  const u32 length = g::r(g::V0);
  g::r(g::S1, length);
  gx::stretch(0x80114670u, 0x80114670u);  // s1 := the length; a0 := the block in the jal's slot
  if (!call(kCacheWriteBack, 0x80114674u, {b, length})) return;
  g::pc(0x8011467Cu);
  gx::io_wr32(kK3p7Unclaimed, 0);
  g::pc(0x80114684u);
  gx::io_wr32(kDmaSource, g::r(g::S0));
  g::pc(0x8011468Cu);
  gx::io_wr32(kDmaLength, g::r(g::S1));
  g::pc(0x80114694u);
  gx::io_wr32(kDmaStart, 1);
  gx::stretch(0x8011467Cu, 0x801146A0u);        // the DMA's registers
  if (!g::call(kWaitDma, 0x801146A4u)) return;  // K3P7 DMA done
  g::pc(0x801146ACu);
  fr.restore(g::S1, 252);
  fr.restore(g::S0, 248);
  fr.pop();
  gx::exit_stretch(0x801146ACu, 0x801146C4u);
  g::ret();
}
