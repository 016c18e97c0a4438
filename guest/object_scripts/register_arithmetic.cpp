// Script commands that set, add to, subtract from, multiply or divide a
// script register by the command's immediate, and record the outcome in the
// object's flags byte for the conditional commands.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

namespace object_scripts {

u8 add_flags(u32 a, u32 m, u32 r) {
  u8 f = nz(r);
  if (((a ^ r) & (m ^ r)) >> 31) f |= CC_V;
  if (((a & m) | ((a | m) & ~r)) >> 31) f |= CC_C;
  return f;
}
u8 sub_flags(u32 a, u32 m, u32 r) {
  u8 f = nz(r);
  if (((a ^ m) & (a ^ r)) >> 31) f |= CC_V;
  if (((~a & m) | ((~a | m) & r)) >> 31) f |= CC_C;
  return f;
}
u8 mul_flags(u32 a, u32 m, u32 r) {
  u8 f = nz(r);
  if (s32(r) < s32(m) || s32(r) < s32(a)) f |= CC_V;
  return f;
}

u32 arith(arith_op op, u32 a, u32 m, u32 div_at, u32 overflow_at, u8& flags) {
  switch (op) {
    case arith_op::set: flags = nz(m); return m;
    case arith_op::add: { const u32 r = a + m; flags = add_flags(a, m, r); return r; }
    case arith_op::sub: { const u32 r = a - m; flags = sub_flags(a, m, r); return r; }
    case arith_op::mul: {
      g::mult(a, m);
      const u32 r = g::lo();
      g::charge(4);
      flags = mul_flags(a, m, r);
      return r;
    }
    case arith_op::div: {
      const u32 r = u32(gx::div_checked(a, m, div_at, 36, overflow_at));
      flags = nz(r);
      return r;
    }
  }
  return 0;
}

}  // namespace object_scripts

namespace {

// The shared step: register from bits 12-15, immediate from word 1, the
// whole flags byte of the running object, then the advance by 8.
void immediate_step(arith_op op, u32 start, int cost) {
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b));
  const u32 reg = reg_addr(b, u32(s32(w0) >> 12) & 0xFu);
  const u32 m = g::rd32(cmd(b) + 4);
  const u32 a = op == arith_op::set ? 0u : reg_read(reg);
  u8 f = 0;
  const u32 r = arith(op, a, m, start + 0x50, start + 0x6C, f);
  reg_write(reg, r);
  g::wr8(b + B_CC, f);
  advance(b, 8);
  g::charge(cost);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800B8744, 800B87E0) { immediate_step(arith_op::set, 0x800B8744u, 30); }
GUEST_ROUTINE(800B87E4, 800B88E8) { immediate_step(arith_op::add, 0x800B87E4u, 44); }
GUEST_ROUTINE(800B88EC, 800B89EC) { immediate_step(arith_op::sub, 0x800B88ECu, 44); }
GUEST_ROUTINE(800B89F0, 800B8AB0) { immediate_step(arith_op::mul, 0x800B89F0u, 40); }
GUEST_ROUTINE(800B8AB4, 800B8B80) { immediate_step(arith_op::div, 0x800B8AB4u, 36); }
