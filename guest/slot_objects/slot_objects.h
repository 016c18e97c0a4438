// Guest data of the player-slot objects: an object record that, once, fills
// its player slot's start tables and creates the slot's multi-part object,
// then follows the slot's current object record every frame.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace slot_objects {

using player_record::PR_FLAGS;

using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::REC_FLAGS;
using object_pool::REC_NEXT;

// Fields of the following record: SLOT_OBJECT_READY (a view of the layout),
// OBJ_STATE_FLAGS, OBJ_LOCAL_POS, OBJ_LOCAL_ANGLES, OBJ_TRACK_FRAME (it
// follows only while 0 or less) and ANCHOR_INDEX, the slot's object index.
// The first record of a created object.
using object_record::OBJ_PART_COUNT;
using object_record::OBJ_STATE_FLAGS;
using object_record::OBJF_FLAG_GUARD;
using object_record::OBJF_SHARED;
using object_record::OBJ_LOCAL_POS;
using object_record::OBJ_LOCAL_ANGLES;
using object_record::OBJ_TRACK_FRAME;
using object_record::ANCHOR_INDEX;
using object_record::SLOT_OBJECT_READY;
using object_record::RECF_FINDABLE;
using object_record::RECF_SLOT_MARK;
// The records of the object taken get RECF_SLOT_MARK and lose RECF_FINDABLE.

// Bits of the player flags word: the slot (the player set), the set-up
// held off while the record stands still, and the data block by group 1.
using player_record::kSecondSetBit;
using player_record::kFrozenBit;
using player_record::kPlayer1Bit;

// Per-slot tables.
using prog::kSideBank;
using prog::kSlotStart;
using prog::kSideAngles;
using prog::kSlotRoutine;
using prog::kSlotObject;
// Guest data: the two data pointers and parameter blocks.
constexpr u32 kDataSecond = 0x802510E0u, kBlockSecond = 0x802510C4u;
constexpr u32 kDataFirst = 0x80251404u, kBlockFirst = 0x802513E8u;
constexpr u32 kSlotRoutineAddr = 0x800DC9F8u;  // copies a start position, clamping a speed

// Routines.
constexpr u32 kSlotObjectA = 0x800D73CCu;
constexpr u32 kSlotObjectB = 0x800D767Cu;
using prog::kCreateMultiPart;
using prog::kAnchoredBlend;

}  // namespace slot_objects
