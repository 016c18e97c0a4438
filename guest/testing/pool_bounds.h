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

}  // namespace pool_bounds
