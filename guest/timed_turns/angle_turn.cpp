// The timed angle turn: an object's 16-bit angle turned to a target the
// shorter way round, in equal steps over a given number of calls; the call
// that makes the last step returns 1.
#include "guest/timed_turns/timed_turns.h"

using namespace timed_turns;

// The split between the steps is an estimate: four words of the flag's test,
// thirteen of the first call's set-up, twenty-two of the step (the divide's
// run words among them), three of the divide's traps, never run but for the
// zero check's break, one of the result 0, six of the completion, two of the
// return.
GUEST_ROUTINE(800F868C, 800F8754) {
  const u32 r = g::r(g::A0);
  const u32 a2 = g::r(g::A2);
  g::charge(4);
  if ((g::rd32(r + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) == 0) {
    const s32 s = g::rds16(r + in_block(OBJ_LOCAL_ANGLE_Y));
    g::wr32(r + in_block(TIMED_START), u32(s));
    const s32 d = s16(u16(g::r(g::A1) - u32(s)));
    g::wr32(r + in_block(TIMED_END), u32(s + d));
    g::wr16(r + in_block(TIMED_LEFT), u16(a2));
    g::wr32(r + in_block(OBJ_STATE_FLAGS), g::rd32(r + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    g::charge(13);
  } else {
    gx::skips(13);  // the first call's set-up
  }
  const s32 start = g::rds32(r + in_block(TIMED_START));
  const s32 k = s32(a2) - s32(g::rds16(r + in_block(TIMED_LEFT))) + 1;
  const s32 span = g::rds32(r + in_block(TIMED_END)) - start;
  g::mult(u32(span), u32(k));
  g::charge(10);
  // The divide and the zero test's branch before the break, the other five
  // run words after it.
  const s32 q = gx::div_checked(g::lo(), a2, 0x800F86F4u, 36 + 1, 0x800F8714u);
  if (a2 == 0) {
    g::charge(1);  // the zero check's break
    gx::skips(2);  // the overflow check's test and break
  } else {
    gx::skips(3);  // the divide's traps
  }
  g::charge(5);
  g::wr16(r + in_block(OBJ_LOCAL_ANGLE_Y), u16(start + q));
  const u16 n = u16(g::rd16(r + in_block(TIMED_LEFT)) - 1u);
  g::wr16(r + in_block(TIMED_LEFT), n);
  g::charge(8);
  if (s16(n) > 0) {
    g::r(g::V0, 0);
    g::charge(1);
    gx::skips(6);  // the completion
    g::ret();
    return;
  }
  gx::skips(1);  // the other result
  g::wr16(r + in_block(OBJ_LOCAL_ANGLE_Y), u16(g::rd32(r + in_block(TIMED_END))));
  g::wr32(r + in_block(OBJ_STATE_FLAGS), g::rd32(r + in_block(OBJ_STATE_FLAGS)) & 0xFFFFFEFFu);
  g::r(g::V0, 1);
  g::charge(6);
  g::ret();
}
