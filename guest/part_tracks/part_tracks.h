// Guest data of the track-driven part routines: the part record's fields,
// the object fields they follow, the guest data they read and the routines
// of other parts of the program they call.
#pragma once
#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/record_layout.h"

namespace part_tracks {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using bouncing_pieces::pool_record;

// Part record fields: the shared ones (PART_ROUTINE the request routine,
// PART_MODEL_ALT the last model of the model cycle, PART_REQUESTS bit 0 the
// request routine and bit 1 a thrown piece) and PART_TRACK_FIRST_MODEL, a
// view of the layout.

using prog::kPause;
using prog::kSineTable;  // 65,537 s16, read uncached
using prog::kRestMatrix;
constexpr u32 kScaleK = 0x802C0284u;  // Q14 element -> float
constexpr u32 kFactor = 0x802C0288u, kDivisor = 0x802C028Cu;
constexpr u32 kScaleK2 = 0x802C0290u;  // the same three for the variant
constexpr u32 kFactor2 = 0x802C0294u, kDivisor2 = 0x802C0298u;

using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kPartRoutine;

}  // namespace part_tracks
