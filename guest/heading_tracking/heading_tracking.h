// Guest data of the heading tracking of placed objects: an object turned
// toward a target record or player through rates on its y-angle (and its
// x-angle in the elevation mode).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace heading_tracking {

using player_record::PR_FLAGS;

using g::fs;

using prog::kTrackTarget;
using prog::kFindBody;
using prog::kArctan;

using object_record::PLACED_LAST_HEADING;
using object_record::OBJ_STATE_FLAGS;  // bit 9 holds the tracking
using object_record::OBJ_PARENT_INDEX;
using object_record::PLACED_REFERENCE_ID;
using object_record::PLACED_X_RATE;
using object_record::PLACED_Y_RATE;
using object_record::OBJ_WORLD_POS;
using object_record::OBJ_LOCAL_ANGLES;  // the x angle first
using object_record::OBJ_LOCAL_ANGLE_Y;
using object_record::OBJ_DRAW_FLAGS;  // DRAWF_AIMING: players by DRAWF_TARGET_1/2
using object_record::DRAWF_AIMING;
using object_record::DRAWF_TARGET_1;
using object_record::DRAWF_TARGET_2;
using object_record::OBJ_TARGET_ID;  // -1 = none
using object_record::OBJ_WORLD_MATRIX;
using object_record::PLACED_HOLD;

// Guest-data floats.
constexpr u32 kMatrixScale = 0x802C1F20u;
constexpr u32 kHeadingMul = 0x802C1F24u, kHeadingDiv = 0x802C1F28u, kHeadingSplit = 0x802C1F2Cu;
constexpr u32 kElevMul = 0x802C1F30u, kElevDiv = 0x802C1F34u, kElevSplit = 0x802C1F38u;
constexpr u32 kXDamp = 0x802C1F3Cu, kXGain = 0x802C1F40u;
constexpr u32 kYDamp = 0x802C1F44u, kYGain = 0x802C1F48u;
constexpr u32 kYDrag = 0x802C1F4Cu, kYDragGain = 0x802C1F50u;
constexpr u32 kDragHigh = 0x802C1F54u, kDragLow = 0x802C1F58u, kDragDiv = 0x802C1F5Cu;

// The sway about x and z.
using prog::kAxisSway;
using object_record::PLACED_LAST_AXIS;
using object_record::PLACED_Z_RATE;
using object_record::OBJ_LOCAL_ANGLE_Z;
constexpr u32 kSwayScale = 0x802C1F60u;  // axis halfwords and sine entries to floats
constexpr u32 kSwayGainX = 0x802C1F64u, kSwayGainZ = 0x802C1F68u;
constexpr u32 kSwayDamp = 0x802C1F6Cu, kSwaySpring = 0x802C1F70u;

}  // namespace heading_tracking
