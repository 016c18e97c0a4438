// Power-on reset: the first guest code that runs. It puts the processor into
// a known state, writes the geometry chip's register block, checks the program
// image, sets up the caches, tests the RAM, arms the timer and jumps to the
// debug monitor's start.
#include "guest/boot/boot_support.h"

using namespace boot;

// Its code is the 33 words up to the jump's delay slot at 0xBFC00080, each
// call's delay slot in its pair; the 191 words after it, up to the exception
// vector at 0xBFC00380, are run by no path.
GUEST_ROUTINE(BFC00000, BFC0037C) {
  g::pc(0xBFC00000u);
  gx::skips((0xBFC0037Cu - 0xBFC00084u) / 4 + 1);  // the words after the jump
  g::r(g::K0, 0xBFC06E80u);
  g::r(g::K1, 0xF4410000u);
  g::charge(3);  // k0's upper half and add, k1's upper half
  g::pc(0xBFC0000Cu);
  g::mtc0(C0_STATUS, g::r(g::K1));
  g::r(g::SP, MONITOR_SP);
  g::r(g::GP, MONITOR_GP);
  g::charge(4);  // Status, sp's upper half, gp's upper half and add
  static const int cleared[] = {0, 1, 2, 3, 18, 19};
  u32 at = 0xBFC0001Cu;
  for (int n : cleared) {
    g::pc(at);
    g::mtc0(n, 0);
    g::charge(1);
    at += 4;
  }

  if (!g::call(K3P7_SETUP, 0xBFC00034u)) return;
  // Returns only when the image header passes its checks.
  if (!g::call(IMAGE_CHECK, 0xBFC0003Cu)) return;
  if (!g::call(CACHE_INIT, 0xBFC00044u)) return;
  g::r(g::A0, 0xA0000000u);
  g::r(g::A1, 0x00400000u);  // in the delay slot of the call
  g::charge(1);
  // Returns only when every word passed; leaves the RAM zeroed.
  if (!g::call(RAM_TEST, 0xBFC00050u)) return;
  if (!g::call(ICACHE_ALL, 0xBFC00058u)) return;
  if (!g::call(DCACHE_ALL, 0xBFC00060u)) return;

  g::pc(0xBFC00068u);
  g::mtc0(C0_COUNT, 0);
  g::r(g::T0, 0x0043D11Cu);
  g::charge(3);  // Count, t0's upper and lower halves
  g::pc(0xBFC00074u);
  g::mtc0(C0_COMPARE, 0x0043D11Cu);
  g::charge(1);
  g::pc(0xBFC00078u);
  g::mtc0(C0_CAUSE, 0);
  g::charge(1);
  g::pc(0xBFC0007Cu);
  g::jump(MONITOR_START);
}

// The geometry chip's register block and the first lamp value, in order.
// The steps named come to 20 words of the range's 29; the other 9 are
// charged with them, an estimate of their place.
GUEST_ROUTINE(BFC02810, BFC02880) {
  g::pc(0xBFC02810u);
  g::r(g::AT, 0xA1000000u);
  g::r(g::V0, 0x158u);
  g::wr32(0xA1000048u, 0);
  g::wr32(0xA100004Cu, 0);
  g::wr32(0xA1000050u, 0);
  g::wr32(0xA100002Cu, 0x158u);
  g::r(g::V0, 0x100u);
  g::wr32(0xA1000054u, 0x100u);
  g::wr32(0xA1000058u, 0x100u);
  g::wr32(0xA1000000u, 0);
  g::r(g::V0, 2);
  g::wr32(0xA1000004u, 2);
  g::r(g::V0, 0x500u);
  g::wr32(0xA1000008u, 0x500u);
  g::r(g::V0, 1);
  g::r(g::V1, LAMPS);
  g::wr32(0xA100000Cu, 1);
  g::r(g::V0, 0xFF7Eu);
  g::charge(27);
  g::pc(0xBFC0287Cu);
  lamps(0xFF7E);  // in the delay slot of the return
  g::ret();
}
