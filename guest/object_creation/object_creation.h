// Guest data of the object creators: objects with a state block and the
// default object handler, multi-part objects built from part layouts, and
// objects created by type from the type table; the record fields they
// write and read, the tables of the program's data, and the routines of
// the object pool and of other topics that they call.
#pragma once
#include "guest/gx.h"
#include "guest/object_math/object_math.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace object_creation {

using namespace object_record;  // the object record's shared layout

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
// The pool's record header and the frame fields, as the object routines name them.
using object_math::KIND_OBJECT;
using object_math::KIND_PART;
using object_math::OBJ_WORLD_MATRIX;
using object_math::OBJ_WORLD_POS;
using object_math::PART_MATRIX;
using object_math::PART_NO;
using object_math::PART_OWNER;
using object_math::PART_POS;
using object_math::REC_FLAGS;
using object_math::REC_INDEX;
using object_math::REC_KIND;
using object_math::REC_NEXT;
using object_math::RECF_FINDABLE;
using object_math::kCurrentObject;
using object_math::record;

// ---- the object pool's routines (taken by address) ------------------------------------------
using object_pool::kAlloc;       // v0 = a record at the active list's tail, or -1
using object_pool::kAllocChain;  // (count): v0 = the first of a chain, or -1
using object_pool::kInsertChain;

// ---- routines of other topics ------------------------------------------------------------------
using prog::kInitBody;
using prog::kObjectUpdate;  // (state block): the per-frame update
using prog::kFindObject;    // (id): v0 = index or -1
using prog::kRotXYZ;        // (x, y, z, out): Q14 matrix of axis order Rx.Ry.Rz
using prog::kNoHitHandler;
using prog::kSequenceDraw;
using prog::kFollower;

// ---- routines of this topic ----------------------------------------------------------------------
using prog::kDefaultHandler;
using prog::kCreateObject;  // (descriptor): v0 = index or -1
using prog::kCreateMultiPart;
constexpr u32 kAttachParts = 0x80031F94u;     // (index, type): v0 = index or -1
constexpr u32 kInteractionOff = 0x80032334u;  // (object selector): v0 = 0 or -1
using prog::kCreateByType;

// ---- the records ----------------------------------------------------------------------------
// The fields the creators write are the shared layout of record_layout.h:
// the header (REC_WORK the four halfwords every creator clears, the
// RECF_SHOT_CANDIDATE and RECF_SHOT_MODEL rule of a record's hit-test routine), a
// multi-part head's and its parts' fields, the sequence records' SEQ_*
// fields of an object by type; the default handler serves OBJF_ACTIVATE
// with the multi-part type OBJ_ANNOUNCE and answers with OBJF_TARGETABLE or
// OBJF_ATTACH_FAILED.
using prog::kPause;  // s16: non-zero while paused

// Constants of the default handler, one set per frame source: K, then
// the five conversions (case 1 z, case 2 y, general z, x, y).
constexpr u32 kBoundConstants = 0x802BFA70u;
constexpr u32 kReferenceConstants = 0x802BFAB0u;

// ---- multi-part objects -------------------------------------------------------------------------
constexpr u32 kPartLayouts = 0x80230360u;  // word per type 1..584: the part layout
constexpr u32 kTypeLimit = 585;
enum : u32 { ITEM_ENTRY = 0, ITEM_COUNT = 4, ITEM_PARENT = 4, ITEM_NUMBER = 6, ITEM_SECOND = 8, ITEM_SIZE = 12 };
enum : u32 {
  ENTRY_MODEL = 0,    // u16
  ENTRY_MODEL2 = 2,   // s16: negative = none
  ENTRY_HANDLER = 4,  // u32
  ENTRY_CONTACT = 8,  // u32: 0 = none
  ENTRY_12 = 12,
  ENTRY_16 = 16,
  ENTRY_20 = 20,
};
constexpr u32 kMaxChain = 400;  // the pool's records: no chain is longer

// ---- objects by type ---------------------------------------------------------------------------
using prog::kKindTable;  // 8 bytes per type 1..461: data address, handler
constexpr u32 kTypes = 461;
constexpr u32 kTypeJumps = 0x8011B430u;   // code addresses for types 26..39
constexpr u32 kMarker2222 = 0x80033424u;  // the jump table's three landing points
constexpr u32 kMarker7777 = 0x8003342Cu;
constexpr u32 kMarkerNone = 0x80033434u;
using prog::kSideTag;  // s16
constexpr u32 kDataMarkA = 0x8014CD88u, kDataMarkB = 0x8014CDB4u, kDataMarkC = 0x8014CDE0u;
using prog::kDipSwitches;
constexpr u32 kAttachScale = 0x802BFB14u;

}  // namespace object_creation
