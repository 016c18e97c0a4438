// Small leaf routines on the K8W2's four registers: flag bits and fixed
// values of its address-high register, the control register's busy bit,
// and single or block halfword accesses at a 20-bit chip address. The
// memory tests' K8W2 begin and end use the bit-15 flag routines.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

// Read-modify-write of one register: (value AND and_mask) OR or_bits. The
// routine runs straight from `first` to its return's delay slot `last`, the
// read at first + 4 and the write at first + 12.
struct modify_step {
  u32 reg, and_mask, or_bits, first, last;
};
void modify(const modify_step& m) {
  g::pc(m.first + 4);
  const u32 v = gx::io_rd16(m.reg);
  g::pc(m.first + 12);
  gx::io_wr16(m.reg, (v & m.and_mask) | m.or_bits);
  gx::exit_stretch(m.first, m.last);
  g::ret();
}

// Address-high register := a fixed value, written at `store`; straight from
// `first` to `last`.
struct load_step {
  u32 value, first, store, last;
};
void load_high(const load_step& l) {
  g::pc(l.store);
  gx::io_wr16(kK8w2AddressHigh, l.value);
  gx::exit_stretch(l.first, l.last);
  g::ret();
}

// Sets the chip address (20 bits): the low register, then the high
// register's bits 0-3 with its bits 4-15 kept. 9 instructions from `at`,
// three at each of its accesses: charged there where `charged`, else by the
// caller's stretch.
void set_address(u32 address, u32 at, bool charged) {
  address &= 0x000FFFFFu;
  g::pc(at);
  gx::io_wr16(kK8w2AddrLow, address & 0xFFFFu);
  if (charged) g::charge(3);
  g::pc(at + 12);
  const u32 high = gx::io_rd16(kK8w2AddressHigh);
  if (charged) g::charge(3);
  g::pc(at + 24);
  gx::io_wr16(kK8w2AddressHigh, (high & 0xFFF0u) | (address >> 16));
  if (charged) g::charge(3);
}

}  // namespace

GUEST_ROUTINE(80119870, 80119888) {
  modify({.reg = kK8w2AddressHigh, .and_mask = 0x7FFFu, .or_bits = 0, .first = 0x80119870u, .last = 0x80119888u});
}
GUEST_ROUTINE(8011988C, 801198A4) {
  modify({.reg = kK8w2AddressHigh, .and_mask = 0xFFFFu, .or_bits = 0x8000u, .first = 0x8011988Cu, .last = 0x801198A4u});
}
GUEST_ROUTINE(801198A8, 801198C0) {
  modify({.reg = kK8w2AddressHigh, .and_mask = 0xBFFFu, .or_bits = 0, .first = 0x801198A8u, .last = 0x801198C0u});
}
GUEST_ROUTINE(801198C4, 801198DC) {
  modify({.reg = kK8w2AddressHigh, .and_mask = 0xFFFFu, .or_bits = 0x4000u, .first = 0x801198C4u, .last = 0x801198DCu});
}

GUEST_ROUTINE(801198E0, 801198EC) {
  load_high({.value = 0x0000u, .first = 0x801198E0u, .store = 0x801198E4u, .last = 0x801198ECu});
}
GUEST_ROUTINE(801198F0, 80119900) {
  load_high({.value = 0x0100u, .first = 0x801198F0u, .store = 0x801198F8u, .last = 0x80119900u});
}
GUEST_ROUTINE(80119904, 80119914) {
  load_high({.value = 0x0200u, .first = 0x80119904u, .store = 0x8011990Cu, .last = 0x80119914u});
}
GUEST_ROUTINE(80119918, 80119928) {
  load_high({.value = 0x0300u, .first = 0x80119918u, .store = 0x80119920u, .last = 0x80119928u});
}
GUEST_ROUTINE(8011992C, 8011993C) {
  load_high({.value = 0x0400u, .first = 0x8011992Cu, .store = 0x80119934u, .last = 0x8011993Cu});
}
GUEST_ROUTINE(80119940, 80119950) {
  load_high({.value = 0x0500u, .first = 0x80119940u, .store = 0x80119948u, .last = 0x80119950u});
}
GUEST_ROUTINE(80119954, 80119964) {
  load_high({.value = 0x0600u, .first = 0x80119954u, .store = 0x8011995Cu, .last = 0x80119964u});
}
GUEST_ROUTINE(80119968, 80119978) {
  load_high({.value = 0x0700u, .first = 0x80119968u, .store = 0x80119970u, .last = 0x80119978u});
}

// Empty: its return alone.
GUEST_ROUTINE(8011997C, 80119980) {
  gx::exit_stretch(0x8011997Cu, 0x80119980u);
  g::ret();
}

// Control register bit 15 set.
GUEST_ROUTINE(80119984, 8011999C) {
  modify({.reg = kK8w2Control, .and_mask = 0xFFFFu, .or_bits = 0x8000u, .first = 0x80119984u, .last = 0x8011999Cu});
}

// Waits until control register bit 15 reads 0; no bound.
GUEST_ROUTINE(801199A0, 801199B8) {
  for (;;) {
    g::pc(0x801199A4u);
    const u32 v = gx::io_rd16(kK8w2Control);
    // One test: 0x801199A0-0x801199B0, back to its first word while the bit
    // reads 1.
    if ((v & 0x8000u) == 0) break;
    gx::loop_stretch(0x801199A0u, 0x801199B0u);
  }
  gx::stretch(0x801199A0u, 0x801199B0u);
  gx::exit_stretch(0x801199B4u, 0x801199B8u);
  g::ret();
}

// Empty: its return alone.
GUEST_ROUTINE(801199BC, 801199C0) {
  gx::exit_stretch(0x801199BCu, 0x801199C0u);
  g::ret();
}

// One read of the data port: its bits 0-12.
GUEST_ROUTINE(801199C4, 801199D0) {
  g::pc(0x801199C8u);
  g::r(g::V0, gx::io_rd16(kK8w2Data) & 0x1FFFu);
  gx::exit_stretch(0x801199C4u, 0x801199D0u);
  g::ret();
}

// Writes a1 at chip address a0.
GUEST_ROUTINE(801199D4, 80119A10) {
  set_address(g::r(g::A0), 0x801199DCu, false);
  g::pc(0x80119A08u);
  gx::io_wr16(kK8w2Data, g::r(g::A1));
  gx::exit_stretch(0x801199D4u, 0x80119A10u);
  g::ret();
}

// Reads the halfword at chip address a0.
GUEST_ROUTINE(80119A14, 80119A50) {
  set_address(g::r(g::A0), 0x80119A1Cu, false);
  g::pc(0x80119A48u);
  g::r(g::V0, gx::io_rd16(kK8w2Data));
  gx::exit_stretch(0x80119A14u, 0x80119A50u);
  g::ret();
}

// Block write: a2 halfwords from guest address a0 to the data port, from
// chip address a1 on. Its words besides the address's 9 and the pass's 7,
// laid out by an estimate: the sp move and a word before the address, the
// loop's set-up 3, the way out 3.
GUEST_ROUTINE(80119A54, 80119AB8) {
  g::frame fr(8);
  u32 src = g::r(g::A0);
  const u32 count = g::r(g::A2);
  g::charge(2);
  set_address(g::r(g::A1), 0x80119A5Cu, true);
  g::charge(3);
  if (count == 0) gx::skips(7);  // the pass, not entered
  for (u32 i = 0; i < count; ++i) {
    g::pc(0x80119A8Cu);
    const u32 h = g::rd16(src);
    src += 2;
    g::charge(3);  // the load, the step and the count
    g::pc(0x80119A98u);
    gx::io_wr16(kK8w2Data, h);
    gx::pass_end(i + 1 < count, 4, 7);
  }
  g::r(g::A0, src);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Block read: a2 halfwords from the data port to guest address a0, from
// chip address a1 on. Its words besides the address's 9 and the pass's 6,
// laid out by an estimate: the sp move and a word before the address, the
// loop's set-up 3, the way out 3.
GUEST_ROUTINE(80119ABC, 80119B1C) {
  g::frame fr(8);
  u32 dst = g::r(g::A0);
  const u32 count = g::r(g::A2);
  g::charge(2);
  set_address(g::r(g::A1), 0x80119AC4u, true);
  g::charge(3);
  if (count == 0) gx::skips(6);  // the pass, not entered
  for (u32 i = 0; i < count; ++i) {
    g::pc(0x80119AF4u);
    const u32 h = gx::io_rd16(kK8w2Data);
    g::charge(2);  // the port's load and the count
    g::pc(0x80119AFCu);
    g::wr16(dst, u16(h));
    dst += 2;
    gx::pass_end(i + 1 < count, 4, 6);
  }
  g::r(g::A0, dst);
  g::charge(3);
  fr.pop();
  g::ret();
}
