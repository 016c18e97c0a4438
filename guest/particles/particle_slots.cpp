// Small routines of the effect particle table: free every entry, find the
// first free one; and three routines that do nothing, entered through
// routine addresses held in the program's data.
#include "guest/particles/particles.h"

using namespace particles;

// Frees all 64 entries, the last first.
GUEST_ROUTINE(800961F8, 80096218) {
  // The split between the set-up (3 words), the pass (3) and the end (1) is
  // an estimate.
  g::charge(3);
  for (s32 i = 63; i >= 0; --i) {
    g::r(g::V1, u32(i));
    g::wr16(kParticles + kParticleSize * u32(i), 0);
    gx::counted_pass(u32(63 - i), 64, 3);
  }
  g::r(g::V0, kParticles);
  g::r(g::V1, 0xFFFFFFFFu);
  g::charge(1);
  g::ret();
}

// v0 = the first free entry, entry 0 when none is free.
GUEST_ROUTINE(8009639C, 800963D4) {
  g::charge(3);
  u32 found = kParticles;
  u32 i = 0;
  for (; i < kParticleCount; ++i) {
    const u32 e = kParticles + kParticleSize * i;
    g::r(g::V0, e);
    // The free test stands inside the pass, after the read: the pass that
    // finds the entry runs its read, the branch and its delay slot (an
    // estimate: the range is all the layout gives).
    if (g::rds16(e) == 0) {
      found = e;
      g::charge(3);
      break;
    }
    g::loop(5);
  }
  g::r(g::A0, i);
  g::r(g::V1, 0);
  g::r(g::V0, found);
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(80095948, 8009594C) { g::ret(); }

GUEST_ROUTINE(80095950, 80095954) { g::ret(); }

GUEST_ROUTINE(80096394, 80096398) { g::ret(); }
