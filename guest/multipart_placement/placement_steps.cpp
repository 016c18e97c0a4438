// A step that the multi-part routine and the track-driven placing routines
// share: the hold oscillation that moves a part along its local y while its
// object's frame stands still.
#include "guest/multipart_placement/multipart_placement.h"

namespace multipart_placement {

// The split of its 30 words is an estimate: the pause's test 4, the frame's
// test 4, the phase's step 12, the restart 7 with the call's pair, the frame
// kept 3.
bool hold_oscillation(u32 part, u32 obj, u32 at, u32 random_site) {
  constexpr int kStep = 12, kRestart = 7;
  g::pc(at);
  g::charge(4);
  if (g::rds16(kPause) != 0) {
    gx::skips(kHoldOscillation - 4);  // the rest of the step
    return true;
  }
  g::charge(4);
  if (g::rds16(part + OSC_FRAME) == g::rds16(obj + OBJ_TRACK_FRAME)) {
    const u32 p = u32(g::rd16(part + OSC_PHASE)) + g::rd16(part + OSC_STEP);
    g::wr16(part + OSC_PHASE, u16(p));
    const s32 d = sine(s32(p)) >> 8;  // the entry's high byte, signed
    g::wr32(part + PART_OFFSET + 4, g::rd32(part + PART_OFFSET + 4) + u32(d));
    g::charge(kStep);
    gx::skips(kRestart);  // the restart
  } else {
    // The frame has moved: the phase restarts with a new random step.
    gx::skips(kStep);  // the phase's step
    g::wr16(part + OSC_PHASE, 0);
    g::charge(2);
    if (!g::call(kRandomByte, random_site)) return false;  // random byte
    g::pc(random_site + 8);
    g::wr16(part + OSC_STEP, u16(896 + (g::r(g::V0) & 63)));
    g::charge(kRestart - 2 - 2);
  }
  g::wr16(part + OSC_FRAME, g::rd16(obj + OBJ_TRACK_FRAME));
  g::charge(3);
  return true;
}

}  // namespace multipart_placement
