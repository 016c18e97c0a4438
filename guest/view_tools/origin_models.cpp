// Two small entries of the view tools reached through routine addresses in
// guest data: an input bit copied (inverted) into a record's flag word, and
// one model or the first 64 model numbers drawn unrotated at the origin.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

// a0 = record: its kStateCountDownBit = not switch bit 0x80.
GUEST_ROUTINE(800299C0, 800299F4) {
  const u32 flags = g::r(g::A0) + PR_STATE;
  g::pc(0x800299C0u);
  const bool held = (g::rd16(controls::kSwitchHeld) & 0x80u) != 0;
  // The split is an estimate: 6 words to the bit's test, 2 of each side's
  // own, 2 for the store after them.
  g::charge(6);
  if (held)
    g::wr32(flags, g::rd32(flags) & ~kStateCountDownBit);
  else
    g::wr32(flags, g::rd32(flags) | kStateCountDownBit);
  gx::skips(2);  // the other side's words
  g::charge(4);
  g::ret();
}

// a0 = model number, or -1 for models 0-63; v0 = 0.
GUEST_ROUTINE(800299F8, 80029A7C) {
  gx::frame fr(40, 36);
  const u32 model = g::r(g::A0);
  stack_args({0, 0, 0});
  // The split is an estimate: 6 words of the one model's call, 5 of the
  // run's set-up and its pass of 9.
  g::charge(4);
  if (model != 0xFFFFFFFFu) {
    if (!gx::call4(kModelDrawAlt, 0x80029A24u, model, 0, 0, 0)) return;
    gx::skips(5 + 9);  // the run of 64 models
  } else {
    gx::skips(6);  // the one model's call
    g::charge(5);
    for (u32 n = 0; n < 64; ++n) {
      if (!gx::call4(kModelDraw, 0x80029A4Cu, half(n), 0, 0, 0)) return;
      gx::pass_end(n + 1 < 64, 3, 9);
    }
  }
  g::r(g::V0, 0);
  g::charge(5);
  fr.pop();
  g::ret();
}
