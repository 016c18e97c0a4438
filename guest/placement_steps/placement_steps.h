// Guest data of two steps of the per-frame placement routines: the roll in
// answer to sideways movement, and the blend of a link-fed record's angles
// toward the angles of the previous call.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"
#include "guest/program_addresses.h"

namespace placement_steps {

using g::fs;

constexpr u32 kRollResponse = 0x800FEB10u;  // (record)
constexpr u32 kAngleBlend = 0x800FEC80u;    // (record)
using prog::kAgeDropped;

using object_record::OBJ_STATE_FLAGS;
using object_record::OBJF_LINK_FED;
using object_record::PLACED_REF_ANGLES;
using object_record::PLACED_Z_RATE;
using object_record::OBJ_WORLD_POS;
using object_record::PLACED_PREV_POS;
using object_record::OBJ_LOCAL_POS;
using object_record::OBJ_LOCAL_ANGLES;
using object_record::OBJ_WORLD_ANGLES;
using object_record::OBJ_LOCAL_MATRIX;
using object_record::OBJ_WORLD_MATRIX;  // row 0 = the record's x axis

constexpr u32 kRollGain1 = 0x802C1F74u, kRollGain2 = 0x802C1F78u;
constexpr u32 kRollDamp = 0x802C1F7Cu, kRollSpring = 0x802C1F80u;

// The per-frame placement routine of a tracked object and its installer.
constexpr u32 kTrackedPlacement = 0x800FED2Cu;     // (record)
constexpr u32 kTrackedPlacementArm = 0x800FFBC8u;  // (record): arms and runs it
using prog::kTrackTarget;
using prog::kAxisSway;
using object_record::REC_DESCRIPTOR;  // 0 = no per-frame update
using object_record::OBJ_PARENT_INDEX;
using object_record::OBJ_PARENT_PART;
using object_record::OBJ_SKIP_UPDATE;
using object_record::OBJF_REMOVE;
constexpr u32 kPlacedObjectScale = 0x802C1F84u, kPlacedPartScale = 0x802C1FC4u;
constexpr u32 kHeadingAfterObject = 0x802C1FB8u, kHeadingAfterPart = 0x802C1FF8u;

}  // namespace placement_steps
