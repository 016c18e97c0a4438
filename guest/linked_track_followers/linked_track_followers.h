// Guest data of the track followers that parts of multi-part objects spawn:
// a kind-3 pool record that plays a key-framed track relative to a linked
// record and blends in from the spawning part's pose; its fields, constants
// and the routines of other topics it uses.
#pragma once
#include "guest/spinning_parts/spinning_parts.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace linked_track_followers {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::REC_FLAGS;
using object_pool::REC_HANDLER;
using object_pool::REC_INDEX;
using object_pool::REC_KIND;

// ---- follower record: the part layout with the FOLLOWER_* view (record_layout.h) ----------
constexpr u32 kFollowerHandler = 0x800EF4ACu;
constexpr s32 kFollowerKind = 3;
constexpr u16 kFollowerFlags = object_pool::RECF_DEFERRED;
constexpr s32 kBlendFrames = 30;

// ---- linked record -------------------------------------------------------------------------
using spinning_parts::PART_MATRIX;
using spinning_parts::PART_POS;

// ---- constants and routines ----------------------------------------------------------------
constexpr u32 kOffsetScale = 0x802C1C5Cu;   // Kq: per Q14 unit of the linked matrix
constexpr u32 kBlendDivisor = 0x802C1C60u;  // Kd: divides the frame number
constexpr u32 kBlendUnit = 0x802C1C64u;     // Ke: unit of the position blend
constexpr u32 kWeightCap = 0x802C1C68u;     // Kc: upper bound of the orientation weight
constexpr u32 kOrientUnit = 0x802C1C6Cu;    // Ko: unit of the orientation blend
constexpr u32 kRow3Length = 0x802C1C70u;    // Kr3
constexpr u32 kRow2Length = 0x802C1C74u;    // Kr2

using prog::kPause;
using prog::kTrackEval;
using prog::kOpenById;
using prog::kModelPacket;
using object_pool::kAlloc;
using prog::kWindowHex;

}  // namespace linked_track_followers
