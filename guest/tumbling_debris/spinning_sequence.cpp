// A spinning model sequence: the record the debris ends as turns its
// orientation about its own first axis once an unpaused frame while the
// sequence player draws it and ends it.
#include "guest/tumbling_debris/tumbling_debris.h"

using namespace tumbling_debris;

GUEST_ROUTINE(800D4E60, 800D4F7C) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::T0, rec);
  // The split between the steps is an estimate: the frame 4, the pause's
  // test 4, the turn's set-up 10 and each row 16, the draw's call, 1 word
  // after it.
  g::charge(4);
  g::pc(0x800D4E70u);
  g::charge(4);
  if (g::rds16(prog::kPause) == 0) {
    const u32 angle = u32(s32(g::rds16(rec + SEQ_SPIN)));
    const u32 c = u32(cosine(angle));
    const u32 s = u32(sine(angle));
    g::charge(10);
    for (u32 row = 0; row < 3; ++row) {
      const u32 e1 = rec + SEQ_MATRIX + 6 * row + 2, e2 = e1 + 2;
      const u32 a = u32(s32(g::rds16(e1)));
      const u32 b = u32(s32(g::rds16(e2)));
      const s32 p = s32(a * c - b * s) >> 14;
      const s32 q = s32(a * s + b * c) >> 14;
      gx::host_multiplies(4);
      g::charge(3 * 4);
      g::wr16(e2, u16(q));
      g::wr16(e1, u16(p));
      g::charge(16);
    }
  }
  if (!gx::call1(kBlendedDraw, 0x800D4F6Cu, rec)) return;  // step, draw, end of sequence
  g::pc(0x800D4F74u);
  g::charge(1);
  fr.pop();
  g::ret();
}
