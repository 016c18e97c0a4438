// Guest data of the burst spawns of this game module: drawn records (key-list
// handlers) created at a point of an owner or a parent record, with their
// key lists, draw parameters, the singles they read and the record set-up
// the spawns share.
#pragma once
#include "guest/drawn_records/drawn_records.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace keyed_drawn_spawns {

using namespace drawn_records;

// ---- routines of this topic ------------------------------------------------------------------
using prog::kPairedSpawn;
constexpr u32 kViewScaledDraw = 0x800E1640u;  // handler: key list drawn scaled about the view origin
using prog::kViewTurnedPair;
using prog::kViewTurnedSingle;

// ---- program data ------------------------------------------------------------------------------
constexpr u32 kKeyListWordA = 0x80150344u;  // word: address of the first key list
constexpr u32 kKeyListWordB = 0x80150D04u;  // word: address of the second key list
constexpr u32 kMatrixScale = 0x802C19CCu;   // single: Q14 element to float factor
constexpr u32 kViewScale = 0x802C1A90u;     // single: factor of the offset from the view origin

// The owner record's world pose (OBJ_WORLD_POS, OBJ_WORLD_ANGLES, OBJ_WORLD_MATRIX) is read by the
// paired spawn; the spawns clear DRAWN_VELOCITY and set DRAWN_DRIFT_FACTOR to 0x4000.

// Sets up a newly allocated drawn record: handler, flags, kind, own index,
// the cleared halfwords and words, the key list and the draw parameter.
// Position and matrix are the caller's.
inline void init_drawn(u32 rec, s32 index, u32 handler, u32 key_list_word, u32 param) {
  g::wr32(rec + REC_HANDLER, handler);
  g::wr16(rec + REC_FLAGS, 0x4000);
  g::wr16(rec + REC_KIND, object_pool::KIND_TYPED);
  g::wr16(rec + object_pool::REC_INDEX, u16(index));
  for (u32 i = 0; i < 4; ++i) g::wr16(rec + object_pool::REC_WORK + 2 * i, 0);
  g::wr16(rec + SEQ_PARENT, 0xFFFF);
  g::wr16(rec + SEQ_FRAME, 0);
  g::wr32(rec + SEQ_TABLE, g::rd32(key_list_word));
  g::wr32(rec + SEQ_PARAM, param);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + DRAWN_VELOCITY + 4 * i, 0);
  g::wr16(rec + DRAWN_DRIFT_FACTOR, 0x4000);
  g::charge(22);
}

// A pool allocation: the record's address, or 0 when the pool is exhausted
// (an index outside the pool counts as none as well).
[[nodiscard]] inline bool allocate(u32 site, s32* index, u32* rec) {
  if (!g::call(object_pool::kAlloc, site)) return false;
  *index = g::rs(g::V0);
  // The index's test 2 words and the record's address 8 (an estimate of
  // their split); no address is formed for none.
  *rec = (*index >= 0 && *index < object_pool::kRecords) ? object_pool::record(*index) : 0u;
  if (*rec != 0) {
    g::charge(10);
  } else {
    g::charge(2);
    gx::skips(8);  // the record's address
  }
  return true;
}

}  // namespace keyed_drawn_spawns
