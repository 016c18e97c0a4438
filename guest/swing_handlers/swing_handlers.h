// Guest data of the module of swinging, tipping and attached pool objects:
// the module state word that its handlers, spawners and triggers share, the
// record fields they use, and the routines they call.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace swing_handlers {

// ---- player records ------------------------------------------------------------------------------
using player_record::PR_FLAGS;
using player_record::PR_STATE;
using player_record::PR_TRACK_POS;
using player_record::kStateSegmentBit;  // the trigger needs the record on its segment
using player_record::kFrozenBit;        // no swing triggers while either record has it
using player_record::kPlayerBit;        // the selected player model needs a record in play
using player_record::kPlayer1Bit;       // selector 1
using player_record::kPlayer2Bit;       // selector 2

using namespace object_record;  // the object record's shared layout

// ---- the module state word ------------------------------------------------------------------
using prog::kGameState;                     // word; its byte 0x802F4000 is bits 24-31
constexpr u32 kSubModelBits = 0x00F00000u;  // bit 20 + n set: sub-model 0x900 + n is not drawn
constexpr u32 kSwingTriggered = 0x00080000u;

// ---- pool record fields: the shared layout; SWINGER_FIRST_RUN (a view of it) at REC_WORK, the
// handlers' further work halfwords at REC_WORK + 2, + 4 and + 6; OBJF_REMOVE the finish -------

// The triple of one angle conversion: multiplier, divisor, bound.
struct angle_consts {
  u32 y_upright, y_general, x, z;  // address of each triple's first float
};
constexpr angle_consts kParentAngles{0x802C1634u, 0x802C1640u, 0x802C164Cu, 0x802C1658u};
constexpr angle_consts kCarrierAngles{0x802C1668u, 0x802C1674u, 0x802C1680u, 0x802C168Cu};
constexpr u32 kParentScale = 0x802C1630u;
constexpr u32 kCarrierScale = 0x802C1664u;

// ---- routines of other topics --------------------------------------------------------------
constexpr u32 kSwingObject = 0x8006DEA0u;  // (direction, settle off, record): swing, place, draw
using prog::kSequenceDraw;
constexpr u32 kSequenceList = 0x8014CCACu;
using prog::kSpawningAttachment;
using prog::kPartPose;
constexpr u32 kMovementSound = 0x800B4350u;  // (state block, &position): the plain movement sound
constexpr u32 kLowering = 0x802C1698u;       // float: lowering of the first tipping object

// Converts a world matrix back into the three angles (one copy per constant
// set, inline in the attached object handler); false while an unwind passes.
bool world_angles(u32 rec, const angle_consts& k, u32 site_base);

}  // namespace swing_handlers
