// The track object's gates as the carried objects that run the track object
// on themselves make them first: the release with the companion, the frame
// held off the update, and the generic update.
#include "guest/carried_objects/carried_objects.h"

namespace carried_objects {

// Its words, an estimate: the pause test 3, the release request's test 4
// and its block 12, the skip request's test 3 and its block 2, the update's
// test 3 and its call 3 (the move and the jal pair). Each way declares what
// of them it leaves out.
gate_flow track_gates(u32 rec, u32 update_site) {
  constexpr int kRemove = 12, kSkip = 2, kUpdate = 1 + 2;
  g::charge(3);
  if (paused()) {
    gx::skips(4 + kRemove + 3 + kSkip + 3 + kUpdate);  // the gates
    return GATE_PAUSED;
  }
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    const s16 comp = g::rds16(rec + OBJ_COMPANION);
    if (object_pool::in_pool(comp)) release_record(pool_record(comp));  // none outside the pool
    release_record(rec);
    g::charge(kRemove);
    gx::skips(3 + kSkip + 3 + kUpdate);  // the other gates
    return GATE_LEAVE;
  }
  gx::skips(kRemove);  // the release
  g::charge(3);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(kSkip);
    gx::skips(3 + kUpdate);  // the update's gate
    return GATE_LEAVE;
  }
  gx::skips(kSkip);  // the skip's block
  g::charge(3);
  if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
    if (!gx::call_args(kObjectUpdate, update_site, 1, rec + OBJ_STATE_FLAGS))
      return GATE_UNWIND;  // the generic object update
  } else {
    gx::skips(kUpdate);  // the update
  }
  return GATE_ON;
}

}  // namespace carried_objects
