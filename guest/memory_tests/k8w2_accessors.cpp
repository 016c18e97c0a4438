// Small leaf routines on the K8W2's four registers: flag bits and fixed
// values of its address-high register, the control register's busy bit,
// and single or block halfword accesses at a 20-bit chip address. The
// memory tests' K8W2 begin and end use the bit-15 flag routines.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

// Read-modify-write of one register: (value AND and_mask) OR or_bits.
void modify(u32 reg, u32 and_mask, u32 or_bits, u32 at) {
  g::pc(at);
  const u32 v = gx::io_rd16(reg);
  g::pc(at + 8);
  gx::io_wr16(reg, (v & and_mask) | or_bits);
  g::charge(5);
  g::ret();
}

// Address-high register := a fixed value.
void load_high(u32 value, u32 at, s32 own) {
  g::pc(at);
  gx::io_wr16(kK8w2AddressHigh, value);
  g::charge(own);
  g::ret();
}

// Sets the chip address (20 bits): the low register, then the high
// register's bits 0-3 with its bits 4-15 kept. 9 instructions.
void set_address(u32 address, u32 at) {
  address &= 0x000FFFFFu;
  g::pc(at);
  gx::io_wr16(kK8w2AddrLow, address & 0xFFFFu);
  g::pc(at + 12);
  const u32 high = gx::io_rd16(kK8w2AddressHigh);
  g::pc(at + 24);
  gx::io_wr16(kK8w2AddressHigh, (high & 0xFFF0u) | (address >> 16));
  g::charge(9);
}

}  // namespace

GUEST_ROUTINE(80119870, 80119888) { modify(kK8w2AddressHigh, 0x7FFFu, 0, 0x80119874u); }
GUEST_ROUTINE(8011988C, 801198A4) { modify(kK8w2AddressHigh, 0xFFFFu, 0x8000u, 0x80119890u); }
GUEST_ROUTINE(801198A8, 801198C0) { modify(kK8w2AddressHigh, 0xBFFFu, 0, 0x801198ACu); }
GUEST_ROUTINE(801198C4, 801198DC) { modify(kK8w2AddressHigh, 0xFFFFu, 0x4000u, 0x801198C8u); }

GUEST_ROUTINE(801198E0, 801198EC) { load_high(0x0000u, 0x801198E4u, 2); }
GUEST_ROUTINE(801198F0, 80119900) { load_high(0x0100u, 0x801198F8u, 3); }
GUEST_ROUTINE(80119904, 80119914) { load_high(0x0200u, 0x8011990Cu, 3); }
GUEST_ROUTINE(80119918, 80119928) { load_high(0x0300u, 0x80119920u, 3); }
GUEST_ROUTINE(8011992C, 8011993C) { load_high(0x0400u, 0x80119934u, 3); }
GUEST_ROUTINE(80119940, 80119950) { load_high(0x0500u, 0x80119948u, 3); }
GUEST_ROUTINE(80119954, 80119964) { load_high(0x0600u, 0x8011995Cu, 3); }
GUEST_ROUTINE(80119968, 80119978) { load_high(0x0700u, 0x80119970u, 3); }

// Empty.
GUEST_ROUTINE(8011997C, 80119980) { g::ret(); }

// Control register bit 15 set.
GUEST_ROUTINE(80119984, 8011999C) { modify(kK8w2Control, 0xFFFFu, 0x8000u, 0x80119988u); }

// Waits until control register bit 15 reads 0; no bound.
GUEST_ROUTINE(801199A0, 801199B8) {
  for (;;) {
    g::pc(0x801199A4u);
    const u32 v = gx::io_rd16(kK8w2Control);
    if ((v & 0x8000u) == 0) break;
    g::loop(5);
  }
  g::charge(5);
  g::ret();
}

// Empty.
GUEST_ROUTINE(801199BC, 801199C0) { g::ret(); }

// One read of the data port: its bits 0-12.
GUEST_ROUTINE(801199C4, 801199D0) {
  g::pc(0x801199C8u);
  g::r(g::V0, gx::io_rd16(kK8w2Data) & 0x1FFFu);
  g::charge(2);
  g::ret();
}

// Writes a1 at chip address a0.
GUEST_ROUTINE(801199D4, 80119A10) {
  set_address(g::r(g::A0), 0x801199DCu);
  g::pc(0x80119A08u);
  gx::io_wr16(kK8w2Data, g::r(g::A1));
  g::charge(5);
  g::ret();
}

// Reads the halfword at chip address a0.
GUEST_ROUTINE(80119A14, 80119A50) {
  set_address(g::r(g::A0), 0x80119A1Cu);
  g::pc(0x80119A48u);
  g::r(g::V0, gx::io_rd16(kK8w2Data));
  g::charge(5);
  g::ret();
}

// Block write: a2 halfwords from guest address a0 to the data port, from
// chip address a1 on.
GUEST_ROUTINE(80119A54, 80119AB8) {
  g::frame fr(8);
  u32 src = g::r(g::A0);
  const u32 count = g::r(g::A2);
  set_address(g::r(g::A1), 0x80119A5Cu);
  g::charge(8);
  for (u32 i = 0; i < count; ++i) {
    g::pc(0x80119A88u);
    const u32 h = g::rd16(src);
    src += 2;
    g::pc(0x80119A94u);
    gx::io_wr16(kK8w2Data, h);
    if (i + 1 < count)
      g::loop(7);
    else
      g::charge(7);
  }
  g::r(g::A0, src);
  fr.pop();
  g::ret();
}

// Block read: a2 halfwords from the data port to guest address a0, from
// chip address a1 on.
GUEST_ROUTINE(80119ABC, 80119B1C) {
  g::frame fr(8);
  u32 dst = g::r(g::A0);
  const u32 count = g::r(g::A2);
  set_address(g::r(g::A1), 0x80119AC4u);
  g::charge(8);
  for (u32 i = 0; i < count; ++i) {
    g::pc(0x80119AF0u);
    const u32 h = gx::io_rd16(kK8w2Data);
    g::pc(0x80119AF8u);
    g::wr16(dst, u16(h));
    dst += 2;
    if (i + 1 < count)
      g::loop(6);
    else
      g::charge(6);
  }
  g::r(g::A0, dst);
  fr.pop();
  g::ret();
}
