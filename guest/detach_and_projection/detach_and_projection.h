// Guest data of two record handlers: a fragment that lets go of the record it
// follows below a threshold, and an object that scales the frame's projection.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace detach_and_projection {

using player_record::PR_STATE;
using player_record::kStateSegmentBit;

using g::fs;
using prog::kPause;

using prog::kDetachHandler;
constexpr u32 kProjectionHandler = 0x800FE1C0u;

constexpr u32 kDetachLimit = 0x802C1F1Cu;  // single: x at or below lets the fragment go
using prog::kAttachedPiece;
// The fragment: a kind-4 piece (PIECE_ANCHOR, PIECE_POS).

using prog::kProjectionParam;
constexpr s32 kDefaultProjection = 1440;
// The shared object layout, with the projection object's PROJECTION_FACTOR.
using namespace object_record;

}  // namespace detach_and_projection
