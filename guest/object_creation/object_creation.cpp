// Creation of one object that the default object handler runs: a record
// from the pool at the active list's tail, its header, its descriptor and
// the defaults of its state block.
#include "guest/object_creation/object_creation.h"

using namespace object_creation;

// a0 = descriptor address; v0 = the new record's index, or -1 when the pool
// has no free record.
GUEST_ROUTINE(80031B34, 80031BE8) {
  gx::frame fr(24, 20);
  const u32 descriptor = g::r(g::A0);
  g::pc(0x80031B34u);
  fr.keep(g::S0, 16);
  g::r(g::S0, descriptor);
  // The frame (its sp, ra, s0 and their reloads, 5) and 2 words the range
  // holds beyond the others (the split is an estimate).
  g::charge(3 + 5 + 2);
  if (!g::call(kAlloc, 0x80031B5Cu)) return;
  g::pc(0x80031B64u);
  const s32 index = g::rs(g::V0);
  s32 result = -1;
  g::charge(2);
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 r = record(index);
    g::wr16(r + REC_INDEX, u16(index));
    g::wr16(r + REC_FLAGS, RECF_FINDABLE);
    g::wr16(r + REC_KIND, 1);
    for (u32 i = 0; i < 4; ++i) g::wr16(r + REC_WORK + 2 * i, 0);
    g::wr32(r + REC_HANDLER, kDefaultHandler);
    g::wr16(r + OBJ_SKIP_UPDATE, 0);
    g::wr32(r + REC_DESCRIPTOR, descriptor);
    g::r(g::A0, r + REC_BLOCK);
    g::charge(22);
    if (!g::call(kInitBody, 0x80031BC4u)) return;
    g::pc(0x80031BCCu);
    g::wr16(r + OBJ_TRACK_STATE, 0);
    result = s16(index);
    g::charge(3);
  } else {
    gx::skips(22 + 2 + 3);  // the new record's fields
  }
  g::pc(0x80031BD8u);
  g::r(g::V0, u32(result));
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
