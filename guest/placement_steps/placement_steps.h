// Guest data of two steps of the per-frame placement routines: the roll in
// answer to sideways movement, and the blend of a link-fed record's angles
// toward the angles of the previous call.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace placement_steps {

using g::fs;

constexpr u32 kRollResponse = 0x800FEB10u;  // (record)
constexpr u32 kAngleBlend = 0x800FEC80u;    // (record)
using prog::kAgeDropped;

enum : u32 {
  PL_STATE = 24,        // u32: bit 31 = fed by the cabinet link
  PL_REF_ANGLE = 116,   // three s32: the angles of the previous call, sign-extended
  PL_Z_RATE = 188,      // single
  PL_POS = 204,         // three s32: world position
  PL_PREV_POS = 228,    // three s32: the previous one, all 0 = none
  PL_ANGLE = 248,       // three s16: local angles
  PL_MATRIX = 584,      // nine s16: world matrix, row 0 = the record's x axis
};
constexpr u32 kLinkFed = 0x80000000u;

constexpr u32 kRollGain1 = 0x802C1F74u, kRollGain2 = 0x802C1F78u;
constexpr u32 kRollDamp = 0x802C1F7Cu, kRollSpring = 0x802C1F80u;

// The per-frame placement routine of a tracked object and its installer.
constexpr u32 kTrackedPlacement = 0x800FED2Cu;  // (record)
constexpr u32 kTrackedPlacementArm = 0x800FFBC8u;  // (record): arms and runs it
using prog::kTrackTarget;
using prog::kAxisSway;
enum : u32 {
  PL_KEY = 32,            // u32: 0 = no per-frame update
  PL_PARENT_OBJ = 160,    // s16
  PL_PARENT_PART = 162,   // s16
  PL_SKIP_UPDATE = 668,   // s16
};
constexpr u32 kPlacedObjectScale = 0x802C1F84u, kPlacedPartScale = 0x802C1FC4u;
constexpr u32 kHeadingAfterObject = 0x802C1FB8u, kHeadingAfterPart = 0x802C1FF8u;

}  // namespace placement_steps
