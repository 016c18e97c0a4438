// Guest data of the player zone test: a box held in a player's own turned
// frame, in front of the player; a point inside it fires the player's hit
// event. The parameter block, player fields, literals and routines it uses.
#pragma once
#include "guest/arrival_block.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace player_zones {

using player_record::PR_ANGLES;
using player_record::PR_FLAGS;
using player_record::PR_POS;

using g::fs;

using prog::kZoneTest;

// The parameter block: an arrival block, of which the test reads the point
// and the player.
using arrival_block::ARRIVAL_POS;
using arrival_block::ARRIVAL_PLAYER;

// Bits of the player flags (PR_FLAGS): the event wants the player open to
// shots and its hits not held.
using player_record::kOpenToShotsBit;
using player_record::kHitsHeldBit;

// Literals: the matrix scale and the bounds of the first local coordinate.
constexpr u32 kZoneScale = 0x802C1700u;
constexpr u32 kZoneLow = 0x802C1704u;
constexpr u32 kZoneHigh = 0x802C1708u;
// Bounds of the third local coordinate.
constexpr s32 kDepthNear = 3699;   // w must be below
constexpr s32 kDepthFar = -11013;  // w must not be below
constexpr u32 kZoneEvent = 0x67;   // the event value handed on

using prog::kRotYXZ;
using prog::kPlayerHitEvent;

}  // namespace player_zones
