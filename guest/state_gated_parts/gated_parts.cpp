// Nine part routines gated by their own field of the module state word: a set
// field releases the record, a clear one hands it to the multi-part model
// routine (one of them to the neighbouring module's object routine).
#include "guest/state_gated_parts/state_gated_parts.h"

using namespace state_gated_parts;

namespace {

// `own` is the routine's instruction count (18 where the mask takes a lui).
// The split between the steps is an estimate (the count is all the layout
// gives), and so are the steps' places laid out from it: the frame (2), the
// word's read, its mask and the branch with its slot (own - 12) from +8, the
// release's read, OR, jump and store in its slot (4), the call's pair (2)
// and the ra reload with its load slot and the return (4), the routine's
// last words.
void gated(u32 start, u32 mask, u32 callee, int own) {
  const u32 rec = g::r(g::A0);
  const u32 release_at = start + 4 * u32(own - 10), call_at = start + 4 * u32(own - 6);
  gx::frame fr(24, 16);
  g::charge(2);
  g::pc(start + 8);
  const u32 field = g::rd32(kStateFields) & mask;
  g::charge(own - 12);
  if (field != 0) {
    g::pc(release_at);
    gx::skips(2);  // the call
    release(rec);
    g::charge(4);
  } else {
    gx::skips(4);  // the release
    if (!g::call(callee, call_at)) return;
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FCBC0, 800FCC04) { gated(0x800FCBC0u, 0x000C0000u, kPartRoutine, 18); }
GUEST_ROUTINE(800FCC08, 800FCC4C) { gated(0x800FCC08u, 0x000C0000u, kModuleObject, 18); }
GUEST_ROUTINE(800FCC50, 800FCC94) { gated(0x800FCC50u, 0x00030000u, kPartRoutine, 18); }
GUEST_ROUTINE(800FCC98, 800FCCD8) { gated(0x800FCC98u, 0x0000C000u, kPartRoutine, 17); }
GUEST_ROUTINE(800FCCDC, 800FCD1C) { gated(0x800FCCDCu, 0x00000C00u, kPartRoutine, 17); }
GUEST_ROUTINE(800FCD20, 800FCD60) { gated(0x800FCD20u, 0x00000300u, kPartRoutine, 17); }
GUEST_ROUTINE(800FCD64, 800FCDA4) { gated(0x800FCD64u, 0x00003000u, kPartRoutine, 17); }
GUEST_ROUTINE(800FCDA8, 800FCDE8) { gated(0x800FCDA8u, 0x000000C0u, kPartRoutine, 17); }
GUEST_ROUTINE(800FCDEC, 800FCE2C) { gated(0x800FCDECu, 0x00000030u, kPartRoutine, 17); }
