// Fixtures for the cases on both sides of the object pool's end: a record
// copied to the pool's last index (399), and the record that would follow
// it (index 400) filled with 0x01 bytes, so that a routine that reads it
// where it should see no record shows it.
#pragma once
#include <gtest/gtest.h>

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
// The same and -1, for a routine whose own "none" is -1 as well.
constexpr index_edge kIndexEdgesAndNone[] = {{399, true}, {400, false}, {0x7FFF, false}, {-2, false}, {-1, false}};

// Two part chains for a walk that looks a part up by its number, each with
// the index `e` where the walk reads its first link, and with the pool's
// last record copied past the pool's end (copy_record), so that a walk that
// follows an index outside the pool finds a part there too:
//   lay_walk_from_object: object 10 whose next index is e; record 399 part
//     6 (found from 10 when e is 399);
//   lay_walk_from_part: part 20 (number 3) owned by e; record 399 an object
//     whose chain goes on at part 6, record 21 (found from 20 when e is 399).
inline void lay_chain_record(s32 i, s16 kind, u16 flags, s16 next, s16 number) {
  g::wr16(object_pool::record(i) + object_pool::REC_KIND, u16(kind));
  g::wr16(object_pool::record(i) + object_pool::REC_FLAGS, flags);
  g::wr16(object_pool::record(i) + object_pool::REC_NEXT, u16(next));
  g::wr16(object_pool::record(i) + object_pool::PART_NO, u16(number));
}

inline void lay_walk_from_object(s16 e) {
  lay_chain_record(10, object_pool::KIND_OBJECT, object_pool::RECF_FINDABLE, e, 0);
  lay_chain_record(399, object_pool::KIND_PART, 0, -1, 6);
  copy_record(399, 400);
}

inline void lay_walk_from_part(s16 e) {
  lay_chain_record(20, object_pool::KIND_PART, 0, -1, 3);
  g::wr16(object_pool::record(20) + object_pool::PART_OWNER, u16(e));
  lay_chain_record(399, object_pool::KIND_OBJECT, object_pool::RECF_FINDABLE, 21, 0);
  lay_chain_record(21, object_pool::KIND_PART, 0, -1, 6);
  copy_record(399, 400);
}

// An allocator's answer taken from kIndexEdges: the pool's last record and
// the record at index -2 filled with 0xCC bytes, the record past the pool's
// end with 0x01 bytes (fill_past_pool).
inline void mark_allocation_edges() {
  for (u32 o = 0; o < object_pool::kRecordSize; o += 4) {
    g::wr32(object_pool::record(399) + o, 0xCCCCCCCCu);
    g::wr32(object_pool::record(-2) + o, 0xCCCCCCCCu);
  }
  fill_past_pool();
}

// What a routine that took the answer `e` wrote there: the last record's
// REC_INDEX only for an answer in the pool (an answer outside it is a full
// pool), nothing at index -2 or past the pool's end.
inline void expect_allocation_edges(const index_edge& e) {
  EXPECT_EQ(g::rd16(object_pool::record(399) + object_pool::REC_INDEX), e.in_pool ? 399u : 0xCCCCu);
  EXPECT_EQ(g::rd32(object_pool::record(-2)), 0xCCCCCCCCu);
  for (u32 o = 0; o < object_pool::kRecordSize; o += 4)
    ASSERT_EQ(g::rd32(object_pool::record(400) + o), 0x01010101u) << "offset " << o;
}

}  // namespace pool_bounds
