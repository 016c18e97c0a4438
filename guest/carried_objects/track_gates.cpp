// The track object's gates as the carried objects that run the track object
// on themselves make them first: the release with the companion, the frame
// held off the update, and the generic update.
#include "guest/carried_objects/carried_objects.h"

namespace carried_objects {

gate_flow track_gates(u32 rec, u32 update_site) {
  g::charge(3);
  if (paused()) return GATE_PAUSED;
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    const s16 comp = g::rds16(rec + OBJ_COMPANION);
    if (object_pool::in_pool(comp)) release_record(pool_record(comp));  // none outside the pool
    release_record(rec);
    g::charge(12);
    return GATE_LEAVE;
  }
  g::charge(3);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(2);
    return GATE_LEAVE;
  }
  g::charge(3);
  if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
    if (!gx::call_args(kObjectUpdate, update_site, 1, rec + OBJ_STATE_FLAGS))
      return GATE_UNWIND;  // the generic object update
  }
  return GATE_ON;
}

}  // namespace carried_objects
