// Turns of an angle field to the next or previous third of a turn, spread
// over a given number of frames: the full 16-bit angle TURNED_ANGLE and the
// packed 10-bit one TURNED_PACKED. The call that ends the turn returns 1.
#include "guest/timed_turns/timed_turns.h"

using namespace timed_turns;

namespace {

struct third_turn {
  bool packed;        // the 10-bit TURNED_PACKED, else the halfword TURNED_ANGLE
  bool add_when_set;  // a1 != 0 adds a third (else subtracts)
  u32 div_at;         // the divide; its zero check's break follows at +8
  u32 overflow_at;    // the break of the overflow check
};

u32 current_angle(u32 b, const third_turn& t) {
  return t.packed ? (u32(g::rd16(b + in_block(TURNED_PACKED))) & 0x3FFu) << 6 : g::rd16(b + in_block(TURNED_ANGLE));
}

// The angle for x; a step narrows x to 16 bits before the packed field takes
// it, the final target is not narrowed.
void write_angle(u32 b, const third_turn& t, s32 x, bool narrow) {
  if (!t.packed) {
    g::wr16(b + in_block(TURNED_ANGLE), u16(x));
    return;
  }
  const s32 v = narrow ? s32(s16(x)) : x;
  const u16 keep = u16(g::rd16(b + in_block(TURNED_PACKED)) & 0xFC00u);
  g::wr16(b + in_block(TURNED_PACKED), u16(keep | (u32(v / 64) & 0x3FFu)));
}

// The split between the steps is an estimate: 4 words of the flag's test;
// the start's angle test 4 (6 for the packed angle), its first side 2 and
// its other side 7, its stores 11 (the two directions 1 word each); the
// count's step 5; the finish 9 (21 for the packed angle, its field's
// division by 64 among them) and its own return; the step's product 7, the
// divide's run words 7 and its traps 3 (never run but for the zero check's
// break), the angle's write 3 (16 for the packed angle) and the return.
void run_third_turn(const third_turn& t) {
  const int test = t.packed ? 6 : 4;
  constexpr int kFirstSide = 2, kOtherSide = 7, kStores = 11, kTraps = 3;
  const int finish = t.packed ? 21 : 9;
  const int write = t.packed ? 16 : 3;
  const u32 b = g::r(g::A0);
  const u32 dir = g::r(g::A1);
  const u32 a2 = g::r(g::A2);
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) == 0) {
    const u32 v = current_angle(b, t);
    s32 s;
    if (v - 10922u < 21846u) {
      s = kThird;
      g::charge(test + kFirstSide);
      gx::skips(kOtherSide);
    } else {
      const u32 w = (v + 0x8000u) & 0xFFFFu;
      s = w < 21845u ? 2 * kThird : 0;
      g::charge(test + kOtherSide);
      gx::skips(kFirstSide);
    }
    const bool add = (dir != 0) == t.add_when_set;
    g::wr32(b + in_block(TIMED_START), u32(s));
    g::wr32(b + in_block(TIMED_END), u32(add ? s + kThird : s - kThird));
    g::wr16(b + in_block(TIMED_LEFT), u16(a2));
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    g::charge(kStores - 1);
    gx::skips(1);  // the other direction
  } else {
    gx::skips(test + kFirstSide + kOtherSide + kStores);  // the start
  }
  const u16 n = u16(g::rd16(b + in_block(TIMED_LEFT)) - 1u);
  g::wr16(b + in_block(TIMED_LEFT), n);
  g::charge(5);
  if (s16(n) <= 0) {
    gx::skips(7 + 7 + kTraps + write + 2);  // the step and its return
    write_angle(b, t, g::rds32(b + in_block(TIMED_END)), false);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & 0xFFFFFEFFu);
    g::r(g::V0, 1);
    g::charge(finish);
    g::ret();
    return;
  }
  gx::skips(finish + 2);  // the finish and its return
  const s32 start = g::rds32(b + in_block(TIMED_START));
  const s32 span = g::rds32(b + in_block(TIMED_END)) - start;
  const s32 k = s32(a2) - s32(g::rds16(b + in_block(TIMED_LEFT))) + 1;
  g::mult(u32(span), u32(k));
  g::charge(10);
  // The divide and the zero test's branch before the break, the other five
  // run words after it.
  const s32 q = gx::div_checked(g::lo(), a2, t.div_at, 36 + 1, t.overflow_at);
  if (a2 == 0) {
    g::charge(1);  // the zero check's break
    gx::skips(kTraps - 1);
  } else {
    gx::skips(kTraps);  // the divide's traps
  }
  g::charge(5);
  write_angle(b, t, start + q, true);
  g::r(g::V0, 0);
  g::charge(write);
  g::ret();
}

}  // namespace

// The full angle: a1 != 0 turns forward by a third.
GUEST_ROUTINE(800F736C, 800F7470) { run_third_turn({false, true, 0x800F7438u, 0x800F7458u}); }

// The packed angle: a1 != 0 turns backward by a third.
GUEST_ROUTINE(800F7474, 800F75E4) { run_third_turn({true, false, 0x800F7578u, 0x800F7598u}); }
