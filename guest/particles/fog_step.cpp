// The per-frame step of the fog colour and depth-cue transition: every value
// moves one share of its remaining distance toward the target, the colour
// goes to the K5M1 fog registers and the table into the K7B3 depth-cue table.
#include "guest/particles/particles.h"

using namespace particles;

namespace {
// Moves one current value by (target - current) / n. Its words (an
// estimate): the loads, the difference and the divide 5, the divisor's
// checks 6 and their two breaks, which a path that does not trap passes
// over, the sum and its store 4 with the value's share 2 of the routine's
// words that no step names.
constexpr int kValueWords = 5 + 6 + 2 + 4 + 2;
void step_value(u32 off, u32 n, u32 at) {
  const u32 t = g::rd16(kFogTarget + off), c = g::rd16(kFogCurrent + off);
  const s32 step = gx::div_checked(t - c, n, at, 40 + 6, at + 0x18);
  gx::skips(2);  // the two breaks
  g::wr16(kFogCurrent + off, u16(c + u32(step)));
  g::charge(4 + 2);
}
}  // namespace

// The split between the steps is an estimate: the count's test 4 words,
// the pause's 3, the three colour values, the registers' writes 12, a table
// pass (a value and the count's 4), the two calls 5, the count's store 4,
// the end 3. The 11 words of the range that no step names are shared among
// them in proportion to their estimates: the count's test 1, each value 2,
// the registers 1, the calls 1; the divides and the calls stand where the
// steps with their shares put them.
GUEST_ROUTINE(80098250, 80098428) {
  constexpr int kStep = 3 * kValueWords + 13 + (kValueWords + 4) + 1 + 2 + 3 + 4;
  gx::frame fr(24, 16, gx::charged);
  const s32 n = g::rds32(kFogFrames);
  g::charge(4 + 1);
  if (n > 0) {
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      step_value(0, u32(n), 0x80098278u);  // the divides' addresses: estimates, kValueWords apart
      step_value(2, u32(n), 0x800982C4u);
      step_value(4, u32(n), 0x80098310u);
      gx::io_wr16(kFogRed, g::rd16(kFogCurrent) >> 8);
      gx::io_wr16(kFogGreen, g::rd16(kFogCurrent + 2) >> 8);
      gx::io_wr16(kFogBlue, g::rd16(kFogCurrent + 4) >> 8);
      g::charge(12 + 1);
      const u32 n2 = g::rd32(kFogFrames);
      for (u32 i = 0; i < 256; ++i) {
        step_value(kFogTable + 2 * i, n2, 0x80098390u);
        gx::pass_end(i + 1 < 256, 4, kValueWords + 4);
      }
      g::charge(1);                                                                 // the calls' share
      if (!g::call(kFlagSet, 0x800983E4u)) return;                                  // depth-cue table on
      if (!gx::call1(kDepthCueLoad, 0x800983F0u, kFogCurrent + kFogTable)) return;  // upload
      g::wr32(kFogFrames, g::rd32(kFogFrames) - 1);
      g::charge(4);
    } else {
      gx::skips(kStep);  // the step
    }
  } else {
    gx::skips(3 + kStep);  // the pause's test, the step
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
