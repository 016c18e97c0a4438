// Guest data of the object pool: the 400 records of 696 bytes on which every
// object of the game lives, the record header that the pool, the object pass,
// the creators and the handlers share, the four list globals, the
// current-object word, and the pool's own routines.
#pragma once
#include "guest/gx.h"

namespace object_pool {

// ---- the records ---------------------------------------------------------------------------
constexpr u32 kPool = 0x802F4DB0u;   // record i at kPool + kRecordSize * i
constexpr u32 kRecordSize = 696;
constexpr s32 kRecords = 400;
constexpr s32 kNone = -1;            // "no record" in every index field and global

// Record i. The index is a signed 16-bit value and is not tested: the
// arithmetic wraps like the guest's.
inline u32 record(s32 index) { return kPool + kRecordSize * u32(index); }

// Record header (offsets from the record's start).
enum : u32 {
  REC_HANDLER = 0,      // word: code address the object pass calls, a0 = the record
  REC_PREV = 4,         // s16: previous index on the record's list, -1 at the head
  REC_NEXT = 6,         // s16: next index on the record's list, -1 at the tail
  REC_FLAGS = 8,        // u16: RECF_* bits; the others belong to creators and handlers
  REC_KIND = 10,        // s16: KIND_*
  REC_INDEX = 12,       // s16: the record's own index
  REC_WORK = 14,        // four s16 (+14, +16, +18, +20) cleared by the creators
  REC_BLOCK = 24,       // the state block of the objects that have one
  REC_DESCRIPTOR = 32,  // word: descriptor address (state block +8)
  REC_ID = 154,         // s16: id of the lookup by id (state block +130)
};
// Flag bits that the pool, the pass and the lookup by id test.
enum : u32 {
  RECF_FINDABLE = 0x0001,  // the lookup by id may find it
  RECF_DEFERRED = 0x4000,  // turned into RECF_RELEASE by the deferred-release marking
  RECF_RELEASE = 0x8000,   // on every free record; on an active one: released by the pass
};
// Record kinds.
enum : s32 {
  KIND_OBJECT = 1,  // an object with a state block (or the head of a multi-part object)
  KIND_PART = 2,    // a further record of a multi-part object
  KIND_TYPED = 5,   // an object created by type
};

// ---- list globals (halfwords) and the current-object word ------------------------------------
constexpr u32 kActiveHead = 0x802CEEACu;
constexpr u32 kActiveTail = 0x802CEEA6u;
constexpr u32 kFreeHead = 0x802CEEAEu;
constexpr u32 kFreeTail = 0x802CEEA4u;
constexpr u32 kCurrentObject = 0x802CEEA8u;  // word: address of the record the pass visits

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
