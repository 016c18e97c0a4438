// The priority chip K7B3 through its registers: the start-up set-up, the
// bank modes (mode 1 takes 28-halfword entries through the stream port),
// the flags switch, one memory word at a time, the two counters scaled, the
// stream of an entry and the presence test.
#include "guest/k7b3_k2r8/k7b3_k2r8.h"
#include "guest/required_field.h"

using namespace k7b3_k2r8;

namespace {

// Where a leaf that reads one register stands: its first word, the read,
// its return's delay slot.
struct read_leaf {
  gx::required<u32> first, read, last;
};
// The words up to the read and the read, charged before it; the rest of the
// leaf charged after it.
u16 leaf_read(read_leaf at, u32 reg) {
  gx::stretch(at.first, at.read);
  g::pc(at.read);
  const u16 value = gx::io_rd16(reg);
  gx::exit_stretch(at.read + 4, at.last);
  return value;
}
u32 by_533(u32 x);
// The same leaf with the value divided by 533 in the words after the read,
// its one multiply among them.
u32 read_by_533(read_leaf at, u32 reg) {
  gx::stretch(at.first, at.read);
  g::pc(at.read);
  const u32 value = by_533(gx::io_rd16(reg));
  gx::exit_stretch(at.read + 4, at.last, {.multiplies = 1});
  return value;
}
// Bank register := its PCZ half bit with the bank mode `mode`: the write
// four words after the read.
void set_bank_mode(read_leaf at, u32 mode) {
  const u16 bank = leaf_read(at, kK7b3Bank);
  g::pc(at.read + 16);
  gx::io_wr16(kK7b3Bank, (bank & kPczHalfBit) | mode);
}

// v0 = the bank mode bits read: the register's address formed in the
// `before` words from the entry `at`, the read in the word after them.
u32 bank_mode(u32 at, int before) {
  g::charge(before);
  g::pc(at + 4 * u32(before));
  return gx::io_rd16(kK7b3Bank) & kBankModeMask;
}

// Flags register := read value with bit 0 set or cleared: the write three
// words after the read.
void flag_bit(read_leaf at, bool on) {
  const u16 flags = leaf_read(at, kFlags);
  g::pc(at.read + 12);
  gx::io_wr16(kFlags, on ? (flags | 1u) : (flags & 0xFFFEu));
}

// A counter read as an unsigned 16-bit value.
u32 counter(u32 at, u32 reg) {
  g::charge(2);
  g::pc(at);
  const u32 value = gx::io_rd16(reg);
  g::charge(1);  // the read
  return value;
}

// x / 533 and x / 53 for a 16-bit x: one unsigned multiply by the scaled
// reciprocal, whose high word is the truncated quotient for every such x.
u32 by_533(u32 x) {
  g::multu(x, 0x007AF4F4u);
  return g::hi();
}
u32 by_53(u32 x) {
  g::multu(x, 0x04D4873Fu);
  return g::hi();
}

// min(quotient, 1000): 22 instructions, 23 when capped, the multiply 4.
void capped(u32 q) {
  g::charge(13 + 3);
  if (s32(q) < 1001) {
    g::r(g::V0, q);
  } else {
    g::r(g::V0, 1000);
    g::charge(1);
  }
}

}  // namespace

// Start-up: wait while the chip is busy, bank and flags 0, the two set-up
// registers, then the end of a vertical blank.
GUEST_ROUTINE(80025610, 8002569C) {
  gx::frame fr(24, 16);
  g::charge(3);
  g::pc(0x8002561Cu);
  u16 status = gx::io_rd16(kChipStatus);
  g::charge(1 + 5);  // the read and its test
  if (status & kBusyBit) {
    g::charge(1);
    for (;;) {
      g::charge(1);
      g::pc(0x8002563Cu);
      status = gx::io_rd16(kChipStatus);
      g::charge(5);  // the read and its test
      if (!(status & kBusyBit)) break;
      g::tick();
    }
  }
  // Each store's words from it up to the next.
  g::pc(0x80025650u);
  gx::io_wr16(kK7b3Bank, 0);
  g::charge(2);
  g::pc(0x80025658u);
  gx::io_wr16(kFlags, 0);
  g::charge(3);
  g::pc(0x80025664u);
  gx::io_wr16(kSetupA, kSetupAInit);
  g::charge(4);
  g::pc(0x80025674u);
  gx::io_wr16(kSetupB, kSetupBInit);
  g::charge(6);
  if (!g::call(kWaitBlankEnd, 0x8002568Cu)) return;
  g::pc(0x80025694u);
  g::charge(1);  // ra's reload
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(800256A0, 800256CC) {  // bank mode 0, PCZ half kept
  set_bank_mode({.first = 0x800256A0u, .read = 0x800256A8u, .last = 0x800256CCu}, 0);
  g::ret();
}

GUEST_ROUTINE(800256D0, 80025700) {  // bank mode 1
  set_bank_mode({.first = 0x800256D0u, .read = 0x800256D8u, .last = 0x80025700u}, 1);
  g::ret();
}

GUEST_ROUTINE(80025704, 80025734) {  // bank mode 2
  set_bank_mode({.first = 0x80025704u, .read = 0x8002570Cu, .last = 0x80025734u}, 2);
  g::ret();
}

// Memory word a0 := the low halfword of a1.
GUEST_ROUTINE(80025738, 80025780) {
  const u32 address = g::r(g::A0), value = g::r(g::A1);
  gx::stretch(0x80025738u, 0x8002574Cu);  // the halves of the address formed
  select(0x80025750u, address);
  gx::stretch(0x80025750u, 0x80025764u);  // the address stores, up to the data's
  g::pc(0x80025774u);
  gx::io_wr16(kDataPort, value);
  gx::exit_stretch(0x80025768u, 0x80025780u);  // the data's store and the return
  g::ret();
}

// v0 = memory word a0.
GUEST_ROUTINE(80025784, 800257BC) {
  const u32 address = g::r(g::A0);
  gx::stretch(0x80025784u, 0x80025790u);  // the halves of the address, the first store
  select(0x80025790u, address);
  gx::stretch(0x80025794u, 0x800257A4u);  // the second store, up to the data's read
  g::pc(0x800257B0u);
  g::r(g::V0, gx::io_rd16(kDataPort));
  gx::exit_stretch(0x800257A8u, 0x800257BCu);  // the data's read and the return
  g::ret();
}

GUEST_ROUTINE(80025BCC, 80025BE4) {  // flags bit 0 set
  flag_bit({.first = 0x80025BCCu, .read = 0x80025BD0u, .last = 0x80025BE4u}, true);
  g::ret();
}

GUEST_ROUTINE(800266E0, 800266F8) {  // flags bit 0 cleared
  flag_bit({.first = 0x800266E0u, .read = 0x800266E4u, .last = 0x800266F8u}, false);
  g::ret();
}

// v0 = first counter / 533 (the multiply in the words after the read).
GUEST_ROUTINE(80025D44, 80025D80) {
  g::r(g::V0, read_by_533({.first = 0x80025D44u, .read = 0x80025D4Cu, .last = 0x80025D80u}, kCounter1));
  g::ret();
}

// v0 = second counter / 533 (the multiply in the words after the read).
GUEST_ROUTINE(80025D84, 80025DC0) {
  g::r(g::V0, read_by_533({.first = 0x80025D84u, .read = 0x80025D8Cu, .last = 0x80025DC0u}, kCounter2));
  g::ret();
}

// v0 = min(first counter / 53, 1000).
GUEST_ROUTINE(80025DC4, 80025E1C) {
  capped(by_53(counter(0x80025DCCu, kCounter1)));
  g::charge(4);
  g::ret();
}

// v0 = min(second counter / 53, 1000).
GUEST_ROUTINE(80025E20, 80025E78) {
  capped(by_53(counter(0x80025E28u, kCounter2)));
  g::charge(4);
  g::ret();
}

// Halfwords 2-27 of the entry at a0, each once the stream port is ready.
GUEST_ROUTINE(80025E7C, 80025EF0) {
  const u32 entry = g::r(g::A0);
  g::charge(6);
  for (u32 i = 2; i < kEntryHalfwords; ++i) {
    g::pc(0x80025E94u);
    u16 status = gx::io_rd16(kChipStatus);
    if (!(status & kStreamReadyBit)) {
      g::charge(2);
      do {
        g::loop(6);
        g::pc(0x80025EA8u);
        status = gx::io_rd16(kChipStatus);
      } while (!(status & kStreamReadyBit));
    }
    g::pc(0x80025EC4u);
    const u16 half = g::rd16(entry + 2 * i);
    g::pc(0x80025ECCu);
    gx::io_wr16(kStreamPort, half);
    g::loop(12);
  }
  g::charge(2);
  g::ret();
}

// v0 = 1 when set-up register A echoes 0x02AA; leaves 0x0060 there.
GUEST_ROUTINE(80025EF4, 80025F30) {
  gx::stretch(0x80025EF4u, 0x80025EFCu);  // the probe and the register's address formed
  g::pc(0x80025F00u);
  gx::io_wr16(kSetupA, kPresenceProbe);
  g::pc(0x80025F04u);
  const u16 echo = gx::io_rd16(kSetupA);
  g::pc(0x80025F10u);
  gx::io_wr16(kSetupA, kPresenceRest);
  g::r(g::V0, echo == kPresenceProbe ? 1u : 0u);
  gx::exit_stretch(0x80025F00u, 0x80025F30u);  // the probe, its echo, the rest value, the compare
  g::ret();
}

GUEST_ROUTINE(8002668C, 8002669C) {  // v0 = 1 in bank mode 0
  g::r(g::V0, bank_mode(0x8002668Cu, 1) == 0 ? 1u : 0u);
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(800266A0, 800266B4) {  // v0 = 1 in bank mode 1
  g::r(g::V0, bank_mode(0x800266A0u, 1) == 1 ? 1u : 0u);
  g::charge(3);
  g::ret();
}

GUEST_ROUTINE(800266B8, 800266CC) {  // v0 = 1 in bank mode 2
  g::r(g::V0, bank_mode(0x800266B8u, 1) == 2 ? 1u : 0u);
  g::charge(3);
  g::ret();
}

GUEST_ROUTINE(800266D0, 800266DC) {  // v0 = the bank mode
  g::r(g::V0, bank_mode(0x800266D0u, 1));
  g::charge(1);
  g::ret();
}
