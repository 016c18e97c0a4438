// Guest data of the handlers of objects held relative to a parent record
// (or to a part record of a multi-part object that supplies the frame):
// the record fields beyond the shared ones, and the routines they call.
#pragma once
#include "guest/attached_poses/attached_poses.h"
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/object_sounds/object_sounds.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace attached_objects {

using namespace object_record;  // the object record's shared layout

// u32: the distance moved that the movement sound leaves in the state block.
constexpr u32 EMIT_AMOUNT = object_pool::REC_BLOCK + object_sounds::kObjValue;
// s16: the phase a multi-part object's parts follow; 2 = only evaluate their tracks.
using object_record::OBJ_FRAME_STATE;
// Movement sound on; EMIT_AMOUNT feeds the particles.
constexpr u32 DF_MOVING = object_sounds::kSoundFlag;

// ---- routines of other parts of the program -----------------------------------------------------
constexpr u32 kMovementSound = 0x800B4640u;  // (state block, &position words)
constexpr u32 kTrailParticles = 0x800963D8u; // (&position words, &angles, -, amount): twelve particles
using prog::kDustParticles;

// ---- routines of this topic -------------------------------------------------------------------------
constexpr u32 kAttachedObject = 0x800DCA60u;
constexpr u32 kQuietAttachedObject = 0x800DE3C4u;

}  // namespace attached_objects
