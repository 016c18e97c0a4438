// Guest data of the per-frame routines of a multi-part model's parts that
// follow their root: the part that plays a key-framed track of its root's
// bank and the rigid part that sits at its parent's frame. Record fields
// keep the names of the linked-part handlers.
#pragma once
#include "guest/attached_objects/attached_objects.h"
#include "guest/linked_part_aim/linked_part_aim.h"

namespace tracked_model_parts {

using namespace linked_part_aim;

// Root fields read beyond the linked-part ones (the root has the layout of
// an attached object's record).
// The root's OBJ_MOVED (the distance moved, left by the movement sound) is the
// particles' amount while its OBJ_DRAW_FLAGS has DRAWF_SOUND_ON.

constexpr u32 kTrackScale = 0x802C1918u;  // single: scale of the parent matrix's elements
constexpr u32 kAngleK = 0x802C191Cu;      // five (multiplier, divisor, threshold) triples

using attached_objects::kMovementSound;
using attached_objects::kTrailParticles;

constexpr u32 kTrackedPart = 0x800DD828u;
constexpr u32 kRigidPart = 0x800DE260u;

}  // namespace tracked_model_parts
