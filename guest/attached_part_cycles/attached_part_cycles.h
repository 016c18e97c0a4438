// Guest data of the attached parts that the neighbouring game modules place
// each frame on an owner or a parent record, and of the parts whose model
// steps through a shared frame-counted cycle: the part record's fields, the
// owner's, the cycle block and the routines they call.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/record_layout.h"

namespace attached_part_cycles {

using object_record::OBJ_TRACK_SELECT;  // the owner's: TRACKSEL_THIRD_BUILDER, bits 15, 14 the cycle code (second twin)
using object_record::TRACKSEL_THIRD_BUILDER;

using object_record::OBJ_WORLD_POS;
using object_record::OBJ_DRAW_FLAGS;
using object_record::OBJ_WORLD_MATRIX;

using g::fr;
using g::fs;
using object_pool::record;
using object_pool::REC_FLAGS;

// ---- part record: the shared part fields and these -------------------------------------------------
using object_record::PART_ROUTINE;  // 0 = none
using object_record::PART_OWNER;
using object_record::PART_PARENT;    // may be the owner
using object_record::PART_MODEL;     // drawn when 128 or more
using object_record::PART_REQUESTS;  // bit 0 asks for the part routine once
using object_record::PART_ANGLES;
using object_record::PART_OFFSET;
using object_record::PART_POS;
using object_record::PART_MATRIX;
using object_record::PART_LOCAL_MATRIX;  // the rotation relative to the parent
using object_record::CYCLE_PART_FIRST_RUN;
using object_record::RECF_RELEASE;
constexpr s32 kFirstDrawn = 128;

// ---- owner record --------------------------------------------------------------------------------------
using object_record::OBJ_STATE_FLAGS;  // negative = the cycle stands still for its parts
using object_record::DRAWF_ALT_BUILDER;
using object_record::CYCLE_MODEL;
constexpr u32 kPrefixA3 = 15;
constexpr u32 kPrefixWord = 0x060E;

// ---- program data and globals --------------------------------------------------------------------------------
constexpr u32 kPlaceScale = 0x802C1D74u;   // single: matrix halfword to its value
constexpr u32 kCycleLength = 0x802CED00u;  // s16: frames of each ramp
constexpr u32 kCycleFirst = 0x802CED02u;   // s16: frames left in the first ramp
constexpr u32 kCycleHold = 0x802CED04u;    // s16: frames left at the hold model
constexpr u32 kCycleLast = 0x802CED06u;    // s16: frames left in the ramp back
constexpr s32 kCycleRest = 2714;           // model at rest; the hold model is 2711
constexpr s32 kCycleHoldModel = 2711;
using prog::kPause;

// ---- routines --------------------------------------------------------------------------------------------
using prog::kPlacePart;
using prog::kMatrixProduct;
using prog::kAngleMatrix;
using prog::kModelPacket;
using prog::kModelPacketAlt;
using prog::kModelPacketThird;

}  // namespace attached_part_cycles
