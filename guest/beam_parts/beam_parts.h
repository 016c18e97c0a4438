// Guest data of the beam parts: parts that spin up on command, aim at the
// target their root names and draw a beam to it, calling a fire routine of
// the target's kind on a countdown.
#pragma once
#include "guest/gx.h"
#include "guest/matrices/matrices.h"
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/targeting_parts/targeting_parts.h"

namespace beam_parts {

using namespace object_record;  // the object record's shared layout (OBJ_DRAW_FLAGS bit 0x20: ground height; 0x200: draw builder)

using object_parts::PART_ANGLES;
using object_parts::PART_MATRIX;
using object_parts::PART_MODEL;
using object_parts::PART_OFFSET;
using object_parts::PART_PARENT;
using object_parts::PART_POS;
using object_parts::PART_OWNER;
using object_pool::REC_FLAGS;
using prog::kPause;
using prog::kStateFields;

// The beam part's own fields: the BEAM_* view of the object record; its one-shot
// routine is PART_ROUTINE, pending while bit 0 of PART_REQUESTS is set, its
// local matrix (later the beam matrix) PART_LOCAL_MATRIX. A root's ground
// height for fire kind 38: its world y (OBJ_WORLD_POS + 4), or OBJ_ALT_HEIGHT;
// a target's fire kind TARGET_FIRE_KIND.
constexpr u32 kFiringHandler = 0x8007049Cu;  // targets with this handler carry a fire kind
using prog::kRequestRoutines;
constexpr s32 kNoFireKind = -4444;
constexpr s32 kGroundFireKind = 38;
constexpr s16 kNoUsableTarget = -255;
constexpr u16 kBeamModel = 0x13D4;

// Singles of the beam.
constexpr u32 kBeamQ14 = 0x802C1DB8u, kBeamHeadingScale = 0x802C1DBCu, kBeamHeadingDiv = 0x802C1DC0u,
              kBeamHeadingLimit = 0x802C1DC4u, kBeamPitchScale = 0x802C1DC8u, kBeamPitchDiv = 0x802C1DCCu,
              kBeamPitchLimit = 0x802C1DD0u, kBeamPerUnit = 0x802C1DD4u, kBeamMax = 0x802C1DD8u;

constexpr u32 kBeamPart = 0x800F7B28u;  // (record, muzzle distance, activation flag)

}  // namespace beam_parts
