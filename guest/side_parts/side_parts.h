// Guest data of the fixed parts that sit on either side of their base
// record: the offsets they are pinned at.
#pragma once
#include "guest/gx.h"
#include "guest/object_parts/object_parts.h"
#include "guest/program_addresses.h"

namespace side_parts {

using object_parts::PART_ANGLES;         // three s16
using object_parts::PART_OFFSET;         // three s32
using object_record::PART_LOCAL_MATRIX;  // nine s16 Q14: the part's own rotation

constexpr s32 kSideX = 13363;  // 0x3433: to the side of the base, + or -
constexpr s32 kSideY = -14860;

using prog::kRotYXZ;  // (x, y, z, out): Q14 matrix
using prog::kPlacePart;

}  // namespace side_parts
