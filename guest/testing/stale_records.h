// A pool record as the pool hands it out in play: the allocator sets only
// the links and keeps every other field the object that last used the
// record left there. A creating routine's case that fills the record with
// such leftovers first shows every field the routine must store, zeros
// included; on all-zero memory a dropped store of 0 passes.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"

namespace fixture {

// Fills record `index` with leftovers, a byte pattern from `seed` in which
// no byte is 0 and no two neighbouring bytes are equal, keeping its two
// list links (so that a real allocator's lists stay intact).
inline void stale_record(s32 index, u8 seed = 0xA5) {
  const u32 base = object_pool::record(index);
  for (u32 k = 0; k < object_pool::kRecordSize; ++k) {
    if (k - object_record::REC_PREV < 2 || k - object_record::REC_NEXT < 2) continue;
    u8 v = u8(seed + 37 * k);
    if (v == 0) v = 0x5A;
    g::wr8(base + k, v);
  }
}

}  // namespace fixture
