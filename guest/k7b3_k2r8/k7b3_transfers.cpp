// Blocks of words between guest memory and the K7B3's memory: plain
// transfers, transfers paced by the raster (runs of 64 words, each begun
// inside lines 6-255), the large upload at start-up, the test pattern fill,
// the PCZ table loaded into the idle half and switched live, and a binary
// search over a 256-entry table.
#include "guest/k7b3_k2r8/k7b3_k2r8.h"

using namespace k7b3_k2r8;

namespace {

// One word between guest memory and the data port.
void move_word(bool write, u32 at, u32 addr) {
  g::pc(at);
  if (write)
    gx::io_wr16(kDataPort, g::rd16(addr));
  else
    g::wr16(addr, gx::io_rd16(kDataPort));
}

// Count words from or to the halfwords at `mem`, the word address selected
// first: 18 instructions for a count of 0, else 20 and 8 a word.
void plain(bool write, u32 base) {
  const u32 mem = g::r(g::A0), address = g::r(g::A1), count = g::r(g::A2);
  g::charge(2);
  select(base + 8, address, 2);
  g::charge(10);
  if (count == 0) {
    g::charge(2);
    gx::skips(8 + 2);  // the copy's pass and the words after it
    g::ret();
    return;
  }
  // A pass: 2 words up to the move, the move and 5 after it.
  for (u32 i = 0; i < count; ++i) {
    g::charge(2);
    move_word(write, base + 0x40, mem + 2 * i);
    gx::pass_end(i + 1 < count, 6, 8);
  }
  g::charge(4);
  g::ret();
}

// The same with a raster-window wait before every run of 64 words; false
// while an unwind passes. `wait_at` is the address of the call. A pass runs
// 10 words and, when it begins a run, the wait's call: 12 words in all, of
// which a pass within a run leaves the call's pair out. Its 4 words before
// the call, 2 after it up to the move, the move and 3 after it.
bool paced_words(bool write, u32 mem, u32 count, u32 wait_at, u32 move_at) {
  for (u32 i = 0; i < count; ++i) {
    g::charge(4);
    if ((i & (kRunWords - 1)) == 0) {
      if (!g::call(kWaitWindow, wait_at)) return false;
    } else {
      gx::skips(2);  // the wait's call
    }
    g::charge(2);
    move_word(write, move_at, mem + 2 * i);
    gx::pass_end(i + 1 < count, 4, 12);
  }
  return true;
}

// Paced transfer: 26 instructions for a count of 0, else 30 and 10 a word,
// plus the waits.
void paced(bool write, u32 base) {
  gx::frame fr(32, 28);
  const u32 mem = g::r(g::A0), address = g::r(g::A1), count = g::r(g::A2);
  g::charge(4);
  select(base + 0x10, address, 2);
  g::charge(10);
  if (count == 0) {
    g::charge(8);
    gx::skips(12 + 4);  // the transfer's pass and the words around it
  } else {
    if (!paced_words(write, mem, count, base + 0x50, base + 0x60)) return;
    g::charge(12);
  }
  fr.pop();
  g::ret();
}

// The PCZ half that is not in use: 0 or 1, from the read-back register.
u32 idle_half(u32 at) {
  g::charge(3);
  g::pc(at);
  const u32 h = ((gx::io_rd16(kBankReadback) & kPczHalfBit) >> 2) ^ 1u;
  g::charge(6);
  return h;
}

// 256 halfwords from `table` into PCZ half h, then half h made live with the
// bank mode kept: the steps of both PCZ loaders.
// Its words: the second half's address 2 (before the selection), the
// selection 3 and 3 more; a pass of 6 (1 before the store); 3 up to the bank
// register's read, which with the 2 after it comes before the store.
void load_half(u32 at, u32 h, u32 table) {
  if (h)
    g::charge(2);
  else
    gx::skips(2);  // the second half's address words
  select(at, h ? kPczHalf1 : kPczHalf0, 2);
  g::charge(1 + 3);
  for (u32 i = 0; i < kPczEntries; ++i) {
    g::charge(1);
    g::pc(at + 0x1C);
    gx::io_wr16(kDataPort, g::rd16(table + 2 * i));
    gx::pass_end(i + 1 < kPczEntries, 5, 6);
  }
  g::charge(3);
  g::pc(at + 0x3C);
  const u16 bank = gx::io_rd16(kK7b3Bank);
  g::charge(3);
  g::pc(at + 0x48);
  gx::io_wr16(kK7b3Bank, (h << 2) | (bank & kBankModeMask));
}

}  // namespace

GUEST_ROUTINE(800257C0, 8002582C) {  // a0 halfwords -> a2 words from word address a1
  plain(true, 0x800257C0u);
}

GUEST_ROUTINE(80025830, 8002589C) {  // a2 words from word address a1 -> halfwords at a0
  plain(false, 0x80025830u);
}

GUEST_ROUTINE(800258A0, 80025944) {  // paced write
  paced(true, 0x800258A0u);
}

GUEST_ROUTINE(80025948, 800259EC) {  // paced read
  paced(false, 0x80025948u);
}

// The 0x18000 halfwords at a0 into the words from 0x200000, paced.
GUEST_ROUTINE(800259F0, 80025AA0) {
  gx::frame fr(32, 28);
  const u32 mem = g::r(g::A0);
  g::charge(5);
  select(0x80025A04u, kSram, 2);
  g::charge(12);
  if (!paced_words(true, mem, kSramWords, 0x80025A4Cu, 0x80025A5Cu)) return;
  g::charge(12);
  fr.pop();
  g::ret();
}

// v0 = the largest index c (1..255) whose entry of the table a1 lies below
// the key a0 (unsigned 16-bit), found bit by bit from bit 7; 0 when none.
GUEST_ROUTINE(80025AA4, 80025B14) {
  const u32 key = g::r(g::A0) & 0xFFFFu, table = g::r(g::A1);
  u32 r = 0;
  g::charge(2);
  // A pass runs 15 words, 3 more where the entry lies below the key. The
  // split of the pass's 19 words is an estimate: 4 words that only a find
  // runs, 1 that only a pass without one runs.
  for (s32 b = 7; b >= 0; --b) {
    const u32 c = r | (1u << b);
    g::pc(0x80025AD0u);
    if (g::rd16(table + 2 * c) < key) {
      r = c;
      g::charge(3);
      gx::skips(1);  // the word of a pass without a find
    } else {
      gx::skips(4);  // the find's words
    }
    gx::pass_end(b > 0, 15, 19);
  }
  g::r(g::V0, r);
  g::charge(6);
  g::ret();
}

// The PCZ table at a0 into the idle half, which then becomes live.
GUEST_ROUTINE(80025B18, 80025BC8) {
  const u32 table = g::r(g::A0);
  const u32 h = idle_half(0x80025B24u);
  load_half(0x80025B44u, h, table);
  g::charge(14);
  g::ret();
}

// The test pattern over the words 0x200000-0x217FFF: run r (64 words) holds
// group r mod 64 of the pattern's four-entry groups, sixteen times over.
GUEST_ROUTINE(800264A8, 800265A0) {
  // The 20 words outside the passes: 3 before the selection, its 3, 5 up
  // to the first pass and 9 after the last.
  g::charge(3);
  select(0x800264B4u, kSram, 2);
  g::charge(1 + 5);
  // A pass: fifteen words of the fill and the wait's words, which a pass
  // within a run leaves out.
  for (s32 i = 0; i <= s32(kSramWords - 1); ++i) {
    if ((i & 0x3F) == 0)
      window_wait(0x800264D8u);
    else
      gx::skips(kWindowWaitWords);  // the wait
    const u32 index = u32(i & 3) + (u32(i >> 4) & 0xFCu);
    gx::io_wr16(kDataPort, g::rd16(kFillPattern + 2 * index));
    gx::pass_end(i + 1 < s32(kSramWords), 15, 15 + kWindowWaitWords);
  }
  g::charge(9);
  g::ret();
}

// The ramp i x 32 (i = 0..255), built on the stack, loaded as the PCZ table.
GUEST_ROUTINE(800265A4, 80026688) {
  g::frame fr(512);
  const u32 buffer = g::r(g::SP);
  g::charge(4);
  for (u32 i = 0; i < kPczEntries; ++i) {
    g::pc(0x800265B8u);
    g::wr16(buffer + 2 * i, u16(i * 32));
    gx::counted_pass(i, kPczEntries, 6);
  }
  const u32 h = idle_half(0x800265D8u);
  load_half(0x800265F8u, h, buffer);
  // This copy of the loader's steps chooses the half's address with an arm
  // for each half; the split is an estimate: 2 words in the arm of half 0, 4
  // in that of half 1, each path leaving the other arm out (the shared steps
  // declare the 2 words by which the arms differ).
  gx::skips(2);
  g::charge(15);
  fr.pop();
  g::ret();
}
