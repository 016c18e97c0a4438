// Keeping in step with the screen through the scroll chip K2R8: a wait for
// the end of a vertical blank, a read of the raster position repeated until
// two reads agree, and a wait until the raster lies in lines 6-255, the
// window in which the K7B3 transfers may touch the chip's memory.
#include "guest/k7b3_k2r8/k7b3_k2r8.h"

namespace k7b3_k2r8 {

// Its words: nine of the first two reads and their test, two before the
// reads again, a pass of nine for each read again.
u16 stable_read(u32 at) {
  g::charge(1);
  g::pc(at);
  u16 a = gx::io_rd16(kRasterPort);
  g::charge(2);
  g::pc(at + 8);
  u16 b = gx::io_rd16(kRasterPort);
  g::charge(6);
  if (b == a) {
    gx::skips(2 + 9);  // the reads again
    return b;
  }
  g::charge(2);
  g::tick();
  for (;;) {
    a = b;
    g::charge(3);
    g::pc(at + 0x34);
    b = gx::io_rd16(kRasterPort);
    if (b == a) {
      g::charge(6);
      break;
    }
    gx::loop_pass(6, 9);
  }
  return b;
}

// A pass of the wait: the stable read's twenty words and the window test's
// six.
void window_wait(u32 at) {
  for (;;) {
    const u16 reading = stable_read(at);
    if (in_window(reading)) {
      g::charge(6);
      return;
    }
    gx::loop_pass(6, kWindowWaitWords);
  }
}

}  // namespace k7b3_k2r8

using namespace k7b3_k2r8;

namespace {

// The status polled every 6 instructions until bit 0 reads `want`. The poll
// is an idle loop: at its taken back edge, whole polls are charged at once
// while more than a poll and the 13-instruction margin are left in the
// slice (the status changes only at the slice's end, so the loop ends at the
// same time as when every poll runs). The polls' passes are told as marked
// where the routine polls, so that its two loops are told apart.
void poll_blank(u32 at, u32 want, const g::place& mark = g::place()) {
  for (;;) {
    g::charge(1);
    g::pc(at);
    const u16 status = gx::io_rd16(kK2r8Status);
    g::charge(5);
    if ((status & 1u) == want) return;
    const s32 b = kq_budget;
    if (b >= 19) kq_budget = 13 + (b - 13) % 6;
    const u32 bulk = u32(b - kq_budget) / 6u;
    if (g::loop_seen) g::loop_seen(bulk);
    // This poll and the whole polls charged with it go round again.
    gx::passes_again(6, 1 + bulk, mark);
    g::tick();
  }
}

}  // namespace

// Returns just after a vertical blank has ended: called outside a blank it
// waits for the next one to begin first.
GUEST_ROUTINE(80025BE8, 80025C50) {
  g::frame fr(8);
  g::charge(3);
  g::pc(0x80025BF4u);
  const u16 status = gx::io_rd16(kK2r8Status);
  g::charge(7);
  if ((status & 1u) == 0) {
    poll_blank(0x80025C14u, 1);
    g::charge(2);
  } else {
    gx::skips(6 + 2);  // the wait for the blank's start
  }
  poll_blank(0x80025C34u, 0);
  g::pc(0x80025C48u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// v0 = the K2R8 position register, read until two consecutive reads agree.
GUEST_ROUTINE(80025C54, 80025CC0) {
  g::frame fr(8);
  g::charge(2);
  const u16 reading = stable_read(0x80025C60u);
  g::pc(0x80025CACu);
  g::r(g::V0, reading);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Returns once a stable reading lies in raster lines 6..255.
GUEST_ROUTINE(80025CC4, 80025D40) {
  g::frame fr(8);
  g::charge(3);
  window_wait(0x80025CD4u);
  g::pc(0x80025D38u);
  g::charge(1);
  fr.pop();
  g::ret();
}
