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
// The angle x is PART_ANGLES, the offset's axes PART_OFFSET + 0, 4, 8; the
// COMMANDED_* fields are views of the layout.
using object_record::PART_ANGLES;
using object_record::PART_ANGLE_Y;
using object_record::PART_ANGLE_Z;
using object_record::PART_OFFSET;
using object_record::PART_LOCAL_MATRIX;
using object_record::COMMANDED_STARTED;
using object_record::COMMANDED_BIT;
using object_record::COMMANDED_RATE;

// Routines of other topics.
using prog::kAngleStep;
using prog::kRotYXZ;  // (x, y, z, out): Q14 matrix
using prog::kPlacePart;

}  // namespace part_commands
