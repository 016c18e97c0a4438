// Guest data of the heading tracking of placed objects: an object turned
// toward a target record or player through rates on its y-angle (and its
// x-angle in the elevation mode).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace heading_tracking {

using player_record::PR_FLAGS;

using g::fs;

using prog::kTrackTarget;
using prog::kFindBody;
using prog::kArctan;

enum : u32 {
  TR_LAST_HEADING = 20,  // u16: the reference heading of the previous call
  TR_STATE = 24,         // u32: bit 9 holds the tracking
  TR_PARENT_OBJ = 160,   // s16
  TR_REFERENCE_ID = 176, // s16: whose target settings count, -1 = own
  TR_X_RATE = 180,       // single
  TR_Y_RATE = 184,       // single
  TR_POS = 204,          // three s32
  TR_X_ANGLE = 248,      // s16
  TR_Y_ANGLE = 250,      // s16
  TR_TARGET_FLAGS = 282, // u16: bit 7 players may be targets, bits 2 and 3 pick status bits 24, 25
  TR_TARGET_ID = 348,    // s16: -1 = none
  TR_MATRIX = 584,       // nine s16
};
constexpr u32 kHold = 0x200u;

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
enum : u32 {
  SW_LAST_AXIS = 14,  // three s16: the reference axis of the previous call
  SW_Z_RATE = 188,    // single
  SW_Z_ANGLE = 252,   // s16
};
constexpr u32 kSwayScale = 0x802C1F60u;  // axis halfwords and sine entries to floats
constexpr u32 kSwayGainX = 0x802C1F64u, kSwayGainZ = 0x802C1F68u;
constexpr u32 kSwayDamp = 0x802C1F6Cu, kSwaySpring = 0x802C1F70u;

}  // namespace heading_tracking
