// Guest data of the parts that the game-state word commands: the word's
// command bits and break-off pairs, the setters that raise them, and the
// swinging and sliding parts that follow bits 31 and 30.
#pragma once
#include "guest/gx.h"
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace part_commands {

using prog::kStateFields;

// Bits of the game-state word.
constexpr u32 kPlusSide = 0x80000000u;   // bit 31: the +z side's parts move out / beams on
constexpr u32 kMinusSide = 0x40000000u;  // bit 30: the -z side's
constexpr u32 kFlipA = 0x20000000u;      // bit 29
constexpr u32 kFlipB = 0x10000000u;      // bit 28

// Fields of the commanded parts' pool records (the shared part fields under
// their shared names, one field each). The sliding parts keep a working copy
// of the y offset in PART_ANGLE_Y.
using object_record::PART_ANGLE_Y;
using object_record::PART_ANGLE_Z;
enum : u32 {
  PART_STARTED = object_pool::REC_WORK,            // s16: 0 until the first call
  PART_COMMAND = object_pool::REC_WORK + 2,        // s16: the command bit as read after the step
  PART_RATE = 0x14,                                // s16: step per call of the range step
  PART_ANGLE_X = object_parts::PART_ANGLES,        // s16
  PART_OFFSET_X = object_parts::PART_OFFSET,       // s32
  PART_OFFSET_Y = object_parts::PART_OFFSET + 4,   // s32
  PART_OFFSET_Z = object_parts::PART_OFFSET + 8,   // s32
  PART_LOCAL_MATRIX = 0xD0,                        // nine s16 Q14: the local matrix
};

// Routines of other topics.
using prog::kAngleStep;
using prog::kRotYXZ;                      // (x, y, z, out): Q14 matrix
using prog::kPlacePart;

}  // namespace part_commands
