// The opening step of the light objects' handlers: the object's flag word
// marked, its update run while the game goes on, and the pool record marked
// for release on the frame the update ends the object.
#include "guest/light_objects/light_objects.h"

namespace light_objects {

update_result update_and_end_test(u32 rec, const update_costs& c) {
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_LINK_WORD);
  g::charge(c.entry);
  if (g::rds16(kPause) != 0) return UPDATE_PAUSED;
  g::charge(c.skip_test);
  if (g::rd16(rec + OBJ_SKIP_UPDATE) == 0) {
    g::charge(c.want_test);
    if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      if (!g::call(kObjectUpdate, c.site)) return UPDATE_UNWOUND;
      g::pc(c.site + 8);
    } else {
      gx::skips(2);  // the update's call
    }
  } else {
    gx::skips(c.want_test + 2);  // the test of +0x20 and the update's call
  }
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) == 0) {
    g::charge(c.goes_on);
    return UPDATE_GOES_ON;
  }
  g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) | RECF_RELEASE);
  g::charge(c.ended);
  return UPDATE_ENDED;
}

}  // namespace light_objects
