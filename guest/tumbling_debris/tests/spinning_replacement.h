// The spinning model-sequence record that a falling piece or a flying
// debris record leaves in its place: every field its creator stores, over
// the leftovers of the record the pool hands out. The sequence's parent
// halfword (+24) keeps its leftover; the matrix is the angle-matrix call's,
// named when the case's stub writes one.
#pragma once
#include <array>

#include "guest/testing/stale_records.h"
#include "guest/tumbling_debris/tumbling_debris.h"

namespace spinning_replacement {

using namespace tumbling_debris;

// The sequence table word the creators copy (the tests' hand-over table).
constexpr u32 kTable = 0x80123450u;

inline void expect(fixture::record_image& want, s32 index, s16 spin, std::array<s32, 3> pos,
                   const s16* matrix = nullptr) {
  want.w16(REC_INDEX, u32(index)).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5);
  for (u32 i = 0; i < 3; ++i) want.w16(REC_WORK + 2 * i, 0);
  want.w16(SEQ_SPIN, u16(spin)).w32(REC_HANDLER, kSpinningSequence).w16(SEQ_FRAME, 0).w32(SEQ_TABLE, kTable);
  for (u32 i = 0; i < 3; ++i) want.w32(SEQ_POS + 4 * i, u32(pos[i]));
  if (matrix) {
    for (u32 i = 0; i < 9; ++i) want.w16(SEQ_MATRIX + 2 * i, u16(matrix[i]));
  }
  want.check();
}

}  // namespace spinning_replacement
