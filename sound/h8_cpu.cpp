// The H8 CPU record's shared machinery: the instruction set's flag rules and
// stack forms, the stop at an address without a routine, reset and the slice
// loop that runs a CPU against its peripherals and enters interrupts.
#include "sound/h8_cpu.h"

#include "core/log.h"
#include "sound/h8_periph.h"

u32 n_irq[2][64];
u32 vdl_h8_untranslated;

namespace {

// Limits only the log lines: past 20 stops the counter still climbs and the CPU is still halted.
constexpr u32 kMaxReports = 20;

// 32 bits is a separate case because shifting a 32-bit value by 32 is undefined.
inline u32 size_mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
inline u32 bit(u32 v, int n) { return (v >> n) & 1u; }

// The stack pointer moved by `delta` the way the mode moves it: all 32 bits
// in advanced mode, the low 16 bits only in normal mode.
inline void sp_move(h8_cpu* c, s32 delta) {
  // In normal mode the upper half of ER7 survives a wrap: 0x00010000 moved by -2 gives 0x0001FFFE.
  if (c->advanced) {
    c->er[7] += u32(delta);
  } else {
    c->er[7] = (c->er[7] & 0xFFFF0000u) | ((c->er[7] + u32(delta)) & 0xFFFFu);
  }
}
inline u32 sp_word(const h8_cpu* c) { return c->er[7] & c->addr_mask & (c->advanced ? 0xFFFFFEu : 0xFFFEu); }

void set_flag(h8_cpu* c, u8 flag, bool on) { c->ccr = on ? u8(c->ccr | flag) : u8(c->ccr & ~flag); }

// Interrupt entry: stacks PC and CCR in the mode's form, masks, loads the
// vector.
void enter_interrupt(h8_cpu* c, int vector, int ui) {
  // The advanced frame is two words, CCR sharing the first with PC bits 23-16: CCR 0x80 and PC
  // 0x012345 are stacked as 0x8001, 0x2345. h8_rte relies on this layout.
  if (c->advanced) {
    sp_move(c, -4);
    const u32 a = sp_word(c);
    c->write16(c->user, a, u16((u32(c->ccr) << 8) | ((c->pc >> 16) & 0xFF)));
    c->write16(c->user, (a + 2) & c->addr_mask, u16(c->pc));
  } else {
    sp_move(c, -2);
    c->write16(c->user, sp_word(c), u16(c->pc));
    sp_move(c, -2);
    // CCR fills both bytes of its word (0x80 becomes 0x8080); h8_rte reads back the low one.
    c->write16(c->user, sp_word(c), u16(c->ccr * 0x0101u));
  }
  // Masked only after CCR is stacked, so that h8_rte brings back the mask state from before the
  // interrupt.
  c->ccr |= CCR_I;
  if (ui) c->ccr |= CCR_UI;
  if (c->advanced) {
    const u32 v = u32(vector) * 4;
    const u32 hi = c->read16(c->user, v & c->addr_mask);
    const u32 lo = c->read16(c->user, (v + 2) & c->addr_mask);
    c->pc = ((hi & 0xFF) << 16) | lo;
  } else {
    c->pc = c->read16(c->user, (u32(vector) * 2) & c->addr_mask);
  }
  c->sleeping = 0;
  const s32 cost = c->advanced ? 14 : 12;
  c->states += cost;
  c->budget -= cost;
  ++n_irq[c->advanced ? 0 : 1][vector & 63];
}

}  // namespace

u32 h8_rl(h8_cpu* c, u32 a) {
  // Bit 0 is dropped, and the second word wraps within the address space: in normal mode a long at
  // 0xFFFE has its low half at 0x0000.
  const u32 w = a & c->addr_mask & 0x1FFFFFEu;
  const u32 hi = c->read16(c->user, w);
  const u32 lo = c->read16(c->user, (w + 2) & c->addr_mask);
  return (hi << 16) | lo;
}

void h8_wl(h8_cpu* c, u32 a, u32 v) {
  const u32 w = a & c->addr_mask & 0x1FFFFFEu;
  c->write16(c->user, w, u16(v >> 16));
  c->write16(c->user, (w + 2) & c->addr_mask, u16(v));
}

u32 h8_add(h8_cpu* c, u32 a, u32 b, int bits, u32 carry_in, int extended) {
  const u32 m = size_mask(bits);
  // Summed in 64 bits so that the carry out of a 32-bit addition is still there for C.
  const u64 full = u64(carry_in) + (a & m) + (b & m);
  const u32 result = u32(full) & m;
  // H is the carry out of bit 3, 11 or 27 for 8, 16 or 32 bits: the sum is redone without the top
  // four bits.
  const u32 hm = size_mask(bits - 4);
  const u64 half = u64(carry_in) + (a & hm) + (b & hm);
  set_flag(c, CCR_H, (half >> (bits - 4)) & 1);
  set_flag(c, CCR_N, bit(result, bits - 1));
  // Overflow when both operands have the same sign and the result the other: as bytes, 0x7F + 0x01
  // = 0x80 sets V and N but not C.
  set_flag(c, CCR_V, bit((a ^ result) & ~(a ^ b), bits - 1));
  set_flag(c, CCR_C, (full >> bits) & 1);
  // The extended form can clear Z but not set it, so after a chain of additions Z tells whether
  // all the parts were zero, if it was set at the start.
  if (!extended) {
    set_flag(c, CCR_Z, result == 0);
  } else if (result != 0) {
    c->ccr &= u8(~CCR_Z);
  }
  return result;
}

u32 h8_sub(h8_cpu* c, u32 a, u32 b, int bits) {
  const u32 m = size_mask(bits);
  const u32 result = (a - b) & m;
  const u32 hm = size_mask(bits - 4);
  // H and C are borrows, found by comparing the operands: as bytes, 0x00 - 0x01 = 0xFF sets H, N
  // and C, while V stays clear.
  set_flag(c, CCR_H, (a & hm) < (b & hm));
  set_flag(c, CCR_N, bit(result, bits - 1));
  set_flag(c, CCR_Z, result == 0);
  set_flag(c, CCR_V, bit((a ^ result) & (a ^ b), bits - 1));
  set_flag(c, CCR_C, (a & m) < (b & m));
  return result;
}

u32 h8_shift(h8_cpu* c, char op, u32 value, int bits) {
  const u32 m = size_mask(bits);
  const int t = bits - 1;
  value &= m;
  const u32 old_t = bit(value, t);
  const u32 old_0 = value & 1;
  const u32 old_c = c->ccr & CCR_C;
  u32 r;
  u32 carry;
  bool v = false;
  switch (op) {
    case 'l':
      r = value << 1;
      carry = old_t;
      break;
    case 'a':
      r = value << 1;
      carry = old_t;
      // V marks a changed sign: the byte 0x40 becomes 0x80.
      v = bit(r, t) != old_t;
      break;
    case 's':
      r = value >> 1;
      carry = old_0;
      break;
    case 'r':
      r = (value >> 1) | (old_t << t);
      carry = old_0;
      break;
    case 'L':
      r = (value << 1) | old_t;
      carry = old_t;
      break;
    case 'R':
      r = (value >> 1) | (old_0 << t);
      carry = old_0;
      break;
    case 'X':
      // CCR_C is bit 0, so old_c is already 0 or 1 and can be merged in directly.
      r = (value << 1) | old_c;
      carry = old_t;
      break;
    default:
      r = (value >> 1) | (old_c << t);
      carry = old_0;
      break;
  }
  // The bit shifted out at the top must go before the Z test: the byte 0x80 shifted left is 0x100
  // here, and 0 once masked.
  r &= m;
  set_flag(c, CCR_N, bit(r, t));
  set_flag(c, CCR_Z, r == 0);
  set_flag(c, CCR_V, v);
  set_flag(c, CCR_C, carry);
  return r;
}

void h8_logic_flags(h8_cpu* c, u32 result, int bits) {
  result &= size_mask(bits);
  set_flag(c, CCR_N, bit(result, bits - 1));
  set_flag(c, CCR_Z, result == 0);
  c->ccr &= u8(~CCR_V);
}

void h8_push_pc(h8_cpu* c, u32 ret) {
  if (c->advanced) {
    sp_move(c, -4);
    const u32 a = sp_word(c);
    c->write16(c->user, a, u16((ret >> 16) & 0xFF));
    c->write16(c->user, (a + 2) & c->addr_mask, u16(ret));
  } else {
    sp_move(c, -2);
    c->write16(c->user, sp_word(c), u16(ret));
  }
}

u32 h8_pop_pc(h8_cpu* c) {
  u32 pc;
  if (c->advanced) {
    const u32 a = sp_word(c);
    const u32 hi = c->read16(c->user, a);
    const u32 lo = c->read16(c->user, (a + 2) & c->addr_mask);
    pc = ((hi & 0xFF) << 16) | lo;
    sp_move(c, 4);
  } else {
    pc = c->read16(c->user, sp_word(c));
    sp_move(c, 2);
  }
  return pc;
}

void h8_rte(h8_cpu* c) {
  if (c->advanced) {
    const u32 a = sp_word(c);
    const u32 hi = c->read16(c->user, a);
    const u32 lo = c->read16(c->user, (a + 2) & c->addr_mask);
    c->ccr = u8(hi >> 8);
    c->pc = ((hi & 0xFF) << 16) | lo;
    sp_move(c, 4);
  } else {
    c->ccr = u8(c->read16(c->user, sp_word(c)));
    sp_move(c, 2);
    c->pc = c->read16(c->user, sp_word(c));
    sp_move(c, 2);
  }
}

void h8_untranslated(h8_cpu* c) {
  if (vdl_h8_untranslated < kMaxReports) {
    vdl_log("[H8] %s: UNTRANSLATED code at %06X -- the CPU stops here\n", c->advanced ? "sub-CPU" : "I/O board",
            unsigned(c->pc));
  }
  ++vdl_h8_untranslated;
  c->budget = 0;
  c->sleeping = 1;
  c->ccr |= CCR_I | CCR_UI;
}

void h8_reset(h8_cpu* c) {
  c->ccr |= CCR_I;
  if (c->advanced) {
    const u32 hi = c->read16(c->user, 0);
    const u32 lo = c->read16(c->user, 2);
    c->pc = ((hi & 0xFF) << 16) | lo;
  } else {
    c->pc = c->read16(c->user, 0);
  }
  c->sleeping = 0;
}

// Each slice ends at the next peripheral event or at the target, whichever is nearer, so that
// requests are looked at again as soon as one can have changed. A CPU already at the target only
// has its peripherals caught up.
void run_to(h8_cpu* c, h8_periph* p, s64 target, h8_program program) {
  while (c->states < target) {
    h8p_catch_up(p);
    int ui = 0;
    const int vector = h8p_irq(p, &ui);
    s64 n;
    if (vector >= 0) {
      // The time to the next event is counted from the clock after the
      // entry, with the model as it stood before it.
      h8p_sync(p);
      // Drops the latched request of an edge-sensed IRQ. A level-sensed one stays requested while
      // its pin is held, and the mask set on entry holds it off.
      h8p_irq_taken(p, vector);
      enter_interrupt(c, vector, ui);
      n = h8p_next_event(p);
    } else {
      n = h8p_time_to_event(p);
    }
    // The entry's own cost can pass the target: with 10 states left, an entry of 14 makes n -4.
    if (n > target - c->states) n = target - c->states;
    // A sleeping CPU skips straight to the event that may wake it.
    if (c->sleeping) {
      c->states += n;
      continue;
    }
    c->budget = s32(n);
    program(c);
  }
  h8p_catch_up(p);
}
