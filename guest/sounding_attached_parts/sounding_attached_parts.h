// Guest data of two part routines of multi-part objects: a part that plays
// its track and runs the owner's movement sound 0xB3, and an attached part
// that rides on its parent for a lifetime of 120 counted runs.
#pragma once
#include "guest/emitting_parts/emitting_parts.h"

namespace sounding_attached_parts {

using namespace emitting_parts;

constexpr u32 kSoundingPart = 0x800E3AA8u;  // handler: a0 = the part record
constexpr u32 kTimedPart = 0x800E4070u;     // handler: a0 = the part record

constexpr u32 kSoundingScale = 0x802C1AF4u;    // single: matrix scale
constexpr u32 kMovementSoundB3 = 0x800B4E30u;  // (block, &point)

// The timed part counts its runs in TIMED_AGE (a view of the layout).
constexpr s32 kLifetime = 120;  // counted runs that pose and draw

}  // namespace sounding_attached_parts
