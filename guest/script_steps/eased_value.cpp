// An eased 24-bit value on the object record: it follows its target by a
// sixteenth of the distance per pass; once caught up the target sinks by a
// step to a floor; a raise lifts the target up to a cap.
#include "guest/script_steps/script_steps.h"

using namespace script_steps;

namespace {

s32 low24(u32 w) { return s32(w << 8) >> 8; }

}  // namespace

// One easing pass (a1 = sink step, a2 = floor); never completes. The split
// between the steps is an estimate: five words of the flag's test, nine of
// the first pass and two of its own return, five of the target's read, ten
// of the sinking (one of them the floor's move), ten of the distance (one of
// them the raise of a negative one before its shift), four of the step
// (its jump over the arrival among them), seven of the arrival, two of the
// return.
GUEST_ROUTINE(800CC5F0, 800CC6C4) {
  const u32 rec = g::r(g::A0);
  const u32 flags = g::rd32(rec + in_block(OBJ_STATE_FLAGS));
  g::charge(5);
  if (!(flags & OBJF_WAITING)) {
    g::wr32(rec + in_block(EASE_TARGET), (g::rd32(rec + in_block(OBJ_LOCAL_POS)) & 0x00FFFFFFu) | EASE_REACHED);
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), flags | OBJF_WAITING);
    g::charge(9);
    gx::skips(5 + 10 + 10 + 4 + 7 + 2);  // every later pass's steps
    g::r(g::V0, 0);
    g::ret();
    return;
  }
  gx::skips(9 + 2);  // the first pass
  const u32 tw = g::rd32(rec + in_block(EASE_TARGET));
  s32 t = low24(tw);
  g::charge(5);
  if (tw & EASE_REACHED) {
    t -= g::rs(g::A1);
    if (t < g::rs(g::A2)) {
      t = g::rs(g::A2);
      g::charge(1);
    } else {
      gx::skips(1);  // the floor's move
    }
    g::wr32(rec + in_block(EASE_TARGET), (u32(t) & 0x00FFFFFFu) | EASE_REACHED);
    g::charge(9);
  } else {
    gx::skips(10);  // the sinking
  }
  const u32 v = g::rd32(rec + in_block(OBJ_LOCAL_POS));
  const s32 diff = t - low24(v);
  const s32 d = (diff < 0 ? diff + 15 : diff) >> 4;
  g::charge(9);
  if (diff < 0)
    g::charge(1);
  else
    gx::skips(1);  // the raise of a negative distance
  if (d != 0) {
    g::wr32(rec + in_block(OBJ_LOCAL_POS), v + u32(d));
    g::charge(4);
    gx::skips(7);  // the arrival
  } else {
    g::wr32(rec + in_block(OBJ_LOCAL_POS), u32(t));
    g::wr32(rec + in_block(EASE_TARGET), g::rd32(rec + in_block(EASE_TARGET)) | EASE_REACHED);
    g::charge(7);
    gx::skips(4);  // the step
  }
  g::r(g::V0, 0);
  g::ret();
}

// Raises the target by a1, capped at a2; clears the reached bit.
GUEST_ROUTINE(800CC6C8, 800CC6F8) {
  const u32 rec = g::r(g::A0);
  s32 t = low24(g::rd32(rec + in_block(EASE_TARGET))) + g::rs(g::A1);
  g::charge(10);
  if (t > g::rs(g::A2)) {  // the cap's move, which the branch skips otherwise
    t = g::rs(g::A2);
    g::charge(1);
  } else {
    gx::skips(1);  // the cap's move
  }
  g::wr32(rec + in_block(EASE_TARGET), u32(t) & 0x00FFFFFFu);
  g::r(g::V0, 1);
  g::ret();
}

// +0x58 := +0xA8.
GUEST_ROUTINE(800CC6FC, 800CC708) {
  const u32 rec = g::r(g::A0);
  g::wr32(rec + in_block(EASE_COPY), g::rd32(rec + in_block(OBJ_LOCAL_POS)));
  g::charge(3);
  g::r(g::V0, 1);
  g::ret();
}
