// The view mode that both cabinets of a linked pair share: a script step
// that sends a new mode and its stamp to the other cabinet and then applies
// them here, the hook that applies a pair, and an empty hook after it.
#include "guest/script_steps/script_steps.h"

using namespace script_steps;

// Applies (a0 = mode, a1 = stamp) through the view's mode setter.
GUEST_ROUTINE(800CB464, 800CB480) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's): its
  // opening and the argument's move before the call, ra's reload after it.
  g::charge(3);
  if (!g::call(kSetMode, 0x800CB470u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Mode a1 (0..3) with the later of the two player times as its stamp: link
// command 0x38 first; 0 while the queue refuses it, and only then here. The
// split between the steps is an estimate: three words of the mode's test, two
// of its exit, eleven of the frame and the block and one of the later time's
// move, six of the queue call, two of its result's test, three of the
// refusal's exit, four of the mode's call, six after it.
GUEST_ROUTINE(800CB484, 800CB518) {
  const u32 m = g::r(g::A1);
  g::charge(3);
  if (m >= 4) {
    g::r(g::V0, 1);
    gx::skips(33);  // the rest of the routine
    g::ret();
    return;
  }
  gx::skips(2);  // the mode's exit
  gx::frame fr(40, 32);
  const u32 t0 = g::rd32(kPlayerTime0), t1 = g::rd32(kPlayerTime1);
  const u32 stamp = t0 < t1 ? t1 : t0;
  const u32 block = fr.sp() + 16;
  g::wr8(block, u8(m));
  g::wr32(block + 4, stamp);
  g::charge(11);
  if (t0 < t1)
    g::charge(1);
  else
    gx::skips(1);  // the later time's move
  if (!gx::call4(kLinkQueue, 0x800CB4D8u, kEncodeViewMode, block, 0, 0x01000020u)) return;
  g::charge(2);
  if (g::rs(g::V0) < 0) {
    g::r(g::V0, 0);
    g::charge(1);
    gx::skips(4 + 6);  // the mode's call and the words after it
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(3);  // the refusal's exit
  if (!gx::call2(kSetMode, 0x800CB4F8u, m, stamp)) return;
  g::r(g::V0, 1);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Called after the hook above by the view set-ups; does nothing.
GUEST_ROUTINE(800CB53C, 800CB540) { g::ret(); }
