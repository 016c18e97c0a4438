// Guest data of the handlers of objects held relative to a parent record
// (or to a part record of a multi-part object that supplies the frame):
// the record fields beyond the shared ones, and the routines they call.
#pragma once
#include "guest/attached_poses/attached_poses.h"
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace attached_objects {

using namespace object_record;  // the object record's shared layout

// OBJ_MOVED: the distance moved that the movement sound leaves in the record;
// it feeds the particles while OBJ_DRAW_FLAGS has DRAWF_SOUND_ON.
// s16: the phase a multi-part object's parts follow; 2 = only evaluate their tracks.
using object_record::OBJ_FRAME_STATE;

// ---- routines of other parts of the program -----------------------------------------------------
constexpr u32 kMovementSound = 0x800B4640u;   // (state block, &position words)
constexpr u32 kTrailParticles = 0x800963D8u;  // (&position words, &angles, -, amount): twelve particles
using prog::kDustParticles;

// ---- routines of this topic -------------------------------------------------------------------------
constexpr u32 kAttachedObject = 0x800DCA60u;
constexpr u32 kQuietAttachedObject = 0x800DE3C4u;

}  // namespace attached_objects
