// Guest data of the ground-aligned part: a part that keeps its parent's x
// and z, takes its height from a ground rule of five ranges of x and lies
// flat or along the normal of the sampled ground; with the quadrilateral
// normal and the basis builder it uses.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/program_addresses.h"

namespace ground_aligned_parts {

using g::fs;
using namespace multipart_models;  // brings in the object record's layout

constexpr u32 kQuadNormal = 0x800E2F70u;  // (&c0, &c1, &c2, &c3), &normal at sp+16
constexpr u32 kAxisBasis = 0x800E320Cu;   // (&y axis, &reference, &matrix)
constexpr u32 kGroundPart = 0x800E33D0u;  // handler: a0 = the part record

// The part record's own fields are the GROUND_* view of record_layout.h;
// the corners' and the centre's height offsets within GROUND_OFFSETS.
constexpr u32 kCornerOffset[4] = {GROUND_OFFSETS, GROUND_OFFSETS + 4, GROUND_OFFSETS + 12, GROUND_OFFSETS + 16};
constexpr u32 kCentreOffset = GROUND_OFFSETS + 8;
// The owner's DRAWF_NO_PART_DRAW leaves the part unplaced and undrawn.

// Ranges of x: range 1 below kRange1End, 2 up to kRange2Last, ...
constexpr s32 kRange1End = -672911;
constexpr s32 kRange2Last = 51199;
constexpr s32 kRange3Last = 423999;
constexpr s32 kRange4Last = 517571;
constexpr s32 kCornerHalf = 0x6400;

// Singles of the ground rule.
constexpr u32 kNormalLength = 0x802C1AB0u;
constexpr u32 kRowLength = 0x802C1AB4u;
constexpr u32 kRange1Height = 0x802C1AB8u;  // slope, base
constexpr u32 kRange2Height = 0x802C1AC0u;  // slope, base, base
constexpr u32 kRange3Corner = 0x802C1ACCu;  // slope, base, subtracted
constexpr u32 kRange3Centre = 0x802C1AD8u;  // slope, base, subtracted
constexpr u32 kRange4Corner = 0x802C1AE4u;  // slope, base
constexpr u32 kRange4Centre = 0x802C1AECu;  // slope, base

// Sine-table entries of the range-1 tilt: cos and sin of 0xFF1D.
constexpr u32 kTiltCos = 0x3F1D;
constexpr u32 kTiltSin = 0xFF1D;

}  // namespace ground_aligned_parts
