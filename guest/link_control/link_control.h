// Guest data of the link control and the state-transfer messages: the player
// records' set-up fields that cross when linked play starts, the part fields
// of multi-part objects, the part state table, and the part lookup that
// finds the record of a part slot.
#pragma once
#include "guest/link_codecs/link_codecs.h"
#include "guest/program_addresses.h"
#include "guest/player_record.h"

namespace link_control {

using link_codecs::cut_off;
using link_codecs::give;
using link_codecs::kInEnd;
using link_codecs::reader;
using link_codecs::writer;

// ---- player records ---------------------------------------------------------------------------
using player_record::kRecords;     // player index 0 (the records' size is player_record::kRecordSize)
using player_record::kRecord1;     // player index 1
using player_record::kLocalIndex;  // word: this cabinet's player record
using player_record::PR_FLAGS;
using player_record::PR_STATE;
using player_record::PR_TIME_A;
using player_record::PR_TIME_B;
using player_record::PR_TRACK_POS;
using player_record::PR_MARK_A;
using player_record::PR_MARK_B;
using player_record::PR_PROGRESS;
using player_record::PR_SEG_FRAMES;
using prog::kStartKeys;  // two halfwords: the records' keys at the transfer start

// ---- object records -----------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::record;
using namespace object_record;  // the record's fields: the shared layout, the block's through in_block()
using prog::kPartStates;

// ---- routines of other topics ----------------------------------------------------------------------
constexpr u32 kFindIndex = link_codecs::kFindObject;  // (id): v0 = pool index or -1
using prog::kKeyEntry;
using prog::kRecordInit;
using prog::kSegmentOpen;

// ---- the part lookup --------------------------------------------------------------------------------
constexpr s32 kNoPart = -2, kOtherKind = -3;
// The record of part slot `slot` of the object whose head record is `i`: a
// record index, kNoPart or kOtherKind. The walk follows the active list; an
// index outside the pool, or a walk longer than the pool, ends it with
// kNoPart so that a damaged list can neither leave the pool nor loop.
s32 part_of(s32 i, u32 slot);
// The words the lookup stands for where a routine holds it inline.
constexpr int kLookupWords = 50;

}  // namespace link_control

namespace link_control {

// ---- player copies in the game-state block -----------------------------------------------------
// Per set: the copies of the record words +912, +916, +908, +904 and of the
// halfword +924.
struct copies {
  u32 w912, w916, w908, w904, h924;
};
constexpr copies kCopies[2] = {
    {0x802F4024u, 0x802F4028u, 0x802F4034u, 0x802F4038u, 0x802F4044u},
    {0x802F402Cu, 0x802F4030u, 0x802F403Cu, 0x802F4040u, 0x802F4046u},
};
using player_record::kSecondSetBit;  // the set whose copies the record reads and writes
inline u32 own_player() { return kRecords + player_record::kRecordSize * g::rd32(kLocalIndex); }

// ---- value records of the two sets ---------------------------------------------------------------
constexpr u32 kValueRecords[2] = {0x8033A750u, 0x8033A75Cu};
constexpr u32 VR_BYTES = 8;  // three bytes

// ---- routines of other topics ----------------------------------------------------------------------
using prog::kObjectEyeProject;
using prog::kPointDisplay;
constexpr u32 kFlash = 0x800C7BA0u;                          // (flash code)
constexpr u32 kCallback = 0x800C7D2Cu;                       // (callback code)
constexpr u32 kTimedValues[2] = {0x800A1844u, 0x800A18ACu};  // (&four halfwords, frames)

}  // namespace link_control
