// Guest data of the object pool: the 400 records of 696 bytes on which every
// object of the game lives, the record header that the pool, the object pass,
// the creators and the handlers share, the four list globals, the
// current-object word, and the pool's own routines.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"

namespace object_pool {

// ---- the records ---------------------------------------------------------------------------
constexpr u32 kPool = 0x802F4DB0u;  // record i at kPool + kRecordSize * i
constexpr u32 kRecordSize = 696;
constexpr s32 kRecords = 400;
constexpr s32 kNone = -1;  // "no record" in every index field and global

// Record i. The index is a signed 16-bit value and is not tested: the
// arithmetic wraps like the guest's.
inline u32 record(s32 index) { return kPool + kRecordSize * u32(index); }

// The one rule for record indices read from guest data (owner, parent, link
// and target fields, allocator and lookup results): only 0 .. kRecords - 1
// names a record. An index outside the pool is "none", and a routine does
// with it what it does with its own "none" (usually a negative index).
inline bool in_pool(s32 index) { return index >= 0 && index < kRecords; }
// The index, or kNone when it lies outside the pool.
inline s32 pool_index(s32 index) { return in_pool(index) ? index : kNone; }

// The record's fields: the header and the shared layout (record_layout.h).
using namespace object_record;

// What an attached object hangs on, by its OBJ_PARENT_INDEX and
// OBJ_PARENT_PART: nothing (the parent index none), the parent record itself
// (the part index the same as the parent's, or none), or a part of it; an
// index outside the pool counts as none. `parent_charge` is charged after the
// parent index is read, `part_charge` more after the part index.
enum carrier_kind { CARRIED_BY_NONE, CARRIED_BY_PARENT, CARRIED_BY_PART };
inline carrier_kind carrier_of(u32 rec, int parent_charge, int part_charge) {
  const s32 p = pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(parent_charge);
  if (p < 0) return CARRIED_BY_NONE;
  const s32 q = pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(part_charge);
  if (q == p || q < 0) return CARRIED_BY_PARENT;
  return CARRIED_BY_PART;
}

// Whether an object is shared with the other cabinet, by its OBJ_STATE_FLAGS:
// OBJF_SHARED set, or any state other than OBJF_LOCAL with OBJF_BOUND clear
// (a local object bound to another is shared, and so is one not marked
// local). The link then sends what happens to it: its end, its scripts'
// changes, its announce.
inline bool is_shared(u32 state_flags) {
  return (state_flags & OBJF_SHARED) != 0 || (state_flags & (OBJF_LOCAL | OBJF_BOUND)) != OBJF_LOCAL;
}

// ---- list globals (halfwords) and the current-object word ------------------------------------
constexpr u32 kActiveHead = 0x802CEEACu;
constexpr u32 kActiveTail = 0x802CEEA6u;
constexpr u32 kFreeHead = 0x802CEEAEu;
constexpr u32 kFreeTail = 0x802CEEA4u;
constexpr u32 kCurrentObject = 0x802CEEA8u;  // word: address of the record the pass visits

// The walks of the active list and of a record's chain: the first active
// index and the index after a record (its REC_NEXT), each kNone where it lies
// outside the pool, so that every walk ends at such an index as at its end
// marker instead of reading a record that is not there.
inline s32 first_active() { return pool_index(g::rds16(kActiveHead)); }
inline s32 next_index(u32 rec) { return pool_index(g::rds16(rec + REC_NEXT)); }

// ---- routines ---------------------------------------------------------------------------------
constexpr u32 kInit = 0x80030130u;            // every record free, the active list empty
constexpr u32 kAllocChain = 0x800301CCu;      // (count): v0 = first index or -1
constexpr u32 kInsertChain = 0x8003032Cu;     // (after, count): v0 = first index or -1
constexpr u32 kAlloc = 0x8003050Cu;           // v0 = index or -1
constexpr u32 kInsertOne = 0x80030608u;       // (after): v0 = index or -1
constexpr u32 kReleaseCounted = 0x80030790u;  // (first, count): v0 = 0, -1 for count <= 0
constexpr u32 kReleaseOne = 0x80030940u;      // (index): v0 = 0
constexpr u32 kReleaseRun = 0x80030A70u;      // (first, last): v0 = 0
constexpr u32 kMarkDeferred = 0x80030BE0u;    // deferred-release marks become release marks
constexpr u32 kObjectPass = 0x80030C4Cu;      // runs the handlers, then releases the marked
constexpr u32 kEmptyHandler = 0x80030D90u;    // the handler of every record after kInit

}  // namespace object_pool
