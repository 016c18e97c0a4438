// Guest data of the player-record code that turns shots into hits: the two
// player records and the fields these routines use, the per-frame counters
// and shot request words, the object pool fields read by the target choice,
// and the routines of other parts of the program that they call.
#pragma once
#include "guest/arrival_block.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace player_records {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- player records ------------------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::record;
using player_record::is_local;
using player_record::PR_ANGLES;
using player_record::PR_FLAGS;
using player_record::PR_FLAGS_PREV;
using player_record::PR_LIVES;
using player_record::PR_NODE;
using player_record::PR_OBJECT_KEY;
using player_record::PR_POINTS;
using player_record::PR_POS;
using player_record::PR_REQUESTS;
using player_record::PR_SCORE;
using player_record::PR_SEG_POINTS;
using player_record::PR_SHOTS;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;

using player_record::PR_OFFSET_STEP;  // three words added to a shot's position
using player_record::PR_NODE_ID;      // read as the stage code: bits 10-11 and 8-9
using player_record::NODE_ALT;        // the route node's word that the object report tests against -1

// player_flags bits
using player_record::kAutoGunBit;
using player_record::kStandBit;
using player_record::kOpenToShotsBit;
using player_record::kMayFireBit;
using player_record::kShotBit;
using player_record::kHitsHeldBit;
using player_record::kNodeDoneBit;
using player_record::kHitReactionBit;
using player_record::kLinkDrivenBit;
using player_record::kSideBit;
constexpr u32 kHitBlockers = kLinkDrivenBit | kNodeDoneBit | kHitsHeldBit;  // 0x40010800
constexpr s16 kFullMagazine = 9;

// ---- per-frame words -------------------------------------------------------------------------
using prog::kPause;                           // s16
constexpr u32 kStageCodeHi = 0x802CE9B8u;     // bits 10-11 of the stage code plus 1
constexpr u32 kStageCodeLo = 0x802CE9BCu;     // bits 8-9 of the stage code
constexpr u32 kAutoStandDelay = 0x802CE9C0u;  // s32
constexpr u32 kDemoStandDelay = 0x802CE9C4u;  // s32
constexpr u32 kAutoHoldFrames = 0x802CE9C8u;  // s32
constexpr u32 kDemoShot = 0x802CE9CCu;
constexpr u32 kPlayerShot = 0x802CE9D0u;
constexpr u32 kDemoAimX = 0x802CE9D8u;  // then the aim y word
constexpr u32 kDemoAimY = 0x802CE9DCu;
constexpr u32 kShotRequest = 0x802CEE68u;
constexpr u32 kShotY = 0x802CEE6Cu;
constexpr u32 kShotX = 0x802CEE70u;
constexpr u32 kStandInput = 0x802CEE74u;
using prog::kLinkMode;  // the object report runs while it is 1
using prog::kGameState;
constexpr u32 kHoldOffRestart = 0x80000;  // bit of the game-state word
constexpr s32 kHoldOffFrames = 300;
using prog::kSoundSet;

// ---- object pool -------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kActiveHead;
using object_record::REC_BLOCK;
using object_record::REC_FLAGS;
using object_record::REC_NEXT;
using object_record::OBJ_STATE_FLAGS;
constexpr u32 kTargetMask = 0x00800060u, kTargetBits = 0x60;  // in OBJ_STATE_FLAGS
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// ---- view transform and shot test ------------------------------------------------------------
constexpr u32 kLocalViewScale = 0x802BF8F0u;  // single precision
constexpr u32 kShotTestScale = 0x802BF8F4u;
constexpr s32 kFocal = 773;
// The shot test's block: an arrival block, of which it reads the point, the
// velocity and the kind (the hit code).
using arrival_block::ARRIVAL_POS;
using arrival_block::ARRIVAL_VEL;
using arrival_block::ARRIVAL_KIND;

// ---- routines of this topic ----------------------------------------------------------------------
using prog::kPlayerHitEvent;
using prog::kCountersReset;
constexpr u32 kLocalViewPoint = 0x80026EE0u;
constexpr u32 kShotHitTest = 0x800270DCu;
using prog::kShotAtLocal;
constexpr u32 kShotAtOther = 0x800275E8u;
using prog::kAutoUpdate;
using prog::kTargetChoice;
using prog::kDemoUpdate;
using prog::kDemoShotRay;
using prog::kPlayerUpdate;
using prog::kPlayerShotRay;
using prog::kPartnerUpdate;

// ---- routines of other parts of the program ------------------------------------------------------
constexpr u32 kHitReaction = 0x8007CD9Cu;  // a0 = hit code: red fade and the code's effects
using prog::kSoundRequest;
using prog::kFlowEntry;
using prog::kRotYXZ;                         // (angle x, angle y, angle z, buffer): v0 = buffer
constexpr u32 kViewPointSink = 0x8007D204u;  // a0 = a turned point (empty)
using prog::kSplitFields;
using prog::kStatusBits;
using prog::kRandomByte;
using prog::kVoiceCue2;
using prog::kVoiceCue;
using prog::kFindByKey;  // a0 = key: v0 = pool index or -1
using prog::kRemoveByOwner;
using prog::kViewRay;
constexpr u32 kShotEffect = 0x8007D118u;  // (picture x, picture y)
using prog::kResolveShot;
using prog::kObjectEyeProject;

}  // namespace player_records
