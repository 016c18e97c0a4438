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
GUEST_ROUTINE(BFC01CA0, BFC01D60) {
  g::pc(0xBFC01CA0u);
  const u32 n = g::r(g::A0), buf = g::r(g::A1);
  g::charge(3);
  if (n >= REGISTERS) {
    g::r(g::V0, 0xFFFFFFFFu);
    g::ret();
    return;
  }
  const u32 slot = slot_of(n);
  if (n < WIDE_REGISTERS) {
    const u64 v = (u64(g::rd32(slot)) << 32) | g::rd32(slot + 4);
    for (u32 i = 0; i < 8; ++i) {
      g::wr8(buf + i, u8(v >> (56 - 8 * i)));
      g::loop(6);
    }
  } else {
    const u32 v = g::rd32(slot);
    for (u32 i = 0; i < 4; ++i) {
      g::wr8(buf + i, u8(v >> (24 - 8 * i)));
      g::loop(5);
    }
  }
  g::r(g::V0, 0);
  g::charge(3);
  g::ret();
}

// Write, a0 = register number, a1 = buffer: v0 = 0, or -1 for no such number.
GUEST_ROUTINE(BFC01D64, BFC01E24) {
  g::pc(0xBFC01D64u);
  const u32 n = g::r(g::A0), buf = g::r(g::A1);
  g::charge(3);
  if (n >= REGISTERS) {
    g::r(g::V0, 0xFFFFFFFFu);
    g::ret();
    return;
  }
  const u32 slot = slot_of(n);
  if (n < WIDE_REGISTERS) {
    u64 v = 0;
    for (u32 i = 0; i < 8; ++i) {
      v = (v << 8) + g::rd8(buf + i);
      g::loop(7);
    }
    g::wr32(slot, u32(v >> 32));
    g::wr32(slot + 4, u32(v));
  } else {
    u32 v = 0;
    for (u32 i = 0; i < 4; ++i) {
      v = (v << 8) + g::rd8(buf + i);
      g::loop(5);
    }
    g::wr32(slot, v);
  }
  g::r(g::V0, 0);
  g::charge(4);
  g::ret();
}
