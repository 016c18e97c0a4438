// The object script machine's commands: shared steps of the handlers (the
// command word's fields, the script registers, the flags byte) over the body
// fields of guest/object_update.
#pragma once
#include "guest/object_update/object_update.h"

namespace object_scripts {

using namespace object_update;

// Flags byte bits.
constexpr u8 CC_C = 0x01, CC_V = 0x02, CC_Z = 0x04, CC_N = 0x08;

constexpr u32 kConditionArms = 0x80135B40u;  // 16 arm entries of the condition evaluator

// Command fields.
inline u32 cmd(u32 b) { return g::rd32(b + in_block(OBJ_SCRIPT_PC)); }
inline u32 word(u32 b, u32 n) { return g::rd32(cmd(b) + 4 * n); }
inline void advance(u32 b, u32 bytes) { g::wr32(b + in_block(OBJ_SCRIPT_PC), cmd(b) + bytes); }
inline u32 condition_of(u32 w0) { return (w0 >> 8) & 0xFu; }

// The words of the linked body's address, which a selector of the object's
// own registers leaves out: the index's load, the stride 696 x i formed as
// ((3i x 4 - i) x 8 - i) x 8 in seven words and the pool base's three (an
// estimate: no addresses inside; the own body taken in the test's delay slot).
constexpr int kLinkedBodyWords = 11;

// The body whose registers a 4-bit selector names: bit 3 the linked object
// (pool index body +132), else the object itself. A linked index outside the
// pool names no body (0): its registers read 0 and take no writes, so that a
// script without a linked object changes nothing outside the pool.
inline u32 reg_body(u32 b, u32 sel) {
  if (!(sel & 8u)) {
    gx::skips(kLinkedBodyWords);  // the linked body's address
    return b;
  }
  g::charge(kLinkedBodyWords);
  const s16 i = g::rds16(b + in_block(OBJ_BOUND_INDEX));
  return object_pool::in_pool(i) ? body_of(i) : 0u;
}
// Guest address of the register a selector names, 0 for none.
inline u32 reg_addr(u32 b, u32 sel) {
  const u32 t = reg_body(b, sel);
  return t ? t + in_block(OBJ_SCRIPT_REGS) + 4u * (sel & 7u) : 0u;
}
inline u32 reg_read(u32 a) { return a ? g::rd32(a) : 0u; }
inline void reg_write(u32 a, u32 v) {
  if (a) g::wr32(a, v);
}

// Flags byte of a moved or stored value: N when negative, Z when zero.
inline u8 nz(u32 v) { return s32(v) < 0 ? CC_N : v == 0 ? CC_Z : 0; }
inline void set_nz(u32 b, u32 v) { g::wr8(b + in_block(OBJ_SCRIPT_CC), nz(v)); }
// Flags byte of the subtraction a - b as a compare sets it.
inline u8 compare_flags(u32 a, u32 c) {
  const u32 r = a - c;
  u8 f = nz(r);
  if (((a ^ c) & (a ^ r)) >> 31) f |= CC_V;
  if (a < c) f |= CC_C;
  return f;
}

}  // namespace object_scripts

namespace object_scripts {

// Target of a relative branch: the next command plus the signed word count
// in bits 16-31 of the command word.
inline u32 branch_target(u32 next, u32 w0) { return next + 4u * u32(s32(s16(u16(w0 >> 16)))); }

// The return-stack push done in place by the handlers that do not call the
// push routine: dropped on a full stack.
inline void push_in_place(u32 b, u32 w) {
  const u8 d = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
  g::charge(4);
  if (d < 4) {
    g::wr32(b + in_block(OBJ_SCRIPT_STACK) + 4u * d, w);
    g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(d + 1));
    g::charge(5);
  } else {
    gx::skips(5);  // the entry's and the depth's stores
  }
}

// Condition number of the command word tested by the evaluator; false while
// an unwind passes. `holds` is the evaluator's answer.
[[nodiscard]] inline bool condition(u32 b, u32 w0, u32 site, bool& holds) {
  if (!gx::call2(kCondition, site, condition_of(w0), b)) return false;
  holds = g::r(g::V0) != 0;
  g::charge(1);
  return true;
}

}  // namespace object_scripts

namespace object_scripts {

// Register arithmetic shared by the immediate and register-to-register
// commands: the result, and the whole flags byte in `flags`. The divide
// runs the guest's checked division at `div_at` (trap 7 for a zero divisor,
// trap 6 at `overflow_at` for 0x80000000 / -1).
enum class arith_op { set, add, sub, mul, div, and_, or_, xor_, cmp };
u32 arith(arith_op op, u32 a, u32 m, u32 div_at, u32 overflow_at, u8& flags);
u8 add_flags(u32 a, u32 m, u32 r);
u8 sub_flags(u32 a, u32 m, u32 r);

}  // namespace object_scripts
