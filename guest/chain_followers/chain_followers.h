// Guest data of the chain followers: kind-14 records that a carried object
// spawns as a tree of pairs, which steer after the record they follow, pull
// on their partner and are drawn with the blended models of two key frames.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"
#include "guest/program_addresses.h"

namespace chain_followers {

using namespace object_record;

// ---- routines ---------------------------------------------------------------------------------------
constexpr u32 kStep = 0x80105CF0u;   // the handler of every frame after the first
constexpr u32 kStart = 0x801064FCu;  // the first frame's handler, which installs kStep

// ---- the follower record ---------------------------------------------------------------------------
// A follower uses the part layout of the shared record: PART_OWNER is the
// record that spawned the chain, PART_PARENT the record it follows (it may be
// the spawner), PART_MODEL the model of key frame 0 (not drawn while <= 0),
// PART_POS the position of its last finished step (drawn, and aimed at by
// the record that follows it) and PART_MATRIX its orientation at half scale.
// Its own fields are the FOLLOWER_* views of the chain followers in record_layout.h.
constexpr s32 KIND_CHAIN_FOLLOWER = 14;

// ---- the program's data -----------------------------------------------------------------------------
constexpr u32 kElevations = 0x80135CE0u;  // one byte per member number
using prog::kAzimuths;
// Singles of the start: spread per member, base spread, sine scale.
constexpr u32 kSpreadStep = 0x802C2240u, kSpreadBase = 0x802C2244u, kSineScale = 0x802C2248u;
// Singles of the step.
constexpr u32 kDirScale = 0x802C2204u;     // divides the distance to the target
constexpr u32 kThrust = 0x802C2208u;       // thrust along the target direction, key frames 4-7
constexpr u32 kPartnerAxis = 0x802C220Cu;  // x of the partner direction when the partner is on top
constexpr u32 kNearLimit = 0x802C2210u;    // squared partner distance below which the pull is fixed
constexpr u32 kNearPull = 0x802C2214u;
constexpr u32 kFarPullNum = 0x802C2218u, kFarPullDiv = 0x802C221Cu;
constexpr u32 kStepScale = 0x802C2220u;  // position change per unit of velocity
constexpr u32 kDamping = 0x802C2224u;
constexpr u32 kPitchMul = 0x802C2228u, kPitchDiv = 0x802C222Cu, kPitchLimit = 0x802C2230u;
constexpr u32 kHeadingMul = 0x802C2234u, kHeadingDiv = 0x802C2238u, kHeadingLimit = 0x802C223Cu;

}  // namespace chain_followers
