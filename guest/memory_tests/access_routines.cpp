// The memory tests' access routines, named by the items' access records in
// the program's data: plain halfword memory, the K4F6 memory behind its
// address and data registers, and the begin/end pairs that prepare the
// K4F6, the K7B3 and the K8W2 for a test and release them afterwards.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

// Empty begin and end.
GUEST_ROUTINE(80115404, 80115408) {
  gx::exit_stretch(0x80115404u, 0x80115408u);  // the return alone
  g::ret();
}

// Read: the halfword at a0, zero-extended.
GUEST_ROUTINE(8011540C, 80115414) {
  g::pc(0x8011540Cu);
  g::r(g::V0, g::rd16(g::r(g::A0)));
  gx::exit_stretch(0x8011540Cu, 0x80115414u);
  g::ret();
}

// Write: a1 as a halfword at a0.
GUEST_ROUTINE(80115418, 80115420) {
  g::pc(0x80115418u);
  g::wr16(g::r(g::A0), u16(g::r(g::A1)));
  gx::exit_stretch(0x80115418u, 0x80115420u);
  g::ret();
}

// K4F6 begin: write the flag register, then wait for the flag in status
// bit 15. 14 words, laid out by an estimate: the chip's address, the flag's
// store, a word, the status read with its mask and the branch past the poll
// (4), the poll's first word and its pass of 4, the return.
GUEST_ROUTINE(80115424, 80115458) {
  g::charge(1);
  g::pc(0x80115428u);
  gx::io_wr16(kK4f6Flag, 0);
  g::charge(2);
  g::pc(0x80115430u);
  u32 v = gx::io_rd16(kK4f6Status) & 0x8000u;
  if (v != 0) {
    g::charge(4);
    gx::skips(1 + 4);  // the poll's first word and its pass
  } else {
    g::charge(5);
    // The pass 0x80115444-0x80115450 tests its read at its end: the read
    // that finds the bit runs the whole pass too.
    for (;;) {
      g::pc(0x80115444u);
      v = gx::io_rd16(kK4f6Status) & 0x8000u;
      if (v != 0) break;
      gx::loop_pass(4, 4);
    }
    g::charge(4);
  }
  g::r(g::V0, v);
  g::ret();
}

// K4F6 memory read: address register := a0, then the data register.
GUEST_ROUTINE(8011545C, 80115470) {
  g::pc(0x80115460u);
  gx::io_wr16(kK4f6Address, g::r(g::A0));
  g::pc(0x80115464u);
  g::r(g::V0, gx::io_rd16(kK4f6Data));
  gx::exit_stretch(0x8011545Cu, 0x80115470u);
  g::ret();
}

// K4F6 memory write: address register := a0, data register := a1.
GUEST_ROUTINE(80115474, 80115488) {
  g::pc(0x80115478u);
  gx::io_wr16(kK4f6Address, g::r(g::A0));
  g::pc(0x8011547Cu);
  gx::io_wr16(kK4f6Data, g::r(g::A1));
  gx::exit_stretch(0x80115474u, 0x80115488u);
  g::ret();
}

// K4F6 end: read the flag register (which clears the flag), reset the K3P7
// command counter, then wait until the status reads exactly the idle value.
// 19 words, laid out by an estimate: the chip's address, the flag's read and
// a word, each K3P7 store and a word, the status read with the idle value's
// test and the branch past the poll (4), the poll's first words 2 and its
// pass of 3, the result's word, the return.
GUEST_ROUTINE(8011548C, 801154D4) {
  g::charge(1);
  g::pc(0x80115490u);
  (void)gx::io_rd16(kK4f6Flag);
  g::charge(2);
  g::pc(0x80115498u);
  gx::io_wr32(kK3p7Unclaimed, 0);
  g::charge(2);
  g::pc(0x801154A0u);
  gx::io_wr32(kK3p7CounterReset, 0);
  g::charge(2);
  g::pc(0x801154A8u);
  u32 v = gx::io_rd16(kK4f6Status);
  if (v == kK4f6Idle) {
    g::charge(4);
    gx::skips(2 + 3);  // the poll's first words and its pass
  } else {
    g::charge(4 + 2);
    // The pass 0x801154C0-0x801154C8 tests its read at its end: the read
    // that finds the chip idle runs the whole pass too.
    for (;;) {
      g::pc(0x801154C0u);
      v = gx::io_rd16(kK4f6Status);
      if (v == kK4f6Idle) break;
      gx::loop_pass(3, 3);
    }
    g::charge(3);
  }
  g::r(g::V0, v);
  g::charge(1);  // the result's word
  g::ret();
}

// K7B3 begin: initialise the chip, bank register to its bit 2 alone, then
// wait for the end of a vertical blank and for raster line 10.
GUEST_ROUTINE(801154D8, 8011551C) {
  gx::frame fr(24, 16);
  gx::stretch(0x801154D8u, 0x801154DCu);             // the frame
  if (!g::call(kK7b3Init, 0x801154E0u)) return;      // K7B3 initialisation
  if (!g::call(kBankMode0, 0x801154E8u)) return;     // bank register := its bit 2
  if (!g::call(kWaitBlankEnd, 0x801154F0u)) return;  // end of a vertical blank
  // A pass: the line's call, then its mask, comparison and branch back to
  // the call while the value is below 20.
  for (;;) {
    if (!g::call(kStableLine, 0x801154F8u)) return;  // line << 1 | in vblank
    g::pc(0x80115500u);
    if ((g::r(g::V0) & 0xFFFFu) >= 20u) break;
    gx::loop_stretch(0x80115500u, 0x8011550Cu);
  }
  gx::stretch(0x80115500u, 0x8011550Cu);
  g::pc(0x8011550Cu);
  g::r(g::V0, 0);
  fr.pop();
  gx::exit_stretch(0x80115510u, 0x8011551Cu);
  g::ret();
}

// K7B3 end: bank register := its bit 2 | 2.
GUEST_ROUTINE(80115520, 8011553C) {
  gx::frame fr(24, 16);
  gx::stretch(0x80115520u, 0x80115524u);  // the frame
  if (!g::call(kBankMode2, 0x80115528u)) return;
  fr.pop();
  gx::exit_stretch(0x80115530u, 0x8011553Cu);
  g::ret();
}

// K8W2 begin: sets bit 15 of its address-high register.
GUEST_ROUTINE(80115540, 8011555C) {
  gx::frame fr(24, 16);
  gx::stretch(0x80115540u, 0x80115544u);  // the frame
  if (!g::call(kK8w2FlagSet, 0x80115548u)) return;
  fr.pop();
  gx::exit_stretch(0x80115550u, 0x8011555Cu);
  g::ret();
}

// K8W2 end: clears bit 15 of its address-high register.
GUEST_ROUTINE(80115560, 8011557C) {
  gx::frame fr(24, 16);
  gx::stretch(0x80115560u, 0x80115564u);  // the frame
  if (!g::call(kK8w2FlagClear, 0x80115568u)) return;
  fr.pop();
  gx::exit_stretch(0x80115570u, 0x8011557Cu);
  g::ret();
}
