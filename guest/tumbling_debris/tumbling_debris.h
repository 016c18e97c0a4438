// Guest data of the tumbling debris: short-lived pool records that fly,
// bounce on the floor, spin and end as a drawn model sequence; their spawner
// and the record fields, literals and routines they share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace tumbling_debris {

using player_record::PR_FLAGS;

using g::fs;
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::REC_FLAGS;
using object_pool::REC_HANDLER;
using object_pool::REC_INDEX;
using object_pool::REC_KIND;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// The spinning sequence record the debris ends as (kind 5, SEQ_*), the
// flying debris record (KIND_BALLISTIC, FLIGHT_* and its DEBRIS_* view) and the
// falling piece (kind 4, PIECE_*): the object record's shared layout.
using namespace object_record;

// Floor heights: T(z) = 4471 for z <= 0, 72311 beyond 0x40000, else
// trunc(z x slope) + 4792.
constexpr s32 kFloorFlat = 4471;
constexpr s32 kFloorHigh = 72311;
constexpr s32 kFloorSlopeBase = 4792;
constexpr s32 kFloorSlopeEnd = 0x40000;

// Literals of the flying debris (singles of the small-data area).
enum : u32 {
  FLY_SPIN_STEP = 0x802C16A0u,  // spin rate to the sequence's turn
  FLY_GRAVITY = 0x802C16A4u,
  FLY_SLOPE = 0x802C16A8u,       // floor slope
  FLY_LOUD = 0x802C16ACu,        // contact sound below this vertical velocity
  FLY_BOUNCE_MUL = 0x802C16B0u,  // restitution: (r x mul) / div + base
  FLY_BOUNCE_DIV = 0x802C16B4u,
  FLY_BOUNCE_BASE = 0x802C16B8u,
  FLY_KICK_UP = 0x802C16BCu,  // tilt kick offsets
  FLY_KICK_DOWN = 0x802C16C0u,
  FLY_SETTLE = 0x802C16C4u,  // settling threshold
  FLY_SETTLE_W_POS = 0x802C16C8u,
  FLY_SETTLE_V_POS = 0x802C16CCu,
  FLY_SETTLE_TILT = 0x802C16D0u,
  FLY_SETTLE_W_NEG = 0x802C16D4u,
  FLY_SETTLE_V_NEG = 0x802C16D8u,
  FLY_SETTLED_SPIN = 0x802C16DCu,
  FLY_SPIN_X = 0x802C16E0u,     // spin rate to the angle about x
  FLY_SPIN_DRAW = 0x802C16E4u,  // spin rate to the drawing angle
  FLY_NEAR = 0x802C16E8u,       // approach window
  FLY_CLOSE = 0x802C16ECu,
  FLY_MARK_SLOPE = 0x802C16F0u,  // floor-marker slope
  FLY_HEAD_MUL = 0x802C16F4u,    // arctangent to angle: multiply, divide
  FLY_HEAD_DIV = 0x802C16F8u,
  FLY_HEAD_WRAP = 0x802C16FCu,  // unsigned-conversion threshold
};
constexpr s32 kFarLimit = -163840;  // released when the forward coordinate drops below
constexpr s32 kApproachShift = 6400;
constexpr u32 kContactSound = 0xEC;
constexpr u32 kDebrisModel = 2430;
constexpr u32 kMarkerModel = 0x17E3;
constexpr s32 kMarkerTilt = -2641;
using prog::kEncodeTargetHit;
constexpr u32 kLinkFlags = 0x00020004u;  // priority 2, four frames, no acknowledgement
// The player flags of the vertical pull: open to shots, hits not held.
constexpr u32 kZoneMask = player_record::kOpenToShotsBit | player_record::kHitsHeldBit;
constexpr u32 kZoneWant = player_record::kOpenToShotsBit;
// DEBRIS_ZONE_REACHED in FLIGHT_STATE: a view of the layout.

// The spawning part's fields it reads: PART_POS, its order's code
// PART_ORDER_CODE (3 or 4 attach player 0 or 1) and tag PART_ORDER_TAG.

// Guest data.
constexpr u32 kSphereData = 0x802C41ACu;     // sphere data of the debris hit test
constexpr u32 kLaunchForward = 0x802C170Cu;  // single: initial forward velocity
constexpr u32 kLaunchSpin = 0x802C1710u;     // single: initial spin rate
constexpr u32 kPlayerTarget0 = 0x802F4088u;  // player record 0 + 0x28
constexpr u32 kPlayerTarget1 = 0x802F44FCu;  // player record 1 + 0x28

constexpr u32 kFallGravity = 0x802C1728u;  // single: taken off vy each frame
constexpr u32 kFallSlope = 0x802C172Cu;    // single: slope of the floor height
constexpr u32 kFallSpin = 0x802C1730u;     // single: rate to the sequence's turn
using prog::kHandOverTable;
constexpr u32 kLandSound = 0x86;

// Routines of this topic and of others.
constexpr u32 kSpinningSequence = 0x800D4E60u;
constexpr u32 kFlyingDebris = 0x800D4F80u;
constexpr u32 kSpawnDebris = 0x800D5AECu;
using prog::kZoneTest;
using prog::kBlendedDraw;
using prog::kSphereHit;
using prog::kFallingPiece;
using object_pool::kAlloc;
using prog::kModelDraw;
using prog::kModelPacket;
using prog::kArctan;
using prog::kLinkQueue;
using prog::kRotXYZ;
using prog::kRotationSelect;
using prog::kSoundCodePick;
using prog::kSoundRequest;
using prog::kSoundSet;
using prog::kRandomByte;

using sine_table::cosine;
using sine_table::sine;

}  // namespace tumbling_debris
