// The blend of a link-fed record's local angles halfway toward the angles it
// had at the end of the previous call, while the link frame is fresh; the
// angles are then kept for the next call.
#include "guest/placement_steps/placement_steps.h"

using namespace placement_steps;

// a0 = the record.
GUEST_ROUTINE(800FEC80, 800FED28) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, rec);
  const bool fed = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) != 0;
  g::charge(2 + 6);  // the frame's sp move and s0's keep, the flag's test
  if (fed) {
    if (!g::call(kAgeDropped, 0x800FECA0u)) return;
    g::charge(2);
    if (g::r(g::V0) != 0) {
      for (u32 j = 0; j < 3; ++j) {
        const s32 sum = g::rds16(rec + OBJ_LOCAL_ANGLES + 2 * j) + g::rds16(rec + PLACED_REF_ANGLES + 4 * j + 2);
        g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * j, u16((sum + s32(u32(sum) >> 31)) >> 1));
        g::charge(7);
      }
    } else {
      gx::skips(3 * 7);  // the blend
    }
    for (u32 j = 0; j < 3; ++j)
      g::wr32(rec + PLACED_REF_ANGLES + 4 * j, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2 * j))));
    g::charge(6);
  } else {
    gx::skips(2 + 2 + 3 * 7 + 6);  // the link test, the blend and the reference angles
  }
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}
