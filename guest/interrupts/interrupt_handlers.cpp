// The game's interrupt routines: the vertical blank that paces the frame loop
// and reloads the text layer's scroll, the raster line and cabinet-link
// routines that keep the scroll split in step, and the switches that turn the
// board's interrupt sources on.
#include "guest/gx.h"
#include "guest/interrupts/interrupts.h"
#include "guest/program_addresses.h"

using namespace interrupts;

namespace {

using prog::kVblankAck;
constexpr u32 kLinkAck = 0xAD000008u;

// A busy delay of a branch to itself with the decrement in its delay slot:
// `passes` executions of two instructions, the taken ones passing a tick.
void busy_delay(int passes) {
  for (int i = 1; i < passes; ++i) gx::loop_pass(2, 2);
  g::charge(2);
}

}  // namespace

// Switches the board's interrupt sources on: vertical blank, raster line and
// sound sub-CPU, cabinet link. A vertical blank pending now is dropped first.
GUEST_ROUTINE(80000740, 80000774) {
  g::pc(0x80000740u);
  g::wr32(kVblankCounter, 0);
  gx::io_wr16(kVblankAck, 0);
  // The two stores (4) and the counter's set-up (1).
  g::charge(4 + 1);
  busy_delay(100);
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) | 0x2C01u);
  g::charge(5);
  g::ret();
}

// Interrupts on; no caller in the program's code.
GUEST_ROUTINE(80000778, 8000078C) {
  g::pc(0x80000778u);
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) | ST_IE);
  g::charge(4);
  g::ret();
}

// Interrupts off; no caller in the program's code.
GUEST_ROUTINE(80000790, 800007A4) {
  g::pc(0x80000790u);
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) & 0xFFFFFFFEu);
  g::charge(4);
  g::ret();
}

// Software interrupts 0 and 1: nothing to do (the dispatcher cleared Cause).
GUEST_ROUTINE(800007A8, 800007AC) {
  g::r(g::V0, 0);
  g::ret();
}
GUEST_ROUTINE(800007B0, 800007B4) {
  g::r(g::V0, 0);
  g::ret();
}

// Vertical blank: acknowledge, raise the three counters, reload the scroll.
GUEST_ROUTINE(800007B8, 80000820) {
  gx::frame fr(24, 16);
  gx::io_wr16(kVblankAck, 0);
  // The frame (2), the acknowledge (2) and the counter's set-up (1).
  g::charge(5);
  // A branch-likely to itself: 127 taken passes, then one untaken branch,
  // whose delay slot is annulled.
  for (int i = 0; i < 127; ++i) gx::loop_pass(2, 2);
  g::charge(1);
  gx::skips(1);  // the decrement, annulled
  g::wr32(kVblankCounter, g::rd32(kVblankCounter) + 1);
  g::wr32(kVblankCount, g::rd32(kVblankCount) + 1);
  g::wr32(kVblankTotal2, g::rd32(kVblankTotal2) + 1);
  g::charge(11);
  if (!g::call(0x8000A2A8u, 0x80000800u)) return;  // empty routine (control I/O)
  if (!g::call(0x80002A08u, 0x80000808u)) return;  // scroll registers from the scroll words
  g::r(g::V0, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Raster line (and the sound sub-CPU, which shares the line): the raster
// switch, whose status read acknowledges the raster interrupt.
GUEST_ROUTINE(80000824, 80000840) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(0x80002A78u, 0x8000082Cu)) return;
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Cabinet link: acknowledge, the link chip's service, then the raster switch.
// 13 words, laid out by an estimate (only the range is given): the frame and
// the acknowledge 4, the two calls one after the other, v0 and the frame's
// close 3, the return.
GUEST_ROUTINE(80000844, 80000874) {
  gx::frame fr(24, 16);
  gx::io_wr16(kLinkAck, 0);
  g::charge(4);
  if (!g::call(0x8000BEACu, 0x80000854u)) return;  // link chip service (control I/O)
  if (!g::call(0x80002A78u, 0x8000085Cu)) return;  // raster switch
  g::r(g::V0, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Index 0, no enabled source pending: one read of an address nothing answers.
GUEST_ROUTINE(80000878, 80000884) {
  g::pc(0x80000878u);
  (void)gx::io_rd16(0xED000000u);
  g::r(g::V0, 0);
  g::charge(2);
  g::ret();
}
