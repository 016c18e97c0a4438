// Fixtures for the cases on both sides of the object pool's end: a record
// copied to the pool's last index (399), and the record that would follow
// it (index 400) filled with 0x01 bytes, so that a routine that reads it
// where it should see no record shows it.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"

namespace pool_bounds {

inline void copy_record(s32 from, s32 to) {
  for (u32 o = 0; o < object_pool::kRecordSize; o += 4)
    g::wr32(object_pool::record(to) + o, g::rd32(object_pool::record(from) + o));
}

inline void fill_past_pool() {
  for (u32 o = 0; o < object_pool::kRecordSize; o += 4)
    g::wr32(object_pool::record(object_pool::kRecords) + o, 0x01010101u);
}

// The indices a record may hold on both sides of the pool's end: the last
// record (in the pool), the first index past it, the largest halfword, and a
// negative one other than -1 (which a routine that tests only "-1 = none"
// would take for a record).
struct index_edge {
  s16 index;
  bool in_pool;
};
constexpr index_edge kIndexEdges[] = {{399, true}, {400, false}, {0x7FFF, false}, {-2, false}};

}  // namespace pool_bounds
