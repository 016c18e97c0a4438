// The two record routines that run the stretched draw with draw word 0x3400
// or 0x3600 unless their suppress bit in the game-state word is set, and
// the four setters that clear and set those bits.
#include "guest/stretched_draws/stretched_draws.h"

using namespace stretched_draws;

namespace {

void entry(u32 at, u32 bit, u32 word) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(5);
  if (g::rds16(rec + STRETCHED_FIRST_RUN) == 0) {
    g::wr16(rec + STRETCHED_FIRST_RUN, 1);
    g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & ~bit);
    g::charge(8);
  }
  g::pc(at + 4 * (5 + 8));  // after the first run's words
  g::charge(5);
  if (!(g::rd32(kPartCommandWord) & bit)) {
    if (!gx::call2(kStretchedDraw, at + 4 * (5 + 8 + 5 + 2), rec, word)) return;
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// A whole-word read-modify-write; v0 keeps the block's base.
void change(u32 at, u32 and_mask, u32 or_bits, int own) {
  g::pc(at);
  g::r(g::V0, kGameState);
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & and_mask) | or_bits);
  g::charge(own - 2);
  g::pc(at + 4u * u32(own - 2));
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F34DC, 800F3540) { entry(0x800F34DCu, kSuppress3400, 0x3400); }
GUEST_ROUTINE(800F3544, 800F3560) { change(0x800F3544u, ~kSuppress3400, 0, 8); }
GUEST_ROUTINE(800F3564, 800F357C) { change(0x800F3564u, ~0u, kSuppress3400, 7); }
GUEST_ROUTINE(800F3580, 800F35E4) { entry(0x800F3580u, kSuppress3600, 0x3600); }
GUEST_ROUTINE(800F35E8, 800F3604) { change(0x800F35E8u, ~kSuppress3600, 0, 8); }
GUEST_ROUTINE(800F3608, 800F3620) { change(0x800F3608u, ~0u, kSuppress3600, 7); }
