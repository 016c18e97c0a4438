// Script commands that combine a script register with the command's
// immediate or with another register (set or move, add, subtract, multiply,
// divide, AND, OR, exclusive OR, compare) and record the outcome in the
// object's flags byte for the conditional commands.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

namespace object_scripts {

// The words of a checked division's tests after the divide: the zero test's
// branch, and the zero trap's word with the overflow test.
constexpr int kDivideChecks = 1 + 5;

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
    case arith_op::set:
      flags = nz(m);
      return m;
    case arith_op::add: {
      const u32 r = a + m;
      flags = add_flags(a, m, r);
      return r;
    }
    case arith_op::sub: {
      const u32 r = a - m;
      flags = sub_flags(a, m, r);
      return r;
    }
    case arith_op::mul: {
      g::mult(a, m);
      const u32 r = g::lo();
      g::charge(4);
      flags = mul_flags(a, m, r);
      return r;
    }
    case arith_op::div: {
      // The checked division, each of its words charged before the trap
      // that follows it: the divide and the zero test's branch, the zero
      // trap at +8, the trap word and the overflow test (5), its trap.
      const u32 r = u32(gx::div_checked(a, m, div_at, 36 + 1));
      g::charge(kDivideChecks - 1);
      if (m == 0xFFFFFFFFu && a == 0x80000000u) {
        g::pc(overflow_at);
        gx::brk(6);
      }
      flags = nz(r);
      return r;
    }
    case arith_op::and_:
      flags = nz(a & m);
      return a & m;
    case arith_op::or_:
      flags = nz(a | m);
      return a | m;
    case arith_op::xor_:
      flags = nz(a ^ m);
      return a ^ m;
    case arith_op::cmp:
      flags = sub_flags(a, m, a - m);
      return a;
  }
  return 0;
}

}  // namespace object_scripts

namespace {

// Each member's `cost` is its range less the return's pair, the linked side
// of each register selection (kLinkedBodyWords) and the multiply's or
// divide's word: the split between the steps is an estimate, as the
// descriptions give no addresses inside. A division's place is laid out
// from it: the register selections and `before_divide` of the cost come
// before it, the rest of the cost after it.
int before_divide(arith_op op, u32 div_offset, int selections) {
  return op == arith_op::div ? int(div_offset / 4) - selections * kLinkedBodyWords : 0;
}
// What of the cost the checked division charges itself.
int in_divide(arith_op op) { return op == arith_op::div ? kDivideChecks : 0; }

// The shared step: register from bits 12-15, immediate from word 1, the
// whole flags byte of the running object, then the advance by 8.
void immediate_step(arith_op op, u32 start, int cost) {
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b));
  const u32 reg = reg_addr(b, u32(s32(w0) >> 12) & 0xFu);
  const u32 m = g::rd32(cmd(b) + 4);
  const u32 a = op == arith_op::set ? 0u : reg_read(reg);
  const int before = before_divide(op, 0x50, 1);
  g::charge(before);
  u8 f = 0;
  const u32 r = arith(op, a, m, start + 0x50, start + 0x6C, f);
  if (op != arith_op::cmp) reg_write(reg, r);
  g::wr8(b + in_block(OBJ_SCRIPT_CC), f);
  advance(b, 8);
  g::charge(cost - before - in_divide(op));
  g::ret();
}

// The register-to-register step: destination from bits 12-15, source from
// bits 16-19, both read before the store; then the advance by 4.
void register_step(arith_op op, u32 start, int cost) {
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b));
  const u32 dst = reg_addr(b, u32(s32(w0) >> 12) & 0xFu);
  const u32 src = reg_addr(b, u32(s32(w0) >> 16) & 0xFu);
  const u32 sv = reg_read(src);
  const u32 dv = op == arith_op::set ? 0u : reg_read(dst);
  const int before = before_divide(op, 0x60, 2);
  g::charge(before);
  u8 f = 0;
  const u32 r = arith(op, dv, sv, start + 0x60, start + 0x7C, f);
  if (op != arith_op::cmp) reg_write(dst, r);
  g::wr8(b + in_block(OBJ_SCRIPT_CC), f);
  advance(b, 4);
  g::charge(cost - before - in_divide(op));
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800B8744, 800B87E0) { immediate_step(arith_op::set, 0x800B8744u, 27); }
GUEST_ROUTINE(800B87E4, 800B88E8) { immediate_step(arith_op::add, 0x800B87E4u, 53); }
GUEST_ROUTINE(800B88EC, 800B89EC) { immediate_step(arith_op::sub, 0x800B88ECu, 52); }
GUEST_ROUTINE(800B89F0, 800B8AB0) { immediate_step(arith_op::mul, 0x800B89F0u, 35); }
GUEST_ROUTINE(800B8AB4, 800B8B80) { immediate_step(arith_op::div, 0x800B8AB4u, 38); }

// Logic and compare with an immediate.
GUEST_ROUTINE(800B8B84, 800B8C28) { immediate_step(arith_op::and_, 0x800B8B84u, 29); }
GUEST_ROUTINE(800B8C2C, 800B8CD0) { immediate_step(arith_op::or_, 0x800B8C2Cu, 29); }
GUEST_ROUTINE(800B8CD4, 800B8D78) { immediate_step(arith_op::xor_, 0x800B8CD4u, 29); }
GUEST_ROUTINE(800B8D7C, 800B8E70) { immediate_step(arith_op::cmp, 0x800B8D7Cu, 49); }

// Register to register.
GUEST_ROUTINE(800B8E74, 800B8F68) { register_step(arith_op::set, 0x800B8E74u, 38); }
GUEST_ROUTINE(800B8F6C, 800B90C8) { register_step(arith_op::add, 0x800B8F6Cu, 64); }
GUEST_ROUTINE(800B90CC, 800B9224) { register_step(arith_op::sub, 0x800B90CCu, 63); }
GUEST_ROUTINE(800B9228, 800B9340) { register_step(arith_op::mul, 0x800B9228u, 46); }
GUEST_ROUTINE(800B9344, 800B9468) { register_step(arith_op::div, 0x800B9344u, 49); }
GUEST_ROUTINE(800B946C, 800B9568) { register_step(arith_op::and_, 0x800B946Cu, 40); }
GUEST_ROUTINE(800B956C, 800B9668) { register_step(arith_op::or_, 0x800B956Cu, 40); }
GUEST_ROUTINE(800B966C, 800B9768) { register_step(arith_op::xor_, 0x800B966Cu, 40); }

// Compare two registers (the first named in bits 12-15, the second in bits 16-19).
GUEST_ROUTINE(800B980C, 800B995C) { register_step(arith_op::cmp, 0x800B980Cu, 61); }
