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

// ---- part record -----------------------------------------------------------------------------------
enum : u32 {
  AP_FIRST_RUN = object_pool::REC_WORK,  // s16: 0 until the first run
  AP_ROUTINE = 88,         // word: part routine, 0 = none
  AP_OWNER = 96,           // s16: owner's pool index
  AP_PARENT = 98,          // s16: parent's pool index (may be the owner)
  AP_MODEL = 100,          // s16: drawn when 128 or more
  AP_REQUEST = 108,        // u16: bit 0 asks for the part routine once
  AP_ANGLES = 110,         // three s16: local angles
  AP_OFFSET = 116,         // three s32: local offset in the parent's frame
  AP_POS = 128,            // three s32: world position
  AP_MATRIX = 188,         // nine s16 Q14: world rotation
  AP_LOCAL_MATRIX = 208,   // nine s16 Q14: rotation relative to the parent
};
constexpr u16 kRelease = object_pool::RECF_RELEASE;
constexpr s32 kFirstDrawn = 128;

// ---- owner record --------------------------------------------------------------------------------------
enum : u32 {
  OW_STATE = 24,          // s32: negative = the cycle stands still for its parts
  OW_CYCLE_MODEL = 286,   // u16: current model of the cycle (first twin)
};
constexpr u16 kAltPacket = 0x0200;
constexpr u32 kPrefixA3 = 15;
constexpr u32 kPrefixWord = 0x060E;

// ---- program data and globals --------------------------------------------------------------------------------
constexpr u32 kPlaceScale = 0x802C1D74u;  // single: matrix halfword to its value
constexpr u32 kCycleLength = 0x802CED00u; // s16: frames of each ramp
constexpr u32 kCycleFirst = 0x802CED02u;  // s16: frames left in the first ramp
constexpr u32 kCycleHold = 0x802CED04u;   // s16: frames left at the hold model
constexpr u32 kCycleLast = 0x802CED06u;   // s16: frames left in the ramp back
constexpr s32 kCycleRest = 2714;          // model at rest; the hold model is 2711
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
