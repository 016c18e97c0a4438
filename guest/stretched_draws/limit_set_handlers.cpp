// Record routines that run the three-point draw held inside limits with
// their own set of limits: one that clamps nothing, and two that first pull
// the points back from below until both squashes are complete, then hold
// them from above.
#include "guest/stretched_draws/stretched_draws.h"

using namespace stretched_draws;

namespace {

constexpr u32 kDrawWord = 0x4000;
constexpr s32 kFirstX = -23680, kSecondX = -46720, kSecondZ = -526720;

// The two-phase routines: the phase in the record's first-run halfword,
// written only in the first phase, with the worker's answer.
// The split is an estimate: 7 words to the phase's test, 12 of the first
// phase's set and store, 9 of the second's, 3 before the frame's release
// and the return's 2; each call stands after its set's words and moves.
void two_phase(u32 at, s32 first_z) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const s32 phase = g::rds16(rec + STRETCHED_FIRST_RUN);
  g::charge(7);
  if (phase == 0) {
    g::wr32(fr.sp() + 16, u32(first_z));
    g::wr32(fr.sp() + 20, u32(-1));
    g::charge(5);
    if (!gx::call_args(kLimitSquashDraw, at + 4 * (7 + 5 + 2), 2, rec, kDrawWord, u32(kFirstX), u32(-1))) return;
    g::wr16(g::r(g::S0) + STRETCHED_FIRST_RUN, u16(g::r(g::V0)));
    g::charge(3);
    gx::skips(5 + 2 + 2);  // the second phase's set and call
  } else {
    gx::skips(5 + 2 + 2 + 3);  // the first phase's set, call and store
    g::wr32(fr.sp() + 16, u32(kSecondZ));
    g::wr32(fr.sp() + 20, 1);
    g::charge(5);
    if (!gx::call_args(kLimitSquashDraw, at + 4 * (7 + 5 + 2 + 2 + 3 + 5 + 2), 2, rec, kDrawWord, u32(kSecondX), 1))
      return;
  }
  fr.restore(g::S0, 24);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// All limits and directions 0: nothing is clamped.
GUEST_ROUTINE(800F4428, 800F4454) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  g::wr32(fr.sp() + 16, 0);
  g::wr32(fr.sp() + 20, 0);
  g::charge(4);
  if (!gx::call_args(kLimitSquashDraw, 0x800F4444u, 3, rec, 0x3CE0, 0, 0)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(800F4BF0, 800F4C70) { two_phase(0x800F4BF0u, -522879); }
GUEST_ROUTINE(800F4C74, 800F4CF4) { two_phase(0x800F4C74u, -515840); }
