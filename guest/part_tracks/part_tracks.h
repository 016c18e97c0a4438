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

// Part record fields.
enum : u32 {
  PT_FIRST_MODEL = 20,  // s16: first model of the model cycle, 0 = not captured
  PT_REQUEST = 88,      // u32: request routine
  PT_LAST_MODEL = 102,  // s16
  PT_BITS = 108,        // u16: bit 0 request routine, bit 1 thrown piece
  PT_LANG = 110,        // three s16: local angles
  PT_LOFS = 116,        // three s32: local offset
  PT_TRACK_MIRRORED = 290,  // s16
};
// Object record fields.
enum : u32 {
  OB_BANK = 290,
  OB_CALL_STATE = 644,
  OB_MIRROR = 652,
};

using prog::kPause;
using prog::kSineTable;          // 65,537 s16, read uncached
using prog::kRestMatrix;
constexpr u32 kScaleK = 0x802C0284u;        // Q14 element -> float
constexpr u32 kFactor = 0x802C0288u, kDivisor = 0x802C028Cu;
constexpr u32 kScaleK2 = 0x802C0290u;       // the same three for the variant
constexpr u32 kFactor2 = 0x802C0294u, kDivisor2 = 0x802C0298u;

using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kPartRoutine;

}  // namespace part_tracks
