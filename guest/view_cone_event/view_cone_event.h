// Guest data of the view-cone event: this cabinet's player record fields it
// reads, its three singles and the event it raises.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace view_cone_event {

using player_record::PR_FLAGS;
using player_record::PR_POS;

constexpr u32 kViewConeTest = 0x800DF0D0u;  // (&point): v0 = 2 event raised, 0 not

// Player record fields: PR_ANGLES, the facing angle above the horizontal
// plane, and PR_ANGLES + 2, the one about the vertical axis.
using player_record::PR_ANGLES;
using player_record::kOpenToShotsBit;  // the test runs only with this bit set
using player_record::kHitsHeldBit;     // and this one clear

constexpr u32 kFarthest = 0x802C19C0u;   // single: largest distance of the band
constexpr u32 kNearest = 0x802C19C4u;    // single: smallest distance of the band
constexpr u32 kMinCosine = 0x802C19C8u;  // single: smallest cosine to the facing direction

constexpr u32 kConeEventCode = 12;

}  // namespace view_cone_event
