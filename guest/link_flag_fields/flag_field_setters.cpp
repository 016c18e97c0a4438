// Four setters of the two 2-bit fields at the top of the shared flag word
// (bits 31-30 and 29-28), each setting its field to 3 or clearing it to 0 as
// a whole; the flag block travels to the other cabinet in link message 0x52.
#include "guest/gx.h"
#include "guest/swing_handlers/swing_handlers.h"

namespace {

// One read-modify-write of the flag word with two masks, OR-ed in (`set`) or
// AND-ed, in that order; `n` instructions with the return and its delay slot. No tick point lies between the
// load and the store.
void rewrite(bool set, u32 m1, u32 m2, int n) {
  const u32 w = swing_handlers::kGameState;
  g::r(g::A0, w);
  u32 v = g::rd32(w);
  v = set ? (v | m1) : (v & m1);
  v = set ? (v | m2) : (v & m2);
  g::r(g::V1, m2);
  g::r(g::V0, v);
  g::wr32(w, v);
  g::charge(n - 2);
  g::ret();  // the return and the store in its delay slot
}

}  // namespace

// Both bits 31-30 on.
GUEST_ROUTINE(800DD788, 800DD7A8) { rewrite(true, 0x80000000u, 0x40000000u, 9); }

// Both bits 31-30 off.
GUEST_ROUTINE(800DD7AC, 800DD7D4) { rewrite(false, 0x7FFFFFFFu, 0xBFFFFFFFu, 11); }

// Both bits 29-28 on.
GUEST_ROUTINE(800DD7D8, 800DD7F8) { rewrite(true, 0x20000000u, 0x10000000u, 9); }

// Both bits 29-28 off.
GUEST_ROUTINE(800DD7FC, 800DD824) { rewrite(false, 0xDFFFFFFFu, 0xEFFFFFFFu, 11); }
