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

using g::fs;
using prog::kPause;

using prog::kDetachHandler;
constexpr u32 kProjectionHandler = 0x800FE1C0u;

constexpr u32 kDetachLimit = 0x802C1F1Cu;   // single: x at or below lets the fragment go
using prog::kAttachedPiece;
constexpr u32 FRAG_ANCHOR = multipart_models::DEBRIS_OWNER;  // s16
constexpr u32 FRAG_POS_X = multipart_models::DEBRIS_POS;     // s32

using prog::kProjectionParam;
constexpr s32 kDefaultProjection = 1440;
// The shared object layout, and the projection object's own field.
using namespace object_record;
constexpr u32 OBJ_PROJECTION = 132;  // s16: 8192 = the default projection


}  // namespace detach_and_projection
