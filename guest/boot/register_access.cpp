// The stopped program's registers as a debugger numbers them: 0-32 are the
// doubleword slots of r1-r31, HI and LO, 33-85 the words of the
// coprocessor-0, FPU control and FPU registers, all in the program_context
// at its fixed place; the buffer side holds them most significant byte first.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

enum : u32 { REGISTERS = 86, WIDE_REGISTERS = 33, WORD_BASE = 0x803F00BCu };

u32 slot_of(u32 n) { return n < WIDE_REGISTERS ? CONTEXT + 8 * n : WORD_BASE + 4 * n; }

}  // namespace

// Read, a0 = register number, a1 = buffer: v0 = 0, or -1 for no such number.
// 49 words: the split between the steps is an estimate (only the range is
// given): the bound's test (3), the -1's return (its pair), the width's test
// (2), the doubleword's slot, loads and bounds with the branch over the word
// arm (14) and its pass (6), the word's (12) and its pass (5), the 0 (3) and
// the return's pair.
GUEST_ROUTINE(BFC01CA0, BFC01D60) {
  g::pc(0xBFC01CA0u);
  const u32 n = g::r(g::A0), buf = g::r(g::A1);
  g::charge(3);
  if (n >= REGISTERS) {
    gx::skips(2 + 14 + 6 + 12 + 5 + 3 + 2);  // the rest after the -1's return
    g::r(g::V0, 0xFFFFFFFFu);
    g::ret();
    return;
  }
  gx::skips(2);  // the -1's return
  const u32 slot = slot_of(n);
  g::charge(2);
  if (n < WIDE_REGISTERS) {
    gx::skips(12 + 5);  // the word arm
    const u64 v = (u64(g::rd32(slot)) << 32) | g::rd32(slot + 4);
    g::charge(14);
    for (u32 i = 0; i < 8; ++i) {
      g::wr8(buf + i, u8(v >> (56 - 8 * i)));
      gx::pass_end(i < 7, 6, 6);
    }
  } else {
    gx::skips(14 + 6);  // the doubleword arm
    const u32 v = g::rd32(slot);
    g::charge(12);
    for (u32 i = 0; i < 4; ++i) {
      g::wr8(buf + i, u8(v >> (24 - 8 * i)));
      gx::pass_end(i < 3, 5, 5);
    }
  }
  g::r(g::V0, 0);
  g::charge(3);
  g::ret();
}

// Write, a0 = register number, a1 = buffer: v0 = 0, or -1 for no such number.
// 49 words: the split between the steps is an estimate (only the range is
// given): the bound's test (3), the -1's return (its pair), the width's test
// (2), the doubleword's slot, bounds and two stores with the branch over the
// word arm (13) and its pass (7), the word's (11) and its pass (5), the 0
// (4) and the return's pair.
GUEST_ROUTINE(BFC01D64, BFC01E24) {
  g::pc(0xBFC01D64u);
  const u32 n = g::r(g::A0), buf = g::r(g::A1);
  g::charge(3);
  if (n >= REGISTERS) {
    gx::skips(2 + 13 + 7 + 11 + 5 + 4 + 2);  // the rest after the -1's return
    g::r(g::V0, 0xFFFFFFFFu);
    g::ret();
    return;
  }
  gx::skips(2);  // the -1's return
  const u32 slot = slot_of(n);
  g::charge(2);
  if (n < WIDE_REGISTERS) {
    gx::skips(11 + 5);  // the word arm
    u64 v = 0;
    for (u32 i = 0; i < 8; ++i) {
      v = (v << 8) + g::rd8(buf + i);
      gx::pass_end(i < 7, 7, 7);
    }
    g::wr32(slot, u32(v >> 32));
    g::wr32(slot + 4, u32(v));
    g::charge(13);
  } else {
    gx::skips(13 + 7);  // the doubleword arm
    u32 v = 0;
    for (u32 i = 0; i < 4; ++i) {
      v = (v << 8) + g::rd8(buf + i);
      gx::pass_end(i < 3, 5, 5);
    }
    g::wr32(slot, v);
    g::charge(11);
  }
  g::r(g::V0, 0);
  g::charge(4);
  g::ret();
}
