// Guest data of the slot-started followers: records that, in their first run,
// fill a player slot of the start-slot tables from a start block, create
// their object and then follow the record registered in that slot; with the
// place hook they install in the slot.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/track_followers/track_followers.h"
#include "guest/program_addresses.h"

namespace slot_followers {

using object_record::OBJ_STATE_FLAGS;
using object_record::OBJF_FLAG_GUARD;
using object_record::OBJF_SHARED;
using object_record::OBJ_LOCAL_POS;
using object_record::OBJ_LOCAL_ANGLES;
using object_record::OBJ_TRACK_FRAME;
using object_record::ANCHOR_INDEX;
using object_record::SLOT_FOLLOWER_STARTED;

using object_record::OBJ_PART_COUNT;  // of the created object's first record

using player_record::PR_FLAGS;

constexpr u32 kFollowerA = 0x800E4248u;  // slot from player 0's word, object type 82
constexpr u32 kFollowerB = 0x800E44F8u;  // slot from player 1's word, object type 94
constexpr u32 kPlaceHook = 0x800E5088u;  // (_, &source, &destination)

// Start-slot tables (entry p at + size x p).
using track_followers::kSlotObject;   // s32: followed record, -1 none
using track_followers::kSideAngles;   // three s16
using track_followers::kSlotStart;    // three s32
using track_followers::kSideBank;     // address of the slot's track data
using track_followers::kSlotRoutine;  // place hook

constexpr u32 kStartBlockA = 0x802757C4u;  // position, angle words, a word, track data from +28
constexpr u32 kStartBlockB = 0x80275ACCu;
constexpr u32 kTrackDataOffset = 28;

// Fields of the follower record: SLOT_FOLLOWER_STARTED (a view of the layout)
// and ANCHOR_INDEX, the record it follows.
// Bits of the player flags word: the slot (the player set), the start
// block by group 1, and no start while the record stands still.
using player_record::kSecondSetBit;
using player_record::kPlayer1Bit;
using player_record::kFrozenBit;

using prog::kCreateMultiPart;
using prog::kAnchoredBlend;

}  // namespace slot_followers
