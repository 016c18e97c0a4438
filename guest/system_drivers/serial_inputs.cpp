// The system layer's own reading of the operator's controls: the probe that
// finds out whether each serial player port gives a full 12-bit word or only
// eight useful bits, the input read that keeps a held and a newly-pressed
// word per player, and the DIP switch read with its newly-on word.
#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

namespace {

// The held word of one player from its twelve raw bits (read k in bit 12 - k;
// 0 = active), in the full layout or, for a port that gives only eight useful
// bits, the 8-bit layout. The 8-bit layout's bit moves take 52 words, an
// estimate (each moved bit a mask, a shift and a merge), which a full port
// leaves out.
constexpr int kEightBitLayout = 52;
u32 held_from(u32 raw, bool full) {
  u32 w = raw;
  if (!full) {
    w = ((raw & 0x400u) << 1) | 0x400u | (raw & 0x3F0u) | ((raw >> 8) & 0x8u) | 0x7u;
    g::charge(kEightBitLayout);
  } else {
    gx::skips(kEightBitLayout);  // the 8-bit layout
  }
  g::charge(3);
  return ~w & 0xFFFu;
}

}  // namespace

// Device probe: player 1's port, then player 2's, into the probe words;
// v0 = player 2's answer.
GUEST_ROUTINE(801131C4, 80113200) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  if (!gx::call_args(kProbePort, 0x801131D0u, 1, kP1Serial)) return;
  g::wr32(kP1Probe, g::r(g::V0));
  g::charge(2);
  if (!gx::call_args(kProbePort, 0x801131E4u, 1, kP2Serial)) return;
  g::wr32(kP2Probe, g::r(g::V0));
  g::charge(4);
  fr.pop();
  g::ret();
}

// Input read: both ports latched, twelve reads of each (player 1 first in a
// pass), the bits brought into one layout, held and newly-pressed words.
// 145 words: the split between the steps is an estimate (only the range is
// given): the previous words 6, the latches and the loop's set-up 5, a read
// pass of 10, each player's layout 55, the stores 12.
GUEST_ROUTINE(80113204, 80113444) {
  g::pc(0x80113204u);
  const u32 prev1 = g::rd16(kP1Held + 2);
  const u32 prev2 = g::rd16(kP2Held + 2);
  g::charge(6);
  gx::io_wr16(kP1Serial, 0);
  gx::io_wr16(kP2Serial, 0);
  g::charge(5);
  u32 raw1 = 0, raw2 = 0;
  for (int pass = 0; pass < 12; ++pass) {
    raw1 <<= 1;
    raw2 <<= 1;
    const u32 b1 = gx::io_rd16(kP1Serial) & 1u;
    const u32 b2 = gx::io_rd16(kP2Serial) & 1u;
    raw1 |= b1;
    raw2 |= b2;
    gx::counted_pass(u32(pass), 12, 10);
  }
  const u32 held1 = held_from(raw1, g::rd32(kP1Probe) != 0);
  const u32 held2 = held_from(raw2, g::rd32(kP2Probe) != 0);
  g::wr32(kP1Held, held1);
  g::wr32(kP1New, (prev1 ^ held1) & held1);
  g::wr32(kP2Held, held2);
  g::wr32(kP2New, (prev2 ^ held2) & held2);
  g::charge(12);
  g::ret();
}

// Probe of the port at a0: a latch, sixteen reads shifted into a1 from the
// right; v0 = 1 when any of reads 9-16 gave a 1. Leaves a1 (the
// accumulator), a2 (the pass counter, 0) and v1 (the last bit) changed.
GUEST_ROUTINE(80113448, 80113478) {
  const u32 port = g::r(g::A0);
  g::pc(0x80113448u);
  gx::io_wr16(port, 0);
  u32 acc = g::r(g::A1);
  u32 bit = 0;
  g::charge(2);
  for (u32 left = 16; left > 0; --left) {
    bit = gx::io_rd16(port) & 1u;
    acc = (acc << 1) | bit;
    g::r(g::A2, left - 1);
    gx::counted_pass(16 - left, 16, 6);
  }
  g::r(g::A1, acc);
  g::r(g::V1, bit);
  g::r(g::V0, (acc & 0xFFu) != 0 ? 1u : 0u);
  g::charge(3);
  g::ret();
}

// DIP switch read: the inverted switch bits and the newly-on bits.
GUEST_ROUTINE(8011363C, 8011367C) {
  g::pc(0x8011363Cu);
  const u32 prev = g::rd16(kDipWord + 2);
  g::charge(3);
  const u32 dip = ~u32(gx::io_rd16(kDipSwitches)) & 0xFFu;
  g::charge(4);
  g::wr32(kDipWord, dip);
  g::wr32(kDipNew, (prev ^ dip) & dip);
  // The split between the steps is an estimate: the description gives only
  // the range.
  g::charge(8);
  g::ret();
}
