// A step that the multi-part routine and the track-driven placing routines
// share: the hold oscillation that moves a part along its local y while its
// object's frame stands still.
#include "guest/multipart_placement/multipart_placement.h"

namespace multipart_placement {

bool hold_oscillation(u32 part, u32 obj, u32 at, u32 random_site) {
  g::pc(at);
  if (g::rds16(kPause) != 0) {
    g::charge(4);
    return true;
  }
  if (g::rds16(part + OSC_FRAME) == g::rds16(obj + OBJ_TRACK_FRAME)) {
    const u32 p = u32(g::rd16(part + OSC_PHASE)) + g::rd16(part + OSC_STEP);
    g::wr16(part + OSC_PHASE, u16(p));
    const s32 d = sine(s32(p)) >> 8;  // the entry's high byte, signed
    g::wr32(part + PART_OFFSET + 4, g::rd32(part + PART_OFFSET + 4) + u32(d));
    g::charge(22);
  } else {
    // The frame has moved: the phase restarts with a new random step.
    g::wr16(part + OSC_PHASE, 0);
    g::charge(10);
    if (!g::call(kRandomByte, random_site)) return false;  // random byte
    g::pc(random_site + 8);
    g::wr16(part + OSC_STEP, u16(896 + (g::r(g::V0) & 63)));
    g::charge(4);
  }
  g::wr16(part + OSC_FRAME, g::rd16(obj + OBJ_TRACK_FRAME));
  g::charge(3);
  return true;
}

}  // namespace multipart_placement
